/*
 * Runs the catalogue's Location operations on real database files in temporary folders: deleting
 * by Location, deleting everything, replacing, and the questions asked beforehand. LocationTest
 * opens a catalogue for each test, fills it with add() and compares what records() returns after
 * the operation. OtherWriter locks the file from a second connection, to show that a failed
 * operation leaves the table and the screen usable. SameAsTheWalk copies one base file for each
 * pair of runs and holds the table's bulk calls against a loop over single records, down to the
 * current record and the refusals.
 */
#include "catalogue/catalogue.h"
#include "catalogue/locationops.h"
#include "metadata/mainstate.h"
#include "platform/progress.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace vantuna;

namespace {

// Remembers the text each input box starts with.
class DefaultsPrompter final : public Prompter
{
public:
    // Installs itself for as long as it lives and then puts the previous prompter back, so nested
    // prompters have to go in the reverse order of their making.
    DefaultsPrompter() : m_previous(setPrompter(this)) {}
    ~DefaultsPrompter() override { setPrompter(m_previous); }
    MsgButton messageDlg(const QString&, MsgType, MsgButtons) override { return mbOK; }
    void showMessage(const QString&) override {}
    bool inputQuery(const QString&, const QString&, QString& value) override
    {
        // The starting text is noted before the answer is looked up, so a cancelled box is
        // recorded too. With no answers left the box counts as cancelled and value stays as it
        // was.
        defaults << value;
        if (answers.isEmpty())
            return false;
        value = answers.takeFirst();
        return true;
    }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&, const QString&) override
    {
        return {};
    }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    void showError(const QString&) override {}
    QStringList answers;
    QStringList defaults;

private:
    Prompter* m_previous;
};

// Holds the catalogue's file for writing from another connection, as another program would.
class OtherWriter
{
public:
    explicit OtherWriter(const QString& file)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        m_db.setDatabaseName(file);
        EXPECT_TRUE(m_db.open());
        QSqlQuery q(m_db);
        // BEGIN IMMEDIATE takes SQLite's write lock at once, without a change being made, so
        // another connection's write fails while this object lives.
        EXPECT_TRUE(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
    }
    ~OtherWriter()
    {
        {
            // The inner block ends the query before the connection is closed; Qt wants no query or
            // handle left on a connection that is being removed.
            QSqlQuery q(m_db);
            q.exec(QStringLiteral("ROLLBACK"));
        }
        m_db.close();
        // The member is itself a handle on the connection, so it is emptied before removeDatabase.
        // After that the name "other" is free for the next OtherWriter.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }

private:
    QSqlDatabase m_db;
};

// records() answers in sorted order, where "a=CD1" stands before "a=cd1". Sorting the expected
// list as well lets the cases be written in any order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

class LocationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        c = std::make_unique<Catalogue>(folder.path());
        c->CreateMissingFiles();
        c->OpenTables();
        c->SortColumn = colArtist;
        c->ApplySortOrder();
    }

    // Each case of a table starts from an empty catalogue.
    void emptyCatalogue()
    {
        // The table is closed while its exclusive mode is switched on for emptying, and is opened
        // again only after it has been set back to shared.
        c->tMp3->close();
        c->tMp3->setExclusive(true);
        c->tMp3->emptyTable();
        c->tMp3->setExclusive(false);
        c->tMp3->open();
    }
    void add(const QString& artist, const QString& where, const QString& title = "Song")
    {
        c->tMp3->append();
        c->tMp3Artist->setAsString(artist);
        c->tMp3Title->setAsString(title);
        c->tMp3Where->setAsString(where);
        c->tMp3->post();
    }
    // Artist=Where of every record, sorted.
    QStringList records() const
    {
        QStringList out;
        const int a = c->tMp3->fieldIndex("Artist");
        const int w = c->tMp3->fieldIndex("Where");
        c->tMp3->walk([&](const Table::Row& r) {
            out << r.values.at(a).toString() + u'=' + r.values.at(w).toString();
            return true;
        });
        out.sort();
        return out;
    }

    // Declared before the catalogue and so destroyed after it: the folder is not removed while the
    // catalogue object still exists.
    test::TempProgramFolder folder;
    std::unique_ptr<Catalogue> c;
    test::ProgressRecorder busy;
};

