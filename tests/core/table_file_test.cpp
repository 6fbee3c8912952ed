// The table layer's files: opening what is no table, renaming all or nothing, batches and
// connections given back on errors.

#include "catalogue/catalogue.h"
#include "platform/guards.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>

using namespace vantuna;

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file, so comparisons
// against known non-empty bytes also fail when the file has gone.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns nothing because ASSERT_TRUE can only leave a function without a return value. Truncating
// matters when the new bytes are fewer than the old, as no old tail may remain. The bytes are on
// their way to the file system once f closes at the end.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Runs statements on the file from a connection of its own, as another program would.
void execAll(const QString& path, const QStringList& statements)
{
    // One fixed name serves all calls, since the connection is removed again at the end of the
    // function.
    const QString name = QStringLiteral("exec-all");
    {
        // Both db and q live in this inner block because Qt wants no connection or query object
        // left when removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString& sql : statements)
            ASSERT_TRUE(q.exec(sql))
                << sql.toStdString() << ": " << q.lastError().text().toStdString();
        // Replacing the query ends its statement, which would otherwise still be held on the
        // connection while it closes.
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Gives a test an mp3.db with three records and no catalogue open on it, so that the test decides
// when the file is opened, damaged or replaced.
class TableFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        catalogue = std::make_unique<Catalogue>(folder.path());
        catalogue->CreateMissingFiles();
        catalogue->OpenTables();
        Table* t = catalogue->tMp3;
        // The titles differ because the unique index covers Title, Artist and Where, and the
        // latter two are the same for all three. Later counts start from these 3 records, and the
        // refused post collides with "one".
        for (const char* title : {"one", "two", "three"}) {
            t->append();
            catalogue->tMp3Title->setAsString(QString::fromLatin1(title));
            catalogue->tMp3Artist->setAsString(QStringLiteral("Someone"));
            t->post();
        }
        catalogue.reset();
    }

    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }

    std::unique_ptr<Table> mp3(const QString& name = QStringLiteral("mp3.db")) const
    {
        // The table is created but not opened, so callers can rename it, ask for its fields or
        // provoke an error on open themselves.
        return std::make_unique<Table>(folder.path(), name, Catalogue::mp3Schema());
    }

    // Turns a failed open into its message, and a successful one into an empty string. Only
    // TableError is caught; another exception fails the test.
    QString openError(Table& table) const
    {
        try {
            table.open();
        } catch (const TableError& e) {
            return e.message();
        }
        return {};
    }

    // Declared before catalogue so that it is destroyed after it: members go in reverse order, and
    // the folder must outlast tables that have files in it.
    test::TempProgramFolder folder;
    std::unique_ptr<Catalogue> catalogue;
};

TEST_F(TableFileTest, RenameThatFailsHalfWayChangesNothing)
{
    struct Case
    {
        const char* what;
        QString newName;
        // Runs only when the loop reaches its case, so the first case still meets an untouched
        // file.
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"the file cannot be renamed", QStringLiteral("no such folder/mp3x.db"), [] {}},
        {"the table inside cannot be renamed", QStringLiteral("mp3x.db"),
         [this] {
             // The new name is taken inside the file.
             const QString name = QStringLiteral("rename-test");
             {
                 QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                 db.setDatabaseName(path(QStringLiteral("mp3.db")));
                 ASSERT_TRUE(db.open());
                 QSqlQuery q(db);
                 ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE mp3x (a)")));
                 q = QSqlQuery();
                 db.close();
             }
             QSqlDatabase::removeDatabase(name);
         }},
    };
    // After a failed rename the table must keep its old name, the old file must exist, no file may
    // bear the new name, and the 3 records must still open. In the second case the obstacle is
    // inside the file, so a file renamed before the failure would have to be renamed back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        auto table = mp3();
        EXPECT_THROW(table->renameTable(c.newName), TableError);
        EXPECT_EQ(table->tableName(), QStringLiteral("mp3.db"));
        EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("mp3.db"))));
        EXPECT_FALSE(QFileInfo::exists(path(c.newName)));
        ASSERT_NO_THROW(table->open());
        EXPECT_EQ(table->recordCount(), 3);
        table->close();
    }
    // And with nothing in the way, both names change.
    auto table = mp3();
    {
        const QString name = QStringLiteral("rename-clean");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path(QStringLiteral("mp3.db")));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            // Removes the table the second case left in the file; with it there, this rename would
            // fail in the same way.
            ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE mp3x")));
            q = QSqlQuery();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    table->renameTable(QStringLiteral("mp3x.db"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("mp3.db"))));
    // Opened under the new name by a fresh object. As open refuses a file that lacks the table of
    // its name, success shows that the inner table was renamed along with the file.
    Table renamed(folder.path(), QStringLiteral("mp3x.db"), Catalogue::mp3Schema());
    ASSERT_NO_THROW(renamed.open());
    EXPECT_EQ(renamed.recordCount(), 3);
}

