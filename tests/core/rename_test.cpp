/*
 * Checks how new file names are built, how a file is moved without overwriting another, and how
 * the single, extended and global rename runs work with the undo log. The name rules run first on
 * bare strings through BuildNewName, then with a template list and with ID3 tags in real files.
 * The run tests load options and answers into ui and prompts before a run starts, then compare the
 * files on disk, the log and the questions asked. BuildNewName carries the pieces of its last
 * template match over to later calls, so the order of calls inside a test matters.
 */
#include "catalogue/catalogue.h"
#include "metadata/mainstate.h"
#include "importrename/folderpanel.h"
#include "importrename/globalrename.h"
#include "importrename/newname.h"
#include "importrename/renamerun.h"
#include "importrename/undolog.h"
#include "metadata/id3tag.h"
#include "platform/errors.h"
#include "platform/filemove.h"
#include "rename_fixture.h"
#include "testsupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <unistd.h>

using namespace vantuna;
using namespace vantuna::test;

namespace {

// Decodes as UTF-8, so accented names such as "café del mar.mp3" reach the code as whole
// characters.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// ---- the name builder's rules ----

struct NameCase
{
    const char* what;
    const char* name;
    bool remove;
    // The characters are applied one after another in this order. For "a&b.mp3" the set "a&" first
    // drops the a and then turns & into "and", giving "andb.mp3". The set "&a" makes "aandb.mp3"
    // first and then drops both a's, giving "ndb.mp3".
    const char* characters;
    int textCase; // 0 none, 1 lower, 2 upper, 3 capitalized
    // The whole name with its extension, because the letter case rules reach the extension too:
    // "song.mp3" in uppercase is "SONG.MP3".
    const char* expected;
};

// Underscores and dots become blanks, & becomes "and", a backquote becomes an apostrophe, and
// other listed characters are dropped. The dot of the extension is kept. "!!s" goes even when the
// set is empty, but just the first one. The case rules change ASCII letters and leave accented
// ones as they are, and an accented letter does not count as part of a word: "éte" becomes "éTe".
const NameCase NameCases[] = {
    {"underscores", "the_beatles_-_a_day_in_the_life.mp3", true, "_", 0,
     "the beatles - a day in the life.mp3"},
    {"underscore before the extension", "abc_.mp3", true, "_", 0, "abc .mp3"},
    {"ampersand", "Simon & Garfunkel - The Boxer.mp3", true, "&", 0,
     "Simon and Garfunkel - The Boxer.mp3"},
    {"dots", "a.b.c.mp3", true, ".", 0, "a b c.mp3"},
    {"the extension's dot stays", "file..mp3", true, ".", 0, "file .mp3"},
    {"hyphen and blank", "Artist - Title.mp3", true, "- ", 0, "ArtistTitle.mp3"},
    {"letter then ampersand", "a&b.mp3", true, "a&", 0, "andb.mp3"},
    {"ampersand then letter", "a&b.mp3", true, "&a", 0, "ndb.mp3"},
    {"!!s with an empty set", "track!!s01.mp3", true, "", 0, "track01.mp3"},
    {"!!s goes once", "x!!s!!s.mp3", true, "", 0, "x!!s.mp3"},
    {"letter case counts", "Abba.mp3", true, "a", 0, "Abb.mp3"},
    {"backquote", "Don`t.mp3", true, "`", 0, "Don't.mp3"},
    {"capitalized small words", "THE WHO - A MAN AND THE SEA.MP3", false, "", 3,
     "The Who - a Man and the Sea.mp3"},
    {"capitalized apostrophes and digits", "rock'n'roll queen - o'brien 2pac.mp3", false, "", 3,
     "Rock'n'roll Queen - O'brien 2Pac.mp3"},
    {"capitalized hyphen", "hip-hop a a song.mp3", false, "", 3, "Hip-Hop a a Song.mp3"},
    {"capitalized The", "The Cure - The End.mp3", false, "", 3, "The Cure - the End.mp3"},
    {"capitalized at the start", "a day in the life.mp3", false, "", 3, "A Day In the Life.mp3"},
    {"capitalized accents", "café del mar.mp3", false, "", 3, "Café Del Mar.mp3"},
    {"capitalized accent first", "éte.mp3", false, "", 3, "éTe.mp3"},
    {"uppercase", "song.mp3", false, "", 2, "SONG.MP3"},
    {"lowercase", "SONG.MP3", false, "", 1, "song.mp3"},
    {"lowercase leaves accents", "ÉTÉ.MP3", false, "", 1, "ÉtÉ.mp3"},
    {"both rules in order", "the_who.mp3", true, "_", 3, "The Who.mp3"},
};

// Needs no folder or file, since these rules work on the text of the name alone.
class NameRules : public ::testing::TestWithParam<NameCase>
{
};

// The three case flags are set from one number, so at most one of them is on. With textCase 0
// ChangeText is off as well, and the letters keep their case.
TEST_P(NameRules, GiveTheWorkedResult)
{
    const NameCase& c = GetParam();
    MainState state;
    state.RenameOptions.RemoveCharacters = c.remove;
    state.RenameOptions.CharactersToRemove = S(c.characters);
    state.RenameOptions.ChangeText = c.textCase != 0;
    state.RenameOptions.Lowercase = c.textCase == 1;
    state.RenameOptions.Uppercase = c.textCase == 2;
    state.RenameOptions.Capitalized = c.textCase == 3;
    // 255 takes neither tag step; 0 and 1 choose them in the tests further down. With either of
    // those, the name would need a file on disk.
    state.RenameOptions.TagMode = 255;
    QString name = S(c.name);
    BuildNewName(name, state, false);
    // BuildNewName changes the name in place. The label is printed on failure, because the
    // parameter's index alone would not tell which rule broke.
    EXPECT_EQ(name, S(c.expected)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, NameRules, ::testing::ValuesIn(NameCases));

// The template and tag steps read files and the template list.
class NameBuilderFiles : public ::testing::Test
{
protected:
    // The tests use bare file names, so the temporary folder has to be the current one before a
    // file is made. The assertion stops the test if that fails, which keeps the files out of the
    // folder the tests were started from.
    void SetUp() override
    {
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        state.RenameOptions.TagMode = 255;
    }
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time m_dir deletes it.
    void TearDown() override { QDir::setCurrent(m_previous); }

    // Sorting may move the entries, so a template's index has to be looked up with indexOf after
    // this call and not taken from the order of the argument.
    void templates(const QStringList& list)
    {
        state.TemplateList = list;
        SortTemplates(state.TemplateList);
    }
    // Gives -1 for a template that is not in the list. The callers' cast to 16 bits would turn
    // that into 65535, the value used below for no target.
    int indexOf(const char* t) const { return int(state.TemplateList.indexOf(S(t))); }

    // A file of audio bytes, with a tag of this artist and title when asked.
    void makeFile(const QString& name, const char* artist = nullptr, const char* title = nullptr)
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1000, 'x'));
        // An ID3v1 tag is the last 128 bytes of a file, so it is written after the audio: 1000
        // bytes without a tag, 1128 with one.
        if (artist) {
            TTagBuffer tag;
            ClearTag(tag);
            SetTagText(tag, TagField::Artist, S(artist));
            SetTagText(tag, TagField::Title, S(title));
            f.write(reinterpret_cast<const char*>(tag.bytes.data()), 128);
        }
        // Closing writes out what QFile still buffers. The size read below would otherwise be too
        // small, and the tag would be looked for in the wrong place.
        f.close();
        state.CurrentFile.Name = name;
        state.CurrentFile.Size = QFileInfo(name).size();
    }

    MainState state;
    QTemporaryDir m_dir;
    QString m_previous;
};

