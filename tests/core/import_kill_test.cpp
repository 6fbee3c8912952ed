// A run killed half way: every record posted before the kill is in the catalogue, and the
// catalogue is sound and opens again.

#include "import_fixture.h"

#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QThread>

#include <gtest/gtest.h>

using namespace vantuna;
using namespace vantuna::test;

namespace {

const char* const ChildTree = "VANTUNA_IMPORT_CHILD_TREE";

// Run by the test below in a child process of its own: imports the tree and reports each
// record once its post has returned.
TEST(ImportKillChild, ImportsAndReportsEachPost)
{
    if (!qEnvironmentVariableIsSet(ChildTree))
        GTEST_SKIP() << "runs only as the child of ImportKill";
    const QString tree = qEnvironmentVariable(ChildTree);
    Catalogue catalogue(ProgramFolder());
    catalogue.CreateMissingFiles();
    catalogue.OpenTables();
    catalogue.StartUpOrder();
    int posted = 0;
    catalogue.tMp3->afterPost = [&posted](Table& t) {
        std::printf("%s\n", qPrintable(t.fieldByName(QStringLiteral("Title"))->asString()));
        std::fflush(stdout);
        // Still running when the kill comes, however slowly the parent reads.
        if (++posted > 250)
            QThread::msleep(2);
    };
    ASSERT_TRUE(QDir::setCurrent(tree));
    MainState state;
    ScriptedPrompter prompts;
    prompts.inputs = {QStringLiteral("Killed")};
    ScriptedSeparator separator;
    FolderPanel panel(catalogue, tree, QStringLiteral("*.mp3"));
    Importer importer(state, catalogue, panel, separator);
    importer.ImportFolderTree();
}

TEST(ImportKill, RecordsPostedBeforeAKillStayAndTheCatalogueIsSound)
{
    TempProgramFolder folder;
    QTemporaryDir tree;
    const QByteArray audio = PlainMp3();
    for (int d = 0; d < 40; ++d) {
        const QString dir = tree.path() + QStringLiteral("/f%1").arg(d);
        QDir().mkpath(dir);
        for (int i = 0; i < 100; ++i) {
            QFile f(dir + QStringLiteral("/Band - Song %1.mp3").arg(d * 100 + i));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(audio);
        }
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ChildTree), tree.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ImportKillChild.*")});
    ASSERT_TRUE(child.waitForStarted());
    QStringList reported;
    QByteArray pending;
    while (reported.size() < 300 && child.state() == QProcess::Running) {
        child.waitForReadyRead(5000);
        pending += child.readAllStandardOutput();
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(nl);
            pending.remove(0, nl + 1);
            if (line.startsWith("Song "))
                reported << QString::fromUtf8(line);
        }
    }
    child.kill(); // SIGKILL: no clean-up of any kind
    child.waitForFinished();
    ASSERT_GE(reported.size(), 300) << child.readAllStandardError().toStdString();
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the run ended before the kill";

    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("killcheck"));
        db.setDatabaseName(folder.path() + QStringLiteral("mp3.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA integrity_check")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("ok"));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("killcheck"));

    // The program's next start opens it and finds every reported record.
    Catalogue again(folder.path());
    again.CreateMissingFiles();
    again.OpenTables();
    again.StartUpOrder();
    EXPECT_GE(again.tMp3->recordCount(), reported.size());
    for (const QString& title : reported)
        EXPECT_TRUE(again.tMp3->locate({QStringLiteral("Title"), QStringLiteral("Where")},
                                       {title, QStringLiteral("Killed")}, 0))
            << title.toStdString();
}

} // namespace
