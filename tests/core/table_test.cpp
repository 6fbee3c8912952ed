/*
 * Exercises the table class through a real catalogue in a temporary folder: sort orders, cursor
 * movement, lookups, posting and cancelling, deletion, use by a second connection, and the signals
 * sent to views. The fixture creates and opens the catalogue, and many cases then load the same
 * six songs, whose positions in each order can be worked out by hand. For the sort orders a
 * separate in-memory sort supplies the expected result. The cases set values through the
 * catalogue's field pointers, which act on the current record of the table they belong to, so a
 * field read always depends on the last move.
 */
#include "catalogue/catalogue.h"
#include "testsupport.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace vantuna;

namespace {

// One row of test data, kept as UTF-8 literals and copied field by field into the table by
// addSongs().
struct Song
{
    const char* title;
    const char* artist;
    const char* where;
    const char* album;
    const char* genre;
    const char* year;
    // Padded on the left to a fixed width, which keeps the order of the texts the same as the
    // order of the durations.
    const char* time;
    // Padded as well: " 64" sorts before "128" because a space precedes the digits, whereas "64"
    // would sort after it.
    const char* bitrate;
    const char* freq;
    // The one number among the texts; expectedOrder() compares it as a number, so 12 comes before
    // 300.
    double size;
    const char* comment;
};

// Ties and letter-case differences in every field, so that each order's tie-break shows.
const Song kSongs[] = {
    {"beta", "Zed", "cd1", "Blue", "Rock", "1999", "   03:10", "128", "44", 4000000, "nice"},
    {"Alpha", "abba", "CD2", "blue", "Pop", "1980", "   04:00", "192", "48", 300, "Nice"},
    {"alpha", "Abba", "cd1", "Red", "rock", "1999", "   02:00", " 64", "22", 4000000, ""},
    {"Gamma", "zed", "cd3", "", "Jazz", "", "   03:10", "128", "44", 0, "zzz"},
    {"delta", "Mid", "cd2", "Green", "pop", "2001", "   10:00", "320", "44", 12, "aaa"},
    {"Alpha", "Mid", "cd1", "green", "", "1980", "   01:00", "128", "32", 300, "NICE"},
};

// Gives every case its own folder and catalogue, so that records, sort order and handlers set by
// one case don't reach the next.
class TableTest : public ::testing::Test
{
protected:
    // The files must exist before the tables are opened, since open() throws for a table whose
    // file is absent.
    void SetUp() override
    {
        catalogue = std::make_unique<Catalogue>(folder.path());
        catalogue->CreateMissingFiles();
        catalogue->OpenTables();
    }

    // Posts the songs in array order. expectedOrder() settles ties by array index, so adding them
    // in another order would break the comparisons.
    void addSongs()
    {
        Table* t = catalogue->tMp3;
        for (const Song& s : kSongs) {
            t->append();
            catalogue->tMp3Title->setAsString(QString::fromUtf8(s.title));
            catalogue->tMp3Artist->setAsString(QString::fromUtf8(s.artist));
            catalogue->tMp3Where->setAsString(QString::fromUtf8(s.where));
            catalogue->tMp3Album->setAsString(QString::fromUtf8(s.album));
            catalogue->tMp3Genre->setAsString(QString::fromUtf8(s.genre));
            catalogue->tMp3Year->setAsString(QString::fromUtf8(s.year));
            catalogue->tMp3Time->setAsString(QString::fromUtf8(s.time));
            catalogue->tMp3Bitrate->setAsString(QString::fromUtf8(s.bitrate));
            catalogue->tMp3Freq->setAsString(QString::fromUtf8(s.freq));
            catalogue->tMp3Size->setAsFloat(s.size);
            catalogue->tMp3Comment->setAsString(QString::fromUtf8(s.comment));
            t->post();
        }
    }

    // "title/artist/where" of each record from the first on.
    QStringList walkForward()
    {
        QStringList out;
        Table* t = catalogue->tMp3;
        // Arriving on the last record must leave eof() false; it turns true when next() finds
        // nothing further. Were it set on arrival, the loop would end before the last key was
        // collected.
        for (t->first(); !t->eof(); t->next())
            out << key();
        return out;
    }

    // Mirrors walkForward() from the other end. Prepending puts the keys back into forward order,
    // so both walks can be compared with the same list.
    QStringList walkBackward()
    {
        QStringList out;
        Table* t = catalogue->tMp3;
        for (t->last(); !t->bof(); t->prior())
            out.prepend(key());
        return out;
    }