// A name is matched against the templates in the list, and its artist and title are then put into
// the target template.
TEST_F(NameBuilderFiles, ReplaceTemplatesPutsThePiecesOfTheTarget)
{
    templates({S("artist - title"), S("[artist] title")});
    state.RenameOptions.FindReplace = true;
    state.RenameOptions.TemplateIndex = std::uint16_t(indexOf("[artist] title"));
    QString name = S("Beatles - Help.mp3");
    BuildNewName(name, state, false);
    EXPECT_EQ(name, S("[Beatles] Help.mp3"));

    // The extension travels with the last piece. "Beatles_Help.mp3" splits into "Beatles" and
    // "Help.mp3", so the target's " (live)" ends up behind ".mp3".
    templates({S("artist_title"), S("artist - title (live)")});
    state.RenameOptions.TemplateIndex = std::uint16_t(indexOf("artist - title (live)"));
    name = S("Beatles_Help.mp3");
    BuildNewName(name, state, false);
    EXPECT_EQ(name, S("Beatles - Help.mp3 (live)"));

    // Without an underscore or " - " neither template matches, and the name comes back unchanged.
    name = S("NoTemplateHere.mp3");
    BuildNewName(name, state, false);
    EXPECT_EQ(name, S("NoTemplateHere.mp3"));
}