// The cases show what must not match: another case of the letters, a trailing space, and an
// accented word in capitals. The empty answer is a real value and removes both d and e. An answer
// of eleven letters is not cut to ten first, so f stays.
TEST_F(LocationTest, DeleteComparesTheWholeLocationWithCase)
{
    const struct
    {
        const char* answer;
        QStringList left;
    } cases[] = {
        {"cd1", {"a=CD1", "b=Cd1", "c=cd1 ", "d=", "e=", "f=abcdefghij", "h=été"}},
        {"CD1", {"a=cd1", "b=Cd1", "c=cd1 ", "d=", "e=", "f=abcdefghij", "h=été"}},
        {"", {"a=cd1", "a=CD1", "b=Cd1", "c=cd1 ", "f=abcdefghij", "h=été"}},
        {"abcdefghijk", {"a=cd1", "a=CD1", "b=Cd1", "c=cd1 ", "d=", "e=", "f=abcdefghij", "h=été"}},
        {"ÉTÉ", {"a=cd1", "a=CD1", "b=Cd1", "c=cd1 ", "d=", "e=", "f=abcdefghij", "h=été"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.answer);
        emptyCatalogue();
        add("a", "cd1");
        // The other title keeps this record apart from the one before: the table's unique key
        // takes "cd1" and "CD1" for the same Location, although deleting tells them apart.
        add("a", "CD1", "Other");
        add("b", "Cd1");
        add("c", "cd1 ");
        add("d", "");
        add("e", "");
        add("f", "abcdefghij");
        add("h", "été");
        DeleteLocation(*c, QString::fromUtf8(k.answer));
        EXPECT_EQ(records(), sorted(k.left));
        // Both are checked after each case, since a window left open or controls left disabled
        // would carry over into the next one.
        EXPECT_EQ(busy.open(), 0);
        EXPECT_FALSE(c->tMp3->controlsDisabled());
    }
    EXPECT_EQ(busy.captions.first(), "Deleting...");
    EXPECT_EQ(busy.clips.front(), BusyClip::DeleteFile);
}

TEST_F(LocationTest, ALargeDeleteKeepsTheBusyWindowPainting)
{
    c->tMp3->beginBatch();
    // Of each five numbers one is a multiple of 5, so 2000 records get "other" and 8000 get "big".
    for (int i = 0; i < 10000; ++i)
        add(QStringLiteral("artist %1").arg(i), i % 5 ? "big" : "other");
    c->tMp3->commitBatch();
    EXPECT_EQ(DeleteLocation(*c, QStringLiteral("big")), 8000);
    EXPECT_GE(busy.painted, 1);
    EXPECT_EQ(c->tMp3->recordCount(), 2000);
    EXPECT_EQ(c->tMp3Artist->asString(), "artist 9995"); // the last record, where a walk ends
}

TEST_F(LocationTest, DeleteAnswerIsKeptAsTheNextDefault)
{
    add("a", "cd1");
    add("b", "cd2");
    DefaultsPrompter prompts;
    MainState state;
    state.LocationValue = QStringLiteral("start");
    // The prompter has no answers yet, so this box is cancelled and the value must stay "start".
    EXPECT_FALSE(AskDeleteLocation(state.LocationValue)); // cancelled
    EXPECT_EQ(state.LocationValue, "start");
    prompts.answers = {QStringLiteral("cd2")};
    ASSERT_TRUE(AskDeleteLocation(state.LocationValue));
    EXPECT_EQ(state.LocationValue, "cd2");
    DeleteLocation(*c, state.LocationValue);
    EXPECT_FALSE(AskDeleteLocation(state.LocationValue));
    // Three boxes were opened: the cancelled one left "start" for the second, whose answer "cd2"
    // became the default of the third.
    EXPECT_EQ(prompts.defaults, QStringList({"start", "start", "cd2"}));
    EXPECT_EQ(records(), QStringList{"a=cd1"});
    // Written to disk: the file alone, without its log, holds the result.
    c->tMp3->close();
    Table copy(folder.path(), QStringLiteral("mp3.db"), Catalogue::mp3Schema());
    copy.open();
    EXPECT_EQ(copy.recordCount(), 1);
}

// The answer has to be the whole word, in capitals or small letters. Spaces around it are not
// trimmed, and the full-width letter in the last case does not count as a k.
TEST_F(LocationTest, DeleteAllOnlyAfterTheWordKill)
{
    const struct
    {
        const char* answer; // nullptr: Cancel
        bool emptied;
    } cases[] = {{"KILL", true},   {"kill", true},   {"KiLl", true}, {" KILL", false},
                 {"KILL ", false}, {"KILLS", false}, {"KIL", false}, {"", false},
                 {nullptr, false}, {"ｋill", false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.answer ? k.answer : "(cancel)");
        test::ScriptedPrompter prompts;
        // Without an input the scripted prompter acts as if Cancel was pressed, which is what the
        // nullptr case needs.
        if (k.answer)
            prompts.inputs = {QString::fromUtf8(k.answer)};
        EXPECT_EQ(AskDeleteAll(), k.emptied);
        EXPECT_EQ(prompts.texts("input"),
                  QStringList{"KILL Vantuna|Type in the word KILL to DELETE ALL RECORDS!"});
        // A wrong word ends the matter silently; no message tells the user that nothing was
        // deleted.
        EXPECT_TRUE(prompts.texts("message").isEmpty());
    }
}

// Emptying needs the table exclusively, so afterwards it has to be open, shared again and in the
// order chosen before, here the index i_Where of the Location column.
TEST_F(LocationTest, DeleteAllEmptiesAndReopensInTheSortOrder)
{
    add("a", "cd1");
    add("b", "cd2");
    c->SortColumn = colLocation;
    c->ApplySortOrder();
    DeleteAll(*c);
    EXPECT_TRUE(c->tMp3->active());
    EXPECT_FALSE(c->tMp3->exclusive());
    EXPECT_EQ(c->tMp3->indexName(), "i_Where");
    EXPECT_TRUE(c->tMp3->isEmpty());
    add("c", "cd3"); // shared and writable again
    EXPECT_EQ(records(), QStringList{"c=cd3"});
}

TEST_F(LocationTest, DeleteAllHeldElsewhereLeavesTheTableOpenAndWhole)
{
    add("a", "cd1");
    add("b", "cd2");
    c->SortColumn = colLocation;
    c->ApplySortOrder();
    {
        OtherWriter other(c->tMp3->filePath());
        EXPECT_THROW(DeleteAll(*c), TableError);
        // These checks run while the other connection still holds its lock, so the table must have
        // been reopened without waiting for that lock to end.
        EXPECT_TRUE(c->tMp3->active());
        EXPECT_FALSE(c->tMp3->exclusive());
        EXPECT_EQ(c->tMp3->indexName(), "i_Where");
    }
    EXPECT_EQ(records(), QStringList({"a=cd1", "b=cd2"}));
}

// The exception has to pass through the operation without leaving the busy window open or the
// controls disabled, and neither record may be gone.
TEST_F(LocationTest, DeleteHeldElsewhereRestoresTheScreen)
{
    add("a", "cd1");
    add("b", "cd1");
    {
        OtherWriter other(c->tMp3->filePath());
        EXPECT_THROW(DeleteLocation(*c, QStringLiteral("cd1")), TableError);
    }
    EXPECT_EQ(busy.open(), 0);
    EXPECT_FALSE(c->tMp3->controlsDisabled());
    EXPECT_EQ(records(), QStringList({"a=cd1", "b=cd1"}));
}

TEST_F(LocationTest, ReplaceAsksForOldAndNew)
{
    test::ScriptedPrompter prompts;
    prompts.inputs = {QStringLiteral("cd1"), QStringLiteral("cd2")};
    const auto answer = AskReplaceLocation();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->first, "cd1");
    EXPECT_EQ(answer->second, "cd2");
    EXPECT_EQ(prompts.texts("input"),
              QStringList({"Replace Location...|Location value to replace ?",
                           "Replace with...|Replace \"cd1\" with...?"}));
    // The one input answers the first question, so the second finds none and counts as cancelled.
    // The call after it is cancelled at its first question.
    prompts.inputs = {QStringLiteral("cd1")};
    EXPECT_FALSE(AskReplaceLocation()); // Cancel on the second
    EXPECT_FALSE(AskReplaceLocation()); // and on the first
    EXPECT_TRUE(prompts.texts("message").isEmpty());
}

