// The undo pair is on disk before its file moves: a run stopped between the two leaves a pair
// whose undo finds nothing to move, never a renamed file that Undo cannot reach; a move that
// fails takes its pair out again.

#include "importrename/undolog.h"
#include "platform/filemove.h"
#include "platform/programfolder.h"
#include "rename_fixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>

#if __has_include(<sqlite3.h>)
#include <sqlite3.h>
#define HAVE_SQLITE_HANDLE 1
#endif

using namespace vantuna;
using namespace vantuna::test;

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// Calls back after each commit of the undo log, once the engine has it in its file: the moment
// a pair is safe from a kill. The log's connection changes whenever the log is emptied, so the
// callback goes onto the connection of each post.
class AfterUndoCommit
{
public:
    AfterUndoCommit(Table& log, std::function<void()> onCommit)
        : m_log(log), m_onCommit(std::move(onCommit))
    {
        m_log.afterPost = [this](Table& t) { m_installed = install(t) || m_installed; };
    }
    ~AfterUndoCommit() { m_log.afterPost = nullptr; }
    AfterUndoCommit(const AfterUndoCommit&) = delete;
    AfterUndoCommit& operator=(const AfterUndoCommit&) = delete;

    static bool available()
    {
#ifdef HAVE_SQLITE_HANDLE
        return true;
#else
        return false;
#endif
    }
    bool installed() const { return m_installed; }

private:
    bool install(Table& t)
    {
#ifdef HAVE_SQLITE_HANDLE
        const QVariant handle = t.database().driver()->handle();
        if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
            return false;
        sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
        sqlite3_wal_hook(db, &AfterUndoCommit::committed, this);
        return true;
#else
        (void)t;
        return false;
#endif
    }
#ifdef HAVE_SQLITE_HANDLE
    static int committed(void* self, sqlite3*, const char*, int)
    {
        static_cast<AfterUndoCommit*>(self)->m_onCommit();
        return SQLITE_OK;
    }
#endif

    Table& m_log;
    std::function<void()> m_onCommit;
    bool m_installed = false;
};

// What a second program reads from the log's file: the paths in reading order; empty when it
// cannot read them at once.
QStringList logReadBy(const QString& databaseFile, const QString& options)
{
    QStringList paths;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(S("QSQLITE"), S("logreader"));
        db.setDatabaseName(databaseFile);
        db.setConnectOptions(options);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(S("SELECT F FROM undoRen ORDER BY _seq, rowid")))
                while (q.next())
                    paths << q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(S("logreader"));
    return paths;
}

// What the log's files hold, as a program started after a kill would find them: read from a
// copy, which a lock the run holds on the file does not keep out.
QStringList logOnDisk(const QString& programFolder)
{
    QTemporaryDir copy;
    for (const QString suffix : {S(""), S("-wal")}) {
        const QString file = programFolder + S("undoRen.db") + suffix;
        if (QFileInfo::exists(file) && !QFile::copy(file, copy.filePath(S("undoRen.db")) + suffix))
            return {S("cannot copy ") + file};
    }
    return logReadBy(copy.filePath(S("undoRen.db")), S("QSQLITE_BUSY_TIMEOUT=0"));
}