TEST_F(NameBuilderFiles, ReplaceTemplatesWithoutATargetFailsOnlyOnAMatchingName)
{
    templates({S("artist - title")});
    state.RenameOptions.FindReplace = true;
    // Lies beyond the end of the list, so there is no target. That matters once a name matches:
    // "nothing.mp3" passes through, while "A - B.mp3" needs the target and throws.
    state.RenameOptions.TemplateIndex = 65535;
    QString name = S("nothing.mp3");
    EXPECT_NO_THROW(BuildNewName(name, state, false));
    name = S("A - B.mp3");
    EXPECT_THROW(BuildNewName(name, state, false), Error);
}

TEST_F(NameBuilderFiles, RenameFromTagUsesTheLastPiecesAndKeepsNamesInTheirFolder)
{
    // The tag is read from the file in state.CurrentFile, which makeFile sets, and not from the
    // file the name argument spells.
    makeFile(S("x.mp3"), "Queen", "Bohemian Rhapsody");
    state.RenameOptions.TagMode = 0;
    QString name = S("x.mp3");
    // No template match since the start: three empty pieces.
    BuildNewName(name, state, false);
    EXPECT_EQ(name, S("QueenBohemian Rhapsody.mp3"));

    // This match leaves " - " as the piece between artist and title. CurrentFile is still x.mp3,
    // so "Some - Thing.mp3" ends up with the artist and title of x.mp3.
    templates({S("artist - title")});
    state.RenameOptions.FindReplace = true;
    state.RenameOptions.TemplateIndex = 0;
    name = S("Some - Thing.mp3");
    BuildNewName(name, state, false);
    EXPECT_EQ(name, S("Queen - Bohemian Rhapsody.mp3"));

    // FindReplace is off now, yet the " - " of the earlier match is still used. Slashes in the tag
    // texts become hyphens, so the title "../Back" cannot point the new name to another folder.
    makeFile(S("y.mp3"), "AC/DC", "../Back");
    state.RenameOptions.FindReplace = false;
    name = S("y.mp3");
    BuildNewName(name, state, false);
    EXPECT_EQ(name, S("AC-DC - ..-Back.mp3"));

    // Without a tag there is nothing to build from, and the name stays as it is.
    makeFile(S("untagged.mp3"));
    name = S("untagged.mp3");
    BuildNewName(name, state, false);
    EXPECT_EQ(name, S("untagged.mp3"));
}

// In this mode the name argument is left alone; the result is the pair of texts in the state.
TEST_F(NameBuilderFiles, UpdateTagFromNameReadsTheOldTagTexts)
{
    makeFile(S("u.mp3"));
    state.RenameOptions.TagMode = 1;
    QString name = S("u.mp3");
    BuildNewName(name, state, false);
    EXPECT_EQ(name, S("u.mp3"));
    // A file without a tag gives 30 blanks, the width of an ID3v1 text field, and not an empty
    // string.
    EXPECT_EQ(state.RenameOldText, QString(30, QLatin1Char(' ')));
    EXPECT_EQ(state.RenameNewText, QString(30, QLatin1Char(' ')));
}

// ---- moving without replacing ----