    // Names the current record by the three fields that together are unique in the songs. No song
    // value contains a slash, which lets a case split the text into its parts again.
    QString key() const
    {
        return catalogue->tMp3Title->asString() + u'/' + catalogue->tMp3Artist->asString() + u'/' +
               catalogue->tMp3Where->asString();
    }

    // Declared before the catalogue, and so destroyed after it: the tables go while the folder
    // object still exists.
    test::TempProgramFolder folder;
    std::unique_ptr<Catalogue> catalogue;
};

// Changes only A to Z, by adding 32: 'A' (65) becomes 'a' (97), while an accented capital stays as
// it is. QString::toLower() would fold those too and give a different order from one that ignores
// ASCII case alone.
QString foldAscii(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

// The expected order: the sort fields compared without regard to ASCII case, ties in the
// order the records were added.
QStringList expectedOrder(int column)
{
    // Sorts indexes instead of songs, so that the array stays put and equal entries can keep their
    // array order.
    std::vector<int> idx(std::size(kSongs));
    for (size_t i = 0; i < idx.size(); ++i)
        idx[i] = int(i);
    // Size has no entry here because the comparison below handles it first. A column without an
    // entry yields an empty text, which makes all songs tie and leaves them in array order.
    auto fieldText = [](const Song& s, int c) -> QString {
        switch (c) {
        case colTitle:
            return QString::fromUtf8(s.title);
        case colArtist:
            return QString::fromUtf8(s.artist);
        case colLocation:
            return QString::fromUtf8(s.where);
        case colAlbum:
            return QString::fromUtf8(s.album);
        case colGenre:
            return QString::fromUtf8(s.genre);
        case colYear:
            return QString::fromUtf8(s.year);
        case colTime:
            return QString::fromUtf8(s.time);
        case colBitrate:
            return QString::fromUtf8(s.bitrate);
        case colFrequency:
            return QString::fromUtf8(s.freq);
        case colComment:
            return QString::fromUtf8(s.comment);
        }
        return {};
    };
    // The stable sort is what keeps ties in the order of adding. By Size the result is Gamma (0),
    // delta (12), the two Alphas with 300 in array order, then beta and alpha with 4000000.
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
        const Song& x = kSongs[a];
        const Song& y = kSongs[b];
        if (column == colSize)
            return x.size < y.size;
        // Title order alone has further sort fields: ties go on to Artist, then Where. Three songs
        // fold to "alpha"; the two by Abba come before the one by Mid, and cd1 precedes CD2
        // between them, although CD2 was added first.
        if (column == colTitle) {
            for (int c : {colTitle, colArtist, colLocation}) {
                const int r = foldAscii(fieldText(x, c)).compare(foldAscii(fieldText(y, c)));
                if (r != 0)
                    return r < 0;
            }
            return false;
        }
        return foldAscii(fieldText(x, column)) < foldAscii(fieldText(y, column));
    });
    QStringList out;
    for (int i : idx)
        out << QString::fromUtf8(kSongs[i].title) + u'/' + QString::fromUtf8(kSongs[i].artist) +
                   u'/' + QString::fromUtf8(kSongs[i].where);
    return out;
}

// Takes every catalogue column in turn, checks that the sort setting selects the index named in
// the column table, then walks that index in both directions.
TEST_F(TableTest, EverySortOrderWalksBothWaysInIndexOrder)
{
    addSongs();
    for (int column = 0; column < CatalogueColumnCount; ++column) {
        SCOPED_TRACE(column);
        catalogue->SortColumn = std::uint8_t(column);
        catalogue->ApplySortOrder();
        EXPECT_EQ(catalogue->tMp3->indexName(), ColumnTable[SortIndexNames][column]);
        const QStringList expected = expectedOrder(column);
        EXPECT_EQ(walkForward(), expected);
        EXPECT_EQ(walkBackward(), expected);
    }
}

// Pins down the cursor's edges. An empty table is at both ends at once with record number -1;
// otherwise numbers count from 0, so six songs end at 5. Moving beyond either end stays on the
// record there and leaves the flag set.
TEST_F(TableTest, NavigationStatesAndPositions)
{
    Table* t = catalogue->tMp3;
    EXPECT_TRUE(t->eof());
    EXPECT_TRUE(t->bof());
    EXPECT_TRUE(t->isEmpty());
    EXPECT_EQ(t->recordCount(), 0);
    EXPECT_EQ(t->recNo(), -1);
    addSongs();
    EXPECT_EQ(t->recordCount(), 6);
    t->first();
    EXPECT_TRUE(t->bof());
    EXPECT_FALSE(t->eof());
    EXPECT_EQ(t->recNo(), 0);
    t->prior();
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->recNo(), 0);
    t->next();
    EXPECT_FALSE(t->bof());
    EXPECT_EQ(t->recNo(), 1);
    t->last();
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->recNo(), 5);
    const QString last = key();
    t->next();
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(key(), last);
    // A position found by key agrees with the walk.
    const QStringList order = walkForward();
    // Reaches each record directly instead of by stepping, so recNo() has to be worked out from
    // the record's place in the order and can't come from counting moves.
    for (int i = 0; i < order.size(); ++i) {
        const QStringList parts = order.at(i).split(u'/');
        ASSERT_TRUE(
            t->locate({QStringLiteral("Title"), QStringLiteral("Artist"), QStringLiteral("Where")},
                      {parts[0], parts[1], parts[2]}, 0));
        EXPECT_EQ(t->recNo(), i);
    }
}

