/*
 * Tests the text search, the jump by sort column and the two marks of the grid. Each FindTest
 * builds a catalogue in a temporary program folder, adds records, puts the cursor on a start
 * record and checks where a command leaves it. Scripted prompts supply the typed texts and record
 * what was shown, and a progress recorder does the same for the busy window. The search is also
 * compared, in every sort order, with a plain walk written here as the reference.
 */
#include "catalogue/catalogue.h"
#include "catalogue/find.h"
#include "catalogue/gridcells.h"
#include "platform/progress.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantuna;

namespace {

class FindTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        c = std::make_unique<Catalogue>(folder.path());
        // The files must exist before the tables are opened, and SortColumn must be set before
        // ApplySortOrder, which puts it into effect. Artist order is what the tests below rely on
        // when they speak of the first, next or last record.
        c->CreateMissingFiles();
        c->OpenTables();
        c->SortColumn = colArtist;
        c->ApplySortOrder();
    }

    // Posts one record and leaves the other fields unset. Tests choose a start record afterwards,
    // as adding moves the cursor.
    void add(const QString& artist, const QString& title, const QString& where = QString(),
             double size = 0)
    {
        c->tMp3->append();
        c->tMp3Artist->setAsString(artist);
        c->tMp3Title->setAsString(title);
        c->tMp3Where->setAsString(where);
        c->tMp3Size->setAsFloat(size);
        c->tMp3->post();
    }
    QString current() const
    {
        // Where is part of the text so that records with the same Artist and Title can be told
        // apart.
        return c->tMp3Artist->asString() + u'/' + c->tMp3Title->asString() + u'/' +
               c->tMp3Where->asString();
    }
    void goTo(const QString& artist)
    {
        ASSERT_TRUE(c->tMp3->locate({QStringLiteral("Artist")}, {artist}, 0))
            << artist.toStdString();
    }

    // Members are destroyed in reverse order, so the catalogue goes before the prompts and before
    // its folder is removed.
    test::TempProgramFolder folder;
    test::ScriptedPrompter prompts;
    std::unique_ptr<Catalogue> c;
    test::ProgressRecorder busy;
};

