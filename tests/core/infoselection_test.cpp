#include "metadata/infoselection.h"

#include "catalogue/mainstate.h"
#include "filesizelimit.h"
#include "metadata/filesearch.h"
#include "metadata/id3tag.h"
#include "metadata/mpegheader.h"
#include "metadata_testfiles.h"
#include "platform/errors.h"
#include "platform/progress.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace vantuna;
using namespace vantuna::test;

namespace {

QByteArray Field(const QByteArray& text, int width)
{
    return (text + QByteArray(width, ' ')).left(width);
}

QByteArray RawTag(const QByteArray& title, const QByteArray& artist = {},
                  const QByteArray& album = {}, const QByteArray& year = {},
                  const QByteArray& comment = {}, std::uint8_t genre = 255)
{
    return "TAG" + Field(title, 30) + Field(artist, 30) + Field(album, 30) + Field(year, 4) +
           Field(comment, 30) + char(genre);
}

const QByteArray BlankTag = "TAG" + QByteArray(124, ' ') + char(0xFF);

bool HasTag(const QByteArray& bytes)
{
    return bytes.size() >= 128 && bytes.mid(bytes.size() - 128, 3) == "TAG";
}

// The bytes a tag write must never touch: everything before the tag.
QByteArray AudioHash(const QString& name)
{
    QByteArray bytes = ReadFile(name);
    if (HasTag(bytes))
        bytes.chop(128);
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

QByteArray TagOf(const QString& name)
{
    const QByteArray bytes = ReadFile(name);
    return HasTag(bytes) ? bytes.right(128) : QByteArray();
}

QString Grouped(const char* text)
{
    return QString::fromLatin1(text).replace(QLatin1Char(','), QLocale::system().groupSeparator());
}

struct ProgressLog
{
    QString caption;
    BusyClip clip = BusyClip::None;
    int max = -1;
    QStringList labels;
    int steps = 0;
    bool closed = false;
};

class RecordingProgress final : public Progress
{
public:
    explicit RecordingProgress(ProgressLog& log) : m_log(log) {}
    ~RecordingProgress() override { m_log.closed = true; }
    void setLabel(const QString& text) override { m_log.labels << text; }
    void step() override { ++m_log.steps; }
    void keepPainting() override {}
    void pauseAnimation() override {}
    void resumeAnimation() override {}

private:
    ProgressLog& m_log;
};

class InfoSelectionTest : public CurrentFolderTest
{
protected:
    void SetUp() override
    {
        CurrentFolderTest::SetUp();
        folder = QDir::currentPath();
        m_previousFactory =
            setProgressFactory([this](const QString& caption, BusyClip clip, int max) {
                progress = ProgressLog();
                progress.caption = caption;
                progress.clip = clip;
                progress.max = max;
                return std::make_unique<RecordingProgress>(progress);
            });
        state.TemplateList = {QStringLiteral("artist - title")};
    }
    void TearDown() override
    {
        setProgressFactory(std::move(m_previousFactory));
        CurrentFolderTest::TearDown();
    }

    void copy(const char* data, const QString& name, const QByteArray& tag = {})
    {
        WriteFile(name, DataFile(data) + tag);
    }
    void found(const QString& name) { state.CurrentFile = Found(name); }
    double playTimeOf(const QString& name)
    {
        TMpegHeaderInfo info;
        EXPECT_TRUE(ReadMpegHeader(Found(name), info)) << name.toStdString();
        return info.PlayTime;
    }
    // The messages after the question, each as "kind|text".
    QStringList messages() const
    {
        QStringList out;
        for (const auto& s : prompts.shown)
            out << s.kind + u'|' + s.text;
        return out;
    }
    bool wasAsked(const QString& text, MsgType type, MsgButtons buttons) const
    {
        for (const auto& s : prompts.shown)
            if (s.text == text)
                return s.type == type && s.buttons == buttons;
        return false;
    }

    QString folder;
    MainState state;
    ScriptedPrompter prompts;
    ProgressLog progress;

private:
    ProgressFactory m_previousFactory;
};

// --- The file search ---------------------------------------------------------------------------

TEST_F(InfoSelectionTest, SearchFindsRegularFilesOnly)
{
    copy("lame_cbr128_plain.mp3", "song.mp3");
    copy("lame_cbr128_plain.mp3", ".hidden.mp3");
    copy("lame_cbr128_plain.mp3", "readonly.mp3");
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
        rec.Name = QStringLiteral("before");
        EXPECT_EQ(SearchFile(QString::fromLatin1(c.name), rec), c.found) << c.name;
        EXPECT_EQ(rec.Name, c.found ? QString::fromLatin1(c.name) : QStringLiteral("before"));
        if (c.found) {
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
    state.SelectionTimeText = QStringLiteral("old");

    const SelectionTotals t = ScanSelection(
        state, {QStringLiteral("a.mp3"), QStringLiteral("gone.mp3"), QStringLiteral("b.mp3"),
                QStringLiteral("c.mp3"), QStringLiteral("d.mp3")});

    EXPECT_EQ(t.found, 4);
    const qint64 bytes = QFile("a.mp3").size() + QFile("b.mp3").size() + QFile("d.mp3").size();
    EXPECT_EQ(t.bytes, bytes);
    const double playTime = playTimeOf("a.mp3") + playTimeOf("b.mp3") + playTimeOf("d.mp3");
    EXPECT_DOUBLE_EQ(t.playTime, playTime);
    EXPECT_EQ(state.SelectionTimeText, TotalTimeText(RoundedSeconds(playTime)));
    EXPECT_EQ(state.SelectionSizeText, KilobytesText(bytes));

    EXPECT_EQ(progress.caption, QStringLiteral("Reading Mp3's..."));
    EXPECT_EQ(progress.clip, BusyClip::FindFile);
    EXPECT_EQ(progress.max, 5);
    EXPECT_EQ(progress.labels,
              QStringList({"1 out of 5   ", "2 out of 5   ", "3 out of 5   ", "4 out of 5   "}));
    EXPECT_EQ(progress.steps, 4); // the missing file stops the bar short
    EXPECT_TRUE(progress.closed);
}

TEST_F(InfoSelectionTest, ScanRoundsTheSumNotEachFile)
{
    QStringList names;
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
    EXPECT_GT(t.playTime, 3600.0);
}

TEST_F(InfoSelectionTest, ScanWithoutValidHeadersGivesZeroTotals)
{
    WriteFile("c.mp3", QByteArray(4000, 'x'));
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
        if (probe.open(QIODevice::ReadOnly))
            GTEST_SKIP() << "the user may read unreadable files";
    }
    state.SelectionTimeText = QStringLiteral("9:99");
    state.SelectionSizeText = QStringLiteral("9K");
    EXPECT_THROW(ScanSelection(state, {QStringLiteral("a.mp3"), QStringLiteral("locked.mp3")}),
                 IoError);
    EXPECT_TRUE(state.SelectionTimeText.isEmpty());
    EXPECT_TRUE(state.SelectionSizeText.isEmpty());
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
        EXPECT_EQ(t.bitrate, QString::number(state.MpegHeaderInfo.Bitrate) + " bps");
    }
    found(QStringLiteral("a.mp3"));
    ASSERT_TRUE(state.ReadMpegHeader());
    EXPECT_EQ(MpegHeaderTexts(state.MpegHeaderInfo).bitrate, QStringLiteral("128000 bps"));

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
    const qint64 size = QFile("a.mp3").size();
    const QString longTitle = QString(45, u't');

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
        found(QStringLiteral("a.mp3")); // the tag may be there already: the length stays
        prompts.shown.clear();
        TagEdits edits = c.edits;
        EXPECT_TRUE(SaveShownTag(state, edits)) << c.what;
        EXPECT_EQ(TagOf("a.mp3"), c.tag) << c.what;
        EXPECT_EQ(QFile("a.mp3").size(), size + 128) << c.what;
        EXPECT_EQ(AudioHash("a.mp3"), audio) << c.what;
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
        EXPECT_EQ(TagBufferEdits(state.TagBuffer).artist, c.shown.artist) << c.what;
    }
}