// The record stays while its number changes: delta is number 5 by Year, 1 by Size and 4 by Title.
// Year comes up twice so that returning to an earlier order is covered too.
TEST_F(TableTest, SwitchingOrderKeepsTheCurrentRecord)
{
    addSongs();
    Table* t = catalogue->tMp3;
    ASSERT_TRUE(t->locate({QStringLiteral("Title")}, {QStringLiteral("delta")}, 0));
    for (int column : {colYear, colSize, colTitle, colYear}) {
        catalogue->SortColumn = std::uint8_t(column);
        catalogue->ApplySortOrder();
        EXPECT_EQ(key(), QStringLiteral("delta/Mid/cd2"));
        EXPECT_EQ(t->recNo(), expectedOrder(column).indexOf(QStringLiteral("delta/Mid/cd2")));
    }
}

// setIndexName() has to reject the name before it gives up the index in use, or the table would be
// left without a valid order.
TEST_F(TableTest, UnknownIndexIsRefusedAndTheOldOneKept)
{
    Table* t = catalogue->tMp3;
    t->setIndexName(QStringLiteral("i_Year"));
    EXPECT_THROW(t->setIndexName(QStringLiteral("i_Nothing")), TableError);
    EXPECT_EQ(t->indexName(), QStringLiteral("i_Year"));
}

// One single-field lookup and its expected outcome. A null found means that locate() must return
// false and leave the cursor where it was.
struct LocateCase
{
    const char* field;
    const char* value;
    LocateOptions options;
    const char* found; // key of the record found, or nullptr
};

// Joins the catalogue fixture with the parameter interface, so each LocateCase runs as a test of
// its own with fresh files.
class LocateTest : public TableTest, public ::testing::WithParamInterface<LocateCase>
{
};

// Artist order is chosen because it changes which record is first: Alpha/abba/CD2 precedes
// alpha/Abba/cd1 here, while title order has them the other way round. A search that ignored the
// index in use would return the wrong one.
TEST_P(LocateTest, FindsTheFirstMatchInTheOrderInUse)
{
    addSongs();
    catalogue->SortColumn = colArtist;
    catalogue->ApplySortOrder();
    Table* t = catalogue->tMp3;
    t->first();
    const QString before = key();
    const LocateCase& c = GetParam();
    const bool ok =
        t->locate({QString::fromLatin1(c.field)}, {QString::fromUtf8(c.value)}, c.options);
    EXPECT_EQ(ok, c.found != nullptr);
    // On a miss the key must be the one read before the lookup, that of the first record.
    EXPECT_EQ(key(), c.found ? QString::fromUtf8(c.found) : before);
}

// Partial keys still respect letter case unless told otherwise: "Ab" passes over abba, which comes
// first in this order, and finds Abba, while "ab" stops at abba. A percent sign counts as plain
// text, so as a partial key it finds no album instead of all of them.
INSTANTIATE_TEST_SUITE_P(
    Options, LocateTest,
    ::testing::Values(LocateCase{"Artist", "Abba", 0, "alpha/Abba/cd1"},
                      LocateCase{"Artist", "ABBA", 0, nullptr},
                      LocateCase{"Artist", "ABBA", loCaseInsensitive, "Alpha/abba/CD2"},
                      LocateCase{"Artist", "Ab", 0, nullptr},
                      LocateCase{"Artist", "Ab", loPartialKey, "alpha/Abba/cd1"},
                      LocateCase{"Artist", "ab", loPartialKey, "Alpha/abba/CD2"},
                      LocateCase{"Artist", "AB", loPartialKey | loCaseInsensitive,
                                 "Alpha/abba/CD2"},
                      LocateCase{"Artist", "q", loPartialKey | loCaseInsensitive, nullptr},
                      LocateCase{"Comment", "nice", loCaseInsensitive, "Alpha/abba/CD2"},
                      LocateCase{"Comment", "NICE", 0, "Alpha/Mid/cd1"},
                      LocateCase{"Album", "%", loPartialKey | loCaseInsensitive, nullptr},
                      LocateCase{"Title", "Gam", loPartialKey, "Gamma/zed/cd3"}));

