/*
 * Checks the parts behind the Info dialog one at a time: finding a file, adding up a selection,
 * turning numbers into texts, and saving, clearing, splitting names or importing for the file on
 * show. Most tests write songs, make one the current file with found(), call the function and
 * compare its result, the messages and the bytes on disk. Tests that need a refused write or an
 * unreadable file first probe whether the system enforces it, and skip the case if not. The
 * selection runs that change many files are tested separately.
 */
#include "metadata/infoselection.h"

#include "infoselection_fixture.h"

#include "metadata/filesearch.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace vantuna;
using namespace vantuna::test;

namespace {

// --- The file search ---------------------------------------------------------------------------

TEST_F(InfoSelectionTest, SearchFindsRegularFilesOnly)
{
    // Hidden and read-only files count as found, while folders, pipes and missing names do not,
    // even when the name ends in .mp3.
    copy("lame_cbr128_plain.mp3", "song.mp3");
    copy("lame_cbr128_plain.mp3", ".hidden.mp3");
    copy("lame_cbr128_plain.mp3", "readonly.mp3");
    // The owner may read but not write, which must make no difference to a search.
    QFile::setPermissions("readonly.mp3", QFileDevice::ReadOwner);
    ASSERT_TRUE(QDir().mkdir("folder.mp3"));
#ifdef Q_OS_UNIX
    ASSERT_EQ(mkfifo("pipe.mp3", 0600), 0); // reading it would block the program
#endif
    const struct
    {
        const char* name;
        bool found;
    } cases[] = {{"song.mp3", true},
                 {".hidden.mp3", true},
                 {"readonly.mp3", true},
                 {"folder.mp3", false},
                 {"pipe.mp3", false},
                 {"gone.mp3", false},
                 {"", false}};
    for (const auto& c : cases) {
        TSearchRec rec;
        // A marker to show that a failed search leaves the record as it was.
        rec.Name = QStringLiteral("before");
        EXPECT_EQ(SearchFile(QString::fromLatin1(c.name), rec), c.found) << c.name;
        EXPECT_EQ(rec.Name, c.found ? QString::fromLatin1(c.name) : QStringLiteral("before"));
        if (c.found) {
            // The record carries the size as well, which must agree with the file system.
            EXPECT_EQ(rec.Size, QFile(c.name).size()) << c.name;
        }
    }
    // A path finds the file; the record holds its bare name.
    TSearchRec rec;
    ASSERT_TRUE(SearchFile(QDir(folder).filePath("song.mp3"), rec));
    EXPECT_EQ(rec.Name, QStringLiteral("song.mp3"));
}

// --- Texts and totals -------------------------------------------------------------------------

TEST(SelectionTexts, TotalTimeRoundsTheSumAndSwitchesFormAboveOneHour)
{
    // The sum is rounded to whole seconds first, halves upwards: 59.5 gives 60, shown as "1:00",
    // and 2.5 gives 3. Hours appear above 3600 seconds, so exactly 3600 is still "60:00" and
    // 3600.4 rounds down to it, while 3601 becomes "1: 0:01". In the hour form minutes take two
    // places, filled with a blank and not a zero.
    const struct
    {
        double playTime;
        const char* text;
    } cases[] = {
        {0, "0:00"},       {59.4, "0:59"},        {59.5, "1:00"},      {125, "2:05"},
        {3599.5, "60:00"}, {3600, "60:00"},       {3600.4, "60:00"},   {3601, "1: 0:01"},
        {3725, "1: 2:05"}, {4500, "1:15:00"},     {36000, "10: 0:00"}, {0.49, "0:00"},
        {2.5, "0:03"},     {360000, "100: 0:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TotalTimeText(RoundedSeconds(c.playTime)), QString::fromLatin1(c.text))
            << c.playTime;
}

TEST(SelectionTexts, SizeTextsStayRightBeyondFourGigabytes)
{
    // Kilobytes are whole units of 1024 with the rest dropped: 1,023 bytes give 0K, and 4,123,456
    // / 1024 = 4026.8 gives 4,026K. The pair 2,147,483,647 and 2,147,483,648 lies on either side
    // of the signed 32-bit limit, and the later values exceed 32 bits altogether.
    const struct
    {
        qint64 bytes;
        const char* bytesText;
        const char* kText;
    } cases[] = {
        {0, "0 bytes", "0K"},
        {1023, "1,023 bytes", "0K"},
        {4'123'456, "4,123,456 bytes", "4,026K"},
        {2'147'483'647, "2,147,483,647 bytes", "2,097,151K"},
        {2'147'483'648, "2,147,483,648 bytes", "2,097,152K"},
        {5'368'709'120, "5,368,709,120 bytes", "5,242,880K"},
        {1'099'511'627'776, "1,099,511,627,776 bytes", "1,073,741,824K"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BytesText(c.bytes), Grouped(c.bytesText));
        EXPECT_EQ(KilobytesText(c.bytes), Grouped(c.kText));
    }
}

TEST_F(InfoSelectionTest, ScanCountsFoundFilesAndSumsOnlyValidHeaders)
{
    copy("lame_cbr128_plain.mp3", "a.mp3", RawTag("Tagged"));
    copy("lame_vbr_xing.mp3", "b.mp3");
    WriteFile("c.mp3", QByteArray(4000, 'x')); // no frame header
    copy("lame_mpeg2_vbr_xing.mp3", "d.mp3");
    // An old text that the scan has to replace.
    state.SelectionTimeText = QStringLiteral("old");

    const SelectionTotals t = ScanSelection(
        state, {QStringLiteral("a.mp3"), QStringLiteral("gone.mp3"), QStringLiteral("b.mp3"),
                QStringLiteral("c.mp3"), QStringLiteral("d.mp3")});

    // c.mp3 exists, so it is counted, but without a valid header its 4000 bytes and its time stay
    // out of the totals; gone.mp3 is not even counted.
    EXPECT_EQ(t.found, 4);
    const qint64 bytes = QFile("a.mp3").size() + QFile("b.mp3").size() + QFile("d.mp3").size();
    EXPECT_EQ(t.bytes, bytes);
    // Added in the order of the selection, as the order of floating-point sums can change the last
    // digits.
    const double playTime = playTimeOf("a.mp3") + playTimeOf("b.mp3") + playTimeOf("d.mp3");
    EXPECT_DOUBLE_EQ(t.playTime, playTime);
    EXPECT_EQ(state.SelectionTimeText, TotalTimeText(RoundedSeconds(playTime)));
    EXPECT_EQ(state.SelectionSizeText, KilobytesText(bytes));

    EXPECT_EQ(progress.caption, QStringLiteral("Reading Mp3's..."));
    EXPECT_EQ(progress.clip, BusyClip::FindFile);
    // The bar is laid out for all five names, including the missing one.
    EXPECT_EQ(progress.max, 5);
    // The labels number the files found, not their places in the list: b.mp3 is third in the
    // selection but is labelled "2 out of 5".
    EXPECT_EQ(progress.labels,
              QStringList({"1 out of 5   ", "2 out of 5   ", "3 out of 5   ", "4 out of 5   "}));
    EXPECT_EQ(progress.steps, 4); // the missing file stops the bar short
    EXPECT_TRUE(progress.closed);
}

TEST_F(InfoSelectionTest, ScanRoundsTheSumNotEachFile)
{
    QStringList names;
    // Seven songs of under half a second each would add up to 0:00 if every time were rounded
    // first; rounding the sum once gives at least one second.
    for (int i = 0; i < 7; ++i) {
        names << QStringLiteral("song%1.mp3").arg(i);
        copy("lame_cbr128_plain.mp3", names.last());
    }
    const double one = playTimeOf(names.first());
    ASSERT_LT(one, 0.5); // each file alone shows 00:00
    ScanSelection(state, names);
    EXPECT_EQ(state.SelectionTimeText, TotalTimeText(RoundedSeconds(7 * one)));
    EXPECT_NE(state.SelectionTimeText, QStringLiteral("0:00"));
}

TEST_F(InfoSelectionTest, ScanSumsSelectionsOfSeveralGigabytes)
{
    // One file fits a signed 32-bit number, but two do not: 2 x 1,610,612,736 = 3,221,225,472
    // bytes, which is 3,145,728K.
    const qint64 size = 1'610'612'736; // 1.5 GB each, sparse
    const QByteArray audio = DataFile("lame_cbr128_plain.mp3");
    WriteFile("big1.mp3", audio, size);
    WriteFile("big2.mp3", audio, size);
    const SelectionTotals t =
        ScanSelection(state, {QStringLiteral("big1.mp3"), QStringLiteral("big2.mp3")});
    EXPECT_EQ(t.bytes, 2 * size);
    EXPECT_EQ(BytesText(t.bytes), Grouped("3,221,225,472 bytes"));
    EXPECT_EQ(state.SelectionSizeText, Grouped("3,145,728K"));
    EXPECT_EQ(state.SelectionTimeText,
              TotalTimeText(RoundedSeconds(playTimeOf("big1.mp3") + playTimeOf("big2.mp3"))));
    // The song itself lasts less than half a second, so a time above an hour shows that the play
    // time follows from the size of the file.
    EXPECT_GT(t.playTime, 3600.0);
}

TEST_F(InfoSelectionTest, ScanWithoutValidHeadersGivesZeroTotals)
{
    WriteFile("c.mp3", QByteArray(4000, 'x'));
    // An empty selection and one with a file but no valid header must both give written-out zeros,
    // not empty texts; found is 0 in the first case and 1 in the second.
    for (const QStringList& names : {QStringList(), QStringList{QStringLiteral("c.mp3")}}) {
        const SelectionTotals t = ScanSelection(state, names);
        EXPECT_EQ(t.found, names.size());
        EXPECT_EQ(state.SelectionTimeText, QStringLiteral("0:00"));
        EXPECT_EQ(state.SelectionSizeText, QStringLiteral("0K"));
        EXPECT_EQ(BytesText(t.bytes), QStringLiteral("0 bytes"));
    }
}

TEST_F(InfoSelectionTest, ScanEndedByAnUnreadableFileLeavesNoOldTotals)
{
    copy("lame_cbr128_plain.mp3", "a.mp3");
    copy("lame_cbr128_plain.mp3", "locked.mp3");
    QFile::setPermissions("locked.mp3", QFileDevice::Permissions());
    {
        QFile probe("locked.mp3");
        // A privileged user can open the file in spite of its permissions, and then there would be
        // no failure to test.
        if (probe.open(QIODevice::ReadOnly))
            GTEST_SKIP() << "the user may read unreadable files";
    }
    // Made-up totals of an earlier selection; after the exception they must be gone, as they would
    // otherwise be shown for the wrong files.
    state.SelectionTimeText = QStringLiteral("9:99");
    state.SelectionSizeText = QStringLiteral("9K");
    EXPECT_THROW(ScanSelection(state, {QStringLiteral("a.mp3"), QStringLiteral("locked.mp3")}),
                 IoError);
    EXPECT_TRUE(state.SelectionTimeText.isEmpty());
    EXPECT_TRUE(state.SelectionSizeText.isEmpty());
    // The busy window is destroyed on the way out of the exception too.
    EXPECT_TRUE(progress.closed);
}

TEST_F(InfoSelectionTest, HeaderTextsOfRealFiles)
{
    copy("lame_cbr128_plain.mp3", "a.mp3");
    copy("lame_mpeg2_vbr_xing.mp3", "b.mp3");
    const struct
    {
        const char* name;
        const char* layer;
        const char* mode;
        const char* frequency;
    } cases[] = {
        {"a.mp3", "3 (1)", "Mono", "44100 Hz"},
        {"b.mp3", "3 (2)", "Mono", "22050 Hz"},
    };
    for (const auto& c : cases) {
        found(QString::fromLatin1(c.name));
        ASSERT_TRUE(state.ReadMpegHeader());
        const HeaderTexts t = MpegHeaderTexts(state.MpegHeaderInfo);
        EXPECT_EQ(t.layer, QString::fromLatin1(c.layer));
        EXPECT_EQ(t.mode, QString::fromLatin1(c.mode));
        EXPECT_EQ(t.frequency, QString::fromLatin1(c.frequency));
        // Compared with the value just parsed; the fixed figure of 128000 is checked below on the
        // constant-bitrate song.
        EXPECT_EQ(t.bitrate, QString::number(state.MpegHeaderInfo.Bitrate) + " bps");
    }
    found(QStringLiteral("a.mp3"));
    ASSERT_TRUE(state.ReadMpegHeader());
    EXPECT_EQ(MpegHeaderTexts(state.MpegHeaderInfo).bitrate, QStringLiteral("128000 bps"));

    // Filled in by hand for values the two songs do not have: layer 2, joint stereo and a time
    // given as separate minutes and seconds.
    TMpegHeaderInfo layer2;
    layer2.Layer = 2;
    layer2.IdBit = 1;
    layer2.Mode = 1;
    layer2.Minutes = QStringLiteral("03");
    layer2.Seconds = QStringLiteral("45");
    EXPECT_EQ(MpegHeaderTexts(layer2).layer, QStringLiteral("2 (1)"));
    EXPECT_EQ(MpegHeaderTexts(layer2).time, QStringLiteral("03:45"));
    EXPECT_EQ(MpegHeaderTexts(layer2).mode, QStringLiteral("Joint Stereo"));
}

// --- Save ---------------------------------------------------------------------------------------

TEST_F(InfoSelectionTest, SaveWritesTheEditsCutAndPaddedAndShowsWhatTheFileHolds)
{
    copy("lame_cbr128_plain.mp3", "a.mp3");
    const QByteArray audio = AudioHash("a.mp3");
    // The length without a tag, against which the growth by 128 bytes is measured in every round.
    const qint64 size = QFile("a.mp3").size();
    const QString longTitle = QString(45, u't');

    // Each case gives the typed edits, the tag bytes expected on disk and the texts expected back.
    // TagEdits starts with the artist and RawTag with the title, so the first two values change
    // places between them.
    const struct
    {
        const char* what;
        TagEdits edits;
        QByteArray tag;
        TagEdits shown;
    } cases[] = {
        {"cut and padded",
         {"  Artist  ", longTitle, "Album", "19999", "Comment\tend", 84},
         RawTag(QByteArray(30, 't'), "Artist", "Album", "1999", "Comment end", 84),
         {"Artist", QString(30, u't'), "Album", "1999", "Comment end", 84}},
        {"characters beyond ISO 8859-1 as '?'",
         {QString::fromUtf8("Beyonc\u00e9 \u03a9mega \U0001F3B5"), "", "", "", "", 255},
         RawTag("", "Beyonc\xe9 ?mega ?"),
         {QString::fromUtf8("Beyonc\u00e9 ?mega ?"), "", "", "", "", -1}},
        {"all empty: blanks, no genre",
         {"", "", "", "", "", -1},
         BlankTag,
         {"", "", "", "", "", -1}},
    };
    for (const auto& c : cases) {
        // The first round appends the tag and the later ones overwrite it, so the size stays at
        // size + 128. The record is taken anew because the file has grown since the first search.
        found(QStringLiteral("a.mp3")); // the tag may be there already: the length stays
        prompts.shown.clear();
        // A copy, because the call replaces the edits with what was written.
        TagEdits edits = c.edits;
        EXPECT_TRUE(SaveShownTag(state, edits)) << c.what;
        EXPECT_EQ(TagOf("a.mp3"), c.tag) << c.what;
        EXPECT_EQ(QFile("a.mp3").size(), size + 128) << c.what;
        EXPECT_EQ(AudioHash("a.mp3"), audio) << c.what;
        // After a save the edits hold the full field width with its blanks, so "Album" comes back
        // as 30 characters and "1999" as exactly 4.
        const auto pad = [](const QString& s, int w) { return s + QString(w - s.size(), u' '); };
        EXPECT_EQ(edits.artist, pad(c.shown.artist, 30)) << c.what;
        EXPECT_EQ(edits.title, pad(c.shown.title, 30)) << c.what;
        EXPECT_EQ(edits.album, pad(c.shown.album, 30)) << c.what;
        EXPECT_EQ(edits.year, pad(c.shown.year, 4)) << c.what;
        EXPECT_EQ(edits.comment, pad(c.shown.comment, 30)) << c.what;
        EXPECT_EQ(edits.genre, c.shown.genre) << c.what;
        EXPECT_EQ(messages(), QStringList{"message|Tag saved successfully"}) << c.what;
        EXPECT_TRUE(wasAsked("Tag saved successfully", MsgType::Information, mbOK));
        // What the file now holds reads back as the edits show it.
        found(QStringLiteral("a.mp3"));
        ASSERT_TRUE(state.ReadTag());
        // Read back through TagBufferEdits the padding is gone, so this compares with the bare
        // text.
        EXPECT_EQ(TagBufferEdits(state.TagBuffer).artist, c.shown.artist) << c.what;
    }
}

TEST_F(InfoSelectionTest, SaveThatCannotWriteSaysSoAndChangesNothing)
{
    copy("lame_cbr128_plain.mp3", "a.mp3");
    const QByteArray before = ReadFile("a.mp3");
    found(QStringLiteral("a.mp3"));
    TagEdits edits{"Artist", "Title", "", "", "", 3};
    // Starts as true, so that the check for false proves the call returned it.
    bool written = true;
    {
        // The untagged song would have to grow by 128 bytes, which a limit at its present size
        // refuses. This failure is told by the return value and a message, not by an exception.
        FileSizeLimit limit(before.size());
        if (!limit.active())
            GTEST_SKIP() << "no file size limit here";
        written = SaveShownTag(state, edits);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(messages(), QStringList{"message|Could not save Tag"});
    EXPECT_TRUE(wasAsked("Could not save Tag", MsgType::Error, mbOK));
    EXPECT_EQ(ReadFile("a.mp3"), before);
}

TEST_F(InfoSelectionTest, SaveOnAShortGoneOrReadOnlyFileRaisesAndChangesNothing)
{
    WriteFile("short.mp3", QByteArray(100, 'x'));
    copy("lame_cbr128_plain.mp3", "gone.mp3");
    copy("lame_cbr128_plain.mp3", "readonly.mp3");
    QFile::setPermissions("readonly.mp3", QFileDevice::ReadOwner);
    // Permissions may not bind a privileged user, in which case the read-only file is left out of
    // the loop.
    bool rootWrites = false;
    {
        QFile probe("readonly.mp3");
        rootWrites = probe.open(QIODevice::ReadWrite);
    }
    for (const char* name : {"short.mp3", "gone.mp3", "readonly.mp3"}) {
        if (rootWrites && QByteArray(name) == "readonly.mp3")
            continue;
        found(QString::fromLatin1(name));
        // Removed after the search, so the record still describes a file that is no longer there
        // when the save starts.
        if (QByteArray(name) == "gone.mp3")
            QFile::remove("gone.mp3");
        const QByteArray before = QFile::exists(name) ? ReadFile(name) : QByteArray();
        prompts.shown.clear();
        TagEdits edits{"Artist", "", "", "", "", -1};
        // A file that cannot be opened for writing or is too short for a tag raises, and neither
        // the success nor the failure message is shown.
        EXPECT_THROW(SaveShownTag(state, edits), IoError) << name;
        EXPECT_TRUE(messages().isEmpty()) << name;
        if (!before.isEmpty()) {
            EXPECT_EQ(ReadFile(name), before) << name;
        }
        // before is empty just for the removed file, so this also checks that the save has not
        // created it again.
        EXPECT_EQ(QFile::exists(name), !before.isEmpty()) << name;
    }
}

// --- Clear, Get Name and Import on the shown file ------------------------------------------------

TEST_F(InfoSelectionTest, ClearOnTheShownFile)
{
    copy("lame_cbr128_plain.mp3", "a.mp3", RawTag("Title", "Artist", "Album", "2000", "C", 17));
    const QByteArray audio = AudioHash("a.mp3");
    const QByteArray before = ReadFile("a.mp3");

    prompts.answers = {mbNo};
    // Answering No gives false, and the tag stays.
    EXPECT_FALSE(ClearShownTag(state, QStringLiteral("a.mp3")));
    EXPECT_EQ(ReadFile("a.mp3"), before);
    EXPECT_TRUE(wasAsked("Clear Tag?", MsgType::Warning, mbYes | mbNo));

    prompts.shown.clear();
    prompts.answers = {mbYes};
    EXPECT_TRUE(ClearShownTag(state, QStringLiteral("a.mp3")));
    EXPECT_EQ(TagOf("a.mp3"), BlankTag);
    EXPECT_EQ(ReadFile("a.mp3").size(), before.size()); // overwritten, not appended
    EXPECT_EQ(AudioHash("a.mp3"), audio);
    // No found() call came first: the function looks the name up itself and makes it the current
    // file.
    EXPECT_EQ(state.CurrentFile.Name, QStringLiteral("a.mp3"));
    EXPECT_EQ(messages(), QStringList({"message|Clear Tag?", "message|Tag cleared successfully"}));

    prompts.shown.clear();
    prompts.answers = {mbYes};
    // A missing file gives false after the question, with no message and no exception, unlike a
    // save.
    EXPECT_FALSE(ClearShownTag(state, QStringLiteral("gone.mp3")));
    EXPECT_EQ(messages(), QStringList{"message|Clear Tag?"});
}

TEST_F(InfoSelectionTest, ClearOnTheShownFileThatCannotBeWritten)
{
    copy("lame_cbr128_plain.mp3", "a.mp3");
    const QByteArray before = ReadFile("a.mp3");
    prompts.answers = {mbYes};
    // The result tells whether the file was reached, not whether it was cleared: it is true here
    // although the write is refused, and the failure shows in the message alone.
    bool reached = false;
    {
        FileSizeLimit limit(before.size());
        if (!limit.active())
            GTEST_SKIP() << "no file size limit here";
        reached = ClearShownTag(state, QStringLiteral("a.mp3"));
    }
    EXPECT_TRUE(reached);
    EXPECT_EQ(messages(), QStringList({"message|Clear Tag?", "message|Could not clear Tag"}));
    EXPECT_TRUE(wasAsked("Could not clear Tag", MsgType::Error, mbOK));
    EXPECT_EQ(ReadFile("a.mp3"), before);
}

TEST_F(InfoSelectionTest, GetNameOnTheShownFileSplitsByTheTemplatesAndWritesNothing)
{
    // With the one template "artist - title" the name splits at the first separator, so "One - Two
    // - Three" leaves "Two - Three" as the title. AT swaps the two parts. A name that does not
    // match goes into the title whole, without extension and outer blanks, and the artist stays
    // empty.
    const struct
    {
        const char* name;
        bool AT;
        bool matched;
        const char* artist;
        const char* title;
    } cases[] = {
        {"One - Two.mp3", false, true, "One", "Two"},
        {"One - Two.mp3", true, true, "Two", "One"},
        {"One - Two - Three.mp3", false, true, "One", "Two - Three"},
        {"NoSeparator.mp3", false, false, "", "NoSeparator"},
        {" padded .mp3", false, false, "", "padded"},
        {".mp3", false, false, "", ""},
    };
    for (const auto& c : cases) {
        const NameParts p = NameFromShownFile(state, QString::fromLatin1(c.name), c.AT);
        EXPECT_EQ(p.matched, c.matched) << c.name;
        EXPECT_EQ(p.artist, QString::fromLatin1(c.artist)) << c.name;
        EXPECT_EQ(p.title, QString::fromLatin1(c.title)) << c.name;
    }
    // None of the names exists on disk, so the split works on the name alone, and it must not
    // create a file or ask anything.
    EXPECT_TRUE(QDir().entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(InfoSelectionTest, ImportOnTheShownFileGivesTheChosenTagAndRestores)
{
    ASSERT_TRUE(QDir().mkdir("src"));
    copy("lame_cbr128_plain.mp3", "src/source.mp3",
         RawTag("SrcTitle", "SrcArtist", "Src Album", "2001", "From source", 84));
    copy("lame_cbr128_plain.mp3", "src/untagged.mp3");
    copy("lame_cbr128_plain.mp3", "a.mp3");
    const QByteArray before = ReadFile("a.mp3");
    const QByteArray source = ReadFile("src/source.mp3");
    found(QStringLiteral("a.mp3"));
    // A copy to compare with, since the import may change the current file while it reads the
    // source.
    const TSearchRec shown = state.CurrentFile;

    const struct
    {
        const char* what;
        QString chosen; // empty: cancelled
        bool gives;
    } cases[] = {
        {"tagged", QDir(folder).filePath("src/source.mp3"), true},
        {"cancelled", QString(), false},
        {"untagged", QDir(folder).filePath("src/untagged.mp3"), false},
        {"gone", QDir(folder).filePath("src/gone.mp3"), false},
    };
    for (const auto& c : cases) {
        prompts.shown.clear();
        if (!c.chosen.isEmpty())
            prompts.files = {c.chosen};
        const std::optional<TagEdits> got = ImportTagForShown(state, folder);
        // Stops the test if the result is missing or unexpected, before the fields are read
        // through it.
        ASSERT_EQ(got.has_value(), c.gives) << c.what;
        if (got) {
            EXPECT_EQ(got->album, QStringLiteral("Src Album"));
            EXPECT_EQ(got->year, QStringLiteral("2001"));
            EXPECT_EQ(got->comment, QStringLiteral("From source"));
            EXPECT_EQ(got->genre, 84);
            // Artist and title are left empty on purpose of the result: the source has both, but
            // the import hands over just album, year, comment and genre.
            EXPECT_TRUE(got->artist.isEmpty() && got->title.isEmpty());
        }
        EXPECT_EQ(prompts.texts("open"), QStringList{"Open Mp3"}) << c.what;
        // No question and no error text here, even for an untagged or missing source; over a
        // selection the import does ask.
        EXPECT_TRUE(prompts.texts("message").isEmpty()) << c.what;
        EXPECT_EQ(QDir::currentPath(), folder) << c.what;
        EXPECT_EQ(state.CurrentFile.Name, shown.Name) << c.what;
        EXPECT_EQ(state.CurrentFile.Size, shown.Size) << c.what;
        // The edits are handed back to the caller, and the shown file itself is not written.
        EXPECT_EQ(ReadFile("a.mp3"), before) << c.what;
        EXPECT_EQ(ReadFile("src/source.mp3"), source) << c.what;
    }
}

} // namespace
