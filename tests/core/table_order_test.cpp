// The table layer's order, position and count on a catalogue with heavy ties in every order,
// checked against a plain ORDER BY over the same file.

#include "catalogue/catalogue.h"
#include "platform/table_p.h"
#include "platform/tablemodel.h"
#include "testsupport.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#if __has_include(<sqlite3.h>)
#include <sqlite3.h>
// Without the SQLite header the counting class and its test are left out, and the other tests
// still build.
#define VANTUNA_TEST_TRACE 1
#endif

using namespace vantuna;

namespace {

// More records than one landmark step of the grid model, so that far jumps are crossed too.
constexpr int RecordCount = 2600;

// The columns a plain ORDER BY gives each order, rowid last.
QString orderBy(int column)
{
    // The title order breaks its ties by artist and location before the rowid. "Where" is an SQL
    // keyword and has to be quoted.
    if (column == colTitle)
        return QStringLiteral("Title, Artist, \"Where\", rowid");
    // The other orders have a single column. The rowid makes the order total; without it SQL may
    // return equal values in any sequence, and the comparisons would mean nothing.
    return tabledetail::quoted(ColumnTable[SortFieldNames][column]) + QStringLiteral(", rowid");
}

#ifdef VANTUNA_TEST_TRACE
// Counts the statements a connection runs that count records.
class CountLog
{
public:
    // The driver's handle is read only if its type name says that it is a sqlite3 pointer;
    // otherwise m_db stays null and active() is false. The connection keeps the address of this
    // object, so the log must stay where it is while it is registered.
    explicit CountLog(QSqlDatabase db)
    {
        const QVariant handle = db.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            m_db = *static_cast<sqlite3* const*>(handle.constData());
        if (m_db)
            sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &CountLog::trace, this);
    }
    ~CountLog()
    {
        // An empty mask and a null callback end the tracing; otherwise the next statement would
        // call into a destroyed object. The connection therefore has to outlive the log.
        if (m_db)
            sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
    }
    bool active() const { return m_db != nullptr; }
    int counts = 0;

private:
    // For statement events the third argument is the prepared statement. Its SQL is searched for
    // the lower-case text "count(", and a statement counts once however often the text occurs in
    // it.
    static int trace(unsigned, void* self, void* stmt, void*)
    {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        if (sql && std::strstr(sql, "count("))
            ++static_cast<CountLog*>(self)->counts;
        return 0;
    }
    sqlite3* m_db = nullptr;
};
#endif

class TableOrderTest : public ::testing::Test
{
protected:
    // fill() writes through SQL, past the Table, so the refresh is needed before t can know about
    // the records.
    void SetUp() override
    {
        catalogue = std::make_unique<Catalogue>(folder.path());
        catalogue->CreateMissingFiles();
        catalogue->OpenTables();
        t = catalogue->tMp3;
        fill();
        t->refresh();
    }