// Three fields have to match together: ALPHA alone fits three songs, and adding mid leaves one.
// The second lookup passes a double, so the value must be compared as a number; only delta has
// size 12.
TEST_F(TableTest, LocateOnSeveralFieldsAndNumbers)
{
    addSongs();
    Table* t = catalogue->tMp3;
    EXPECT_TRUE(
        t->locate({QStringLiteral("Title"), QStringLiteral("Artist"), QStringLiteral("Where")},
                  {QStringLiteral("ALPHA"), QStringLiteral("mid"), QStringLiteral("CD1")},
                  loCaseInsensitive));
    EXPECT_EQ(key(), QStringLiteral("Alpha/Mid/cd1"));
    EXPECT_TRUE(t->locate({QStringLiteral("Size")}, {12.0}, 0));
    EXPECT_EQ(key(), QStringLiteral("delta/Mid/cd2"));
}

// Follows a refused post through its handler and back to a good one. The typed values must survive
// the refusal, so that the user can correct one field and post again.
TEST_F(TableTest, DuplicateKeyGoesToThePostErrorHandlerAndStaysInInsert)
{
    addSongs();
    Table* t = catalogue->tMp3;
    int errors = 0;
    // Abort makes post() throw AbortError in place of the engine's TableError, as the two
    // expectations on post() in this case show.
    t->onPostError = [&](Table&, const TableError&) {
        ++errors;
        return DataAction::Abort;
    };
    const qint64 count = t->recordCount();
    // The key compares without regard to case, so these are the same catalogue entry.
    t->insert();
    // Matches beta/Zed/cd1 apart from letter case in all three key fields.
    catalogue->tMp3Title->setAsString(QStringLiteral("BETA"));
    catalogue->tMp3Artist->setAsString(QStringLiteral("zed"));
    catalogue->tMp3Where->setAsString(QStringLiteral("CD1"));
    EXPECT_THROW(t->post(), AbortError);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(t->state(), DataSetState::Insert);
    EXPECT_EQ(catalogue->tMp3Title->asString(), QStringLiteral("BETA"));
    // Corrected, it posts.
    catalogue->tMp3Where->setAsString(QStringLiteral("CD9"));
    t->post();
    EXPECT_EQ(t->state(), DataSetState::Browse);
    EXPECT_EQ(t->recordCount(), count + 1);
    EXPECT_EQ(key(), QStringLiteral("BETA/zed/CD9"));

    // Without a handler the engine's error itself is raised.
    t->onPostError = nullptr;
    // Moving the new record onto cd1 collides with the same song again, this time from Edit. The
    // state has to stay Edit, and cancel() brings back the stored CD9.
    t->edit();
    catalogue->tMp3Where->setAsString(QStringLiteral("cd1"));
    EXPECT_THROW(t->post(), TableError);
    EXPECT_EQ(t->state(), DataSetState::Edit);
    t->cancel();
    EXPECT_EQ(key(), QStringLiteral("BETA/zed/CD9"));
}

// A required field is checked inside post() before anything is written, so the post error handler
// must not be called. The state stays Insert, and cancelling leaves no record behind.
TEST_F(TableTest, EmptyArtistIsRefusedBeforeTheEngine)
{
    Table* t = catalogue->tMp3;
    bool engineAsked = false;
    t->onPostError = [&](Table&, const TableError&) {
        engineAsked = true;
        return DataAction::Abort;
    };
    t->insert();
    catalogue->tMp3Title->setAsString(QStringLiteral("Song"));
    // Caught by hand instead of with EXPECT_THROW because the message text is checked as well.
    try {
        t->post();
        FAIL() << "posted without an artist";
    } catch (const TableError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Field 'Artist' must have a value"));
    }
    EXPECT_FALSE(engineAsked);
    EXPECT_EQ(t->state(), DataSetState::Insert);
    t->cancel();
    EXPECT_TRUE(t->isEmpty());
}