TEST_F(InfoSelectionTest, SaveThatCannotWriteSaysSoAndChangesNothing)
{
    copy("lame_cbr128_plain.mp3", "a.mp3");
    const QByteArray before = ReadFile("a.mp3");
    found(QStringLiteral("a.mp3"));
    TagEdits edits{"Artist", "Title", "", "", "", 3};
    bool written = true;
    {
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
    bool rootWrites = false;
    {
        QFile probe("readonly.mp3");
        rootWrites = probe.open(QIODevice::ReadWrite);
    }
    for (const char* name : {"short.mp3", "gone.mp3", "readonly.mp3"}) {
        if (rootWrites && QByteArray(name) == "readonly.mp3")
            continue;
        found(QString::fromLatin1(name));
        if (QByteArray(name) == "gone.mp3")
            QFile::remove("gone.mp3");
        const QByteArray before = QFile::exists(name) ? ReadFile(name) : QByteArray();
        prompts.shown.clear();
        TagEdits edits{"Artist", "", "", "", "", -1};
        EXPECT_THROW(SaveShownTag(state, edits), IoError) << name;
        EXPECT_TRUE(messages().isEmpty()) << name;
        if (!before.isEmpty()) {
            EXPECT_EQ(ReadFile(name), before) << name;
        }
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
    EXPECT_FALSE(ClearShownTag(state, QStringLiteral("a.mp3")));
    EXPECT_EQ(ReadFile("a.mp3"), before);
    EXPECT_TRUE(wasAsked("Clear Tag?", MsgType::Warning, mbYes | mbNo));

    prompts.shown.clear();
    prompts.answers = {mbYes};
    EXPECT_TRUE(ClearShownTag(state, QStringLiteral("a.mp3")));
    EXPECT_EQ(TagOf("a.mp3"), BlankTag);
    EXPECT_EQ(ReadFile("a.mp3").size(), before.size()); // overwritten, not appended
    EXPECT_EQ(AudioHash("a.mp3"), audio);
    EXPECT_EQ(state.CurrentFile.Name, QStringLiteral("a.mp3"));
    EXPECT_EQ(messages(), QStringList({"message|Clear Tag?", "message|Tag cleared successfully"}));

    prompts.shown.clear();
    prompts.answers = {mbYes};
    EXPECT_FALSE(ClearShownTag(state, QStringLiteral("gone.mp3")));
    EXPECT_EQ(messages(), QStringList{"message|Clear Tag?"});
}

TEST_F(InfoSelectionTest, ClearOnTheShownFileThatCannotBeWritten)
{
    copy("lame_cbr128_plain.mp3", "a.mp3");
    const QByteArray before = ReadFile("a.mp3");
    prompts.answers = {mbYes};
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
        ASSERT_EQ(got.has_value(), c.gives) << c.what;
        if (got) {
            EXPECT_EQ(got->album, QStringLiteral("Src Album"));
            EXPECT_EQ(got->year, QStringLiteral("2001"));
            EXPECT_EQ(got->comment, QStringLiteral("From source"));
            EXPECT_EQ(got->genre, 84);
            EXPECT_TRUE(got->artist.isEmpty() && got->title.isEmpty());
        }
        EXPECT_EQ(prompts.texts("open"), QStringList{"Open Mp3"}) << c.what;
        EXPECT_TRUE(prompts.texts("message").isEmpty()) << c.what;
        EXPECT_EQ(QDir::currentPath(), folder) << c.what;
        EXPECT_EQ(state.CurrentFile.Name, shown.Name) << c.what;
        EXPECT_EQ(state.CurrentFile.Size, shown.Size) << c.what;
        EXPECT_EQ(ReadFile("a.mp3"), before) << c.what;
        EXPECT_EQ(ReadFile("src/source.mp3"), source) << c.what;
    }
}

// --- Over the selection -----------------------------------------------------------------------

TEST_F(InfoSelectionTest, ClearOverTheSelection)
{
    copy("lame_cbr128_plain.mp3", "a.mp3", RawTag("Title", "Artist", "Album", "2000", "C", 17));
    copy("lame_vbr_xing.mp3", "b.mp3");
    copy("lame_mpeg2_vbr_xing.mp3", "c.mp3", RawTag("Other"));
    const QStringList names{"a.mp3", "gone.mp3", "b.mp3", "c.mp3"};
    std::map<QString, QByteArray> audio, before;
    for (const char* n : {"a.mp3", "b.mp3", "c.mp3"}) {
        audio[n] = AudioHash(n);
        before[n] = ReadFile(n);
    }

    prompts.answers = {mbNo};
    ClearSelectionTags(state, names);
    for (const char* n : {"a.mp3", "b.mp3", "c.mp3"})
        EXPECT_EQ(ReadFile(n), before[n]) << n;
    EXPECT_EQ(messages(), QStringList{"message|Clear Tag info for ALL selected Mp3's?"});
    EXPECT_TRUE(wasAsked("Clear Tag info for ALL selected Mp3's?", MsgType::Warning, mbYes | mbNo));

    prompts.shown.clear();
    prompts.answers = {mbYes};
    ClearSelectionTags(state, names);
    for (const char* n : {"a.mp3", "b.mp3", "c.mp3"}) {
        EXPECT_EQ(TagOf(n), BlankTag) << n;
        EXPECT_EQ(AudioHash(n), audio[n]) << n;
    }
    EXPECT_EQ(ReadFile("a.mp3").size(), before["a.mp3"].size());
    EXPECT_EQ(ReadFile("b.mp3").size(), before["b.mp3"].size() + 128);
    EXPECT_EQ(messages(), QStringList({"message|Clear Tag info for ALL selected Mp3's?",
                                       "message|Tags cleared successfully"}));
    EXPECT_EQ(state.CurrentFile.Name, QStringLiteral("c.mp3")); // the last file handled
}

TEST_F(InfoSelectionTest, ClearOverTheSelectionGoesOnPastAFailedWrite)
{
    copy("lame_cbr128_plain.mp3", "a.mp3", RawTag("Title"));
    copy("lame_vbr_xing.mp3", "b.mp3"); // the largest: its append is the one refused
    copy("lame_mpeg2_vbr_xing.mp3", "c.mp3", RawTag("Other"));
    const QByteArray b = ReadFile("b.mp3");
    prompts.answers = {mbYes};
    {
        FileSizeLimit limit(b.size());
        if (!limit.active())
            GTEST_SKIP() << "no file size limit here";
        ClearSelectionTags(state, {"a.mp3", "b.mp3", "c.mp3"});
    }
    EXPECT_EQ(TagOf("a.mp3"), BlankTag);
    EXPECT_EQ(ReadFile("b.mp3"), b);
    EXPECT_EQ(TagOf("c.mp3"), BlankTag);
    EXPECT_EQ(messages(), QStringList({"message|Clear Tag info for ALL selected Mp3's?",
                                       "message|Error(s) clearing tags!"}));
    EXPECT_TRUE(wasAsked("Error(s) clearing tags!", MsgType::Error, mbOK));
}

TEST_F(InfoSelectionTest, SelectionRunsStopAtAFileThatCannotBeRead)
{
    const struct
    {
        const char* what;
        std::function<void()> run;
    } runs[] = {
        {"clear",
         [this] {
             ClearSelectionTags(state, {"a.mp3", "short.mp3", "c.mp3"});
         }},
        {"get name",
         [this] {
             NamesForSelection(state, {"a.mp3", "short.mp3", "c.mp3"}, false);
         }},
    };
    for (const auto& r : runs) {
        copy("lame_cbr128_plain.mp3", "a.mp3", RawTag("Title", "Artist"));
        WriteFile("short.mp3", QByteArray(100, 'x'));
        copy("lame_mpeg2_vbr_xing.mp3", "c.mp3", RawTag("Other"));
        const QByteArray a = ReadFile("a.mp3");
        const QByteArray c = ReadFile("c.mp3");
        prompts.shown.clear();
        prompts.answers = {mbYes};
        EXPECT_THROW(r.run(), IoError) << r.what;
        EXPECT_NE(ReadFile("a.mp3"), a) << r.what; // written before the failure
        EXPECT_EQ(ReadFile("a.mp3").size(), a.size()) << r.what;
        EXPECT_EQ(ReadFile("short.mp3"), QByteArray(100, 'x')) << r.what;
        EXPECT_EQ(ReadFile("c.mp3"), c) << r.what;               // never reached
        EXPECT_EQ(prompts.texts("message").size(), 1) << r.what; // the question, no summary
    }
}

TEST_F(InfoSelectionTest, GetNameOverTheSelection)
{
    const QString longName = QString(45, u'n');
    copy("lame_cbr128_plain.mp3", "One - Two.mp3", RawTag("Old", "Old", "Alb", "1990", "Kept", 17));
    copy("lame_vbr_xing.mp3", "Solo.mp3");
    copy("lame_mpeg2_vbr_xing.mp3", longName + ".mp3", RawTag("x"));
    const QStringList names{"One - Two.mp3", "Solo.mp3", longName + ".mp3"};
    std::map<QString, QByteArray> audio, before;
    for (const QString& n : names) {
        audio[n] = AudioHash(n);
        before[n] = ReadFile(n);
    }

    prompts.answers = {mbNo};
    NamesForSelection(state, names, false);
    for (const QString& n : names)
        EXPECT_EQ(ReadFile(n), before[n]);
    EXPECT_TRUE(wasAsked("Get Tag info from Filename for ALL selected Mp3's?", MsgType::Warning,
                         mbYes | mbNo));

    prompts.shown.clear();
    prompts.answers = {mbYes};
    NamesForSelection(state, names, false);
    EXPECT_EQ(TagOf("One - Two.mp3"), RawTag("Two", "One", "Alb", "1990", "Kept", 17));
    EXPECT_EQ(TagOf("Solo.mp3"), RawTag("Solo"));
    EXPECT_EQ(ReadFile("Solo.mp3").size(), before["Solo.mp3"].size() + 128);
    EXPECT_EQ(TagOf(longName + ".mp3"), RawTag(QByteArray(30, 'n')));
    for (const QString& n : names)
        EXPECT_EQ(AudioHash(n), audio[n]) << n.toStdString();
    EXPECT_EQ(messages(), QStringList({"message|Get Tag info from Filename for ALL selected Mp3's?",
                                       "message|Tags updated successfully"}));

    // With artist and title swapped.
    prompts.answers = {mbYes};
    NamesForSelection(state, {"One - Two.mp3"}, true);
    EXPECT_EQ(TagOf("One - Two.mp3"), RawTag("One", "Two", "Alb", "1990", "Kept", 17));
}

TEST_F(InfoSelectionTest, GetNameOverTheSelectionReportsAFailedWrite)
{
    copy("lame_vbr_xing.mp3", "Solo.mp3");
    const QByteArray before = ReadFile("Solo.mp3");
    prompts.answers = {mbYes};
    {
        FileSizeLimit limit(before.size());
        if (!limit.active())
            GTEST_SKIP() << "no file size limit here";
        NamesForSelection(state, {"Solo.mp3"}, false);
    }
    EXPECT_EQ(ReadFile("Solo.mp3"), before);
    EXPECT_TRUE(wasAsked("Error(s) saving tags!", MsgType::Error, mbOK));
}

class ImportSelectionTest : public InfoSelectionTest
{
protected:
    void SetUp() override
    {
        InfoSelectionTest::SetUp();
        ASSERT_TRUE(QDir().mkdir("src"));
        copy("lame_cbr128_plain.mp3", "src/source.mp3",
             RawTag("SrcTitle", "SrcArtist", "Src Album", "2001", "From source", 84));
        copy("lame_cbr128_plain.mp3", "src/untagged.mp3");
        copy("lame_cbr128_plain.mp3", "a.mp3", RawTag("T1", "A1", "Old", "1990", "Old", 3));
        copy("lame_vbr_xing.mp3", "b.mp3");
        copy("lame_mpeg2_vbr_xing.mp3", "c.mp3", RawTag("T3", "A3"));
        for (const char* n : {"a.mp3", "b.mp3", "c.mp3"}) {
            audio[n] = AudioHash(n);
            before[n] = ReadFile(n);
        }
        found(QStringLiteral("a.mp3"));
        shown = state.CurrentFile;
    }
    void expectRestored(const char* what)
    {
        EXPECT_EQ(QDir::currentPath(), folder) << what;
        EXPECT_EQ(state.CurrentFile.Name, shown.Name) << what;
        EXPECT_EQ(state.CurrentFile.Size, shown.Size) << what;
    }
    void expectUnchanged(const char* what)
    {
        for (const char* n : {"a.mp3", "b.mp3", "c.mp3"})
            EXPECT_EQ(ReadFile(n), before[n]) << what << ' ' << n;
    }
    QString src(const char* name) const { return QDir(folder).filePath(QLatin1String(name)); }

    const QStringList names{"a.mp3", "gone.mp3", "b.mp3", "c.mp3"};
    std::map<QString, QByteArray> audio, before;
    TSearchRec shown;
};

TEST_F(ImportSelectionTest, CopiesAlbumYearCommentAndGenreIntoTaggedFilesOnly)
{
    prompts.files = {src("src/source.mp3")};
    prompts.answers = {mbYes};
    ImportTagForSelection(state, folder, names);
    EXPECT_EQ(TagOf("a.mp3"), RawTag("T1", "A1", "Src Album", "2001", "From source", 84));
    EXPECT_EQ(ReadFile("b.mp3"), before["b.mp3"]); // untagged stays untagged
    EXPECT_EQ(TagOf("c.mp3"), RawTag("T3", "A3", "Src Album", "2001", "From source", 84));
    for (const char* n : {"a.mp3", "b.mp3", "c.mp3"})
        EXPECT_EQ(AudioHash(n), audio[n]) << n;
    EXPECT_EQ(messages(), QStringList({"open|Open Mp3",
                                       "message|Update Tag info from 1 Mp3 for ALL selected Mp3's?",
                                       "message|Tags updated successfully"}));
    EXPECT_TRUE(wasAsked("Update Tag info from 1 Mp3 for ALL selected Mp3's?", MsgType::Warning,
                         mbYes | mbNo));
    expectRestored("copied");
}

TEST_F(ImportSelectionTest, ChosenFileMayBeOneOfTheSelection)
{
    prompts.files = {src("c.mp3")};
    prompts.answers = {mbYes};
    ImportTagForSelection(state, folder, names);
    EXPECT_EQ(TagOf("a.mp3"), RawTag("T1", "A1", "", "", "", 255));
    EXPECT_EQ(TagOf("c.mp3"), before["c.mp3"].right(128));
    expectRestored("itself");
}

TEST_F(ImportSelectionTest, CancelNoUntaggedOrMissingChoiceChangesNothing)
{
    const struct
    {
        const char* what;
        QString chosen;
        MsgButton answer;
        QStringList shown;
    } cases[] = {
        {"cancelled", QString(), mbYes, {"open|Open Mp3"}},
        {"answered No",
         src("src/source.mp3"),
         mbNo,
         {"open|Open Mp3", "message|Update Tag info from 1 Mp3 for ALL selected Mp3's?"}},
        {"chosen file without a tag",
         src("src/untagged.mp3"),
         mbYes,
         {"open|Open Mp3", "message|Update Tag info from 1 Mp3 for ALL selected Mp3's?",
          "message|Could not import tag"}},
        {"chosen file gone",
         src("src/gone.mp3"),
         mbYes,
         {"open|Open Mp3", "message|Update Tag info from 1 Mp3 for ALL selected Mp3's?"}},
    };
    for (const auto& c : cases) {
        prompts.shown.clear();
        prompts.files.clear();
        if (!c.chosen.isEmpty())
            prompts.files = {c.chosen};
        prompts.answers = {c.answer};
        ImportTagForSelection(state, folder, names);
        EXPECT_EQ(messages(), c.shown) << c.what;
        expectUnchanged(c.what);
        expectRestored(c.what);
        if (c.shown.contains("message|Could not import tag")) {
            EXPECT_TRUE(wasAsked("Could not import tag", MsgType::Error, mbOK));
        }
    }
}

TEST_F(ImportSelectionTest, RestoresFolderAndCurrentFileWhenAFileCannotBeRead)
{
    WriteFile("short.mp3", QByteArray(100, 'x'));
    prompts.files = {src("src/source.mp3")};
    prompts.answers = {mbYes};
    EXPECT_THROW(ImportTagForSelection(state, folder, {"a.mp3", "short.mp3", "c.mp3"}), IoError);
    EXPECT_EQ(TagOf("a.mp3"), RawTag("T1", "A1", "Src Album", "2001", "From source", 84));
    EXPECT_EQ(ReadFile("c.mp3"), before["c.mp3"]);
    EXPECT_EQ(prompts.texts("message").size(), 1); // no summary
    expectRestored("io error");
}

TEST_F(ImportSelectionTest, ReportsAFailedWrite)
{
    prompts.files = {src("src/source.mp3")};
    prompts.answers = {mbYes};
    // Overwriting a tag never grows a file: the limit lies below the tags' place.
    {
        FileSizeLimit limit(1000);
        if (!limit.active())
            GTEST_SKIP() << "no file size limit here";
        ImportTagForSelection(state, folder, {"a.mp3", "c.mp3"});
    }
    EXPECT_TRUE(wasAsked("Error(s) saving tags!", MsgType::Error, mbOK));
    EXPECT_EQ(ReadFile("c.mp3"), before["c.mp3"]);
    expectRestored("failed write");
}

} // namespace