// Ordered by Location, a changed record moves within the very order being worked on: "zz" takes it
// further on and "a" further back. Neither may make the run skip a record or change one twice.
TEST_F(LocationTest, ReplaceChangesExactlyTheMatchingLocations)
{
    const struct
    {
        TCatalogueColumn order;
        const char* from;
        // The Location holds ten characters, so "0123456789abc" is stored as "0123456789".
        const char* to;
        QStringList after;
        // Counts the records that matched, even when the new text equals the old: "cd1" to "cd1"
        // still gives 2.
        qint64 changed;
    } cases[] = {
        {colArtist, "cd1", "new", {"a=new", "b=CD1", "c=", "d=new", "e=cd1 "}, 2},
        {colLocation, "cd1", "zz", {"a=zz", "b=CD1", "c=", "d=zz", "e=cd1 "}, 2},
        {colLocation, "cd1", "a", {"a=a", "b=CD1", "c=", "d=a", "e=cd1 "}, 2},
        {colTitle, "cd1", "cd1", {"a=cd1", "b=CD1", "c=", "d=cd1", "e=cd1 "}, 2},
        {colArtist, "", "blank", {"a=cd1", "b=CD1", "c=blank", "d=cd1", "e=cd1 "}, 1},
        {colArtist, "cd1", "", {"a=", "b=CD1", "c=", "d=", "e=cd1 "}, 2},
        {colArtist,
         "cd1",
         "0123456789abc",
         {"a=0123456789", "b=CD1", "c=", "d=0123456789", "e=cd1 "},
         2},
        {colArtist, "cd1 x", "q", {"a=cd1", "b=CD1", "c=", "d=cd1", "e=cd1 "}, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.from) + " -> " + k.to);
        emptyCatalogue();
        add("a", "cd1");
        add("b", "CD1");
        add("c", "");
        add("d", "cd1");
        add("e", "cd1 ");
        c->SortColumn = k.order;
        c->ApplySortOrder();
        c->tMp3->first();
        EXPECT_EQ(ReplaceLocation(*c, QString::fromUtf8(k.from), QString::fromUtf8(k.to)),
                  k.changed);
        EXPECT_EQ(records(), sorted(k.after));
        EXPECT_FALSE(c->tMp3->controlsDisabled());
        EXPECT_EQ(c->tMp3->state(), DataSetState::Browse);
    }
}