// Follows one edit through its three possible ends: cancelled, posted by a move, and dropped by a
// move because nothing changed. The counters show which handlers ran at each end.
TEST_F(TableTest, PostCancelAndTheEditBuffer)
{
    addSongs();
    Table* t = catalogue->tMp3;
    int before = 0, after = 0, updates = 0;
    DataSource source(t);
    source.onUpdateData = [&] { ++updates; };
    t->beforePost = [&](Table&) {
        // On the first post before is still 0, so updates must already be 1; the comparison fails
        // if beforePost runs ahead of onUpdateData.
        EXPECT_EQ(updates, before + 1); // the views hand over their edits first
        ++before;
    };
    t->afterPost = [&](Table&) { ++after; };
    t->first();
    const QString first = key();
    // In Browse a field can't be written; edit() or insert() must come first.
    EXPECT_THROW(catalogue->tMp3Album->setAsString(QStringLiteral("x")), TableError);
    t->edit();
    catalogue->tMp3Album->setAsString(QStringLiteral("Changed"));
    EXPECT_TRUE(t->modified());
    t->cancel();
    EXPECT_EQ(catalogue->tMp3Album->asString(), QStringLiteral("Red")); // alpha/Abba/cd1
    // A cancelled edit runs neither post handler.
    EXPECT_EQ(before + after, 0);
    t->edit();
    catalogue->tMp3Album->setAsString(QStringLiteral("Changed"));
    t->next(); // moving posts the pending change
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    t->first();
    EXPECT_EQ(key(), first);
    EXPECT_EQ(catalogue->tMp3Album->asString(), QStringLiteral("Changed"));
    // An unchanged edit is cancelled by a move, not posted.
    t->edit();
    t->next();
    EXPECT_EQ(before, 1);
}

// A post writes what the edit changed and keeps the rest, whatever mix of fields changed;
// another connection reads the record as the edit left it.
TEST_F(TableTest, EditPostsTheChangedFieldsAndKeepsTheOthers)
{
    addSongs();
    Table* t = catalogue->tMp3;
    // The expected values describe the whole record after the change, not just the fields that the
    // change touches.
    struct Change
    {
        const char* what;
        std::function<void()> apply;
        QString album, comment, title;
        double size;
    };
    // The changes build on one another: Grey from the first is still expected in the fourth, so
    // their order matters.
    const QList<Change> changes = {
        {"one text field", [&] { catalogue->tMp3Album->setAsString(QStringLiteral("Grey")); },
         QStringLiteral("Grey"), QString(), QStringLiteral("alpha"), 4000000},
        {"a field that was empty",
         [&] { catalogue->tMp3Comment->setAsString(QStringLiteral("NICE")); },
         QStringLiteral("Grey"), QStringLiteral("NICE"), QStringLiteral("alpha"), 4000000},
        {"a number and the letter case of a key field",
         [&] {
             // Size and Title change in a single post, and only the letter case of Title differs,
             // so the record must not collide with its own key.
             catalogue->tMp3Size->setAsFloat(7);
             catalogue->tMp3Title->setAsString(QStringLiteral("ALPHA"));
         },
         QStringLiteral("Grey"), QStringLiteral("NICE"), QStringLiteral("ALPHA"), 7},
        {"changed and changed back",
         [&] {
             catalogue->tMp3Album->setAsString(QStringLiteral("x"));
             catalogue->tMp3Album->setAsString(QStringLiteral("Grey"));
         },
         QStringLiteral("Grey"), QStringLiteral("NICE"), QStringLiteral("ALPHA"), 7},
    };
    ASSERT_TRUE(t->locate({QStringLiteral("Title"), QStringLiteral("Artist")},
                          {QStringLiteral("alpha"), QStringLiteral("Abba")}, {}));
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        t->edit();
        c.apply();
        t->post();
        // A new table on the same file reads what was really stored, not the edit buffer of the
        // table under test.
        Table other(folder.path(), QStringLiteral("mp3.db"), Catalogue::mp3Schema());
        other.open();
        // Looks by Artist and Where, which no change touches. The third change turns alpha into
        // ALPHA, so a lookup by the old title that respects case would miss the record.
        ASSERT_TRUE(other.locate({QStringLiteral("Artist"), QStringLiteral("Where")},
                                 {QStringLiteral("Abba"), QStringLiteral("cd1")}, {}));
        EXPECT_EQ(other.fieldByName(QStringLiteral("Title"))->asString(), c.title);
        EXPECT_EQ(other.fieldByName(QStringLiteral("Album"))->asString(), c.album);
        EXPECT_EQ(other.fieldByName(QStringLiteral("Comment"))->asString(), c.comment);
        EXPECT_EQ(other.fieldByName(QStringLiteral("Size"))->asFloat(), c.size);
        // Genre and Year are in none of the changes, so they show that a post leaves other fields
        // alone.
        EXPECT_EQ(other.fieldByName(QStringLiteral("Genre"))->asString(), QStringLiteral("rock"));
        EXPECT_EQ(other.fieldByName(QStringLiteral("Year"))->asString(), QStringLiteral("1999"));
        other.close();
        EXPECT_EQ(catalogue->tMp3Album->asString(), c.album);
    }
    EXPECT_EQ(t->recordCount(), 6);
}

