/*
 * Exercises the import of mp3 files into the catalogue: the tests write small files under root,
 * queue the answers that prompts and dialogs will give, run an import, then compare the stored
 * records, the questions asked and the screen state. Records are named by a key of the form
 * title|artist|location, listed in case-sensitive order. Answers must be queued before the run
 * that uses them, and an input prompt with nothing queued acts as Cancel. Settings and catalogue
 * live on between the runs of one test, so a later run meets the records and options an earlier
 * one left. Two scripted classes answer the import dialog and record the rename steps.
 */
#include "import_fixture.h"

#include "importrename/folderwalk.h"
#include "metadata/genres.h"
#include "metadata/mpegheader.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace vantuna;
using namespace vantuna::test;

namespace {

// A named pipe; false where the system has none.
bool makePipe(const QString& path)
{
#ifdef Q_OS_UNIX
    // The mode gives read and write to the owner alone. mkfifo also fails when the name is already
    // taken, so callers must pass a fresh path.
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
#else
    Q_UNUSED(path);
    return false;
#endif
}

// An answer holds the choice, the artist text and the "always" item. The choices used here are 1
// accept, 2 ignore, 3 abort and 4 rename and retry; 0 is a prompt that was closed without a
// choice. A non-zero last value makes the answer hold for later unmatched names too.
const SeparatorAnswer Ignore{2, QStringLiteral("[None]"), 0};
const SeparatorAnswer IgnoreAlways{2, QStringLiteral("[None]"), 1};
const SeparatorAnswer Abort{3, QStringLiteral("[None]"), 0};
SeparatorAnswer Accept(const QString& artist, std::uint8_t always = 0)
{
    return SeparatorAnswer{1, artist, always};
}
// With always at 0 the question returns for the next unmatched name; the tests below use both 1
// and 2 as the remembering values.
SeparatorAnswer RenameRetry(std::uint8_t always = 0)
{
    return SeparatorAnswer{4, QStringLiteral("[None]"), always};
}

TEST(LastFolderName, TakesTheLastFolderOfAPathEndingInTheSeparator)
{
    EXPECT_EQ(LastFolderName(QStringLiteral("/music/Pop/")), QStringLiteral("Pop"));
    EXPECT_EQ(LastFolderName(QStringLiteral("Pop/")), QStringLiteral("Pop"));
    // The root has no folder name before its separator, so the separator itself comes back, while
    // an empty path stays empty.
    EXPECT_EQ(LastFolderName(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(LastFolderName(QString()), QString());
}

TEST(SelectionImportAllowed, NeedsASelectionUnderTheMp3Mask)
{
    EXPECT_TRUE(SelectionImportAllowed(1, QStringLiteral("*.mp3")));
    EXPECT_FALSE(SelectionImportAllowed(0, QStringLiteral("*.mp3")));
    EXPECT_FALSE(SelectionImportAllowed(3, QStringLiteral("*.pls;*.m3u")));
    // The mask is compared with case, unlike the file names themselves: the tree import below does
    // pick up a file ending in .MP3.
    EXPECT_FALSE(SelectionImportAllowed(3, QStringLiteral("*.MP3")));
}

TEST_F(ImportTest, TreeImportStoresEveryFieldFromNameTagAndHeader)
{
    // The tag's own title and artist differ from the file name to show that the name wins while
    // ImportTagNames is off. The blanks around the album must be gone in the record.
    write(QStringLiteral("Pop/Artist A - Song One.mp3"),
          TaggedMp3(QStringLiteral("Tag Title"), QStringLiteral("Tag Artist"),
                    QStringLiteral("  Album X "), QStringLiteral("1999"), QStringLiteral("Nice"),
                    110));
    // Files are chosen by name, not by content: the upper-case extension has to match, while the
    // .txt file is left out although its bytes are those of an mp3.
    write(QStringLiteral("Pop/Sub/Artist B - Song Two.MP3"), PlainMp3());
    write(QStringLiteral("Pop/Artist C - Not Music.txt"), PlainMp3());
    importTree(QStringLiteral("CD 1"));

    const auto r = records();
    // Stop here if the count is wrong, since the at() calls below throw on a missing key; the
    // message lists the keys that were stored.
    ASSERT_EQ(r.size(), 2u) << keys().join(u',').toStdString();
    const Record& one = r.at(QStringLiteral("Song One|Artist A|CD 1"));
    EXPECT_EQ(one.at("Album"), QStringLiteral("Album X"));
    EXPECT_EQ(one.at("Year"), QStringLiteral("1999"));
    EXPECT_EQ(one.at("Comment"), QStringLiteral("Nice"));
    // The tag's genre byte is the index into GenreNames, so 110 must give the entry at 110.
    EXPECT_EQ(one.at("Genre"), GenreNames[110]);
    // At 128 kbit/s, 4725 bytes last about 0.3 seconds, which shows as zero minutes and seconds
    // behind the padding blanks.
    EXPECT_EQ(one.at("Time"), QStringLiteral("   00:00"));
    EXPECT_EQ(one.at("Bitrate"), QStringLiteral("128"));
    EXPECT_EQ(one.at("Freq"), QStringLiteral("44"));
    // The plain file is 4597 bytes and an ID3v1 tag adds 128 at its end, so the size counts the
    // tag as well.
    EXPECT_EQ(one.at("Size"), QString::number(4597 + 128));
    EXPECT_EQ(one.at("Path"), path(QStringLiteral("Pop/Artist A - Song One.mp3")));
    const Record& two = r.at(QStringLiteral("Song Two|Artist B|CD 1"));
    // Without a tag the album and genre stay empty, while bitrate and size still come from the
    // header and the file.
    EXPECT_EQ(two.at("Album"), QString());
    EXPECT_EQ(two.at("Genre"), QString());
    EXPECT_EQ(two.at("Bitrate"), QStringLiteral("128"));
    EXPECT_EQ(two.at("Size"), QStringLiteral("4597"));

    // Comparing the whole list also proves that the location was the one thing asked for in the
    // run, not once per folder.
    EXPECT_EQ(
        prompts.texts(QStringLiteral("input")),
        QStringList{QStringLiteral("Location|Enter Location (eg. cd 1; volume 3; drive D)?")});
    EXPECT_EQ(busy.captions, QStringList{QStringLiteral("Finding and Importing Files...")});
    // One label per folder entered, parents before children. The extra parentheses keep the macro
    // from splitting the braced list at its commas.
    EXPECT_EQ(busy.labels, (QStringList{QFileInfo(root).fileName(), QStringLiteral("Pop"),
                                        QStringLiteral("Sub")}));
    EXPECT_EQ(busy.closed, 1);
    // The walk changes the process's current folder, so it has to put the starting one back;
    // relative paths used later depend on that.
    EXPECT_EQ(QDir::currentPath(), root);
    EXPECT_FALSE(catalogue.tMp3->controlsDisabled());
    EXPECT_EQ(state.ImportScope, 2);
    EXPECT_EQ(catalogue.RetainedFolders().first(), QDir::toNativeSeparators(root));
}

TEST_F(ImportTest, CancelledLocationImportsNothing)
{
    write(QStringLiteral("Artist - Song.mp3"), PlainMp3());
    ASSERT_TRUE(QDir::setCurrent(root));
    // The importer is built by hand here so that no location gets queued.
    FolderPanel panel(catalogue, root, QStringLiteral("*.mp3"));
    Importer importer(state, catalogue, panel, separator);
    importer.ImportFolderTree(); // no input scripted: Cancel
    EXPECT_TRUE(records().empty());
    // The location is asked for before the busy window opens, so a cancelled run must leave the
    // window's counter at zero.
    EXPECT_EQ(busy.opened, 0);
}

// Two imports in a row, each with its own file name and location, and the keys that must remain
// afterwards.
struct DuplicateCase
{
    // Becomes the last part of the test's name, so it must be unique within the list and hold
    // letters and digits alone.
    const char* name;
    QString firstName, firstLocation;
    QString secondName, secondLocation;
    // Applies to the second import; the first one runs with the default.
    bool refresh;
    QStringList expected; // keys after both imports
};

class DuplicateRule : public ImportTest, public ::testing::WithParamInterface<DuplicateCase>
{
};

TEST_P(DuplicateRule, ComparesWithoutCaseAndAsStored)
{
    const DuplicateCase& c = GetParam();
    // The files go into separate folders because several cases use the same name twice. Only the
    // second file carries an album, which later shows whose data the record holds.
    write(QStringLiteral("a/") + c.firstName, PlainMp3());
    write(QStringLiteral("b/") + c.secondName,
          TaggedMp3({}, {}, QStringLiteral("Second"), {}, {}, 255));
    importTree(c.firstLocation, QStringLiteral("a"));
    // Set between the two runs, so that the first import inserts its record and the second one
    // meets the option.
    state.ImportRefreshDuplicates = c.refresh;
    importTree(c.secondLocation, QStringLiteral("b"));
    EXPECT_EQ(keys(), c.expected);
    // A duplicate that the lookup missed would be refused by the key and reported in a message, so
    // an empty list shows that the lookup itself found it.
    EXPECT_TRUE(prompts.texts(QStringLiteral("message")).isEmpty());
    // The album can tell a refresh only if the option is on and both files ended in the same
    // record.
    if (c.refresh && c.expected.size() == 1) {
        EXPECT_EQ(records().begin()->second.at("Album"), QStringLiteral("Second"));
        EXPECT_EQ(lastCounts.refreshed, 1);
    }
}

// Both are longer than their fields, 40 for the artist and 50 for the title, so what is stored is
// shorter than what was parsed.
const QString LongArtist = QString(45, u'a');
const QString LongTitle = QString(55, u't');

// The lookup has to compare texts as they are stored, that is after cutting. In the last case the
// artists are 45 letters plus "1" or "2"; both are cut to the same 40 letters. The locations
// "Location 123" and "Location 1xx" both become "Location 1" at a width of 10, so the second file
// refreshes the first record. In the refresh case the key texts are overwritten too, which is why
// the expected key takes the second file's spelling.
INSTANTIATE_TEST_SUITE_P(
    Cases, DuplicateRule,
    ::testing::Values(DuplicateCase{"CaseIgnoredAndLeftAlone",
                                    QStringLiteral("Artist A - Song.mp3"),
                                    QStringLiteral("CD 1"),
                                    QStringLiteral("ARTIST a - SONG.mp3"),
                                    QStringLiteral("cd 1"),
                                    false,
                                    {QStringLiteral("Song|Artist A|CD 1")}},
                      DuplicateCase{"RefreshOverwritesTheCaseToo",
                                    QStringLiteral("Artist A - Song.mp3"),
                                    QStringLiteral("CD 1"),
                                    QStringLiteral("ARTIST a - SONG.mp3"),
                                    QStringLiteral("cd 1"),
                                    true,
                                    {QStringLiteral("SONG|ARTIST a|cd 1")}},
                      DuplicateCase{"OtherLocationIsNoDuplicate",
                                    QStringLiteral("Artist A - Song.mp3"),
                                    QStringLiteral("CD 1"),
                                    QStringLiteral("Artist A - Song.mp3"),
                                    QStringLiteral("CD 2"),
                                    false,
                                    {QStringLiteral("Song|Artist A|CD 1"),
                                     QStringLiteral("Song|Artist A|CD 2")}},
                      DuplicateCase{"EmptyTitleFindsItsRecord",
                                    QStringLiteral("Artist A - .mp3"),
                                    QStringLiteral("CD 1"),
                                    QStringLiteral("Artist A - .mp3"),
                                    QStringLiteral("CD 1"),
                                    false,
                                    {QStringLiteral("|Artist A|CD 1")}},
                      DuplicateCase{"LongArtistAndLocationCompareCut",
                                    LongArtist + QStringLiteral(" - Song.mp3"),
                                    QStringLiteral("Location 123"),
                                    LongArtist + QStringLiteral(" - Song.mp3"),
                                    QStringLiteral("Location 123"),
                                    false,
                                    {QStringLiteral("Song|") + LongArtist.left(40) +
                                     QStringLiteral("|Location 1")}},
                      DuplicateCase{"CutTextsDifferingOnlyPastTheWidthsAreOne",
                                    LongArtist + QStringLiteral("1 - Song.mp3"),
                                    QStringLiteral("Location 123"),
                                    LongArtist + QStringLiteral("2 - Song.mp3"),
                                    QStringLiteral("Location 1xx"),
                                    true,
                                    {QStringLiteral("Song|") + LongArtist.left(40) +
                                     QStringLiteral("|Location 1")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImportTest, LongTitleOfAnAcceptedNameFindsItsRecordAgain)
{
    write(LongTitle + QStringLiteral(".mp3"), PlainMp3());
    // One answer per run: an accept without "always" is not carried over to the second import.
    separator.answers = {Accept(QStringLiteral("Band")), Accept(QStringLiteral("Band"))};
    importSelection(QStringLiteral("CD"), {LongTitle + QStringLiteral(".mp3")});
    importSelection(QStringLiteral("CD"), {LongTitle + QStringLiteral(".mp3")});
    EXPECT_EQ(keys(), QStringList{LongTitle.left(50) + QStringLiteral("|Band|CD")});
    // The second run cuts the 55 letters to 50 before it looks, finds the record and leaves the
    // file out.
    EXPECT_EQ(lastCounts.leftOut(), 1);
}

TEST_F(ImportTest, TagNamesReplaceTheParsedNamesAndStillFindTheirRecord)
{
    // The blanks around the tag title are trimmed before it is stored and before the lookup;
    // otherwise the second run would miss the record.
    write(QStringLiteral("Name Artist - Name Title.mp3"),
          TaggedMp3(QStringLiteral(" Tag Title "), QStringLiteral("Tag Artist"), {}, {}, {}, 0));
    // An empty tag title falls back to the parsed one, so this file is stored as "Name" by "Tag
    // Only": each of the two names is replaced on its own.
    write(QStringLiteral("Only - Name.mp3"),
          TaggedMp3(QString(), QStringLiteral("Tag Only"), {}, {}, {}, 0));
    state.ImportTagNames = true;
    importTree(QStringLiteral("L"));
    EXPECT_EQ(keys(), (QStringList{QStringLiteral("Name|Tag Only|L"),
                                   QStringLiteral("Tag Title|Tag Artist|L")}));
    // Again, now refreshing: the records are found, not inserted a second time.
    state.ImportRefreshDuplicates = true;
    importTree(QStringLiteral("L"));
    EXPECT_EQ(keys().size(), 2);
    EXPECT_EQ(lastCounts.refreshed, 2);
    EXPECT_TRUE(prompts.texts(QStringLiteral("message")).isEmpty());
    // Without the option the names are the file's.
    state.ImportTagNames = false;
    state.ImportRefreshDuplicates = false;
    importTree(QStringLiteral("L"));
    // The parsed names "Name Title" by "Name Artist" and "Name" by "Only" match neither existing
    // record, so two more are added to the two from the tags.
    EXPECT_EQ(keys().size(), 4);
}

// A list of scripted answers together with the number of questions they must lead to, the keys
// stored and the files counted.
struct SeparatorCase
{
    const char* name;
    std::vector<SeparatorAnswer> answers;
    // Lower than the number of unmatched names when an answer is remembered or ends the run.
    int asked;
    QStringList expected;
    qint64 seen; // files that reached the import before the loop ended
};

class SeparatorAnswers : public ImportTest, public ::testing::WithParamInterface<SeparatorCase>
{
};

TEST_P(SeparatorAnswers, DecideWhatHappensToUnmatchedNames)
{
    const SeparatorCase& c = GetParam();
    write(QStringLiteral("one.mp3"), PlainMp3());
    write(QStringLiteral("two.mp3"), PlainMp3());
    write(QStringLiteral("Band - Three.mp3"), PlainMp3());
    separator.answers.assign(c.answers.begin(), c.answers.end());
    // The one name that parses comes first, so its record must be there in every case, even when
    // the run is aborted at the next file.
    importSelection(QStringLiteral("CD"), {QStringLiteral("Band - Three.mp3"),
                                           QStringLiteral("one.mp3"), QStringLiteral("two.mp3")});
    EXPECT_EQ(separator.asked.size(), c.asked) << separator.asked.join(u',').toStdString();
    // first() needs a non-empty list; a wrong count has been reported just above without ending
    // the test.
    if (!separator.asked.isEmpty()) {
        EXPECT_EQ(separator.asked.first(), QStringLiteral("one.mp3"));
    }
    EXPECT_EQ(keys(), c.expected);
    // The file at which an abort is given still counts: the matched file and one.mp3 make 2, and
    // two.mp3 is not reached. Ignored files count as well, so those runs give 3.
    EXPECT_EQ(lastCounts.seen, c.seen);
    EXPECT_EQ(busy.captions, QStringList{QStringLiteral("Importing Files...")});
    EXPECT_EQ(busy.closed, 1);
}

// Upper-case letters sort before lower-case ones, so this key stands ahead of "one|..." and
// "two|..." in the expected lists.
const QString Three = QStringLiteral("Three|Band|CD");

// The "always" values 1 and 2 both suppress the second question. An accepted "[None]" is stored as
// the artist like any other text. A closed prompt, choice 0, ends the run even with "always" set:
// its artist "Y" is not stored and the count stays at 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeparatorAnswers,
    ::testing::Values(SeparatorCase{"AcceptThenIgnore",
                                    {Accept(QStringLiteral("Someone")), Ignore},
                                    2,
                                    {Three, QStringLiteral("one|Someone|CD")},
                                    3},
                      SeparatorCase{"AcceptAlways",
                                    {Accept(QStringLiteral("Someone"), 1)},
                                    1,
                                    {Three, QStringLiteral("one|Someone|CD"),
                                     QStringLiteral("two|Someone|CD")},
                                    3},
                      SeparatorCase{"AcceptWithTheSecondAlwaysItem",
                                    {Accept(QStringLiteral("X"), 2)},
                                    1,
                                    {Three, QStringLiteral("one|X|CD"), QStringLiteral("two|X|CD")},
                                    3},
                      SeparatorCase{"AcceptTheNoneText",
                                    {Accept(QStringLiteral("[None]")), Ignore},
                                    2,
                                    {Three, QStringLiteral("one|[None]|CD")},
                                    3},
                      SeparatorCase{"IgnoreThenAccept",
                                    {Ignore, Accept(QStringLiteral("X"))},
                                    2,
                                    {Three, QStringLiteral("two|X|CD")},
                                    3},
                      SeparatorCase{"IgnoreAlways", {IgnoreAlways}, 1, {Three}, 3},
                      SeparatorCase{"AbortStopsTheRun", {Abort}, 1, {Three}, 2},
                      SeparatorCase{"ClosedWithAlwaysIsAnAbort",
                                    {SeparatorAnswer{0, QStringLiteral("Y"), 1}},
                                    1,
                                    {Three},
                                    2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImportTest, ClosedPromptAbortsAndKeepsItsArtistForTheNextRun)
{
    write(QStringLiteral("one.mp3"), PlainMp3());
    separator.answers = {SeparatorAnswer{0, QStringLiteral("Kept"), 0}};
    importSelection(QStringLiteral("CD"), {QStringLiteral("one.mp3")});
    // The closed prompt's 0 has been turned into 3, the abort code that the import loop and the
    // folder walk go by.
    EXPECT_EQ(state.SeparatorChoice, 3);
    EXPECT_EQ(state.FallbackArtist, QStringLiteral("Kept"));
}

TEST_F(ImportTest, RenameAndRetryParsesTheNewName)
{
    write(QStringLiteral("one.MP3"), TaggedMp3({}, {}, QStringLiteral("Al"), {}, {}, 1));
    separator.answers = {RenameRetry()};
    prompts.inputs = {QStringLiteral("Band - One.mp3")};
    importSelection(QStringLiteral("CD"), {QStringLiteral("one.MP3")});
    // The location prompt came first, so the rename prompt is the last one. It shows the extension
    // in lower case although the file is named one.MP3.
    EXPECT_EQ(prompts.texts(QStringLiteral("input")).last(),
              QStringLiteral("Rename|Rename one.mp3 to:"));
    const auto r = records();
    ASSERT_EQ(r.size(), 1u) << keys().join(u',').toStdString();
    const Record& rec = r.at(QStringLiteral("One|Band|CD"));
    // Path and album must come from the file under its new name; reading on at the old path would
    // find nothing there.
    EXPECT_EQ(rec.at("Path"), path(QStringLiteral("Band - One.mp3")));
    EXPECT_EQ(rec.at("Album"), QStringLiteral("Al"));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Band - One.mp3"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("one.MP3"))));
}

TEST_F(ImportTest, FailedRenameSaysSoAndAsksAgain)
{
    write(QStringLiteral("one.mp3"), PlainMp3());
    write(QStringLiteral("taken.mp3"), PlainMp3());
    // Two answers are needed, because the failed rename brings the same question up again and
    // something has to end the loop.
    separator.answers = {RenameRetry(), Ignore};
    // This name is in use by another file, so the rename has to be refused instead of replacing
    // that file.
    prompts.inputs = {QStringLiteral("taken.mp3")};
    importSelection(QStringLiteral("CD"), {QStringLiteral("one.mp3")});
    EXPECT_EQ(prompts.texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Could not rename file")});
    EXPECT_EQ(separator.asked, (QStringList{QStringLiteral("one.mp3"), QStringLiteral("one.mp3")}));
    EXPECT_EQ(PlainMp3(), [&] {
        QFile f(path(QStringLiteral("taken.mp3")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());
    // The source still being in place shows that the refused rename moved nothing.
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("one.mp3"))));
    EXPECT_TRUE(records().empty());
}

TEST_F(ImportTest, CancelledRenameUnderAlwaysIgnoresEveryLaterUnmatchedName)
{
    write(QStringLiteral("one.mp3"), PlainMp3());
    write(QStringLiteral("two.mp3"), PlainMp3());
    // No rename text is queued, so the rename prompt is cancelled. Since the answer was to hold
    // for later names, two.mp3 is passed over with neither a question nor a prompt.
    separator.answers = {RenameRetry(1)};
    importSelection(QStringLiteral("CD"), {QStringLiteral("one.mp3"), QStringLiteral("two.mp3")});
    EXPECT_EQ(separator.asked.size(), 1);
    EXPECT_EQ(prompts.texts(QStringLiteral("input")).size(), 2); // location, one rename prompt
    EXPECT_TRUE(records().empty());
}

TEST_F(ImportTest, RenameAlwaysGoesStraightToTheRenamePrompt)
{
    write(QStringLiteral("one.mp3"), PlainMp3());
    write(QStringLiteral("two.mp3"), PlainMp3());
    separator.answers = {RenameRetry(2)};
    // The remembered answer skips the question for two.mp3, but each file still needs a new name
    // of its own, hence two inputs for one question.
    prompts.inputs = {QStringLiteral("A - One.mp3"), QStringLiteral("B - Two.mp3")};
    importSelection(QStringLiteral("CD"), {QStringLiteral("one.mp3"), QStringLiteral("two.mp3")});
    EXPECT_EQ(separator.asked.size(), 1);
    EXPECT_EQ(keys(), (QStringList{QStringLiteral("One|A|CD"), QStringLiteral("Two|B|CD")}));
}

TEST_F(ImportTest, ParentFolderMarkerIsTheFilesFolderInAWalkAndLiteralInASelection)
{
    write(QStringLiteral("Alpha/one.mp3"), PlainMp3());
    write(QStringLiteral("Alpha/Beta/ - Two.mp3"), PlainMp3()); // a template with no artist
    // Asked once, for Alpha/one.mp3, and kept for the file in Beta. The marker is resolved for
    // each file at the time it is stored: Alpha for the first, Beta for the second. Resolving it
    // once when the answer is given would put Alpha on both.
    separator.answers = {Accept(QStringLiteral("<Parent Folder>"), 1)};
    importTree(QStringLiteral("W"));
    EXPECT_EQ(keys(), (QStringList{QStringLiteral("Two|Beta|W"), QStringLiteral("one|Alpha|W")}));

    // A selection import stores the marker's text unchanged, even though the files lie in the same
    // folder as before.
    separator.answers = {Accept(QStringLiteral("<Parent Folder>"))};
    importSelection(QStringLiteral("S"), {QStringLiteral("one.mp3")}, QStringLiteral("Alpha"));
    EXPECT_TRUE(keys().contains(QStringLiteral("one|<Parent Folder>|S")))
        << keys().join(u',').toStdString();
}

TEST_F(ImportTest, EmptyArtistEndsTheRunAndRestoresTheScreen)
{
    // A folder's own files come before its sub-folders: the first file ends the run.
    write(QStringLiteral(" - First.mp3"), PlainMp3());
    // This file would import without trouble, so a record in the table would mean that the run
    // went on past the error.
    write(QStringLiteral("B/Band - Later.mp3"), PlainMp3());
    try {
        importTree(QStringLiteral("CD"));
        // FAIL returns from the test at once, so the checks after the try block are made only when
        // the exception came.
        FAIL() << "the run went on";
    } catch (const TableError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Field 'Artist' must have a value"));
    }
    EXPECT_TRUE(records().empty());
    EXPECT_EQ(busy.opened, 1);
    EXPECT_EQ(busy.closed, 1);
    EXPECT_FALSE(catalogue.tMp3->controlsDisabled());
    // The failed record must not stay in insert or edit state, and the index in use must be the
    // second one of the schema again, or the next user of the table would work on a half-finished
    // row or in another order.
    EXPECT_EQ(catalogue.tMp3->state(), DataSetState::Browse);
    EXPECT_EQ(catalogue.tMp3->indexName(), catalogue.tMp3->schema().indexes.at(1).name);
    EXPECT_EQ(QDir::currentPath(), root);
}

TEST_F(ImportTest, FolderNamedLikeAnMp3EndsTheWalkWithTheReadersError)
{
    write(QStringLiteral("Band - Song.mp3"), PlainMp3());
    // A folder whose name fits the mask and the artist and title pattern; the reader fails when it
    // tries to open it as a file.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("sub/Band - Folder.mp3"))));
    EXPECT_THROW(importTree(QStringLiteral("CD")), IoError);
    // Records stored before the error stay: the run is not undone as a whole.
    EXPECT_EQ(keys(), QStringList{QStringLiteral("Song|Band|CD")});
    EXPECT_EQ(busy.closed, 1);
    EXPECT_FALSE(catalogue.tMp3->controlsDisabled());
    EXPECT_EQ(QDir::currentPath(), root);
}

TEST_F(ImportTest, RefusedPostEndsTheRunAtThatFile)
{
    write(QStringLiteral("a/Band - Song.mp3"), PlainMp3());
    write(QStringLiteral("b/Band - Song.mp3"), PlainMp3());
    int refused = 0;
    // Answering Abort turns the table's error into an AbortError that leaves the import. The
    // counter shows that no further record was tried afterwards.
    catalogue.tMp3->onPostError = [&](Table&, const TableError&) {
        ++refused;
        return DataAction::Abort;
    };
    // A record that the lookup misses but the key refuses: an earlier record under a Location
    // that differs only past the field's width cannot do it any more, so put one in by hand.
    importTree(QStringLiteral("CD"), QStringLiteral("a"));
    QSqlQuery q(catalogue.tMp3->database());
    // The trigger refuses inserts and leaves lookups alone. In folder b, Band - Song.mp3 is found
    // as a duplicate and needs no insert, so Other - Song.mp3 is the one that fails, whichever of
    // the two comes first.
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON mp3 BEGIN "
                                      "SELECT RAISE(ABORT, 'refused'); END")));
    write(QStringLiteral("b/Other - Song.mp3"), PlainMp3());
    EXPECT_THROW(importTree(QStringLiteral("CD"), QStringLiteral("b")), AbortError);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(keys(), QStringList{QStringLiteral("Song|Band|CD")});
    // Two runs took place, so the two counters are compared with each other instead of with 1.
    EXPECT_EQ(busy.closed, busy.opened);
    EXPECT_EQ(catalogue.tMp3->state(), DataSetState::Browse);
    // The second walk started in b, so that is the folder it must return to, not root.
    EXPECT_EQ(QDir::currentPath(), path(QStringLiteral("b")));
}

TEST_F(ImportTest, AbortInADeepWalkVisitsNothingMoreAndEndsInTheStartFolder)
{
    write(QStringLiteral("Band - R.mp3"), PlainMp3());
    write(QStringLiteral("a/b/Band - B.mp3"), PlainMp3());
    write(QStringLiteral("a/b/c/unmatched.mp3"), PlainMp3());
    write(QStringLiteral("a/b/c/Band - C.mp3"), PlainMp3());
    write(QStringLiteral("a/b/c/d/Band - D.mp3"), PlainMp3());
    separator.answers = {Abort};
    importTree(QStringLiteral("CD"));
    const QStringList stored = keys();
    EXPECT_TRUE(stored.contains(QStringLiteral("R|Band|CD")));
    EXPECT_TRUE(stored.contains(QStringLiteral("B|Band|CD")));
    EXPECT_FALSE(stored.contains(QStringLiteral("D|Band|CD")));
    // Nothing after the abort: at most the other file of c came before it.
    EXPECT_EQ(lastCounts.seen, stored.size() + 1);
    // No label for d: the abort has to stop the descent into sub-folders as well as the loop over
    // the files.
    EXPECT_EQ(busy.labels, (QStringList{QFileInfo(root).fileName(), QStringLiteral("a"),
                                        QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(QDir::currentPath(), root);
    EXPECT_EQ(busy.closed, 1);
}

TEST_F(ImportTest, WalkEntersNoFolderTwiceAndReadsOnlyRegularFiles)
{
    write(QStringLiteral("A/Band - One.mp3"), PlainMp3());
    // The link's target is the first argument and its name the second. Following this one without
    // remembering the folders visited would lead back to root again and again.
    ASSERT_TRUE(QFile::link(root, path(QStringLiteral("A/loop")))); // back up the tree
    // The same folder under a second name; Band - One.mp3 must be counted once, whichever name the
    // walk meets first.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("A")), path(QStringLiteral("B")))); // A again
    ASSERT_TRUE(QFile::link(path(QStringLiteral("A/Band - One.mp3")),
                            path(QStringLiteral("Other - Linked.mp3"))));
    ASSERT_TRUE(
        QFile::link(path(QStringLiteral("gone.mp3")), path(QStringLiteral("Gone - Dangling.mp3"))));
#ifdef Q_OS_UNIX
    // The name fits the mask, but opening a pipe that has no writer can block, so the walk has to
    // pass it over by its file type.
    ASSERT_TRUE(makePipe(path(QStringLiteral("Fifo - Pipe.mp3"))));
#endif
    importTree(QStringLiteral("CD"));
    const auto r = records();
    // The dangling link is a file the search cannot find: a record without header or tag.
    EXPECT_EQ(keys(),
              (QStringList{QStringLiteral("Dangling|Gone|CD"), QStringLiteral("Linked|Other|CD"),
                           QStringLiteral("One|Band|CD")}));
    // Size and bitrate are those of the target file, not of the link.
    EXPECT_EQ(r.at(QStringLiteral("Linked|Other|CD")).at("Size"), QStringLiteral("4597"));
    EXPECT_EQ(r.at(QStringLiteral("Linked|Other|CD")).at("Bitrate"), QStringLiteral("128"));
    // One, Linked and Dangling are counted; the pipe and the second ways into A and root are not.
    EXPECT_EQ(lastCounts.seen, 3);
    EXPECT_EQ(QDir::currentPath(), root);
}

TEST_F(ImportTest, OddFileNamesAreTakenAsTheyAre)
{
    // Quotes, dollar signs and backquotes must reach the record as plain characters, and the two
    // blanks inside the title must not be merged into one.
    const QString odd = QStringLiteral("It's \"Q\"; $HOME `ls` \u00e9\u65e5 - T\u00eftle  x.mp3");
    write(odd, TaggedMp3({}, {}, QStringLiteral("Odd"), {}, {}, 2));
    write(QStringLiteral("$HOME - `ls`.mp3"), PlainMp3());
    // A name that is no valid UTF-8 cannot be named by the program: it is passed over and no
    // other file is read in its place.
    const QByteArray invalid = QFile::encodeName(root) + "/Bad \xff\xfe - Name.mp3";
    {
        QFile f(QString::fromUtf8(invalid));
        FILE* raw = std::fopen(invalid.constData(), "wb");
        ASSERT_NE(raw, nullptr);
        std::fwrite("x", 1, 1, raw);
        std::fclose(raw);
    }
    importTree(QStringLiteral("CD"));
    const auto r = records();
    EXPECT_EQ(keys(),
              (QStringList{QStringLiteral("T\u00eftle  x|It's \"Q\"; $HOME `ls` \u00e9\u65e5|CD"),
                           QStringLiteral("`ls`|$HOME|CD")}));
    // The first key is that of the odd name, since "T" sorts before the backquote that starts the
    // other title.
    EXPECT_EQ(r.begin()->second.at("Path"), path(odd));
    EXPECT_EQ(r.begin()->second.at("Album"), QStringLiteral("Odd"));
}

// The import request as the Import command runs it, with the dialog answered by script.
class ScriptedDialog final : public ImportDialogPrompt
{
public:
    // Left empty, it stands for a cancelled dialog.
    std::optional<ImportDialogAnswer> answer;
    // Empty until the dialog is asked, so a test can tell "asked with false" from "not asked at
    // all".
    std::optional<bool> selectionAllowed;
    std::optional<ImportDialogAnswer> ask(const QString&, bool allowed) override
    {
        selectionAllowed = allowed;
        return answer;
    }
};

TEST_F(ImportTest, ImportRequestRunsTheChosenDriverAndClearsTheCacheFlag)
{
    write(QStringLiteral("Band - One.mp3"), PlainMp3());
    write(QStringLiteral("sub/Band - Two.mp3"), PlainMp3());
    ASSERT_TRUE(QDir::setCurrent(root));
    FolderPanel panel(catalogue, root, QStringLiteral("*.mp3"));
    Importer importer(state, catalogue, panel, separator);
    ScriptedDialog dialog;

    // With nothing selected the dialog is told that a selection import is not allowed, and
    // cancelling must lead to no location prompt.
    importer.importClick(dialog); // cancelled
    EXPECT_EQ(dialog.selectionAllowed, false);
    EXPECT_FALSE(state.ImportConfirmed);
    EXPECT_TRUE(prompts.shown.empty());

    panel.select({QStringLiteral("Band - One.mp3")});
    // The first value picks the driver, 0 for the selection and 1 for the folder tree; the second
    // is the cache option and the last sets ImportRefreshDuplicates.
    dialog.answer = ImportDialogAnswer{0, false, false, false};
    prompts.inputs = {QStringLiteral("Sel")};
    importer.importClick(dialog);
    EXPECT_EQ(dialog.selectionAllowed, true);
    EXPECT_EQ(keys(), QStringList{QStringLiteral("One|Band|Sel")});
    EXPECT_EQ(panel.selectedCount(), 0);

    // The cache option without the rename steps built does nothing, and does not stay set.
    dialog.answer = ImportDialogAnswer{1, true, false, false};
    importer.importClick(dialog);
    EXPECT_FALSE(state.ImportIntoCache);
    EXPECT_EQ(keys().size(), 1);

    dialog.answer = ImportDialogAnswer{1, false, false, true};
    prompts.inputs = {QStringLiteral("Tree")};
    importer.importClick(dialog);
    // The record under "Sel" plus One and Two under "Tree": the location is part of the key, so
    // One is stored a second time.
    EXPECT_EQ(keys().size(), 3);
    EXPECT_TRUE(state.ImportRefreshDuplicates);
}

// The rename steps that the cache option and Global Rename run in the walk's place.
class RecordingRenameSteps final : public RenameSteps
{
public:
    // Keeps a reference, so the state must outlive this object. It is the same state the importer
    // reads, and the steps report back through it.
    explicit RecordingRenameSteps(MainState& state) : m_state(state) {}
    QStringList visited;
    bool confirm = true;
    // The number of files after which the step asks to stop; -1 equals no list size, so the walk
    // then runs to its end.
    int stopAfter = -1;
    bool fail = false;
    // Has no return value: the importer learns through RenameConfirmed whether to go on.
    void ShowRenameOptions() override
    {
        m_state.RenameConfirmed = confirm;
        m_state.RenameOptions.FindReplace = true;
    }
    void ExtendedRename() override {}
    void ExtendedRenameFile(const QString& name) override
    {
        // Recorded before the failure is raised, so a failing step still shows which file it was
        // called for. Joining the two texts works because CurrentFolder ends in a separator.
        visited << m_state.CurrentFolder + name;
        if (fail)
            throw IoError(QStringLiteral("medium gone"));
        if (visited.size() == stopAfter)
            m_state.SeparatorChoice = 3;
    }
    void OpenCacheWindow() override {}

private:
    MainState& m_state;
};

TEST_F(ImportTest, GlobalRenameWalksWithTheRenameStepInsteadOfImporting)
{
    write(QStringLiteral("Band - One.mp3"), PlainMp3());
    write(QStringLiteral("x/y/two.mp3"), PlainMp3());
    write(QStringLiteral("z/three.mp3"), PlainMp3());
    ASSERT_TRUE(QDir::setCurrent(root));
    FolderPanel panel(catalogue, root, QStringLiteral("*.mp3"));
    RecordingRenameSteps steps(state);
    // Three files lie in the tree, so stopping after two proves that the step's abort reaches the
    // walk across folders.
    steps.stopAfter = 2;
    Importer importer(state, catalogue, panel, separator, &steps);
    state.GlobalRenameActive = true;
    importer.ImportFolderTree();
    EXPECT_EQ(steps.visited.size(), 2);
    // Only the first visit is fixed, because a folder's own files come before its sub-folders; the
    // order of x and z is left open.
    EXPECT_EQ(steps.visited.first(), WithClosingSeparator(root) + QStringLiteral("Band - One.mp3"));
    EXPECT_TRUE(records().empty());
    EXPECT_TRUE(prompts.shown.empty()); // no Location
    EXPECT_EQ(busy.captions, QStringList{QStringLiteral("Finding and Renaming Files...")});
    EXPECT_EQ(QDir::currentPath(), root);

    // With the options not confirmed, the second call must return without visiting a file.
    steps.confirm = false;
    steps.visited.clear();
    importer.ImportFolderTree();
    EXPECT_TRUE(steps.visited.isEmpty());
}

} // namespace

namespace {

TEST(ReadersOnAPipe, NeitherOpenNorReadWaitsForAWriter)
{
    QTemporaryDir dir;
    const QString fifo = dir.path() + QStringLiteral("/Band - Pipe.mp3");
    // Skipped wherever no pipe could be made, not just on systems that lack them.
    if (!makePipe(fifo))
        GTEST_SKIP() << "no named pipes here";
    // Filled by hand, as no folder search has run; the readers are handed the pipe's full path.
    TSearchRec rec;
    rec.Name = fifo;
    rec.Size = 4096;
    TMpegHeaderInfo header;
    TTagBuffer tag;
    // Opening a pipe normally waits for the other end, so a reader that does not check the file
    // type first would hang this test instead of failing it. WriteTag is included because opening
    // for writing can wait in the same way.
    for (const auto& read : std::vector<std::function<void()>>{[&] { ReadMpegHeader(rec, header); },
                                                               [&] { ReadTag(rec, tag); },
                                                               [&] { WriteTag(rec, tag); }}) {
        try {
            read();
            ADD_FAILURE() << "a pipe was read";
        } catch (const IoError& e) {
            EXPECT_TRUE(e.message().contains(fifo)) << e.message().toStdString();
        }
    }
}

} // namespace

namespace {

TEST_F(ImportTest, ErrorInACacheWalkRestoresTheScreenAndClearsTheCacheFlag)
{
    // The file lies two folders down, so the error has to pass through several levels of the walk
    // before the starting folder is restored.
    write(QStringLiteral("deep/er/Band - One.mp3"), PlainMp3());
    ASSERT_TRUE(QDir::setCurrent(root));
    FolderPanel panel(catalogue, root, QStringLiteral("*.mp3"));
    RecordingRenameSteps steps(state);
    steps.fail = true;
    Importer importer(state, catalogue, panel, separator, &steps);
    ScriptedDialog dialog;
    dialog.answer = ImportDialogAnswer{1, true, false, false};
    // The error must reach the caller, and the clean-up has to happen on its way out.
    EXPECT_THROW(importer.importClick(dialog), IoError);
    // The step notes the file before it throws, so 1 means that the walk ended at the first file.
    EXPECT_EQ(steps.visited.size(), 1);
    EXPECT_FALSE(state.ImportIntoCache);
    EXPECT_EQ(busy.captions, QStringList{QStringLiteral("Finding and Importing into Cache...")});
    EXPECT_EQ(busy.closed, 1);
    EXPECT_FALSE(catalogue.tMp3->controlsDisabled());
    EXPECT_EQ(QDir::currentPath(), root);
    EXPECT_TRUE(prompts.shown.empty()); // no Location for the cache
}

} // namespace

namespace {

TEST_F(ImportTest, CacheEntryIsReadAtItsPathAndRenamedOnlyInTheRecord)
{
    write(QStringLiteral("cd/track01.mp3"), TaggedMp3({}, {}, QStringLiteral("Disc"), {}, {}, 0));
    ASSERT_TRUE(QDir::setCurrent(root));
    FolderPanel panel(catalogue, root, QStringLiteral("*.mp3"));
    Importer importer(state, catalogue, panel, separator);
    // The state that a cache run needs is set by hand, as neither the dialog nor the location
    // prompt comes into play when ImportFile is called directly.
    state.ImportingFromCache = true;
    state.ImportScope = 2;
    state.LocationValue = QStringLiteral("CD 9");
    state.CacheEntryPath = path(QStringLiteral("cd/track01.mp3"));

    // The artist and title come from this name, the file's content from CacheEntryPath; the empty
    // argument plays no part in either.
    state.CacheEntryName = QStringLiteral("Band - Corrected.mp3");
    importer.ImportFile(QString());
    // This name has no separator, so the question comes up. The typed name is parsed in its place,
    // but the file itself stays as it is.
    state.CacheEntryName = QStringLiteral("untitled.mp3");
    separator.answers = {RenameRetry()};
    prompts.inputs = {QStringLiteral("Other - Typed.mp3")};
    importer.ImportFile(QString());

    const auto r = records();
    EXPECT_EQ(keys(), (QStringList{QStringLiteral("Corrected|Band|CD 9"),
                                   QStringLiteral("Typed|Other|CD 9")}));
    // Both records point to the same file. The path is not part of the key, so they can stand side
    // by side, and the album shows that the tag was read from that file both times.
    for (const auto& [key, rec] : r) {
        EXPECT_EQ(rec.at("Path"), state.CacheEntryPath);
        EXPECT_EQ(rec.at("Album"), QStringLiteral("Disc"));
    }
    // Derived from the entry's path, not from the process's current folder, which is root here.
    EXPECT_EQ(state.CurrentFolder, WithClosingSeparator(path(QStringLiteral("cd"))));
    EXPECT_TRUE(QFileInfo::exists(state.CacheEntryPath)); // nothing renamed on the medium
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("cd/Other - Typed.mp3"))));
}

} // namespace