    // Few values per field, in both letter cases, so that every order is mostly ties.
    void fill()
    {
        const QStringList titles = {"a", "A", "b", "B", "c"};
        const QStringList artists = {"Abba", "Zed", "abba", "mid"};
        const QStringList genres = {"Rock", "rock", "Pop", ""};
        const QStringList albums = {"", "blue", "Blue", "red"};
        const QStringList years = {"1999", "2000", ""};
        const QStringList times = {"   03:10", "   04:00"};
        const QStringList rates = {"128", " 64", "320"};
        const QStringList freqs = {"44", "48"};
        const QStringList comments = {"", "x", "X"};
        const double sizes[] = {0, 1.5, 300, 4e6};
        QSqlDatabase db = t->database();
        // One transaction for all the inserts, which spares a commit for each record.
        ASSERT_TRUE(db.transaction());
        QSqlQuery q(db);
        ASSERT_TRUE(q.prepare(QStringLiteral(
            "INSERT INTO mp3 (Title, \"Where\", Artist, Path, Genre, Album, Year, Time, "
            "Bitrate, Freq, Comment, Size) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)")));
        // A small generator with a fixed seed, so each run gets the same records. The choice is
        // made from the upper 16 bits, because the low bits of such a generator repeat after a
        // short period.
        quint32 seed = 7;
        auto pick = [&](const QStringList& pool) {
            seed = seed * 1103515245u + 12345u;
            return pool.at(int((seed >> 16) % quint32(pool.size())));
        };
        for (int i = 0; i < RecordCount; ++i) {
            q.addBindValue(pick(titles));
            // The primary key stays unique: "Abba" and "abba" never share a location.
            q.addBindValue(QString::number(i % 700 + i / 1400 * 700));
            // Blocks of 700 records share an artist: 0 to 699 "Abba", 700 to 1399 "Zed", 1400 to
            // 2099 "abba", the rest "mid". Record 5 gets location 5, while record 1405 gets 5 +
            // 700 = 705. Four artists reach for 2800 records at most, which bounds RecordCount.
            q.addBindValue(artists.at(i / 700));
            q.addBindValue(QStringLiteral("/music/%1.mp3").arg(i));
            q.addBindValue(pick(genres));
            q.addBindValue(pick(albums));
            q.addBindValue(pick(years));
            q.addBindValue(pick(times));
            q.addBindValue(pick(rates));
            q.addBindValue(pick(freqs));
            q.addBindValue(pick(comments));
            // The same step as in pick, written out because the sizes are numbers and not strings.
            seed = seed * 1103515245u + 12345u;
            q.addBindValue(sizes[(seed >> 16) % 4]);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        ASSERT_TRUE(db.commit());
    }

    void sortBy(int column)
    {
        catalogue->SortColumn = std::uint8_t(column);
        catalogue->ApplySortOrder();
    }

    // The rowids in the order, as a plain query gives them.
    std::vector<qint64> expected(int column) const
    {
        // The reference for the other checks: it asks the file directly and uses neither the
        // table's cursor nor its keyset queries. The result is a snapshot and has to be fetched
        // again after a change to the records or the order.
        std::vector<qint64> ids;
        QSqlQuery q(t->database());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT rowid FROM mp3 ORDER BY ") + orderBy(column)));
        while (q.next())
            ids.push_back(q.value(0).toLongLong());
        return ids;
    }

    // Without a start the whole table is walked; with one, that record is the first visited. The
    // visitor returns true so that the walk goes on to the end.
    std::vector<qint64> walked(const std::optional<Table::Row>& from = std::nullopt) const
    {
        std::vector<qint64> ids;
        t->walk(
            [&](const Table::Row& row) {
                ids.push_back(row.rowid);
                return true;
            },
            from);
        return ids;
    }

    // Moves the table's cursor to the record as well as returning a copy of it. Several tests call
    // it just for that move.
    Table::Row rowAt(qint64 rowid) const
    {
        EXPECT_TRUE(t->gotoRowId(rowid));
        return *t->currentRow();
    }

    test::TempProgramFolder folder;
    std::unique_ptr<Catalogue> catalogue;
    // Owned by the catalogue.
    Table* t = nullptr;
};

TEST_F(TableOrderTest, EveryOrderMovesCountsAndWalksAsAPlainOrderBy)
{
    for (int column = 0; column < CatalogueColumnCount; ++column) {
        SCOPED_TRACE(ColumnTable[FieldCaptions][column].toStdString());
        sortBy(column);
        const std::vector<qint64> ids = expected(column);
        ASSERT_EQ(qint64(ids.size()), RecordCount);
        EXPECT_EQ(t->recordCount(), RecordCount);

        std::vector<qint64> forward;
        // The positions are gathered into one flag, so a wrong count gives one failure instead of
        // thousands.
        bool positions = true;
        for (t->first(); !t->eof(); t->next()) {
            positions = positions && t->recNo() == qint64(forward.size());
            forward.push_back(t->currentRowId());
        }
        EXPECT_EQ(forward, ids);
        EXPECT_TRUE(positions);

        std::vector<qint64> backward;
        for (t->last(); !t->bof(); t->prior()) {
            // The last record is at 2599, and each step back lowers the expected position by one.
            positions = positions && t->recNo() == RecordCount - 1 - qint64(backward.size());
            // Inserting at the front turns the backward walk round, so it can be compared with the
            // same list.
            backward.insert(backward.begin(), t->currentRowId());
        }
        EXPECT_EQ(backward, ids);
        EXPECT_TRUE(positions);

        EXPECT_EQ(walked(), ids);
        // Both ends, a record in the middle, and both sides of 1024.
        for (const qint64 k : {qint64(0), qint64(1), qint64(1023), qint64(1024), qint64(1500),
                               qint64(RecordCount - 1)}) {
            SCOPED_TRACE(k);
            const Table::Row from = rowAt(ids[size_t(k)]);
            EXPECT_EQ(t->positionOf(from), k);
            EXPECT_EQ(t->recNo(), k);
            EXPECT_EQ(walked(from), std::vector<qint64>(ids.begin() + k, ids.end()));
            // The true asks for the starting record too, so the first row returned is record k
            // itself. At k = 2599 this leaves one row of the 300 asked for.
            const QList<Table::Row> after = t->rowsAfter(from, 300, true);
            const QList<Table::Row> before = t->rowsBefore(from, 300);
            ASSERT_EQ(after.size(), qMin<qint64>(300, RecordCount - k));
            ASSERT_EQ(before.size(), qMin<qint64>(300, k));
            for (qsizetype i = 0; i < after.size(); ++i)
                EXPECT_EQ(after.at(i).rowid, ids[size_t(k + i)]);
            // Rows before come in forward order and end just ahead of the start: for k = 1500 they
            // are records 1200 to 1499.
            for (qsizetype i = 0; i < before.size(); ++i)
                EXPECT_EQ(before.at(i).rowid, ids[size_t(k - before.size() + i)]);
        }
    }
}

TEST_F(TableOrderTest, TheGridModelShowsEveryRowWhereTheOrderPutsIt)
{
    QList<ModelColumn> columns;
    for (int i = 0; i < t->fieldCount(); ++i)
        columns << ModelColumn{i, t->field(i)->fieldName(), Qt::AlignLeft, {}};
    // Built once, before the first sort, so it has to follow each change of order made on the
    // table.
    TableModel model(t, columns);
    for (int column : {int(colGenre), int(colTitle), int(colSize)}) {
        SCOPED_TRACE(column);
        sortBy(column);
        const std::vector<qint64> ids = expected(column);
        ASSERT_EQ(model.rowCount(), RecordCount);
        // Far jumps both ways across the landmarks, then neighbours.
        for (int row : {2500, 3, 1100, 2047, 2048, 1024, 1023, 0, RecordCount - 1, 1700, 1701}) {
            SCOPED_TRACE(row);
            const auto shown = model.rowAt(row);
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->rowid, ids[size_t(row)]);
            // rowAt above answers from the model; this call moves the table's own cursor. Row id,
            // record number and computed position must then agree on the same row.
            model.moveTableTo(row);
            EXPECT_EQ(t->currentRowId(), ids[size_t(row)]);
            EXPECT_EQ(t->recNo(), row);
            EXPECT_EQ(t->positionOf(*t->currentRow()), row);
        }
    }
}

