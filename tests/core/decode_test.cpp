/*
 * Tests how decoder command lines are put together and how a whole selection is run. The command
 * line tests call DecoderCommandLine directly. The fixture tests run DecodeSelection on a
 * catalogue and folders of their own, with a scripted answer for the target folder and a shell
 * opener that records calls instead of starting programs. They then compare the recorded calls,
 * messages and current folders with what is expected.
 */
#include "outputs/decode.h"

#include "catalogue/catalogue.h"
#include "metadata/mainstate.h"
#include "platform/errors.h"
#include "platform/shell.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace vantuna {
namespace {

// One recorded opener call. RecordingOpener fills it by position, so the fields must keep the
// order of the opener's parameters.
struct Started
{
    QString program;
    QStringList arguments;
    QString folder;
    int showMode = 0;
};

// Takes the place of the shell opener for its own lifetime and puts the previous one back when
// destroyed. The installed lambda holds this pointer, so the object must stay where it was built.
class RecordingOpener
{
public:
    RecordingOpener()
    {
        m_previous = setShellOpener(
            [this](const QString& file, const QStringList& args, const QString& folder, int mode) {
                started.push_back({file, args, folder, mode});
                // Noted at the moment of the call, since the current folder belongs to the whole
                // process and a run changes it.
                currentFolders << QDir::currentPath();
            });
    }
    ~RecordingOpener() { setShellOpener(std::move(m_previous)); }
    std::vector<Started> started;
    QStringList currentFolders;

private:
    ShellOpener m_previous;
};

class ScriptedAsker final : public DecodeWhereAsker
{
public:
    // Empty unless a test sets it, which DecodeSelection takes as a cancelled question.
    QString answer;
    QStringList asked;
    QString askDecodeTarget(const QString& startFolder) override
    {
        asked << startFolder;
        return answer;
    }
};

// Blanks, quotes and shell characters must reach the decoder unchanged inside a single argument,
// with the extension replaced by ".wav" whatever its letter case.
TEST(DecoderCommandLine, EveryNameIsOneArgument)
{
    const struct
    {
        QString source;
        QString file;
        QString target;
        QString switches;
        QStringList arguments;
    } cases[] = {
        {"/music",
         "Some Song.mp3",
         "/wav out",
         "",
         {"/music/Some Song.mp3", "/wav out/Some Song.wav"}},
        {"/music/",
         "a; touch X $(id).mp3",
         "/out",
         "",
         {"/music/a; touch X $(id).mp3", "/out/a; touch X $(id).wav"}},
        {"/m",
         R"(it's "q" `date` & | > x.MP3)",
         "/o",
         "",
         {R"(/m/it's "q" `date` & | > x.MP3)", R"(/o/it's "q" `date` & | > x.wav)"}},
        // A root keeps a single separator.
        {"/", "x.mp3", "/", "", {"/x.mp3", "/x.wav"}},
        // Switches are split at their blanks and follow the two names.
        {"/m", "x.mp3", "/o", "  -q   -b 1 ", {"/m/x.mp3", "/o/x.wav", "-q", "-b", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const DecoderCommand command = DecoderCommandLine(QStringLiteral("/opt/dec/l3dec"),
                                                          c.switches, c.source, c.file, c.target);
        EXPECT_EQ(command.program, QStringLiteral("/opt/dec/l3dec"));
        EXPECT_EQ(command.arguments, c.arguments);
        EXPECT_EQ(command.workingFolder, QStringLiteral("/opt/dec"));
    }
}

TEST(DecoderCommandLine, LongPathsArePassedWhole)
{
    QString deep = QStringLiteral("/music");
    // Each round adds 26 characters to the first 6, so the loop stops at 604, and both names must
    // come through uncut.
    while (deep.size() < 600)
        deep += QStringLiteral("/a folder with a long name");
    const DecoderCommand command =
        DecoderCommandLine(QStringLiteral("/d/l3dec"), {}, deep, QStringLiteral("s.mp3"), deep);
    EXPECT_EQ(command.arguments, QStringList({deep + "/s.mp3", deep + "/s.wav"}));
}

class DecodeRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        startFolder = QDir::currentPath();
        catalogue = std::make_unique<Catalogue>(folder.path());
        catalogue->CreateMissingFiles();
        catalogue->OpenTables();
        catalogue->StartUpOrder();
        // The source folder has to be real because a run enters it.
        ASSERT_TRUE(QDir().mkpath(scratch.filePath("music")));
        ASSERT_TRUE(QDir().mkpath(scratch.filePath("decoder")));
        ASSERT_TRUE(QDir().mkpath(scratch.filePath("out")));
        decoder = scratch.filePath("decoder/l3dec");
        QFile program(decoder);
        // Opening for writing creates the file. It can stay empty, as the recording opener never
        // executes it.
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        setDecoder(decoder);
    }
    // A run leaves the process in the decoder's folder. Going back here, before the members are
    // destroyed, keeps the temporary folder from being the current one when it is removed.
    void TearDown() override { QDir::setCurrent(startFolder); }
    void setDecoder(const QString& path, const QString& switches = {})
    {
        catalogue->tSetup->edit();
        catalogue->tSetupDecoder->setAsString(path);
        catalogue->tSetupDecSw->setAsString(switches);
        catalogue->tSetup->post();
    }
    void run(const QStringList& names)
    {
        DecodeSelection(*catalogue, state, asker, scratch.filePath("music"), names);
    }

    test::TempProgramFolder folder;
    test::ScriptedPrompter prompter;
    QTemporaryDir scratch;
    std::unique_ptr<Catalogue> catalogue;
    MainState state;
    ScriptedAsker asker;
    RecordingOpener opener;
    QString decoder;
    QString startFolder;
};

TEST_F(DecodeRun, MissingDecoderIsReportedAndNothingAsked)
{
    // No path, a path that does not exist, and a folder in place of a program must all give the
    // same message.
    for (const QString& path :
         {QString(), scratch.filePath("decoder/gone"), scratch.filePath("decoder")}) {
        SCOPED_TRACE(path.toStdString());
        setDecoder(path);
        // Cleared each round so that the count of one applies to this path alone. The asker and
        // the opener are not cleared, so the checks after the loop cover all three rounds.
        prompter.shown.clear();
        run({QStringLiteral("a.mp3")});
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].text,
                  QStringLiteral("L3Dec not found, or not setup.  Check the Setup again"));
        EXPECT_EQ(prompter.shown[0].type, MsgType::Error);
        EXPECT_EQ(prompter.shown[0].buttons, MsgButtons(mbOK));
    }
    EXPECT_TRUE(asker.asked.isEmpty());
    EXPECT_TRUE(opener.started.empty());
}