TEST_F(TableFileTest, FileOfRandomBytesIsNamedAndLeftAsItIs)
{
    QByteArray noise(8192, '\0');
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    QRandomGenerator rng(42);
    for (char& b : noise)
        b = char(rng.bounded(256));
    // The second content starts with the 15 letters of SQLite's signature, but noise follows where
    // the signature has its closing zero byte. A check of the letters alone would let it pass.
    for (const QByteArray& bytes : {noise, QByteArray("SQLite format 3") + noise}) {
        {
            QFile f(path(QStringLiteral("mp3.db")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        // Taken before the table exists and compared after the failed open, to show that the
        // failure leaves no connection registered.
        const QStringList connections = QSqlDatabase::connectionNames();
        auto table = mp3();
        const QString message = openError(*table);
        EXPECT_TRUE(message.contains(QLatin1String("not a database"))) << message.toStdString();
        EXPECT_FALSE(table->active());
        EXPECT_EQ(readAll(path(QStringLiteral("mp3.db"))), bytes);
        // A write-ahead file beside mp3.db would show that the engine had begun to work on it.
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("mp3.db-wal"))));
        EXPECT_EQ(QSqlDatabase::connectionNames(), connections);
    }
}

// SQLite takes a file of zero bytes for a new, empty database and opens it without complaint, so
// the refusal has to come from the table layer. The size of 0 afterwards shows that nothing was
// created in it.
TEST_F(TableFileTest, EmptyFileIsNamedAndLeftEmpty)
{
    {
        QFile f(path(QStringLiteral("mp3.db")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    auto table = mp3();
    const QString message = openError(*table);
    EXPECT_TRUE(message.contains(QLatin1String("empty"))) << message.toStdString();
    EXPECT_EQ(QFileInfo(path(QStringLiteral("mp3.db"))).size(), 0);
}

TEST_F(TableFileTest, SoundTableInAReadOnlyFolderSaysSo)
{
    const QByteArray before = readAll(path(QStringLiteral("mp3.db")));
    const QString dir = folder.path();
    const auto permissions = QFile::permissions(dir);
    // Only the folder loses its write permission. The file stays as it was, but the engine needs
    // to create its journal files beside it.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    {
        // Some users, such as root, are not bound by the permission bits. The probe finds this out
        // by trying, and the permissions are restored before the skip because GTEST_SKIP leaves
        // the function.
        QFile probe(path(QStringLiteral("probe")));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QFile::setPermissions(dir, permissions);
            GTEST_SKIP() << "the user may write to read-only folders";
        }
    }
    auto table = mp3();
    const QString message = openError(*table);
    // Restored before anything is checked, so that the temporary folder can be cleared away
    // whatever the outcome.
    QFile::setPermissions(dir, permissions);
    EXPECT_TRUE(message.contains(QLatin1String("no write access"))) << message.toStdString();
    EXPECT_EQ(readAll(path(QStringLiteral("mp3.db"))), before);
}

TEST_F(TableFileTest, FileThatIsNotThisTableIsRefusedAndLeftAsItIs)
{
    const QString file = path(QStringLiteral("mp3.db"));
    const QByteArray catalogueBytes = readAll(file);
    // With fromEmpty the statements build a new database; otherwise they alter a copy of the
    // catalogue's file. Their order counts: SQLite will not drop a column that an index still
    // uses, so i_Comment goes before Comment.
    const struct
    {
        const char* what;
        bool fromEmpty;
        QStringList statements;
        const char* problem;
    } cases[] = {
        {"other tables", true, {"CREATE TABLE other (a)"}, "the file holds no table mp3"},
        {"a field missing",
         false,
         {"DROP INDEX i_Comment", "ALTER TABLE mp3 DROP COLUMN Comment"},
         "field 'Comment' is missing"},
        {"the unique index dropped",
         false,
         {"DROP INDEX mp3_primary"},
         "its unique index on Title, Artist, Where is missing"},
        {"the unique index made plain",
         false,
         {"DROP INDEX mp3_primary", "CREATE INDEX mp3_primary ON mp3 (Title, Artist, \"Where\")"},
         "its unique index on Title, Artist, Where is missing"},
        {"a sort index dropped", false, {"DROP INDEX i_Where"}, "index 'i_Where' is missing"},
        {"a sort index on another field",
         false,
         {"DROP INDEX i_Where", "CREATE INDEX i_Where ON mp3 (Album)"},
         "index 'i_Where' is not the index on Where it should be"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left, so that no change carries over and a fromEmpty case
        // really starts without a file.
        QFile::remove(file);
        if (!c.fromEmpty)
            writeAll(file, catalogueBytes);
        // In the engine's own journal mode, which opening would switch in the file's header.
        QStringList statements{QStringLiteral("PRAGMA journal_mode=DELETE")};
        for (const QString& sql : c.statements)
            statements << sql;
        execAll(file, statements);
        // Read after the statements have run, so the later comparison shows only what opening did
        // to the file.
        const QByteArray before = readAll(file);
        const QStringList connections = QSqlDatabase::connectionNames();
        auto table = mp3();
        // The whole message is compared, path included, so that a refusal for some other reason
        // does not pass for the expected one.
        EXPECT_EQ(openError(*table),
                  QStringLiteral("Cannot open table %1: %2").arg(file, QLatin1String(c.problem)));
        EXPECT_FALSE(table->active());
        EXPECT_EQ(readAll(file), before);
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
        EXPECT_EQ(QSqlDatabase::connectionNames(), connections);
    }
    // The whole catalogue, in its own journal mode, opens.
    writeAll(file, catalogueBytes);
    // The counterpart to the refusals: the same journal mode with the structure intact opens, so
    // it was the altered structure that was refused.
    execAll(file, {QStringLiteral("PRAGMA journal_mode=DELETE")});
    auto table = mp3();
    ASSERT_NO_THROW(table->open());
    EXPECT_EQ(table->recordCount(), 3);
}

TEST_F(TableFileTest, MalformedAndBusyFilesAreNamedByTheirWholePath)
{
    const QString file = path(QStringLiteral("mp3.db"));
    {
        // The other program holds the file for itself.
        const QString name = QStringLiteral("holder");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            // In write-ahead mode BEGIN EXCLUSIVE by itself still lets others read. The exclusive
            // locking mode, set before it, keeps readers out as well.
            ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
            ASSERT_TRUE(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            auto table = mp3();
            const QString message = openError(*table);
            EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot open table %1").arg(file)))
                << message.toStdString();
            EXPECT_TRUE(message.contains(QLatin1String("in use by another program")))
                << message.toStdString();
            q.exec(QStringLiteral("ROLLBACK"));
            q = QSqlQuery();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    // The first page past the file header overwritten: the engine finds the file malformed.
    QByteArray bytes = readAll(file);
    ASSERT_GT(bytes.size(), 4096);
    // Bytes 0 to 99 are SQLite's file header and stay, so the file is still recognised as a
    // database. Bytes 100 to 4095 are overwritten, which leads to "malformed" and not to "not a
    // database".
    for (int i = 100; i < 4096; ++i)
        bytes[i] = char(0xEE);
    writeAll(file, bytes);
    auto table = mp3();
    const QString message = openError(*table);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot open table %1: ").arg(file)))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String("malformed"))) << message.toStdString();
    EXPECT_EQ(readAll(file), bytes);
}

TEST_F(TableFileTest, ConnectionsAreGivenBackWhenReadingFails)
{
    const QStringList connections = QSqlDatabase::connectionNames();
    // A folder where the file should be: it exists, but no engine opens it.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("folder.db"))));
    auto table = mp3(QStringLiteral("folder.db"));
    // Asking for the fields has to read the file even though the table is not open, so it can fail
    // on its own path, apart from open.
    EXPECT_THROW((void)table->fieldDefCount(), TableError);
    EXPECT_THROW(table->open(), TableError);
    EXPECT_EQ(QSqlDatabase::connectionNames(), connections);
    // The good file takes the same path with success: 12 fields are read through a table that was
    // never opened, and the connection list is again unchanged.
    EXPECT_EQ(mp3()->fieldDefCount(), 12);
    EXPECT_EQ(QSqlDatabase::connectionNames(), connections);
}

TEST_F(TableFileTest, BatchThatCannotStartLeavesNoDepthBehind)
{
    auto table = mp3();
    table->open();
    // A transaction already open on the connection keeps the batch from starting its own.
    ASSERT_TRUE(table->database().transaction());
    EXPECT_THROW(table->beginBatch(), TableError);
    ASSERT_TRUE(table->database().commit());
    // Nothing is left to commit by now. Had the failed beginBatch counted a level, this call would
    // have a batch to end without a transaction behind it.
    EXPECT_NO_THROW(table->commitBatch());

    // A batch that did start ends with its last commit, and the posts are in the file.
    table->beginBatch();
    // Batches nest, so two begins need two commits. The record is then counted through a second
    // table: 3 from the set-up and 1 new make 4.
    table->beginBatch();
    table->append();
    table->fieldByName(QStringLiteral("Title"))->setAsString(QStringLiteral("four"));
    table->fieldByName(QStringLiteral("Artist"))->setAsString(QStringLiteral("Someone"));
    table->post();
    table->commitBatch();
    table->commitBatch();
    EXPECT_EQ(mp3()->fieldDefCount(), 12);
    Table other(folder.path(), QStringLiteral("mp3.db"), Catalogue::mp3Schema());
    other.open();
    EXPECT_EQ(other.recordCount(), 4);
}

// A post that the unique key refuses in the middle of a group undoes only itself; the group's
// posts before and after it are committed when the groups end, also where a batch or a flush
// comes in between.
TEST_F(TableFileTest, RefusedPostInAGroupKeepsTheRestOfTheGroup)
{
    const struct
    {
        const char* name;
        std::function<void(Table&)> between; // after the refused post
    } cases[] = {
        {"groups end", [](Table&) {}},
        {"a flush", [](Table& t) { t.flushBuffers(); }},
        {"a batch",
         [](Table& t) {
             t.beginBatch();
             t.commitBatch();
         }},
        {"a prompt", [](Table&) { Table::endOpenGroups(); }},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto table = mp3();
        table->open();
        // The rounds share one file, and each adds two records, so the count starts at 3, then 5,
        // 7 and 9. The round number in the titles keeps them from colliding with earlier ones.
        const qint64 before = table->recordCount();
        const auto add = [&](const QString& title) {
            table->append();
            table->fieldByName(QStringLiteral("Title"))->setAsString(title);
            table->fieldByName(QStringLiteral("Artist"))->setAsString(QStringLiteral("Someone"));
            table->post();
        };
        {
            PostGroupGuard groups(*table);
            add(QStringLiteral("kept %1").arg(round));
            // Collides with the "one" of the set-up, as the unique key takes no notice of case
            // here.
            EXPECT_THROW(add(QStringLiteral("ONE")), TableError);
            // Gives up the refused record, so that the steps that follow start without a pending
            // edit.
            table->cancel();
            c.between(*table);
            add(QStringLiteral("after %1").arg(round));
            groups.finish();
        }
        EXPECT_FALSE(table->groupOpen());
        Table other(folder.path(), QStringLiteral("mp3.db"), Catalogue::mp3Schema());
        other.open();
        // Counted through another table after the groups have ended: "kept" and "after" are in the
        // file, and the refused record is not.
        EXPECT_EQ(other.recordCount(), before + 2);
        ++round;
    }
}

TEST_F(TableFileTest, ClosingInADestructorNeverThrows)
{
    // Left open in a batch: the destructor commits and closes without a word.
    {
        auto table = mp3();
        table->open();
        table->beginBatch();
        table->append();
        table->fieldByName(QStringLiteral("Title"))->setAsString(QStringLiteral("kept"));
        table->fieldByName(QStringLiteral("Artist"))->setAsString(QStringLiteral("Someone"));
        table->post();
        // The reset runs the destructor with the batch still open, at the point where an exception
        // would be noticed.
        EXPECT_NO_THROW(table.reset());
    }
    auto table = mp3();
    table->open();
    // The 3 records of the set-up and the one posted in the unfinished batch, which shows that
    // closing committed it.
    EXPECT_EQ(table->recordCount(), 4);
}

} // namespace