class MoveFile : public ::testing::Test
{
protected:
    // Full paths keep these tests independent of the current folder.
    QString at(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    void make(const QString& name, const QByteArray& bytes)
    {
        QFile f(at(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A missing file also gives empty bytes, so the tests compare with contents that are not
    // empty.
    QByteArray bytes(const QString& name) const
    {
        QFile f(at(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

TEST_F(MoveFile, NeverReplacesAndTakesOddNames)
{
    make(S("a.mp3"), "A");
    make(S("b.mp3"), "B");
    // A taken target and a missing source both give false, and in the first case both files must
    // keep their bytes.
    EXPECT_FALSE(MoveFileNoReplace(at(S("a.mp3")), at(S("b.mp3"))));
    EXPECT_EQ(bytes(S("a.mp3")), "A");
    EXPECT_EQ(bytes(S("b.mp3")), "B");
    EXPECT_FALSE(MoveFileNoReplace(at(S("gone.mp3")), at(S("c.mp3"))));

    // Blanks, quotes, a semicolon and shell substitutions must all arrive as plain characters of
    // one file name.
    const QString odd = S("a; touch X $(id) `q` \"'é.mp3");
    ASSERT_TRUE(MoveFileNoReplace(at(S("a.mp3")), at(odd)));
    EXPECT_EQ(bytes(odd), "A");
    EXPECT_FALSE(QFileInfo::exists(at(S("X"))));
    // Moved back so that the case change below starts from a.mp3 again.
    ASSERT_TRUE(MoveFileNoReplace(at(odd), at(S("a.mp3"))));

    // A case change only is a rename; onto another file of that name it is refused.
    ASSERT_TRUE(MoveFileNoReplace(at(S("a.mp3")), at(S("A.mp3"))));
    EXPECT_EQ(bytes(S("A.mp3")), "A");
    // These are two files just where the file system tells upper and lower case apart; elsewhere
    // the second make would write over the first.
    make(S("b2.mp3"), "b2");
    make(S("B2.mp3"), "B2");
    EXPECT_FALSE(MoveFileNoReplace(at(S("b2.mp3")), at(S("B2.mp3"))));
    EXPECT_EQ(bytes(S("B2.mp3")), "B2");
}

TEST_F(MoveFile, ANameThatLostItsBytesMovesNoOtherFile)
{
    // A name whose bytes are no valid UTF-8 does not come back whole from its decoded text;
    // the move then finds no file and leaves the real one alone.
    const QByteArray raw = QFile::encodeName(m_dir.path()) + "/bad\xff\xfe.mp3";
    {
        // Opened with fopen, because the exact bytes have to reach the file system without passing
        // through QString. The bytes ff and fe occur in no valid UTF-8 text.
        FILE* f = fopen(raw.constData(), "w");
        ASSERT_NE(f, nullptr);
        fputs("data", f);
        fclose(f);
    }
    const QString name = QFile::decodeName(raw);
    if (QFile::encodeName(name) == raw)
        GTEST_SKIP() << "this system's file names keep every byte";
    EXPECT_FALSE(MoveFileNoReplace(name, at(S("good.mp3"))));
    // Asks with the raw bytes again, since the decoded name no longer leads to this file.
    EXPECT_EQ(access(raw.constData(), F_OK), 0);
    EXPECT_FALSE(QFileInfo::exists(at(S("good.mp3"))));
}

TEST_F(MoveFile, AReadOnlyFolderRefusesAndKeepsTheFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write into any folder";
    make(S("a.mp3"), "A");
    // Renaming changes the folder's entries, so it takes write permission on the folder and not on
    // the file.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const bool moved = MoveFileNoReplace(at(S("a.mp3")), at(S("b.mp3")));
    // The permission comes back before the checks, so that the file can be read and the temporary
    // folder deleted whatever they find. The result of the move is kept in a variable for that
    // reason.
    QFile::setPermissions(m_dir.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(moved);
    EXPECT_EQ(bytes(S("a.mp3")), "A");
}

// ---- the runs ----

TEST_F(RenameRuns, SingleRenameLogsTheWholePathsAndRefusesToReplace)
{
    // The second file is there to stand in the way of the second rename below.
    make(S("song.mp3"));
    make(S("other.mp3"));
    prompts.inputs = {S("Song.mp3")};
    run.RenameOneFile(m_dir.path(), S("song.mp3"));
    EXPECT_EQ(files(), (QStringList{S("Song.mp3"), S("other.mp3")}));
    // Each rename leaves two entries, and reading them back gives the new path first and then the
    // old one.
    EXPECT_EQ(undoLog(), (QStringList{folder + S("Song.mp3"), folder + S("song.mp3")}));
    EXPECT_TRUE(ui.undoEnabled);

    prompts.inputs = {S("other.mp3")};
    run.RenameOneFile(m_dir.path(), S("Song.mp3"));
    EXPECT_EQ(prompts.texts(S("input")).last(), S("Rename|Rename Song.mp3 to:"));
    EXPECT_EQ(prompts.texts(S("message")), QStringList{S("Could not rename file")});
    EXPECT_EQ(files(), (QStringList{S("Song.mp3"), S("other.mp3")}));
    // The second run emptied the log before its move was refused. The first rename can no longer
    // be undone, and the undo command is switched off to match.
    EXPECT_TRUE(undoLog().isEmpty());
    EXPECT_FALSE(ui.undoEnabled);
}

TEST_F(RenameRuns, CancelInTheInputBoxKeepsTheLog)
{
    make(S("a.mp3"));
    // A pair from an earlier run, there to show whether the cancelled run touches the log.
    UndoLog(catalogue).WritePair(S("/x/old"), S("/x/new"));
    ui.undoEnabled = true;
    const QString longName = QString(40, QLatin1Char('n')) + S(".mp3");
    make(longName);
    // No input is queued, so the box comes back cancelled. The question shows the first 30
    // characters of the 44-character name.
    run.RenameOneFile(m_dir.path(), longName);
    EXPECT_EQ(prompts.texts(S("input")),
              QStringList{S("Rename|Rename ") + QString(30, QLatin1Char('n')) + S(" to:")});
    EXPECT_EQ(undoLog().size(), 2);
    EXPECT_TRUE(ui.undoEnabled);
}

TEST_F(RenameRuns, ExtendedRenamePassesOverARefusedNameAndUndoRestoresTheRest)
{
    make(S("a_1.mp3"), "1");
    make(S("b_2.mp3"), "2");
    make(S("b 2.mp3"), "taken");
    make(S("c_3.mp3"), "3");
    removeUnderscores();
    // "b_2.mp3" would become "b 2.mp3", which is taken, and "gone.mp3" does not exist. Both are
    // passed over without a message, and the run goes on to "c_3.mp3".
    run.ExtendedRename(m_dir.path(), {S("a_1.mp3"), S("b_2.mp3"), S("gone.mp3"), S("c_3.mp3")});
    EXPECT_EQ(files(), (QStringList{S("a 1.mp3"), S("b 2.mp3"), S("b_2.mp3"), S("c 3.mp3")}));
    EXPECT_TRUE(prompts.shown.empty());
    // The log reads back newest first. That is the order in which undo has to work, and the two
    // files passed over left no pair.
    EXPECT_EQ(undoLog(), (QStringList{folder + S("c 3.mp3"), folder + S("c_3.mp3"),
                                      folder + S("a 1.mp3"), folder + S("a_1.mp3")}));

    prompts.answers = {mbYes};
    run.UndoRename();
    EXPECT_EQ(files(), (QStringList{S("a_1.mp3"), S("b 2.mp3"), S("b_2.mp3"), S("c_3.mp3")}));
    EXPECT_EQ(prompts.texts(S("message")).last(), S("Undo completed successfully"));
    EXPECT_FALSE(ui.undoEnabled);
    EXPECT_EQ(undoLog().size(), 4); // the log stays until the next run
}

TEST_F(RenameRuns, UndoUnwindsAChainAndRefusesToReplace)
{
    make(S("a.mp3"), "first a");
    make(S("c.mp3"), "c");
    // a -> b, then c -> a, in one run.
    UndoLog log(catalogue);
    // Empties what earlier runs left, so that undo replays just the two pairs written here.
    log.Clear();
    ASSERT_TRUE(MoveFileNoReplace(folder + S("a.mp3"), folder + S("b.mp3")));
    log.WritePair(folder + S("a.mp3"), folder + S("b.mp3"));
    ASSERT_TRUE(MoveFileNoReplace(folder + S("c.mp3"), folder + S("a.mp3")));
    log.WritePair(folder + S("c.mp3"), folder + S("a.mp3"));
    // Undo takes the newest pair first: a.mp3 goes back to c.mp3, which frees the name for b.mp3
    // to return to a.mp3. In the other order the second file would still sit on a.mp3, and the
    // first move would be refused.
    prompts.answers = {mbYes};
    run.UndoRename();
    EXPECT_EQ(files(), (QStringList{S("a.mp3"), S("c.mp3")}));
    QFile a(folder + S("a.mp3"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), "first a");

    // Replayed again, the first pair finds c.mp3 gone back... and a.mp3 in the way: nothing is
    // replaced, and the user hears of it.
    make(S("b.mp3"), "new b");
    prompts.answers = {mbYes};
    run.UndoRename();
    EXPECT_EQ(prompts.texts(S("message")).last(),
              S("Undo not complete: Item(s) could not be renamed"));
    QFile b(folder + S("b.mp3"));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), "new b");

    prompts.answers = {mbNo};
    run.UndoRename();
    // The first two undos each add the question and a closing message; the answer No leaves just
    // the question: 2 + 2 + 1 = 5.
    EXPECT_EQ(prompts.texts(S("message")).size(), 5);
}

TEST_F(RenameRuns, OptionsThatChooseNothingTouchNothing)
{
    make(S("a_b.mp3"));
    UndoLog(catalogue).WritePair(S("/x/old"), S("/x/new"));
    // Asking before each rename is no change to a name in itself, so with this option alone the
    // run ends before it empties the log.
    ui.options->PromptBeforeRename = true;
    run.ExtendedRename(m_dir.path(), {S("a_b.mp3")});
    EXPECT_EQ(files(), QStringList{S("a_b.mp3")});
    EXPECT_EQ(undoLog().size(), 2);
    ui.options.reset(); // Cancel
    run.ExtendedRename(m_dir.path(), {S("a_b.mp3")});
    EXPECT_EQ(undoLog().size(), 2);
    EXPECT_FALSE(state.RenameConfirmed);
}

TEST_F(RenameRuns, ThePromptsAnswers)
{
    // One file for each answer, and a fifth to show that nothing is asked after the Abort.
    for (const char* n : {"a_1.mp3", "b_2.mp3", "c_3.mp3", "d_4.mp3", "e_5.mp3"})
        make(S(n));
    removeUnderscores();
    ui.options->PromptBeforeRename = true;
    RenamePromptReply edited;
    edited.result = PromptRename;
    edited.newText = S("edited.mp3");
    // A reply left at its defaults counts as Cancel: this file keeps its name and the run goes on.
    RenamePromptReply cancel; // also what the close box answers
    RenamePromptReply take;
    take.result = PromptRename;
    take.newText = S("c 3.mp3");
    RenamePromptReply abort;
    abort.result = PromptAbort;
    // Must have no effect, because Abort drops the text along with the rest of the run.
    abort.newText = S("never.mp3");
    ui.replies = {edited, cancel, take, abort};
    run.ExtendedRename(m_dir.path(),
                       {S("a_1.mp3"), S("b_2.mp3"), S("c_3.mp3"), S("d_4.mp3"), S("e_5.mp3")});
    // a_1 takes the text edited in the prompt, b_2 is cancelled, c_3 takes its suggested name, d_4
    // meets the Abort and e_5 is not reached.
    EXPECT_EQ(files(), (QStringList{S("b_2.mp3"), S("c 3.mp3"), S("d_4.mp3"), S("e_5.mp3"),
                                    S("edited.mp3")}));
    ASSERT_EQ(ui.requests.size(), 4u); // nothing after the Abort
    EXPECT_EQ(ui.requests[0].oldText, S("a_1.mp3"));
    EXPECT_EQ(ui.requests[0].newText, S("a 1.mp3"));
    EXPECT_FALSE(ui.requests[0].tagMode);
    // Two files were renamed before the Abort, and each has two entries; they stay in the log and
    // can be undone.
    EXPECT_EQ(undoLog().size(), 4);
}

TEST_F(RenameRuns, UpdateTagFromNameWritesTheTagAndKeepsNameAndAudio)
{
    QFile templ(program.path() + S("template"));
    ASSERT_TRUE(templ.open(QIODevice::WriteOnly));
    // The run reads its templates from this file, so it has to be written and closed before the
    // run starts.
    templ.write("artist - title\n");
    templ.close();
    const QByteArray audio(5000, 'a');
    TTagBuffer old;
    ClearTag(old);
    SetTagText(old, TagField::Album, S("The Album"));
    // Album and genre do not come from the name, so they show whether the rest of an existing tag
    // survives the update.
    old.Genre() = 17;
    make(S("queen_-_bohemian rhapsody.mp3"),
         audio + QByteArray(reinterpret_cast<const char*>(old.bytes.data()), 128));
    make(S("untagged name.mp3"), audio);
    ui.options->TagMode = 1;
    removeUnderscores();
    // The name rules run before the template splits the name: "queen_-_bohemian rhapsody" becomes
    // "Queen - Bohemian Rhapsody", which then gives the artist and the title.
    ui.options->ChangeText = true;
    ui.options->Capitalized = true;
    run.ExtendedRename(m_dir.path(), {S("queen_-_bohemian rhapsody.mp3"), S("untagged name.mp3")});
    EXPECT_EQ(files(), (QStringList{S("queen_-_bohemian rhapsody.mp3"), S("untagged name.mp3")}));
    EXPECT_TRUE(undoLog().isEmpty());

    TSearchRec rec;
    rec.Name = S("queen_-_bohemian rhapsody.mp3");
    // A bare name works here because the current folder is the one that holds the files.
    rec.Size = QFileInfo(rec.Name).size();
    TTagBuffer tag;
    ASSERT_TRUE(ReadTag(rec, tag));
    EXPECT_EQ(TagText(tag, TagField::Artist), S("Queen"));
    EXPECT_EQ(TagText(tag, TagField::Title), S("Bohemian Rhapsody"));
    EXPECT_EQ(TagText(tag, TagField::Album), S("The Album"));
    EXPECT_EQ(tag.Genre(), 17);
    QFile f(rec.Name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The first 5000 bytes are the audio; the new tag may replace just the old one behind them.
    EXPECT_EQ(f.read(5000), audio);

    rec.Name = S("untagged name.mp3");
    rec.Size = QFileInfo(rec.Name).size();
    // 5000 bytes of audio and 128 of a new tag, added at the end because the file had none.
    ASSERT_EQ(rec.Size, 5128);
    ASSERT_TRUE(ReadTag(rec, tag));
    EXPECT_EQ(TagText(tag, TagField::Artist), QString());
    // No " - " in the name means no template match. The whole name becomes the title, the artist
    // stays empty, and a new tag gets genre 255.
    EXPECT_EQ(TagText(tag, TagField::Title), S("Untagged Name"));
    EXPECT_EQ(tag.Genre(), 255);
}

TEST_F(RenameRuns, CacheModeChangesNothingOnDisk)
{
    make(S("a_1.mp3"), "12345");
    make(S("b_2.mp3"));
    removeUnderscores();
    // From here a confirmed name goes into a cache entry and not onto the file.
    state.ImportIntoCache = true;
    ui.options->PromptBeforeRename = true;
    RenamePromptReply take;
    take.result = PromptRename;
    take.newText = S("taken.mp3");
    ui.replies = {take, RenamePromptReply{}};
    run.ExtendedRename(m_dir.path(), {S("a_1.mp3"), S("b_2.mp3")});
    EXPECT_EQ(files(), (QStringList{S("a_1.mp3"), S("b_2.mp3")}));
    ASSERT_EQ(ui.cached.size(), 1u); // Cancel keeps the second out
    EXPECT_EQ(ui.cached[0].name, S("taken.mp3"));
    // The entry pairs the new name with the path of the unchanged file, so the file can still be
    // found later.
    EXPECT_EQ(ui.cached[0].path, folder + S("a_1.mp3"));
    EXPECT_EQ(ui.cached[0].size, 5);
    EXPECT_EQ(ui.cached[0].folder, folder);
}

TEST_F(RenameRuns, AWalkedFileStopsTheWalkOnAbort)
{
    make(S("x_y.mp3"));
    removeUnderscores();
    // ExtendedRenameFile does not ask for options itself and is given a bare name. The options and
    // the current folder have to be in the state before it is called.
    ASSERT_TRUE(run.AskOptions());
    state.CurrentFolder = folder;
    run.ExtendedRenameFile(S("x_y.mp3"));
    EXPECT_EQ(files(), QStringList{S("x y.mp3")});
    EXPECT_EQ(state.SeparatorChoice, 0);
    // Set in the state and not in ui.options, because the options were already asked for and
    // copied.
    state.RenameOptions.PromptBeforeRename = true;
    RenamePromptReply abort;
    abort.result = PromptAbort;
    ui.replies = {abort};
    run.ExtendedRenameFile(S("x y.mp3"));
    // The method returns nothing, so this value is how the walk learns that it has to stop.
    EXPECT_EQ(state.SeparatorChoice, 3);
}

TEST_F(RenameRuns, AnUndoLogThatCannotBeEmptiedStopsTheRename)
{
    make(S("a.mp3"));
    prompts.inputs = {S("b.mp3")};
    // Another program holds the log.
    QSqlDatabase other = QSqlDatabase::addDatabase(S("QSQLITE"), S("holder"));
    other.setDatabaseName(program.path() + S("undoRen.db"));
    ASSERT_TRUE(other.open());
    QSqlQuery q(other);
    // An exclusive SQLite transaction keeps other connections from writing, so the run cannot
    // empty its log.
    ASSERT_TRUE(q.exec(S("BEGIN EXCLUSIVE")));
    // The log is emptied before the file is moved. The error therefore comes while a.mp3 still has
    // its old name, and no rename is left that undo would not know of.
    EXPECT_THROW(run.RenameOneFile(m_dir.path(), S("a.mp3")), TableError);
    q.exec(S("ROLLBACK"));
    // Qt wants queries and connection objects gone before removeDatabase, which otherwise warns
    // that the connection is still in use.
    q = QSqlQuery();
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(S("holder"));
    EXPECT_EQ(files(), QStringList{S("a.mp3")});
}

// ---- Global Rename over a folder tree ----

TEST_F(GlobalRenameTest, RenamesEveryMp3OfTheTreeAndUndoWorksFromAnywhere)
{
    makeTree();
    removeUnderscores();
    globalRename();
    // Hidden folders are walked as well, while notes_x.txt keeps its underscore because it is not
    // an mp3.
    EXPECT_EQ(tree(), (QStringList{S(".hidden/b 2.mp3"), S("a 1.mp3"), S("sub/c 3.mp3"),
                                   S("sub/deeper/d 4.mp3"), S("sub/notes_x.txt")}));
    EXPECT_FALSE(state.GlobalRenameActive);
    // The walk returns to the folder it started in. The canonical path is compared because the
    // temporary folder may be reached through a symbolic link.
    EXPECT_EQ(QDir::currentPath(), QDir(m_dir.path()).canonicalPath());
    EXPECT_EQ(undoLog().size(), 8);
    EXPECT_TRUE(ui.undoEnabled);

    // The log holds full paths, so undo must work from an unrelated current folder.
    QDir::setCurrent(QDir::tempPath());
    prompts.answers = {mbYes};
    run.UndoRename();
    EXPECT_EQ(tree(), (QStringList{S(".hidden/b_2.mp3"), S("a_1.mp3"), S("sub/c_3.mp3"),
                                   S("sub/deeper/d_4.mp3"), S("sub/notes_x.txt")}));
}

TEST_F(GlobalRenameTest, EveryFileOfTheWalkSeesTheTemplateListAsItIsThen)
{
    make(S("x_y.mp3"));
    make(S("z_w.mp3"));
    ui.options->FindReplace = true;
    ui.options->TemplateIndex = 0; // "artist - title", first in both lists
    ui.options->PromptBeforeRename = true;
    ui.onPrompt = [this] {
        // Just the first question rewrites the list, so the first file is judged by the old list
        // and the second by the new one.
        if (ui.requests.size() != 1)
            return;
        QFile list(program.path() + S("template"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        // With "artist_title" added, the second name has a template that matches it, and the
        // carriage returns must not become part of the templates.
        list.write("artist_title\r\nartist - title\r\n");
    };
    globalRename();
    ASSERT_EQ(ui.requests.size(), 2u);
    // The first name matched no template yet; the second is read with the list as rewritten.
    EXPECT_EQ(ui.requests[0].newText, ui.requests[0].oldText);
    // The order of the walk is not fixed, so the expected name is worked out from whichever file
    // came second: "z_w.mp3" gives "z - w.mp3".
    QString second = ui.requests[1].oldText;
    EXPECT_EQ(ui.requests[1].newText, second.replace(S("_"), S(" - ")));
}

TEST_F(GlobalRenameTest, AbortInASubFolderStopsEverythingAndKeepsWhatWasDone)
{
    makeTree();
    removeUnderscores();
    ui.options->PromptBeforeRename = true;
    RenamePromptReply take;
    take.result = PromptRename;
    take.newText = S("first.mp3");
    RenamePromptReply abort;
    abort.result = PromptAbort;
    ui.replies = {take, abort};
    globalRename();
    ASSERT_EQ(ui.requests.size(), 2u);
    // The file in the top folder was asked about first, and the Abort came at the first file below
    // it, so the other folders are unchanged.
    EXPECT_EQ(tree(), (QStringList{S(".hidden/b_2.mp3"), S("first.mp3"), S("sub/c_3.mp3"),
                                   S("sub/deeper/d_4.mp3"), S("sub/notes_x.txt")}));
    EXPECT_FALSE(state.GlobalRenameActive);
    EXPECT_EQ(QDir::currentPath(), QDir(m_dir.path()).canonicalPath());
    // The one rename done before the Abort keeps its pair and can still be undone.
    EXPECT_EQ(undoLog().size(), 2);
}

TEST_F(GlobalRenameTest, CancelledOptionsHaveAlreadyEmptiedTheLog)
{
    makeTree();
    UndoLog(catalogue).WritePair(S("/x/old"), S("/x/new"));
    ui.undoEnabled = true;
    // Stands for Cancel in the options dialog. Unlike an extended rename, a global one empties the
    // log before it asks, so the earlier undo is lost even though no file changes.
    ui.options.reset();
    globalRename();
    EXPECT_EQ(ui.optionDialogs, 1);
    EXPECT_TRUE(undoLog().isEmpty());
    EXPECT_FALSE(ui.undoEnabled);
    EXPECT_FALSE(state.GlobalRenameActive);
    EXPECT_EQ(tree().size(), 5);
}

} // namespace