// What another program reads from the log's own file, waiting for no lock.
QStringList logReadDirectly(const QString& programFolder)
{
    return logReadBy(programFolder + S("undoRen.db"),
                     S("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
}

enum class Kind
{
    Single,    // the input box
    Selection, // Extended Rename over the file panel's selection
    Tree       // Global Rename
};

struct KindCase
{
    const char* what;
    Kind kind;
};

const KindCase Kinds[] = {
    {"single rename", Kind::Single},
    {"extended rename", Kind::Selection},
    {"global rename", Kind::Tree},
};

// Each case renames sub/a_1.mp3 to sub/a 1.mp3 by one kind of rename.
class LogOrder : public GlobalRenameTest, public ::testing::WithParamInterface<KindCase>
{
protected:
    void SetUp() override
    {
        GlobalRenameTest::SetUp();
        if (!AfterUndoCommit::available())
            GTEST_SKIP() << "the engine's own handle is needed to see its commits";
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(S("sub")));
        make(S("sub/a_1.mp3"), "one");
        from = folder + S("sub") + QDir::separator() + S("a_1.mp3");
        to = folder + S("sub") + QDir::separator() + S("a 1.mp3");
    }
    void renameTheFile()
    {
        const QString sub = m_dir.path() + S("/sub");
        switch (GetParam().kind) {
        case Kind::Single:
            prompts.inputs = {S("a 1.mp3")};
            run.RenameOneFile(sub, S("a_1.mp3"));
            break;
        case Kind::Selection:
            removeUnderscores();
            run.ExtendedRename(sub, {S("a_1.mp3")});
            break;
        case Kind::Tree:
            removeUnderscores();
            globalRename();
            break;
        }
    }
    QString from;
    QString to;
};

TEST_P(LogOrder, ThePairIsOnDiskBeforeTheFileMoves)
{
    struct Seen
    {
        QStringList log;
        bool fromThere;
        bool toThere;
    };
    std::vector<Seen> seen;
    AfterUndoCommit hook(*catalogue.tUndoRen, [&] {
        seen.push_back({logOnDisk(program.path()), QFileInfo::exists(from), QFileInfo::exists(to)});
    });
    renameTheFile();
    ASSERT_TRUE(hook.installed()) << GetParam().what;
    ASSERT_EQ(seen.size(), 1u) << GetParam().what;
    EXPECT_EQ(seen[0].log, (QStringList{to, from})) << GetParam().what;
    EXPECT_TRUE(seen[0].fromThere) << GetParam().what << ": the file moved before its pair";
    EXPECT_FALSE(seen[0].toThere) << GetParam().what;
    EXPECT_TRUE(QFileInfo::exists(to)) << GetParam().what;
    EXPECT_TRUE(ui.undoEnabled) << GetParam().what;
}

TEST_P(LogOrder, ARefusedMoveLeavesNoPairOnDisk)
{
    make(S("sub/a 1.mp3"), "taken");
    renameTheFile();
    // The walk also takes the file in the way, whose name the rules leave as it is.
    const QStringList left = GetParam().kind == Kind::Tree ? QStringList{to, to} : QStringList{};
    EXPECT_EQ(undoLog(), left) << GetParam().what;
    EXPECT_EQ(logOnDisk(program.path()), left) << GetParam().what;
    EXPECT_EQ(ui.undoEnabled, !left.isEmpty()) << GetParam().what;
    QFile a(from);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly)) << GetParam().what;
    EXPECT_EQ(a.readAll(), "one") << GetParam().what;
    const QStringList errors = prompts.texts(S("message"));
    EXPECT_EQ(errors, GetParam().kind == Kind::Single ? QStringList{S("Could not rename file")}
                                                      : QStringList{})
        << GetParam().what;
}

TEST_P(LogOrder, AnotherProgramReadsTheLogOnceTheRunEnds)
{
    renameTheFile();
    EXPECT_EQ(logReadDirectly(program.path()), (QStringList{to, from})) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Kinds, LogOrder, ::testing::ValuesIn(Kinds));

TEST_F(RenameRuns, ARefusedMoveInARunKeepsThePairsBeforeAndAfterIt)
{
    make(S("a_1.mp3"), "1");
    make(S("b_2.mp3"), "2");
    make(S("b 2.mp3"), "taken");
    make(S("c_3.mp3"), "3");
    removeUnderscores();
    run.ExtendedRename(m_dir.path(), {S("a_1.mp3"), S("b_2.mp3"), S("c_3.mp3")});
    const QStringList pairs{folder + S("c 3.mp3"), folder + S("c_3.mp3"), folder + S("a 1.mp3"),
                            folder + S("a_1.mp3")};
    EXPECT_EQ(undoLog(), pairs);
    EXPECT_EQ(logOnDisk(program.path()), pairs);
    prompts.answers = {mbYes};
    run.UndoRename();
    EXPECT_EQ(prompts.texts(S("message")).last(), S("Undo completed successfully"));
    EXPECT_EQ(files(), (QStringList{S("a_1.mp3"), S("b 2.mp3"), S("b_2.mp3"), S("c_3.mp3")}));
}

