// A run killed half way: the catalogue is sound, holds every record posted more than a quarter
// second before the kill, and the same import run again adds exactly the records it lacks.

#include "import_fixture.h"

#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QThread>

#include <gtest/gtest.h>

using namespace vantuna;
using namespace vantuna::test;

namespace {

const char* const ChildTree = "VANTUNA_IMPORT_CHILD_TREE";
constexpr int Folders = 30;
constexpr int FilesPerFolder = 100;
constexpr int Files = Folders * FilesPerFolder;

void importTree(Catalogue& catalogue, const QString& tree, Importer::Counts* counts = nullptr)
{
    ASSERT_TRUE(QDir::setCurrent(tree));
    MainState state;
    ScriptedPrompter prompts;
    prompts.inputs = {QStringLiteral("Killed")};
    ScriptedSeparator separator;
    FolderPanel panel(catalogue, tree, QStringLiteral("*.mp3"));
    Importer importer(state, catalogue, panel, separator);
    importer.ImportFolderTree();
    if (counts)
        *counts = importer.counts();
}

// Run by the test below in a child process of its own: imports the tree and reports each
// record once its post has returned.
TEST(ImportKillChild, ImportsAndReportsEachPost)
{
    if (!qEnvironmentVariableIsSet(ChildTree))
        GTEST_SKIP() << "runs only as the child of ImportKill";
    Catalogue catalogue(ProgramFolder());
    catalogue.CreateMissingFiles();
    catalogue.OpenTables();
    catalogue.StartUpOrder();
    catalogue.tMp3->afterPost = [](Table& t) {
        std::printf("%s\n", qPrintable(t.fieldByName(QStringLiteral("Title"))->asString()));
        std::fflush(stdout);
        // Still running when the kill comes, however slowly the parent reads.
        QThread::msleep(1);
    };
    importTree(catalogue, qEnvironmentVariable(ChildTree));
}

QSet<QString> catalogueTitles(const QString& file)
{
    QSet<QString> titles;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("killcheck"));
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("PRAGMA integrity_check")));
        EXPECT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("ok"));
        q.finish();
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT Title FROM mp3")));
        while (q.next())
            titles.insert(q.value(0).toString());
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("killcheck"));
    return titles;
}

TEST(ImportKill, AKillLosesAtMostTheLastQuarterSecondAndAReimportAddsTheRest)
{
    QTemporaryDir tree;
    const QByteArray audio = PlainMp3();
    for (int d = 0; d < Folders; ++d) {
        const QString dir = tree.path() + QStringLiteral("/f%1").arg(d);
        QDir().mkpath(dir);
        for (int i = 0; i < FilesPerFolder; ++i) {
            QFile f(dir + QStringLiteral("/Band - Song %1.mp3").arg(d * FilesPerFolder + i));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(audio);
        }
    }
    const QString startFolder = QDir::currentPath();
    // Early in the first group, a few groups on, and well into the run.
    for (const int killAfter : {20, 400, 1500}) {
        SCOPED_TRACE(killAfter);
        TempProgramFolder folder;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(ChildTree), tree.path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ImportKillChild.*")});
        ASSERT_TRUE(child.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        QList<std::pair<QString, qint64>> reported; // title, when it was read
        QByteArray pending;
        while (reported.size() < killAfter && child.state() == QProcess::Running) {
            child.waitForReadyRead(5000);
            pending += child.readAllStandardOutput();
            qsizetype nl;
            while ((nl = pending.indexOf('\n')) >= 0) {
                const QByteArray line = pending.left(nl);
                pending.remove(0, nl + 1);
                if (line.startsWith("Song "))
                    reported << std::make_pair(QString::fromUtf8(line), clock.elapsed());
            }
        }
        const qint64 killedAt = clock.elapsed();
        child.kill(); // SIGKILL: no clean-up of any kind
        child.waitForFinished();
        ASSERT_GE(reported.size(), killAfter) << child.readAllStandardError().toStdString();
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the run ended before the kill";

        const QSet<QString> kept = catalogueTitles(folder.path() + QStringLiteral("mp3.db"));
        QStringList lost;
        for (const auto& [title, readAt] : reported)
            if (killedAt - readAt > 250 && !kept.contains(title))
                lost << title;
        EXPECT_TRUE(lost.isEmpty())
            << lost.size() << " lost, the first " << lost.value(0).toStdString();

        // The program's next start opens it; the same import adds what the kill lost.
        Catalogue again(folder.path());
        again.CreateMissingFiles();
        again.OpenTables();
        again.StartUpOrder();
        ASSERT_EQ(again.tMp3->recordCount(), kept.size());
        Importer::Counts counts;
        importTree(again, tree.path(), &counts);
        QDir::setCurrent(startFolder);
        EXPECT_EQ(counts.inserted, Files - kept.size());
        EXPECT_EQ(again.tMp3->recordCount(), Files);
    }
}

} // namespace
