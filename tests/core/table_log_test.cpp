// A log written ahead of its newest entry, committed entry by entry, and the lock a run holds on
// its file: the order and the cursor are those of inserts and posts, and what is committed is
// what another program reads.

#include "catalogue/catalogue.h"
#include "importrename/undolog.h"
#include "testsupport.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

#if __has_include(<sqlite3.h>)
#include <sqlite3.h>
#define HAVE_SQLITE_HANDLE 1
#endif

using namespace vantuna;
using vantuna::test::TempProgramFolder;

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// The log's paths as another connection reads them, waiting for no lock; "locked" when it
// cannot read at all.
QStringList readByAnother(const QString& file)
{
    QStringList paths;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(S("QSQLITE"), S("another"));
        db.setDatabaseName(file);
        db.setConnectOptions(S("QSQLITE_BUSY_TIMEOUT=0"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(S("SELECT F FROM undoRen ORDER BY _seq, rowid")))
                while (q.next())
                    paths << q.value(0).toString();
            else
                paths << S("locked");
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(S("another"));
    return paths;
}

// The statements a connection runs, in order.
class StatementLog
{
public:
    explicit StatementLog(QSqlDatabase db)
    {
#ifdef HAVE_SQLITE_HANDLE
        const QVariant handle = db.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            m_db = *static_cast<sqlite3* const*>(handle.constData());
        if (m_db)
            sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementLog::trace, this);
#else
        (void)db;
#endif
    }
    ~StatementLog()
    {
#ifdef HAVE_SQLITE_HANDLE
        if (m_db)
            sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
#endif
    }
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;
    bool active() const { return m_db != nullptr; }
    QStringList statements;

private:
#ifdef HAVE_SQLITE_HANDLE
    static int trace(unsigned, void* self, void* stmt, void*)
    {
        static_cast<StatementLog*>(self)->statements
            << QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
        return 0;
    }
    sqlite3* m_db = nullptr;
#else
    void* m_db = nullptr;
#endif
};

class TableLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        catalogue = std::make_unique<Catalogue>(folder.path());
        catalogue->CreateMissingFiles();
        catalogue->OpenTables();
        log = catalogue->tUndoRen;
        log->open();
    }
    QStringList read()
    {
        QStringList paths;
        for (log->first(); !log->eof(); log->next())
            paths << catalogue->tUndoRenF->asString();
        return paths;
    }
    QString file() const { return folder.path() + S("undoRen.db"); }

    TempProgramFolder folder;
    std::unique_ptr<Catalogue> catalogue;
    Table* log = nullptr;
};

enum class Before
{
    Nothing,        // an empty log
    PairsInFront,   // the current record is the newest pair's first
    CursorMoved,    // the current record is the second of the log
    ViewAttached,   // a view hands its edits over on every post
    IdleView,       // a view that takes no part in a post
    LogJustReopened // the cursor is on the first record after a fresh open
};

struct InsertCase
{
    const char* what;
    Before before;
    QStringList expected; // the reading order afterwards
};

class InsertCommitted : public TableLogTest, public ::testing::WithParamInterface<InsertCase>
{
};

TEST_P(InsertCommitted, StandsWhereInsertsAndPostsPutItCommittedAndCurrent)
{
    const InsertCase& c = GetParam();
    std::unique_ptr<DataSource> view;
    if (c.before != Before::Nothing) {
        log->insertCommitted({{S("n1")}, {S("o1")}});
        log->insertCommitted({{S("n2")}, {S("o2")}});
    }
    switch (c.before) {
    case Before::CursorMoved:
        log->first();
        log->next();
        break;
    case Before::ViewAttached:
        view = std::make_unique<DataSource>(log);
        view->onHandOverEdits = [] {};
        break;
    case Before::IdleView:
        view = std::make_unique<DataSource>(log);
        break;
    case Before::LogJustReopened:
        log->close();
        log->open();
        break;
    default:
        break;
    }
    log->insertCommitted({{S("n3")}, {S("o3")}});
    EXPECT_EQ(catalogue->tUndoRenF->asString(), S("n3")) << c.what;
    EXPECT_EQ(log->recordCount(), c.expected.size()) << c.what;
    const qint64 at = c.before == Before::CursorMoved ? 1 : 0;
    EXPECT_EQ(log->recNo(), at) << c.what;
    // Committed: another program sees the record where this connection does.
    EXPECT_EQ(readByAnother(file()), c.expected) << c.what;
    log->next();
    EXPECT_EQ(catalogue->tUndoRenF->asString(), S("o3")) << c.what;
    EXPECT_EQ(read(), c.expected) << c.what;
}

const QStringList newestFirst{S("n3"), S("o3"), S("n2"), S("o2"), S("n1"), S("o1")};

const InsertCase InsertCases[] = {
    {"an empty log", Before::Nothing, {S("n3"), S("o3")}},
    {"ahead of the newest pair", Before::PairsInFront, newestFirst},
    {"before the second record",
     Before::CursorMoved,
     {S("n2"), S("n3"), S("o3"), S("o2"), S("n1"), S("o1")}},
    {"with a view attached", Before::ViewAttached, newestFirst},
    {"with an idle view", Before::IdleView, newestFirst},
    {"after a fresh open", Before::LogJustReopened, newestFirst},
};

INSTANTIATE_TEST_SUITE_P(Cases, InsertCommitted, ::testing::ValuesIn(InsertCases));

