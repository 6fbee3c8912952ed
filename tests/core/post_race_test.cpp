// A record that another program inserts between a run's lookup and its post: the unique key
// refuses the post, and the run's post-error handling hears of it as of any refused post.

#include "import_fixture.h"

#include "outputs/vnt.h"
#include "platform/errors.h"

#include <QSqlDatabase>
#include <QSqlError>

#include <gtest/gtest.h>

#include <functional>

using namespace vantuna;
using namespace vantuna::test;

namespace {

// Inserts a record from a connection of its own, as another program would.
void insertElsewhere(const QString& file, const QString& title, const QString& artist,
                     const QString& where)
{
    // Qt keeps connections by name, so a name of its own leaves the table's connection untouched.
    const QString name = QStringLiteral("race-other");
    {
        // The block ends the life of db and q before removeDatabase, which must not run while
        // either still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // The insert runs inside the table's beforePost on the same thread. Waiting for a lock
        // held there could never succeed, so a locked file must fail at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // Where is an SQL keyword and has to be quoted as a column name.
        q.prepare(QStringLiteral("INSERT INTO mp3 (Title, Artist, \"Where\") VALUES (?, ?, ?)"));
        q.addBindValue(title);
        q.addBindValue(artist);
        q.addBindValue(where);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(name);
}

class PostRaceTest : public ImportTest
{
protected:
    // Writes a file of exactly one encoded record. The QFile closes on return, so the bytes are
    // written out before the import opens the path.
    QString vntFile(const QString& artist, const QString& title)
    {
        char record[VntRecordSize];
        EncodeVntRecord(artist, title, record);
        const QString p = path(QStringLiteral("in.vnt"));
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(record, VntRecordSize);
        return p;
    }
};

// Both imports must treat the late duplicate alike: one key violation reported, the run aborted,
// and the other program's record left as the only one.
TEST_F(PostRaceTest, RecordInsertedElsewhereAfterTheLookupIsAKeyViolation)
{
    const struct
    {
        const char* name;
        std::function<void()> run; // posts "Song" by "Band" under "CD"
    } cases[] = {
        {"import",
         [this] {
             write(QStringLiteral("Band - Song.mp3"), PlainMp3());
             importTree(QStringLiteral("CD"));
         }},
        {"Vnt import",
         [this] {
             ImportVnt(catalogue, vntFile(QStringLiteral("Band"), QStringLiteral("Song")),
                       QStringLiteral("CD"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Table& t = *catalogue.tMp3;
        bool raced = false;
        // beforePost runs after the import's lookup has found nothing and before the row is
        // written, which is the gap under test. The exchange sets raced before inserting, so a
        // further post in the same pass inserts nothing.
        t.beforePost = [&](Table& table) {
            if (!std::exchange(raced, true))
                insertElsewhere(table.filePath(), QStringLiteral("Song"), QStringLiteral("Band"),
                                QStringLiteral("CD"));
        };
        QList<TableError::Kind> refused;
        QStringList messages;
        t.onPostError = [&](Table&, const TableError& e) {
            refused << e.kind();
            messages << e.message();
            // Abort is what turns the refused post into the AbortError expected below.
            return DataAction::Abort;
        };
        EXPECT_THROW(c.run(), AbortError);
        EXPECT_EQ(refused, QList<TableError::Kind>{TableError::Kind::KeyViolation});
        EXPECT_EQ(messages, QStringList{QStringLiteral(
                                "UNIQUE constraint failed: mp3.Title, mp3.Artist, mp3.Where")});
        EXPECT_EQ(keys(), QStringList{QStringLiteral("Song|Band|CD")});
        EXPECT_EQ(t.state(), DataSetState::Browse);
        // The callbacks refer to locals of this loop pass, so they must be cleared before those go
        // out of scope.
        t.beforePost = nullptr;
        t.onPostError = nullptr;
        QSqlQuery q(t.database());
        // With the record still there the next case's lookup would find it, and the race would not
        // arise. The delete bypasses the table object, hence the refresh.
        ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM mp3")));
        t.refresh();
    }
}

} // namespace