TEST_F(RenameRuns, APairWhoseRenameNeverHappenedIsReportedAndLosesNothing)
{
    make(S("a.mp3"), "a");
    make(S("c.mp3"), "c");
    UndoLog log(catalogue);
    log.Clear();
    ASSERT_TRUE(log.MoveLogged(folder + S("a.mp3"), folder + S("b.mp3")));
    // As a run stopped right after the pair's commit leaves it.
    log.WritePair(folder + S("c.mp3"), folder + S("d.mp3"));
    prompts.answers = {mbYes};
    run.UndoRename();
    EXPECT_EQ(files(), (QStringList{S("a.mp3"), S("c.mp3")}));
    EXPECT_EQ(prompts.texts(S("message")).last(),
              S("Undo not complete: Item(s) could not be renamed"));
    QFile c(folder + S("c.mp3"));
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    EXPECT_EQ(c.readAll(), "c");
}

// ---- a Global Rename killed right after a pair's commit ----

const char* const ChildTree = "VANTUNA_RENAME_CHILD_TREE";
const int KillAtCommit = 5;

// Run by the test below in a child process of its own.
TEST(RenameKillChild, RenamesTheTreeAndDiesAfterAPairsCommit)
{
    if (!qEnvironmentVariableIsSet(ChildTree))
        GTEST_SKIP() << "runs only as the child of RenameKill";
    const QString tree = qEnvironmentVariable(ChildTree);
    Catalogue catalogue(ProgramFolder());
    catalogue.CreateMissingFiles();
    catalogue.OpenTables();
    catalogue.tUndoRen->open();
    int commits = 0;
    AfterUndoCommit hook(*catalogue.tUndoRen, [&commits] {
        if (++commits < KillAtCommit)
            return;
        std::printf("killed\n");
        std::fflush(stdout);
#ifdef SIGKILL
        std::raise(SIGKILL); // no clean-up of any kind
#else
        std::_Exit(9);
#endif
    });
    ScriptedPrompter prompts;
    MainState state;
    FakeRenameUi ui;
    ui.options = TRenameOptions{};
    ui.options->TagMode = 255;
    ui.options->RemoveCharacters = true;
    ui.options->CharactersToRemove = S("_");
    NoSeparatorPrompt separator;
    ASSERT_TRUE(QDir::setCurrent(tree));
    FolderPanel panel(catalogue, tree, S("*.mp3"));
    GlobalRename(catalogue, state, panel, separator, ui);
}

QStringList treeFiles(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir::toNativeSeparators(it.next());
    out.sort();
    return out;
}

TEST(RenameKill, EveryRenamedFileHasItsPairAndUndoLosesNothing)
{
    if (!AfterUndoCommit::available())
        GTEST_SKIP() << "the engine's own handle is needed to see its commits";
    TempProgramFolder program;
    QTemporaryDir tree;
    for (int d = 0; d < 2; ++d) {
        const QString dir = tree.path() + QStringLiteral("/f%1").arg(d);
        ASSERT_TRUE(QDir().mkpath(dir));
        for (int i = 0; i < 4; ++i) {
            QFile f(dir + QStringLiteral("/song_%1.mp3").arg(d * 10 + i));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray::number(d * 10 + i));
        }
    }
    const QStringList before = treeFiles(tree.path());

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ChildTree), tree.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {S("--gtest_filter=RenameKillChild.*")});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForFinished(120000));
    ASSERT_TRUE(child.exitStatus() == QProcess::CrashExit || child.exitCode() == 9)
        << child.readAllStandardOutput().toStdString()
        << child.readAllStandardError().toStdString();

    const QStringList after = treeFiles(tree.path());
    ASSERT_EQ(after.size(), before.size());

    Catalogue again(program.path());
    again.CreateMissingFiles();
    again.OpenTables();
    again.tUndoRen->open();
    QStringList log;
    Table& t = *again.tUndoRen;
    for (t.first(); !t.eof(); t.next())
        log << again.tUndoRenF->asString();
    ASSERT_EQ(log.size(), 2 * KillAtCommit);
    // The newest pair names a rename that never happened.
    EXPECT_FALSE(QFileInfo::exists(log.at(0)));
    EXPECT_TRUE(QFileInfo::exists(log.at(1)));
    // Every renamed file is one that the log can give its name back.
    for (const QString& file : after)
        EXPECT_TRUE(before.contains(file) || log.contains(file)) << file.toStdString();

    const UndoLog::UndoResult undone = UndoLog(again).Undo();
    EXPECT_EQ(undone.pairs, KillAtCommit);
    EXPECT_EQ(undone.failed, 1);
    EXPECT_EQ(treeFiles(tree.path()), before);
    for (const QString& file : before) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QFileInfo(file).completeBaseName().mid(5).toUtf8());
    }
}

} // namespace