// Each part of a keyset query must seek on the whole key, ties included.
TEST_F(TableOrderTest, KeysetQueriesSeekOnTheWholeKey)
{
    const TableSchema schema = Catalogue::mp3Schema();
    for (const IndexDef& index : schema.indexes) {
        // The callback turns a field name into its place in the schema, or -1 for a name that is
        // not there.
        const tabledetail::OrderSpec spec =
            tabledetail::orderSpec(schema, index.name, [&](const QString& f) {
                for (int i = 0; i < schema.fields.size(); ++i)
                    if (schema.fields.at(i).name == f)
                        return i;
                return -1;
            });
        // A level is the number of leading columns held equal, with the next one compared. For
        // columns a, b, c, level 0 seeks on a>?, and level 2 on a=? AND b=? AND c>?; backward the
        // last sign is <.
        for (int level = 0; level <= tabledetail::topLevel(spec); ++level) {
            for (const bool backward : {false, true}) {
                const QString sql =
                    tabledetail::keysetSql(QStringLiteral("rowid, *"), QStringLiteral("mp3"), spec,
                                           level, backward, false, true);
                SCOPED_TRACE(sql.toStdString());
                QSqlQuery q(t->database());
                ASSERT_TRUE(q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql));
                // The values do not matter, since the query is only explained and never run.
                for (int i = 0; i < sql.count(u'?'); ++i)
                    q.bindValue(i, QStringLiteral("x"));
                ASSERT_TRUE(q.exec());
                QString plan;
                // Column 3 of the plan holds its readable text.
                while (q.next())
                    plan += q.value(3).toString() + u'\n';
                QStringList seek;
                // Builds the seek as the plan prints it, with the column names unquoted. If the
                // index were used for fewer columns, this exact bracket would not appear.
                for (int i = 0; i < level; ++i)
                    seek << QString(spec.columns.at(i)).remove(u'"') + QStringLiteral("=?");
                seek << QString(spec.columns.at(level)).remove(u'"') +
                            (backward ? QStringLiteral("<?") : QStringLiteral(">?"));
                EXPECT_TRUE(plan.contains(QStringLiteral("(%1)").arg(seek.join(" AND "))))
                    << plan.toStdString();
                // A temporary B-tree would mean that SQLite sorts the rows itself instead of
                // reading them in index order.
                EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE"))) << plan.toStdString();
            }
        }
    }
}