// Width counts characters, not UTF-16 units. The first Where text has 11 characters in 12 units,
// because the musical note takes two; cut to ten characters it keeps the whole note. A cut at ten
// units would leave half of a surrogate pair.
TEST_F(TableTest, TextIsCutToItsFieldWidthByCharacters)
{
    Table* t = catalogue->tMp3;
    t->insert();
    catalogue->tMp3Artist->setAsString(QStringLiteral("A"));
    catalogue->tMp3Year->setAsString(QStringLiteral("19999"));
    // Nine letters and a character outside the basic plane fill the ten of Where exactly.
    catalogue->tMp3Where->setAsString(QStringLiteral("abcdefghi") +
                                      QString::fromUcs4(U"\U0001F3B5") + QStringLiteral("x"));
    t->post();
    EXPECT_EQ(catalogue->tMp3Year->asString(), QStringLiteral("1999"));
    EXPECT_EQ(catalogue->tMp3Where->asString(),
              QStringLiteral("abcdefghi") + QString::fromUcs4(U"\U0001F3B5"));
    t->edit();
    // Here the note is the eleventh character and must go entirely. The shortened text can be read
    // back before any post.
    catalogue->tMp3Where->setAsString(QStringLiteral("abcdefghij") +
                                      QString::fromUcs4(U"\U0001F3B5"));
    EXPECT_EQ(catalogue->tMp3Where->asString(), QStringLiteral("abcdefghij"));
    t->cancel();
}

// After a removal the cursor takes the following record: removing order[1] leads to order[2]. With
// nothing following, it falls back to the one before, so removing order[5] leads to order[4].
TEST_F(TableTest, DeleteMovesToTheNextRecord)
{
    addSongs();
    Table* t = catalogue->tMp3;
    const QStringList order = walkForward();
    t->first();
    t->next();
    t->remove();
    EXPECT_EQ(key(), order.at(2));
    EXPECT_EQ(t->recordCount(), 5);
    t->last();
    t->remove();
    EXPECT_EQ(key(), order.at(4));
    EXPECT_EQ(walkForward(), (QStringList{order[0], order[2], order[3], order[4]}));
}

// Nothing is closed or flushed in between, so each post has to be committed by the time it
// returns.
TEST_F(TableTest, PostedRecordsAreVisibleToAnotherConnectionAtOnce)
{
    addSongs();
    Table other(folder.path(), QStringLiteral("mp3.db"), Catalogue::mp3Schema());
    other.open();
    EXPECT_EQ(other.recordCount(), 6);
}

// A lookup that found its record must not keep its read of the file open: the next lookups
// would go on seeing the file as it was then.
TEST_F(TableTest, LookupsSeeWhatAnotherConnectionPostedAfterThem)
{
    addSongs();
    Table* t = catalogue->tMp3;
    const QStringList fields{QStringLiteral("Title"), QStringLiteral("Artist"),
                             QStringLiteral("Where")};
    // Both lookups must succeed for the case to mean anything: a search that finds nothing runs to
    // its end and gives up its read by itself, while one that stops at a match has to be ended
    // explicitly.
    ASSERT_TRUE(t->locate(fields,
                          {QStringLiteral("Alpha"), QStringLiteral("Mid"), QStringLiteral("cd1")},
                          loCaseInsensitive));
    ASSERT_TRUE(t->hasMatch(fields,
                            {QStringLiteral("Alpha"), QStringLiteral("Mid"), QStringLiteral("cd1")},
                            loCaseInsensitive));
    Table other(folder.path(), QStringLiteral("mp3.db"), Catalogue::mp3Schema());
    other.open();
    other.insert();
    other.fieldByName(QStringLiteral("Title"))->setAsString(QStringLiteral("Later"));
    other.fieldByName(QStringLiteral("Artist"))->setAsString(QStringLiteral("Elsewhere"));
    other.fieldByName(QStringLiteral("Where"))->setAsString(QStringLiteral("cd9"));
    other.post();
    // Written in another letter case than the stored record, so it is found only through the
    // option.
    const QVariantList later{QStringLiteral("later"), QStringLiteral("elsewhere"),
                             QStringLiteral("CD9")};
    EXPECT_TRUE(t->hasMatch(fields, later, loCaseInsensitive));
    EXPECT_TRUE(t->locate(fields, later, loCaseInsensitive));
    EXPECT_EQ(key(), QStringLiteral("Later/Elsewhere/cd9"));
}

