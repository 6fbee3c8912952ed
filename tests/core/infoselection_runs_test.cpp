/*
 * Checks the three operations that change the tags of a whole selection: clearing them, filling
 * them from the file names, and copying part of one chosen song's tag into the others. Each asks
 * one question first, then goes through the names in order and ends with a single summary message.
 * The tests tell three kinds of trouble apart: a missing file is passed over, a refused write is
 * reported in the summary, and a file too short to read ends the run with an IoError. Bytes before
 * the tag must stay as they were throughout.
 */
#include "metadata/infoselection.h"

#include "infoselection_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace vantuna;
using namespace vantuna::test;

namespace {

class SelectionRunTest : public InfoSelectionTest
{
};

// --- Over the selection -----------------------------------------------------------------------

TEST_F(SelectionRunTest, ClearOverTheSelection)
{
    copy("lame_cbr128_plain.mp3", "a.mp3", RawTag("Title", "Artist", "Album", "2000", "C", 17));
    copy("lame_vbr_xing.mp3", "b.mp3");
    copy("lame_mpeg2_vbr_xing.mp3", "c.mp3", RawTag("Other"));
    // gone.mp3 does not exist and sits in the middle, so the run has to pass over it and still
    // reach b.mp3 and c.mp3, without a message about it.
    const QStringList names{"a.mp3", "gone.mp3", "b.mp3", "c.mp3"};
    std::map<QString, QByteArray> audio, before;
    for (const char* n : {"a.mp3", "b.mp3", "c.mp3"}) {
        audio[n] = AudioHash(n);
        before[n] = ReadFile(n);
    }

    // After No the question is the sole message and the files stay the same byte for byte.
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
    // a.mp3 already had a tag, which is overwritten in place; b.mp3 had none, so a blank one is
    // appended and the file grows by 128 bytes.
    EXPECT_EQ(ReadFile("a.mp3").size(), before["a.mp3"].size());
    EXPECT_EQ(ReadFile("b.mp3").size(), before["b.mp3"].size() + 128);
    EXPECT_EQ(messages(), QStringList({"message|Clear Tag info for ALL selected Mp3's?",
                                       "message|Tags cleared successfully"}));
    EXPECT_EQ(state.CurrentFile.Name, QStringLiteral("c.mp3")); // the last file handled
}

TEST_F(SelectionRunTest, ClearOverTheSelectionGoesOnPastAFailedWrite)
{
    copy("lame_cbr128_plain.mp3", "a.mp3", RawTag("Title"));
    copy("lame_vbr_xing.mp3", "b.mp3"); // the largest: its append is the one refused
    copy("lame_mpeg2_vbr_xing.mp3", "c.mp3", RawTag("Other"));
    const QByteArray b = ReadFile("b.mp3");
    prompts.answers = {mbYes};
    {
        // With the limit at the size of b.mp3, its append would end 128 bytes beyond it and fails,
        // while the tags of a.mp3 and c.mp3 are overwritten within their old length. The inner
        // block ends the limit's lifetime before the checks.
        FileSizeLimit limit(b.size());
        if (!limit.active())
            GTEST_SKIP() << "no file size limit here";
        ClearSelectionTags(state, {"a.mp3", "b.mp3", "c.mp3"});
    }
    EXPECT_EQ(TagOf("a.mp3"), BlankTag);
    EXPECT_EQ(ReadFile("b.mp3"), b);
    EXPECT_EQ(TagOf("c.mp3"), BlankTag);
    // One failure among three files is enough to turn the summary into the error text, though the
    // other two were cleared.
    EXPECT_EQ(messages(), QStringList({"message|Clear Tag info for ALL selected Mp3's?",
                                       "message|Error(s) clearing tags!"}));
    EXPECT_TRUE(wasAsked("Error(s) clearing tags!", MsgType::Error, mbOK));
}

TEST_F(SelectionRunTest, SelectionRunsStopAtAFileThatCannotBeRead)
{
    // Both operations are held to the same rule: what was written before the unreadable file stays
    // written, nothing after it is touched, and the exception replaces the summary.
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
        // All three files are written anew each round, since the round before has changed a.mp3.
        copy("lame_cbr128_plain.mp3", "a.mp3", RawTag("Title", "Artist"));
        // 100 bytes are fewer than the 128 of a tag, so there is no place to read one from.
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

TEST_F(SelectionRunTest, GetNameOverTheSelection)
{
    // 45 characters, to show the title being cut to the 30 bytes its field holds.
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
    // The name matches "artist - title", so these two fields are replaced while album, year,
    // comment and genre keep their old values.
    EXPECT_EQ(TagOf("One - Two.mp3"), RawTag("Two", "One", "Alb", "1990", "Kept", 17));
    // Without a separator the whole name becomes the title; the file had no tag, so one is
    // appended with the other fields blank and genre 255.
    EXPECT_EQ(TagOf("Solo.mp3"), RawTag("Solo"));
    EXPECT_EQ(ReadFile("Solo.mp3").size(), before["Solo.mp3"].size() + 128);
    EXPECT_EQ(TagOf(longName + ".mp3"), RawTag(QByteArray(30, 'n')));
    for (const QString& n : names)
        EXPECT_EQ(AudioHash(n), audio[n]) << n.toStdString();
    EXPECT_EQ(messages(), QStringList({"message|Get Tag info from Filename for ALL selected Mp3's?",
                                       "message|Tags updated successfully"}));

    // With artist and title swapped.
    prompts.answers = {mbYes};
    // The same name read with true as the last argument: "One" goes to the title and "Two" to the
    // artist, over what the previous run wrote.
    NamesForSelection(state, {"One - Two.mp3"}, true);
    EXPECT_EQ(TagOf("One - Two.mp3"), RawTag("One", "Two", "Alb", "1990", "Kept", 17));
}

TEST_F(SelectionRunTest, GetNameOverTheSelectionReportsAFailedWrite)
{
    copy("lame_vbr_xing.mp3", "Solo.mp3");
    const QByteArray before = ReadFile("Solo.mp3");
    prompts.answers = {mbYes};
    {
        // The song is untagged, so its tag must be appended; a limit at the present size refuses
        // that and must leave no partial tag behind.
        FileSizeLimit limit(before.size());
        if (!limit.active())
            GTEST_SKIP() << "no file size limit here";
        NamesForSelection(state, {"Solo.mp3"}, false);
    }
    EXPECT_EQ(ReadFile("Solo.mp3"), before);
    EXPECT_TRUE(wasAsked("Error(s) saving tags!", MsgType::Error, mbOK));
}

// Sets up a tagged and an untagged source in a subfolder and three targets in the current folder.
// The import may work in another folder and on other files meanwhile, so the folder and the file
// shown at the start are remembered and compared after each run.
class ImportSelectionTest : public InfoSelectionTest
{
protected:
    void SetUp() override
    {
        // The base must run first: it sets folder and the state used below.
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
        // Taken after found(), so it describes a.mp3 as the file on show before the import.
        shown = state.CurrentFile;
    }
    // Holds after success, cancelling, a failed write and an exception alike; what names the case
    // in the failure output.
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
    // Gives a full path built on the remembered folder, so it does not depend on which folder is
    // current.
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
    // Title and artist stay the target's own, and the other four fields come from the source: here
    // "Old", "1990", "Old" and 3 become "Src Album", "2001", "From source" and 84.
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
    // Blank fields are copied too: c.mp3 has no album, year, comment or genre, so those of a.mp3
    // are wiped and its genre goes from 3 to 255.
    EXPECT_EQ(TagOf("a.mp3"), RawTag("T1", "A1", "", "", "", 255));
    // Taking its own four fields leaves c.mp3 with the tag it had.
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
        // An empty list stands for a cancelled file choice, so a path from the round before must
        // not remain.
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
    // short.mp3 raises after a.mp3 has been updated and before c.mp3 is reached; folder and
    // current file must be put back on this way out as well.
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
        // A limit at the file's size, as used for appends, would let an overwrite through, so this
        // one is set low enough to refuse writing at the end of the song.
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