TEST_F(FindTest, FindsInArtistOrTitleFoldingOnlyAtoZ)
{
    add("Alpha", "One");
    add("Beta", "Two Words");
    add("gamma", "MiXed Case");
    add("Zed", "under_score 100%");
    add("Émile", "été");
    // Case is folded for A to Z only, so "émile" does not find "Émile". The characters _ and %
    // stand for themselves: as wildcards, "_" would stop at Alpha and "x%" would match "MiXed
    // Case". "one two" fails because no single field holds it.
    const struct
    {
        const char* text;
        const char* artist; // nullptr: not found
    } cases[] = {
        {"beta", "Beta"},     {"BETA", "Beta"},     {"WORDS", "Beta"},  {"mixed case", "gamma"},
        {"MIXED C", "gamma"}, {"été", "Émile"},     {"Émile", "Émile"}, {"émile", nullptr},
        {"ÉTÉ", nullptr},     {"_", "Zed"},         {"0%", "Zed"},      {"x%", nullptr},
        {"e_s", nullptr},     {"one two", nullptr}, {"ALPHA", "Alpha"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        // Each case starts on Alpha, so a miss must leave the cursor there; "ALPHA" also shows
        // that the start record itself is tested.
        c->tMp3->first();
        prompts.shown.clear();
        c->SearchText = QString::fromUtf8(k.text);
        const bool found = FindText(*c);
        EXPECT_EQ(found, k.artist != nullptr);
        EXPECT_EQ(c->tMp3Artist->asString(), QString::fromUtf8(k.artist ? k.artist : "Alpha"));
        EXPECT_EQ(prompts.texts("show"),
                  found ? QStringList() : QStringList{QStringLiteral("Text not found")});
    }
}

TEST_F(FindTest, StartsAtTheCurrentRecordAndWrapsAfterTheLast)
{
    add("A", "needle one");
    add("B", "hay");
    add("C", "needle two");
    add("D", "hay");
    c->SearchText = QStringLiteral("NEEDLE");
    // C holds the text and is found without moving. From D the search passes the end and continues
    // at A.
    goTo("C");
    EXPECT_TRUE(FindText(*c));
    EXPECT_EQ(current(), "C/needle two/");
    goTo("D");
    EXPECT_TRUE(FindText(*c));
    EXPECT_EQ(current(), "A/needle one/");
    // The search shows the busy window and leaves the grid's updates running.
    EXPECT_EQ(busy.captions, QStringList({"Finding Text...", "Finding Text..."}));
    EXPECT_EQ(busy.clips.front(), BusyClip::FindFile);
    // Each window that was opened must have been closed again.
    EXPECT_EQ(busy.open(), 0);
    EXPECT_FALSE(c->tMp3->controlsDisabled());
}

TEST_F(FindTest, MissEndsOnTheStartRecordItselfNotOnALookAlike)
{
    // The two records differ in Where alone. A search that recognised its start by Artist and
    // Title would take cd2 for the start, stop there and never reach Tail.
    add("Same", "Song", "cd1");
    add("Same", "Song", "cd2");
    add("Tail", "needle");
    goTo("Same");
    ASSERT_EQ(current(), "Same/Song/cd1");
    // A record with the start record's Artist and Title does not end the walk.
    c->SearchText = QStringLiteral("needle");
    EXPECT_TRUE(FindText(*c));
    EXPECT_EQ(current(), "Tail/needle/");

    goTo("Same");
    c->SearchText = QStringLiteral("nowhere");
    EXPECT_FALSE(FindText(*c));
    EXPECT_EQ(current(), "Same/Song/cd1");
    EXPECT_EQ(prompts.texts("show"), QStringList{"Text not found"});
    EXPECT_EQ(busy.open(), 0);
    EXPECT_FALSE(c->tMp3->controlsDisabled());
}

TEST_F(FindTest, AnEmptyCatalogueShowsTheMiss)
{
    c->SearchText = QStringLiteral("x");
    EXPECT_FALSE(FindText(*c));
    EXPECT_EQ(prompts.texts("show"), QStringList{"Text not found"});
    // The result is true although nothing was found: it does not report a hit. False is what
    // FindAgain gives when there is no text to search for, as after a cancelled prompt.
    EXPECT_TRUE(FindAgain(*c));
    EXPECT_EQ(prompts.texts("show").size(), 2);
}

TEST_F(FindTest, FindAgainStartsAfterTheCurrentRecord)
{
    add("A", "hit");
    add("B", "hay");
    add("C", "hit");
    c->SearchText = QStringLiteral("hit");
    // From the last record, C, the step forward wraps to A. The next call skips B and reaches C,
    // and the third wraps again, so a record that matches does not hold the search in place.
    c->tMp3->last();
    EXPECT_TRUE(FindAgain(*c));
    EXPECT_EQ(current(), "A/hit/");
    EXPECT_TRUE(FindAgain(*c));
    EXPECT_EQ(current(), "C/hit/");
    EXPECT_TRUE(FindAgain(*c));
    EXPECT_EQ(current(), "A/hit/");
    EXPECT_TRUE(prompts.texts("show").isEmpty());
}

TEST_F(FindTest, FindAgainOnOneRecordWrapsToIt)
{
    add("Only", "one");
    c->SearchText = QStringLiteral("ONE");
    // The step past the only record wraps back to it, and that counts as a hit and not as a miss.
    EXPECT_TRUE(FindAgain(*c));
    EXPECT_EQ(current(), "Only/one/");
    EXPECT_TRUE(prompts.texts("show").isEmpty());
}

TEST_F(FindTest, FindTextAsksAndCancelClearsTheText)
{
    add("A", "first");
    add("B", "second");
    // One scripted answer serves the first prompt; the second call finds the script empty, which
    // counts as cancelling.
    prompts.inputs = {QStringLiteral("SECOND")};
    EXPECT_TRUE(FindTextCommand(*c));
    EXPECT_EQ(c->SearchText, "SECOND");
    EXPECT_EQ(current(), "B/second/");
    EXPECT_EQ(prompts.texts("input"),
              QStringList{"Search for Text|Enter a Text String to search for: "});

    EXPECT_FALSE(FindTextCommand(*c)); // cancelled
    EXPECT_TRUE(c->SearchText.isEmpty());
    EXPECT_FALSE(FindAgain(*c));
    EXPECT_EQ(current(), "B/second/");
    EXPECT_TRUE(prompts.texts("show").isEmpty());
    // Neither the cancelled prompt nor the FindAgain after it opened a busy window, so the one
    // caption is from the first search.
    EXPECT_TRUE(busy.captions.size() == 1);
}

TEST_F(FindTest, JumpInTextAndNumberOrders)
{
    // In Title order these are Mile, miles, Mist, Zebra, so "MI" lands on Mile. In Size order they
    // are 99, 300 and then two records of 1234.
    add("X", "Zebra", "", 300);
    add("Y", "miles", "", 1234);
    add("Z", "Mist", "", 1234);
    add("W", "Mile", "", 99);

    c->SortColumn = colTitle;
    c->ApplySortOrder();
    c->tMp3->first();
    prompts.inputs = {QStringLiteral("MI")};
    EXPECT_TRUE(Jump(*c));
    EXPECT_EQ(c->tMp3Title->asString(), "Mile");
    EXPECT_EQ(prompts.texts("input"),
              QStringList{"Jump|Jump to Title (partial characters allowed) :"});

    prompts.inputs = {QStringLiteral("mo")};
    EXPECT_FALSE(Jump(*c));
    // A miss leaves the cursor on Mile and does not move it to the nearest title.
    EXPECT_EQ(c->tMp3Title->asString(), "Mile");
    ASSERT_EQ(prompts.texts("message"), QStringList{"mo not found"});
    EXPECT_EQ(prompts.shown.back().type, MsgType::Information);
    EXPECT_EQ(prompts.shown.back().buttons, MsgButtons(mbOK));

    c->SortColumn = colSize;
    c->ApplySortOrder();
    c->tMp3->first();
    prompts.inputs = {QStringLiteral("1234")};
    EXPECT_TRUE(Jump(*c));
    EXPECT_EQ(c->tMp3Title->asString(), "miles"); // the first of the two in the Size order
    EXPECT_EQ(prompts.texts("input").last(), "Jump|Jump to Size (partial characters allowed) :");

    EXPECT_FALSE(Jump(*c)); // cancelled: no message
    // The one message is still the one for "mo".
    EXPECT_EQ(prompts.texts("message").size(), 1);
}

TEST_F(FindTest, JumpIgnoresTheCaseOfEveryLetter)
{
    add("Björk", "Jóga");
    add("Bjork Tribute", "Joga");
    add("Café del Mar", "Été");
    add("Cafe Nero", "Ete");
    add("édith piaf", "Non");
    add("Édith Piaf", "Padam");
    add("Чайковская Анна", "Ария");
    add("Чайковский Пётр", "Лебединое озеро");
    add("ΣΟΦΊΑ", "Ωδή");

    // Unlike the text search, a jump folds the case of accented, Cyrillic and Greek letters too.
    // Accents still count: "BJORK" finds Bjork Tribute and not Björk. The typed text must fit the
    // start of the field in full, so "ÉDITH PIAFF", one letter too long, finds nothing.
    const struct
    {
        TCatalogueColumn order;
        const char* typed;
        const char* found; // the Title of the record, empty when not found
    } cases[] = {
        {colArtist, "BJÖRK", "Jóga"},
        {colArtist, "björk", "Jóga"},
        {colArtist, "BJORK", "Joga"},
        {colArtist, "CAFÉ", "Été"},
        {colArtist, "CAFE", "Ete"},
        // É sorts before é: the first in the order, whatever case is typed.
        {colArtist, "édith", "Padam"},
        {colArtist, "ÉDITH PIAF", "Padam"},
        // More letters with two cases than are worth a range each.
        {colArtist, "ЧАЙКОВСКИЙ", "Лебединое озеро"},
        {colArtist, "чайковская а", "Ария"},
        {colArtist, "σοφία", "Ωδή"},
        {colArtist, "BJØRK", ""},
        {colArtist, "ÉDITH PIAFF", ""},
        {colTitle, "ÉTÉ", "Été"},
        {colTitle, "jÓ", "Jóga"},
        {colTitle, "ЛЕБЕДИНОЕ", "Лебединое озеро"},
        {colTitle, "ωΔ", "Ωδή"},
    };
    for (const auto& jump : cases) {
        SCOPED_TRACE(jump.typed);
        c->SortColumn = jump.order;
        c->ApplySortOrder();
        // The start record's Title is Ete, which is what must still be current after a miss.
        goTo(QStringLiteral("Cafe Nero"));
        const bool expected = *jump.found != 0;
        EXPECT_EQ(JumpTo(*c, QString::fromUtf8(jump.typed)), expected);
        EXPECT_EQ(c->tMp3Title->asString(),
                  expected ? QString::fromUtf8(jump.found) : QStringLiteral("Ete"));
    }
}

// ---- the one-statement search against the record-by-record walk ----

QString folded(const QString& s)
{
    // Only A to Z change, by adding 32 ('A' 65 becomes 'a' 97). QString::toLower would also turn É
    // into é, and the walk would then find records that the search rightly passes over.
    QString out = s;
    for (QChar& ch : out)
        if (ch >= u'A' && ch <= u'Z')
            ch = QChar(ch.unicode() + 32);
    return out;
}

// The walk as a user would see it: test, step, wrap, stop when back at the start record.
std::optional<qint64> walkedFind(Table& t, const QString& text)
{
    // A negative row id means that there is no current record, as in an empty table.
    const qint64 start = t.currentRowId();
    if (start < 0)
        return std::nullopt;
    const QString needle = folded(text);
    for (;;) {
        if (folded(t.fieldByName("Artist")->asString()).contains(needle) ||
            folded(t.fieldByName("Title")->asString()).contains(needle))
            return t.currentRowId();
        // The end shows only after stepping past the last record, so the wrap is checked after
        // each step. The start is recognised by row id, because several records may hold equal
        // texts.
        t.next();
        if (t.eof())
            t.first();
        if (t.currentRowId() == start)
            return std::nullopt;
    }
}

TEST_F(FindTest, TheSearchFindsWhatTheWalkFindsInEveryOrder)
{
    const QStringList artists = {"abba", "ABBA ", "Abba", "émile", "Émile",
                                 "zoë",  "Zoe",   "a_b",  "a%b"};
    const QStringList titles = {"song", "Song", "SONG x", "été", "Été", "x_y", "100%"};
    const QStringList wheres = {"cd1", "CD1", "", "été"};
    // The cycles have different lengths, which mixes the values. Record 10, for example, gets
    // "ABBA ", "été", Where "0", Size 2000 and no Year. Four sizes and two years over 70 records
    // give many ties, so the search must follow the table's order among equal values too.
    c->tMp3->beginBatch();
    for (int i = 0; i < 70; ++i) {
        c->tMp3->append();
        c->tMp3Artist->setAsString(artists.at(i % artists.size()));
        c->tMp3Title->setAsString(titles.at((i / 3) % titles.size()));
        c->tMp3Where->setAsString(wheres.at(i % wheres.size()) + QString::number(i % 5));
        c->tMp3Size->setAsFloat((i % 4) * 1000);
        c->tMp3Year->setAsString(i % 2 ? QStringLiteral("1999") : QString());
        try {
            c->tMp3->post();
        } catch (const TableError&) {
            // Drops a record that the table refuses, so that the next append starts from a clean
            // state.
            c->tMp3->cancel();
        }
    }
    c->tMp3->commitBatch();
    // "a " can match only through the artist with the closing space, and "nothing" matches no
    // record.
    const QStringList texts = {"abba", "ABBA", "É", "é",  "ë",     "SONG", "a_b",
                               "%",    "_",    "x", "a ", "émile", "Zoë",  "nothing"};
    Table& t = *c->tMp3;
    for (int column = 0; column < CatalogueColumnCount; ++column) {
        c->SortColumn = std::uint8_t(column);
        c->ApplySortOrder();
        for (int startAt = 0; startAt < 70; startAt += 9) {
            for (const QString& text : texts) {
                // The walk moves the cursor, so the start record is reached anew for each text.
                t.first();
                for (int i = 0; i < startAt; ++i)
                    t.next();
                // Taken before the walk moves the cursor. The search is given this row, so it
                // begins at the same record as the walk did.
                const std::optional<Table::Row> start = t.currentRow();
                ASSERT_TRUE(start);
                const std::optional<qint64> walked = walkedFind(t, text);
                const std::optional<qint64> searched = t.findFoldedText(
                    {QStringLiteral("Artist"), QStringLiteral("Title")}, text, *start);
                // Both are row ids, or both are empty on a miss.
                ASSERT_EQ(searched, walked)
                    << "order " << column << " start " << startAt << " text " << text.toStdString();
            }
        }
    }
}

// ---- the grid's marks ----

TEST(GridCells, SmileyWhereAFileExistsAtThePath)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("song.mp3"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file has no content; existing is enough for the mark.
    f.close();
    const struct
    {
        QString path;
        bool smiley;
    } cases[] = {
        {file, true},
        {dir.filePath(QStringLiteral("gone.mp3")), false},
        {dir.path(), false}, // a folder
        {QString(), false},
    };
    for (const auto& k : cases)
        EXPECT_EQ(FileExistsAtPath(k.path), k.smiley) << k.path.toStdString();
}

TEST(GridCells, RedBelow44kHz)
{
    // Only text that is wholly digits is compared with 44. "4a" and "4." are not red, although a
    // parser that accepts a leading number or a decimal point would read 4 from them.
    const struct
    {
        const char* freq;
        bool red;
    } cases[] = {{"22", true}, {"16", true},  {"32", true},  {"24", true},
                 {"8", true},  {"43", true},  {"44", false}, {"48", false},
                 {"", false},  {"ab", false}, {"4a", false}, {"4.", false}};
    for (const auto& k : cases)
        EXPECT_EQ(IsLowFrequency(QString::fromLatin1(k.freq)), k.red) << k.freq;
}

} // namespace