// emptyTable() asks for two things, a closed table and exclusive use, and each refusal is tried
// before the call that works.
TEST_F(TableTest, EmptyTableNeedsExclusiveUse)
{
    addSongs();
    Table* t = catalogue->tMp3;
    EXPECT_THROW(t->emptyTable(), TableError);
    EXPECT_EQ(t->recordCount(), 6);
    t->close();
    EXPECT_THROW(t->emptyTable(), TableError);
    t->setExclusive(true);
    {
        // Held by another program: refused with a plain message, nothing lost.
        Table other(folder.path(), QStringLiteral("mp3.db"), Catalogue::mp3Schema());
        other.open();
        // The open batch is what keeps the file held: its post stays uncommitted until
        // commitBatch(), so emptyTable() meets a writer at work.
        other.beginBatch();
        other.insert();
        other.fieldByName(QStringLiteral("Artist"))->setAsString(QStringLiteral("Holder"));
        other.post();
        try {
            t->emptyTable();
            FAIL() << "emptied a table another program holds";
        } catch (const TableError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("in use by another program")))
                << e.message().toStdString();
        }
        // Must come before the second emptyTable(), which would be refused again while the batch
        // is open. The Holder record it commits is emptied along with the songs.
        other.commitBatch();
    }
    t->emptyTable();
    t->setExclusive(false);
    t->open();
    EXPECT_EQ(t->recordCount(), 0);
    EXPECT_TRUE(t->isEmpty());
}

// Suspensions are counted: after two calls of disableControls() the first enableControls() changes
// nothing. The second sends a single dataSetChanged for all the moves and the post, and no
// currentChanged, since a reload covers the new position.
TEST_F(TableTest, SuspendedViewsHearNothingUntilTheLastResume)
{
    addSongs();
    Table* t = catalogue->tMp3;
    int dataSet = 0, current = 0;
    // Context object for the connections. Declared after the counters, it is destroyed first and
    // takes the connections with it, so no lambda outlives what it refers to.
    QObject receiver;
    QObject::connect(t, &Table::dataSetChanged, &receiver, [&] { ++dataSet; });
    QObject::connect(t, &Table::currentChanged, &receiver, [&] { ++current; });
    t->disableControls();
    t->disableControls();
    EXPECT_TRUE(t->controlsDisabled());
    t->first();
    t->next();
    t->edit();
    catalogue->tMp3Album->setAsString(QStringLiteral("x"));
    t->post();
    t->enableControls();
    EXPECT_TRUE(t->controlsDisabled());
    EXPECT_EQ(dataSet + current, 0);
    t->enableControls();
    EXPECT_FALSE(t->controlsDisabled());
    EXPECT_EQ(dataSet, 1);
    EXPECT_EQ(current, 0);
    t->next();
    EXPECT_EQ(current, 1);
}