// An input box left untouched answers a null string: it stands for the empty text.
TEST_F(LocationTest, UntouchedAnswersAreEmptyTexts)
{
    const struct
    {
        const char* what;
        // These runs pass a null QString. Bound to an SQL statement through Qt it would become
        // NULL, which equals nothing, so it has to be treated as the empty text to find b and c.
        std::function<qint64(Catalogue&)> run;
        QStringList after;
        // Replacing by the empty Location gives 1, since only a held "cd1"; b and c were blank
        // already.
        qint64 changed;
    } cases[] = {
        {"delete the empty Location",
         [](Catalogue& c) { return DeleteLocation(c, QString()); },
         {"a=cd1", "d=cd2"},
         2},
        {"replace the empty Location",
         [](Catalogue& c) { return ReplaceLocation(c, QString(), QStringLiteral("new")); },
         {"a=cd1", "b=new", "c=new", "d=cd2"},
         2},
        {"replace by the empty Location",
         [](Catalogue& c) { return ReplaceLocation(c, QStringLiteral("cd1"), QString()); },
         {"a=", "b=", "c=", "d=cd2"},
         1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        emptyCatalogue();
        add("a", "cd1");
        add("b", "");
        add("c", "");
        add("d", "cd2");
        EXPECT_EQ(k.run(*c), k.changed);
        EXPECT_EQ(records(), k.after);
        EXPECT_EQ(c->tMp3->state(), DataSetState::Browse);
    }
}

TEST_F(LocationTest, ReplaceRefusedPartWayKeepsWhatChanged)
{
    // In the Artist order b's new key is taken by another record of b.
    add("a", "cd1", "T");
    // The run goes a, b, b, c. The record of a becomes "CD2"; the first b cannot, because its
    // artist and title already have "cd2" and the key ignores case; c is not reached.
    add("b", "cd1", "T");
    add("b", "cd2", "T");
    add("c", "cd1", "T");
    int refusals = 0;
    // The handler answers Abort, and the caller then gets an AbortError instead of the TableError
    // that was handed in here.
    c->tMp3->onPostError = [&](Table&, const TableError&) {
        ++refusals;
        return DataAction::Abort;
    };
    c->tMp3->first();
    EXPECT_THROW(ReplaceLocation(*c, QStringLiteral("cd1"), QStringLiteral("CD2")), AbortError);
    EXPECT_EQ(refusals, 1);
    EXPECT_FALSE(c->tMp3->controlsDisabled());
    // The refused record stays in editing, with the new value, for the user to mend or cancel.
    EXPECT_EQ(c->tMp3->state(), DataSetState::Edit);
    EXPECT_EQ(c->tMp3Artist->asString(), "b");
    EXPECT_EQ(c->tMp3Where->asString(), "CD2");
    // Cancelling drops the refused value, so b is back at "cd1". The change to a was already
    // posted and stays.
    c->tMp3->cancel();
    EXPECT_EQ(records(), QStringList({"a=CD2", "b=cd1", "b=cd2", "c=cd1"}));
}

// ---- the set-based runs against the record-by-record walks ----

class SameAsTheWalk : public ::testing::Test
{
protected:
    // The number of records tried; the table holds fewer if the unique key refuses some of them.
    static constexpr int Records = 60;

    void SetUp() override
    {
        Table base(baseDir.path(), QStringLiteral("mp3.db"), Catalogue::mp3Schema());
        base.createTable();
        base.open();
        const QStringList artists = {"abba", "ABBA", "émile", "Émile", "zoe"};
        const QStringList titles = {"song", "Song", "été", "x"};
        const QStringList wheres = {"cd1", "CD1", "Cd1", "", "été", "ÉTÉ", "cd10"};
        for (int i = 0; i < Records; ++i) {
            base.append();
            // The lists are stepped through at different paces to mix their values. Record 5 gets
            // artist 0 "abba", title 5 / 2 = 2 "été" and Location 15 % 7 = 1 "CD1".
            base.fieldByName("Artist")->setAsString(artists.at(i % artists.size()));
            base.fieldByName("Title")->setAsString(titles.at((i / 2) % titles.size()));
            base.fieldByName("Where")->setAsString(wheres.at((i * 3) % wheres.size()));
            // Only 0, 10 and 20 occur, so the order by Size has many ties, and both ways of
            // working must settle them alike.
            base.fieldByName("Size")->setAsFloat((i % 3) * 10);
            try {
                base.post();
            } catch (const TableError&) {
                // A record whose key is already taken is dropped, and filling goes on with the
                // next.
                base.cancel();
            }
        }
        // Closed before any test runs, so that copy() takes a file nobody is writing to.
        base.close();
    }

    // Both tables of a pair come from the same file and so share their row ids, which lets the
    // comparisons go by record and not just by number. order picks the index from the column
    // table.
    std::unique_ptr<Table> copy(QTemporaryDir& dir, int order)
    {
        QFile::copy(baseDir.filePath(QStringLiteral("mp3.db")),
                    dir.filePath(QStringLiteral("mp3.db")));
        auto t =
            std::make_unique<Table>(dir.path(), QStringLiteral("mp3.db"), Catalogue::mp3Schema());
        t->open();
        t->setIndexName(ColumnTable[SortIndexNames][order]);
        return t;
    }

    // Maps each row id to its Location, so two tables are equal only if the same records are left
    // with the same texts.
    static std::map<qint64, QString> contents(Table& t)
    {
        std::map<qint64, QString> out;
        const int w = t.fieldIndex("Where");
        t.walk([&](const Table::Row& r) {
            out[r.rowid] = r.values.at(w).toString();
            return true;
        });
        return out;
    }

    QTemporaryDir baseDir;
    // The last value is longer than a Location can be: it matches no record when searched for, and
    // is cut when stored. The data also holds "cd10", which a search for "cd1" must leave alone.
    const QStringList values = {"cd1", "CD1", "", "été", "ÉTÉ", "0123456789xy"};
    // Orders by a field of the unique key, by the Location itself, by another text, by a number.
    const std::array<int, 4> orders = {colTitle, colLocation, colArtist, colSize};
};

TEST_F(SameAsTheWalk, DeleteByLocation)
{
    for (int order : orders) {
        for (const QString& value : values) {
            SCOPED_TRACE(QStringLiteral("order %1, %2").arg(order).arg(value).toStdString());
            QTemporaryDir a, b;
            auto walked = copy(a, order);
            auto bulk = copy(b, order);
            walked->first();
            // After remove() the following record is the current one, so next() is called only
            // when nothing was removed; otherwise a record would be skipped.
            while (!walked->eof()) {
                if (walked->fieldByName("Where")->asString() == value)
                    walked->remove();
                else
                    walked->next();
            }
            bulk->deleteWhereEqual(QStringLiteral("Where"), value);
            EXPECT_EQ(contents(*bulk), contents(*walked));
            EXPECT_EQ(bulk->recordCount(), walked->recordCount());
            // The record the user is left on has to agree too, not only the remaining data.
            EXPECT_EQ(bulk->currentRowId(), walked->currentRowId());
        }
    }
}

TEST_F(SameAsTheWalk, ReplaceLocation)
{
    int refusedRuns = 0;
    for (int order : orders) {
        for (const QString& from : values) {
            for (const QString& to : values) {
                SCOPED_TRACE(
                    QStringLiteral("order %1, %2 -> %3").arg(order).arg(from, to).toStdString());
                QTemporaryDir a, b;
                auto walked = copy(a, order);
                auto bulk = copy(b, order);
                // Each record of the order once, as it stood when the run began.
                QList<qint64> visit;
                const int w = walked->fieldIndex("Where");
                // The row ids are gathered before anything is changed. Writing a new Location
                // during the walk could move the record in the index, where it would be met again
                // or passed over.
                walked->walk([&](const Table::Row& r) {
                    if (r.values.at(w).toString() == from)
                        visit << r.rowid;
                    return true;
                });
                bool walkRefused = false;
                try {
                    // The loop ends at the first refusal and leaves that record in editing, which
                    // is the state replaceWhereEqual has to reproduce.
                    for (qint64 rowid : visit) {
                        walked->gotoRowId(rowid);
                        walked->edit();
                        walked->fieldByName("Where")->setAsString(to);
                        walked->post();
                    }
                } catch (const TableError&) {
                    walkRefused = true;
                }
                bool bulkRefused = false;
                try {
                    bulk->replaceWhereEqual(QStringLiteral("Where"), from, to);
                } catch (const TableError&) {
                    bulkRefused = true;
                }
                ASSERT_EQ(bulkRefused, walkRefused);
                // The bool adds 1 for each refused run, for the check after the loops.
                refusedRuns += walkRefused;
                if (walkRefused) {
                    // Both ways must stop at the same record, which also means that they went
                    // through the matches in the same order.
                    EXPECT_EQ(bulk->currentRowId(), walked->currentRowId());
                    EXPECT_EQ(bulk->state(), DataSetState::Edit);
                    // Both tables give up the refused edit first, so the comparison below sees
                    // only the changes posted before the refusal.
                    walked->cancel();
                    bulk->cancel();
                }
                EXPECT_EQ(contents(*bulk), contents(*walked));
            }
        }
    }
    EXPECT_GT(refusedRuns, 0); // the data does hold refusals
}

} // namespace