TEST_F(DecodeRun, CancelStartsNothing)
{
    // A target from an earlier run must not outlive a cancelled question.
    state.DecodeTargetFolder = QStringLiteral("/left over");
    run({QStringLiteral("a.mp3")});
    EXPECT_EQ(asker.asked, QStringList({scratch.filePath("music")}));
    EXPECT_TRUE(state.DecodeTargetFolder.isEmpty());
    EXPECT_TRUE(opener.started.empty());
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(DecodeRun, OneDecoderPerSelectedFileInListOrder)
{
    setDecoder(decoder, QStringLiteral("-x"));
    asker.answer = scratch.filePath("out");
    // The names are deliberately unsorted, so a run that reordered them would fail.
    run({QStringLiteral("b.mp3"), QStringLiteral("a b.mp3"), QStringLiteral("c.MP3")});
    const QString music = scratch.filePath("music") + "/";
    const QString out = scratch.filePath("out") + "/";
    // Stops the test here on a wrong count, before the loop indexes the recorded calls.
    ASSERT_EQ(opener.started.size(), 3u);
    const QStringList names = {"b", "a b", "c"};
    const QStringList sources = {"b.mp3", "a b.mp3", "c.MP3"};
    for (int i = 0; i < 3; ++i) {
        const Started& s = opener.started[i];
        EXPECT_EQ(s.program, decoder);
        EXPECT_EQ(s.arguments, QStringList({music + sources[i], out + names[i] + ".wav", "-x"}));
        EXPECT_EQ(s.folder, scratch.filePath("decoder"));
        EXPECT_EQ(s.showMode, SW_SHOW);
        // Each decoder starts from the decoder's own folder.
        EXPECT_EQ(opener.currentFolders[i], scratch.filePath("decoder"));
    }
    EXPECT_EQ(state.DecodeTargetFolder, scratch.filePath("out"));
    // The run does not return to the folder it started from.
    EXPECT_EQ(QDir::currentPath(), scratch.filePath("decoder"));
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(DecodeRun, SourceFolderThatCannotBeEnteredStopsTheRun)
{
    // With a target given, the run gets past the question and fails on entering the removed source
    // folder, before any decoder starts.
    asker.answer = scratch.filePath("out");
    ASSERT_TRUE(QDir(scratch.filePath("music")).removeRecursively());
    EXPECT_THROW(run({QStringLiteral("a.mp3"), QStringLiteral("b.mp3")}), IoError);
    EXPECT_TRUE(opener.started.empty());
}

} // namespace
} // namespace vantuna