// Checks what the views are told at the resume for each kind of work. A post or a cancelled edit
// brings one reload, a plain move brings currentChanged, and a walk brings nothing because it
// leaves the cursor alone. Two posts still count as one reload and one update.
TEST_F(TableTest, SuspendedViewsHearOnceAtTheResumeAndOnlyWhenSomethingHappened)
{
    addSongs();
    Table* t = catalogue->tMp3;
    const auto postAlbum = [&](const char* album) {
        t->edit();
        catalogue->tMp3Album->setAsString(QString::fromLatin1(album));
        t->post();
    };
    const struct
    {
        const char* name;
        std::function<void()> run;
        int reloads; // dataSetChanged at the resume
        int moves;   // currentChanged at the resume: a run that only moved is followed, not reloaded
        int updates; // onUpdateData at the resume
    } cases[] = {
        {"a walk", [&] { t->walk([](const Table::Row&) { return true; }); }, 0, 0, 0},
        {"an edit given up",
         [&] {
             t->edit();
             t->cancel();
         },
         1, 0, 0},
        {"a move", [&] { t->next(); }, 0, 1, 0},
        {"two posts",
         [&] {
             postAlbum("x");
             t->next();
             postAlbum("y");
         },
         1, 0, 1},
        {"an insert",
         [&] {
             t->insert();
             catalogue->tMp3Artist->setAsString(QStringLiteral("New"));
             catalogue->tMp3Title->setAsString(QStringLiteral("new"));
             t->post();
         },
         1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Called before the counters are connected, so that this move isn't counted. It also gives
        // each case the same start, since all of them share one table.
        t->first();
        int reloads = 0, current = 0, states = 0, updates = 0, handOvers = 0;
        QObject receiver;
        QObject::connect(t, &Table::dataSetChanged, &receiver, [&] { ++reloads; });
        QObject::connect(t, &Table::currentChanged, &receiver, [&] { ++current; });
        QObject::connect(t, &Table::stateChanged, &receiver, [&] { ++states; });
        // A new view for each case, gone by the end of the round together with its counters.
        DataSource view(t);
        view.onUpdateData = [&] { ++updates; };
        view.onHandOverEdits = [&] { ++handOvers; };
        t->disableControls();
        c.run();
        EXPECT_EQ(reloads + current + states + updates, 0);
        // Nothing can be typed into a suspended view: it hands over at most once.
        EXPECT_LE(handOvers, 1);
        t->enableControls();
        EXPECT_EQ(reloads, c.reloads);
        EXPECT_EQ(current, c.moves);
        EXPECT_EQ(updates, c.updates);
        // An edit that began and ended during the suspension leaves the state as it was, so there
        // is no state change to report.
        EXPECT_EQ(states, 0);
    }
}

// With no key to sort by, order is purely where each record was inserted. insert() places the new
// record before the current one, and post() leaves the cursor on it, so the next pair lands in
// front.
TEST_F(TableTest, KeylessTableInsertsBeforeTheCurrentRecord)
{
    // The undo log's writing pattern: each pair goes in front of the previous one, the new
    // path before the old.
    Table* t = catalogue->tUndoRen;
    t->open();
    Field* f = catalogue->tUndoRenF;
    // Pairs 21 to 60 put 80 records into the same gap, more than the 63 times that even a gap of
    // 64-bit integers could be halved.
    const int pairs = 60;
    for (int pair = 1; pair <= pairs; ++pair) {
        t->insert();
        f->setAsString(QStringLiteral("old%1").arg(pair));
        // This second insert() also posts the pending old path and stays on it, which is why the
        // new path ends up directly before it.
        t->insert();
        f->setAsString(QStringLiteral("new%1").arg(pair));
        t->post();
        if (pair == 20) {
            // From here on every pair goes between pair 20 and pair 19, halving the gap there
            // until the order has to be numbered afresh.
            t->first();
            // From new20 the two steps pass old20 and stop on new19, so pair 21 goes in front of
            // new19 and each later pair in front of the one before.
            t->next();
            t->next();
        }
    }
    QStringList read;
    for (t->first(); !t->eof(); t->next())
        read << f->asString();
    QStringList expected;
    auto pairOf = [](int n) {
        return QStringList{QStringLiteral("new%1").arg(n), QStringLiteral("old%1").arg(n)};
    };
    // Pair 20 stays at the head, then come 60 down to 21 from the shared gap, then 19 down to 1 as
    // first written.
    expected << pairOf(20);
    for (int n = pairs; n > 20; --n)
        expected << pairOf(n);
    for (int n = 19; n >= 1; --n)
        expected << pairOf(n);
    EXPECT_EQ(read, expected);
}

// The number of fields can be read while the table is closed. A rename carries over to the object,
// which then opens the file under its new name; deletion is refused while the table is open, and
// open() doesn't create a deleted file again.
TEST_F(TableTest, ClosedTableCanBeRenamedAndDeleted)
{
    Table* t = catalogue->tUndoRen;
    EXPECT_EQ(t->fieldDefCount(), 1);
    EXPECT_EQ(catalogue->tMp3->fieldDefCount(), 12);
    t->renameTable(QStringLiteral("undoOld.db"));
    EXPECT_TRUE(QFileInfo::exists(folder.path() + QStringLiteral("undoOld.db")));
    EXPECT_FALSE(QFileInfo::exists(folder.path() + QStringLiteral("undoRen.db")));
    t->open();
    EXPECT_TRUE(t->isEmpty());
    EXPECT_THROW(t->deleteTable(), TableError);
    t->close();
    t->deleteTable();
    EXPECT_FALSE(t->exists());
    EXPECT_THROW(t->open(), TableError);
}

// The quote and bracket would end a literal if the text were pasted into a statement. It has to
// pass through post, lookup and refresh as plain data, and the count of 1 after the refresh shows
// that the table is still there.
TEST_F(TableTest, ValuesNeverBecomeSql)
{
    Table* t = catalogue->tMp3;
    const QString hostile = QStringLiteral("x'); DROP TABLE mp3; --");
    t->insert();
    catalogue->tMp3Artist->setAsString(hostile.left(40));
    catalogue->tMp3Title->setAsString(hostile);
    t->post();
    EXPECT_TRUE(t->locate({QStringLiteral("Title")}, {hostile}, loPartialKey));
    t->refresh();
    EXPECT_EQ(t->recordCount(), 1);
    EXPECT_EQ(catalogue->tMp3Title->asString(), hostile);
}

} // namespace