struct PlainInsertCase
{
    const char* what;
    int movesFromFirst; // where the cursor stands when the record is inserted or appended
    bool append;
    QStringList forward; // the reading order, walked on from the new record
    QStringList backward;
};

class PlainInsert : public TableLogTest, public ::testing::WithParamInterface<PlainInsertCase>
{
};

TEST_P(PlainInsert, TheWalkFromANewRecordPassesEveryOther)
{
    const PlainInsertCase& c = GetParam();
    for (const char* text : {"c", "b", "a"}) {
        log->insert();
        catalogue->tUndoRenF->setAsString(S(text));
        log->post();
    }
    log->first();
    for (int i = 0; i < c.movesFromFirst; ++i)
        log->next();
    c.append ? log->append() : log->insert();
    catalogue->tUndoRenF->setAsString(S("new"));
    log->post();
    QStringList forward;
    for (; !log->eof(); log->next())
        forward << catalogue->tUndoRenF->asString();
    EXPECT_EQ(forward, c.forward) << c.what;
    log->first();
    while (catalogue->tUndoRenF->asString() != S("new") && !log->eof())
        log->next();
    QStringList backward;
    do {
        backward << catalogue->tUndoRenF->asString();
        log->prior();
    } while (!log->bof());
    EXPECT_EQ(backward, c.backward) << c.what;
}

const PlainInsertCase PlainInsertCases[] = {
    {"before the first", 0, false, {S("new"), S("a"), S("b"), S("c")}, {S("new")}},
    {"before the second", 1, false, {S("new"), S("b"), S("c")}, {S("new"), S("a")}},
    {"appended", 1, true, {S("new")}, {S("new"), S("c"), S("b"), S("a")}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PlainInsert, ::testing::ValuesIn(PlainInsertCases));

TEST_F(TableLogTest, EachUndoPairIsOneInsertInItsOwnTransaction)
{
    UndoLog undo(*catalogue);
    undo.WritePair(S("/m/a_1.mp3"), S("/m/a 1.mp3"));
    for (const bool held : {false, true}) {
        log->holdLock(held);
        StatementLog trace(log->database());
        if (!trace.active())
            GTEST_SKIP() << "the engine's handle is not reachable";
        undo.WritePair(S("/m/b_2.mp3"), S("/m/b 2.mp3"));
        // Nothing counted, looked up or read back for a pair ahead of the others.
        EXPECT_EQ(trace.statements,
                  (QStringList{S("BEGIN"),
                               S("INSERT INTO \"undoRen\" (\"F\", \"_seq\") VALUES (?, ?), (?, ?)"),
                               S("COMMIT")}))
            << (held ? "with the lock held" : "shared");
    }
    log->holdLock(false);
    EXPECT_EQ(read(), (QStringList{S("/m/b 2.mp3"), S("/m/b_2.mp3"), S("/m/b 2.mp3"),
                                   S("/m/b_2.mp3"), S("/m/a 1.mp3"), S("/m/a_1.mp3")}));
}

TEST_F(TableLogTest, ATextIsCutToItsFieldWidthAsAPostCutsIt)
{
    const int width = catalogue->tUndoRenF->size();
    const QString longPath = QString(width + 10, QLatin1Char('x'));
    log->insertCommitted({{longPath}});
    EXPECT_EQ(catalogue->tUndoRenF->asString(), longPath.left(width));
    EXPECT_EQ(readByAnother(file()), QStringList{longPath.left(width)});
}

TEST_F(TableLogTest, AfterPostRunsForEachRecordBeforeTheCommit)
{
    QList<QStringList> seen;
    log->afterPost = [&](Table&) { seen << readByAnother(file()); };
    log->insertCommitted({{S("n1")}, {S("o1")}});
    // Inside the transaction another program still sees the empty log.
    EXPECT_EQ(seen, (QList<QStringList>{{}, {}}));
    EXPECT_EQ(readByAnother(file()), (QStringList{S("n1"), S("o1")}));
}

TEST_F(TableLogTest, AHeldLockKeepsOthersOutUntilItIsReleased)
{
    log->holdLock(true);
    log->insertCommitted({{S("n1")}, {S("o1")}});
    log->insertCommitted({{S("n2")}, {S("o2")}});
    EXPECT_EQ(readByAnother(file()), QStringList{S("locked")});
    log->holdLock(false);
    EXPECT_EQ(readByAnother(file()), (QStringList{S("n2"), S("o2"), S("n1"), S("o1")}));
    // And another program can write to it again.
    Table other(folder.path(), S("undoRen.db"), Catalogue::undoRenSchema());
    other.open();
    other.insertCommitted({{S("n3")}, {S("o3")}});
    EXPECT_EQ(readByAnother(file()).first(), S("n3"));
}

// A run's prompt may wait as long as the user likes: meanwhile the log is another program's to
// read, and the run's next pair takes the lock again.
TEST_F(TableLogTest, AHeldLockStepsAsideWhileAPromptIsShown)
{
    log->holdLock(true);
    log->insertCommitted({{S("n1")}, {S("o1")}});
    ASSERT_EQ(readByAnother(file()), QStringList{S("locked")});
    Table::endOpenGroups();
    EXPECT_EQ(readByAnother(file()), (QStringList{S("n1"), S("o1")}));
    log->insertCommitted({{S("n2")}, {S("o2")}});
    EXPECT_EQ(readByAnother(file()), QStringList{S("locked")});
    log->holdLock(false);
    EXPECT_EQ(readByAnother(file()).size(), 4);
}

} // namespace