TEST_F(TableOrderTest, InsertsAndDeletesInTheMiddleKeepPositionAndCount)
{
    sortBy(colGenre);
    std::vector<qint64> ids = expected(colGenre);
    const qint64 middle = RecordCount / 2;
    rowAt(ids[size_t(middle)]);
    ASSERT_EQ(t->recNo(), middle);

    t->insert();
    // The new record is shown where the cursor stood, and the check is repeated below once the key
    // has been typed: it moves to its sorted place only when posted.
    EXPECT_EQ(t->insertPosition(), middle);
    catalogue->tMp3Title->setAsString(QStringLiteral("new"));
    catalogue->tMp3Artist->setAsString(QStringLiteral("New"));
    catalogue->tMp3Genre->setAsString(QStringLiteral("Rock"));
    EXPECT_EQ(t->insertPosition(), middle);
    t->post();
    // Fetched again because the post has changed the order; posted points into this list and is
    // good only until ids is assigned again.
    ids = expected(colGenre);
    const auto posted = std::find(ids.begin(), ids.end(), t->currentRowId());
    ASSERT_NE(posted, ids.end());
    EXPECT_EQ(t->recNo(), posted - ids.begin());
    EXPECT_EQ(t->recordCount(), RecordCount + 1);

    // An edit that leaves the key alone keeps the place; one that moves it follows.
    t->edit();
    catalogue->tMp3Comment->setAsString(QStringLiteral("edited"));
    t->post();
    EXPECT_EQ(t->recNo(), posted - ids.begin());
    t->edit();
    catalogue->tMp3Genre->setAsString(QStringLiteral("Zydeco"));
    t->post();
    ids = expected(colGenre);
    // Searched anew, since the assignment above has invalidated posted and the changed genre may
    // have moved the record.
    EXPECT_EQ(t->recNo(),
              qint64(std::find(ids.begin(), ids.end(), t->currentRowId()) - ids.begin()));

    rowAt(ids[size_t(middle)]);
    const qint64 next = ids[size_t(middle + 1)];
    t->remove();
    // The record after the removed one takes its place, so the row id changes while the position
    // stays at 1300.
    EXPECT_EQ(t->currentRowId(), next);
    EXPECT_EQ(t->recNo(), middle);
    EXPECT_EQ(t->recordCount(), RecordCount);
    for (int i = 0; i < 5; ++i)
        t->next();
    ids = expected(colGenre);
    EXPECT_EQ(t->currentRowId(), ids[size_t(middle + 5)]);
    EXPECT_EQ(t->recNo(), middle + 5);

    t->last();
    t->remove();
    // Of 2600 records 2599 are left, so the new last one is at 2598. The cursor stands on it and
    // eof is true at the same time.
    EXPECT_EQ(t->recNo(), RecordCount - 2);
    EXPECT_EQ(t->recordCount(), RecordCount - 1);
    EXPECT_TRUE(t->eof());
}

#ifdef VANTUNA_TEST_TRACE
// A move the grid makes, and a record being typed in, must not count the table again.
TEST_F(TableOrderTest, MovesAndInsertModeCountNothing)
{
    QList<ModelColumn> columns;
    for (int i = 0; i < t->fieldCount(); ++i)
        columns << ModelColumn{i, t->field(i)->fieldName(), Qt::AlignLeft, {}};
    TableModel model(t, columns);
    sortBy(colFrequency);
    model.moveTableTo(2000);
    (void)t->recNo();
    CountLog log(t->database());
    if (!log.active())
        GTEST_SKIP() << "the engine's handle is not reachable";
    // A hundred single steps, from 2001 to 2100.
    for (int row = 2001; row < 2101; ++row) {
        model.moveTableTo(row);
        EXPECT_EQ(model.currentRow(), row);
    }
    t->next();
    t->prior();
    t->insert();
    // Types into each column of the unposted record, the sorted one included, which must not make
    // the model look for its position again.
    for (int c = 0; c < model.columnCount(); ++c)
        model.setData(model.index(model.currentRow(), c), QStringLiteral("7"), Qt::EditRole);
    for (int r = 1980; r < 2020; ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            (void)model.data(model.index(r, c), Qt::DisplayRole);
    // next and prior cancel each other out, and the insert stays at the row reached last.
    EXPECT_EQ(model.currentRow(), 2100);
    t->cancel();
    EXPECT_EQ(log.counts, 0);
}
#endif

TEST_F(TableOrderTest, RefreshShowsWhatAnotherConnectionChanged)
{
    sortBy(colArtist);
    const std::vector<qint64> ids = expected(colArtist);
    rowAt(ids[100]);
    Table other(catalogue->programFolder(), QStringLiteral("mp3.db"), Catalogue::mp3Schema());
    other.open();
    ASSERT_TRUE(other.gotoRowId(ids[100]));
    other.remove();
    // This record follows the deleted one. Only its comment changes, which is not part of the
    // artist order, so it keeps its place.
    ASSERT_TRUE(other.gotoRowId(ids[101]));
    other.edit();
    other.fieldByName(QStringLiteral("Comment"))->setAsString(QStringLiteral("changed"));
    other.post();

    t->refresh();
    // The current record is gone, so refresh goes to the one after it, with its new comment. It
    // moves up from 101 to 100.
    EXPECT_EQ(t->currentRowId(), ids[101]);
    EXPECT_EQ(catalogue->tMp3Comment->asString(), QStringLiteral("changed"));
    EXPECT_EQ(t->recordCount(), RecordCount - 1);
    EXPECT_EQ(t->recNo(), 100);
    const std::vector<qint64> left = walked();
    EXPECT_EQ(std::count(left.begin(), left.end(), ids[100]), 0);
    EXPECT_FALSE(t->gotoRowId(ids[100]));

    // The last record gone: the one before it takes its place.
    t->last();
    ASSERT_TRUE(other.gotoRowId(ids.back()));
    other.remove();
    t->refresh();
    // Nothing follows the last record, so here refresh steps back instead of forward.
    EXPECT_EQ(t->currentRowId(), ids[size_t(RecordCount - 2)]);
}

TEST_F(TableOrderTest, FullWalkIsTheSameWhenTheTableIsLarge)
{
    // Large enough for the walk to read the file in its own order: the records must still come
    // in the order of the keys, whole.
    QSqlDatabase db = t->database();
    ASSERT_TRUE(db.transaction());
    QSqlQuery q(db);
    // The multipliers share no factor with 20000, so titles and comments are all different and
    // come scattered: i = 1, 2, 3 give w7919, w15838, w3757. Artist and location are the same
    // throughout, so the title alone tells these records apart.
    ASSERT_TRUE(q.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "INSERT INTO mp3 (Title, Artist, \"Where\", Genre, Size, Comment) "
        "SELECT 'w' || (i * 7919 % 20000), 'big', 'x', 'G' || (i % 3), i * 0.5, "
        "printf('%05d', i * 104729 % 20000) FROM n")));
    ASSERT_TRUE(db.commit());
    t->refresh();
    for (int column : {int(colTitle), int(colComment), int(colSize)}) {
        SCOPED_TRACE(column);
        sortBy(column);
        const std::vector<qint64> ids = expected(column);
        std::vector<qint64> got;
        bool whole = true;
        t->walk([&](const Table::Row& row) {
            got.push_back(row.rowid);
            // Compares about one record in a thousand with its stored form. rowAt moves the cursor
            // in the middle of the walk, so the walk must not depend on it.
            if (got.size() % 997 == 0) {
                const Table::Row stored = rowAt(row.rowid);
                whole = whole && stored.values == row.values;
            }
            return true;
        });
        EXPECT_EQ(got, ids);
        EXPECT_TRUE(whole);
        // From a record: most of the table, and only its end.
        for (const size_t k : {size_t(5000), ids.size() - 700}) {
            // The first start leaves more than 17000 records to walk, the second exactly 700.
            SCOPED_TRACE(k);
            EXPECT_EQ(walked(rowAt(ids[k])),
                      std::vector<qint64>(ids.begin() + qint64(k), ids.end()));
        }
        // Inside a batch the walk sees what the batch has posted so far.
        t->beginBatch();
        // The column number in the title keeps the record of each round different. Each round
        // leaves one more record behind, which is why ids is fetched afresh at the top.
        t->append();
        catalogue->tMp3Title->setAsString(QStringLiteral("batch %1").arg(column));
        catalogue->tMp3Artist->setAsString(QStringLiteral("batch"));
        t->post();
        const qint64 posted = t->currentRowId();
        const std::vector<qint64> inBatch = walked();
        t->commitBatch();
        // Read after the commit: the walk inside the batch must already have given the final
        // order.
        EXPECT_EQ(inBatch, expected(column));
        EXPECT_EQ(std::count(inBatch.begin(), inBatch.end(), posted), 1);
        // A visitor that stops ends the walk there.
        int seen = 0;
        // The tenth call returns false, so the record on which the visitor stops is still counted.
        t->walk([&](const Table::Row&) { return ++seen < 10; });
        EXPECT_EQ(seen, 10);
    }
}

} // namespace
