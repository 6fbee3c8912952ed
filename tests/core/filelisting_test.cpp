/*
 * Runs the listing, path, erase, selection and command-state functions against real temporary
 * folders and small tables of cases. FolderFixture fills a new folder for each test that uses it,
 * so one test's files never reach another. Expected lists are written in the order of
 * fileNameLess, so the listing checks test the order as well as the content. The tests that move
 * the process's current folder hold a CurrentFolderGuard, because that folder is shared by the
 * whole process.
 */
#include "catalogue/filecommands.h"
#include "platform/errors.h"
#include "platform/filelisting.h"

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QStringListModel>
#include <QTemporaryDir>

#include <cstdio>
#include <gtest/gtest.h>

using namespace vantuna;

namespace {

// Leaves an empty file at path. A failed ASSERT returns from this helper only, so a test body that
// calls it goes on, with the failure recorded.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Restores the process's current folder, which the code under test moves.
class CurrentFolderGuard
{
public:
    ~CurrentFolderGuard() { QDir::setCurrent(m_saved); }

private:
    // Read when the guard is constructed, so the guard must be created before the first
    // QDir::setCurrent of the test.
    QString m_saved = QDir::currentPath();
};

// A folder with songs in mixed case, hidden and read-only files, playlists, other files and
// things that are not files.
class FolderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // half-filled folder.
        ASSERT_TRUE(dir.isValid());
        // The last name, "mp3", has no dot: "*.mp3" must pass it over while the empty mask must
        // list it.
        for (const char* name : {"song.mp3", "SONG2.MP3", ".hidden.mp3", "readonly.mp3", "list.pls",
                                 "List.M3U", "notes.txt", "mp3"})
            touch(dir.filePath(QString::fromLatin1(name)));
        // Taking the write permission away must not drop the file from the listing.
        QFile::setPermissions(dir.filePath(QStringLiteral("readonly.mp3")),
                              QFile::ReadOwner | QFile::ReadUser);
        // Its name fits "*.mp3" but it is a folder, so it belongs in the sub-folder list and never
        // in the file list.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.mp3")));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".hiddenfolder")));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Beta")));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("alpha")));
#ifndef Q_OS_WIN
        // A link whose target is gone is no file anyone can open.
        ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")),
                                dir.filePath(QStringLiteral("dangling.mp3"))));
#endif
    }
    QTemporaryDir dir;
};

struct MaskCase
{
    const char* mask;
    QStringList expected;
};

TEST_F(FolderFixture, ListsFilesByMaskIgnoringCase)
{
    // Mask parts are split at semicolons, trimmed, and dropped when empty, so " *.PLS ; ;*.m3u "
    // works like "*.pls;*.m3u". The result is sorted as one list, not part by part: List.M3U comes
    // before list.pls although *.pls is named first. The empty mask takes every file. SONG2.MP3
    // follows song.mp3 because '2' sorts after '.'.
    const MaskCase cases[] = {
        {"*.mp3", {".hidden.mp3", "readonly.mp3", "song.mp3", "SONG2.MP3"}},
        {"*.MP3", {".hidden.mp3", "readonly.mp3", "song.mp3", "SONG2.MP3"}},
        {"*.pls;*.m3u", {"List.M3U", "list.pls"}},
        {" *.PLS ; ;*.m3u ", {"List.M3U", "list.pls"}},
        {"song*", {"song.mp3", "SONG2.MP3"}},
        {"*.wav", {}},
        {"",
         {".hidden.mp3", "List.M3U", "list.pls", "mp3", "notes.txt", "readonly.mp3", "song.mp3",
          "SONG2.MP3"}},
    };
    for (const MaskCase& c : cases)
        EXPECT_EQ(listMatchingFiles(dir.path(), QString::fromLatin1(c.mask)), c.expected)
            << "mask " << c.mask;
}

// Sub-folders are sorted without regard to case, so alpha precedes Beta. The dot folder is left
// out, whereas the file listing does include .hidden.mp3.
TEST_F(FolderFixture, ListsVisibleSubFoldersOnly)
{
    EXPECT_EQ(listSubFolders(dir.path()),
              (QStringList{QStringLiteral("alpha"), QStringLiteral("Beta"),
                           QStringLiteral("folder.mp3")}));
}

TEST(FileListing, MissingFolderListsNothing)
{
    QTemporaryDir dir;
    EXPECT_TRUE(listMatchingFiles(dir.filePath(QStringLiteral("missing")), Mp3Mask).isEmpty());
    // An empty folder name must list nothing. QDir reads an empty path as the current folder, so
    // passing it straight on would list whatever folder the process happens to be in.
    EXPECT_TRUE(listMatchingFiles(QString(), Mp3Mask).isEmpty());
    EXPECT_TRUE(listSubFolders(dir.filePath(QStringLiteral("missing"))).isEmpty());
}

TEST(FileListing, OrderIgnoresCaseAndIsTotal)
{
    // Digits compare as characters, so "10" comes before "9". The underscore (0x5F) comes before
    // the letters because they compare as lower case ('a' is 0x61); compared as upper case ('A' is
    // 0x41) they would come first. Names equal but for case are settled by their code units,
    // capital first: A.mp3, a.mp3. Without that tie-break std::sort could leave such pairs in
    // either order.
    const QStringList expected{"10.mp3",
                               "9.mp3",
                               "_x.mp3",
                               "A.mp3",
                               "a.mp3",
                               "B.mp3",
                               "b.mp3",
                               "\u00c9t\u00e9.mp3",
                               "\u00e9t\u00e9.mp3"};
    QStringList names{"b.mp3",  "\u00e9t\u00e9.mp3", "B.mp3", "a.mp3", "_x.mp3", "A.mp3",
                      "10.mp3", "\u00c9t\u00e9.mp3", "9.mp3"};
    std::sort(names.begin(), names.end(), fileNameLess);
    EXPECT_EQ(names, expected);

    // The listing sorts the same way.
    QTemporaryDir dir;
    // Needs a file system that keeps A.mp3 and a.mp3 apart as two files.
    for (const QString& name : names)
        touch(dir.filePath(name));
    EXPECT_EQ(listMatchingFiles(dir.path(), Mp3Mask), expected);
}

#ifdef Q_OS_UNIX
// Names that are no valid UTF-8 cannot be listed; the listing counts those the mask takes.
TEST(FileListing, CountsTheNamesItCannotList)
{
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("good.mp3")));
    // The bytes 0xFF and 0xFE never occur in UTF-8. The files are made with fopen on raw bytes
    // because a QString could not carry these names unchanged.
    for (const char* raw : {"/bad\xff.mp3", "/BAD\xfe.MP3", "/bad\xff.txt"}) {
        FILE* f = std::fopen((QFile::encodeName(dir.path()) + raw).constData(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    // This name is valid UTF-8 beyond ASCII and belongs to a folder, so it must be neither listed
    // nor counted.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromUtf8("folder\xc3\xa9.mp3")));
    struct Case
    {
        const char* mask;
        QStringList listed;
        int passedOver;
    };
    // Only names that fit the mask are counted, again ignoring case: "*.mp3" passes over
    // bad\xff.mp3 and BAD\xfe.MP3, which makes 2, and "*.*" adds bad\xff.txt, which makes 3.
    // "*.txt" shows that the count can be above zero while the list is empty.
    const Case cases[] = {
        {"*.mp3", {QStringLiteral("good.mp3")}, 2},
        {"*.txt", {}, 1},
        {"*.*", {QStringLiteral("good.mp3")}, 3},
        {"*.pls", {}, 0},
    };
    for (const Case& c : cases) {
        // Starts at -1 so that the "*.pls" case proves that a count of 0 is really written.
        int passedOver = -1;
        EXPECT_EQ(listMatchingFiles(dir.path(), QString::fromLatin1(c.mask), &passedOver), c.listed)
            << c.mask;
        EXPECT_EQ(passedOver, c.passedOver) << c.mask;
    }
}
#endif

TEST(FileListing, SplitsMask)
{
    EXPECT_EQ(splitMask(QStringLiteral("*.pls;*.m3u")),
              (QStringList{QStringLiteral("*.pls"), QStringLiteral("*.m3u")}));
    // Blank parts are no masks, so a text made of separators and spaces gives an empty list.
    EXPECT_EQ(splitMask(QStringLiteral(";; ;")), QStringList());
}

TEST(FolderPaths, NormalizeKeepsNoClosingSeparatorButAtRoot)
{
    CurrentFolderGuard guard;
    QTemporaryDir dir;
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // Taken from currentPath and not from dir.path(), since the system may report the current
    // folder with links resolved, and the relative case is built on that spelling.
    const QString base = QDir::toNativeSeparators(QDir::currentPath());
    // The third case is cleaned as text alone, as neither a nor b exists: the doubled separator
    // collapses, "." goes, and "b/.." cancels out, leaving "/a". A relative name is completed with
    // the current folder, but an empty one stays empty.
    const struct
    {
        QString in;
        QString out;
    } cases[] = {
        {QDir::rootPath(), QDir::toNativeSeparators(QDir::rootPath())},
        {dir.path() + QStringLiteral("/"), QDir::toNativeSeparators(dir.path())},
        {dir.path() + QStringLiteral("//a/./b/.."), QDir::toNativeSeparators(dir.path() + "/a")},
        {QStringLiteral("sub"), base + QDir::separator() + QStringLiteral("sub")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizeFolder(c.in), c.out) << c.in.toStdString();
}

TEST(FolderPaths, JoinsWithoutDoubledSeparatorAtRoot)
{
    const QString sep = QDir::separator();
    // The root already ends in a separator, so none is added; "/music" gets one.
    EXPECT_EQ(joinPath(QStringLiteral("/"), QStringLiteral("a.mp3")), QStringLiteral("/a.mp3"));
    EXPECT_EQ(joinPath(QStringLiteral("/music"), QStringLiteral("a.mp3")),
              QStringLiteral("/music") + sep + QStringLiteral("a.mp3"));
}

TEST(FolderPaths, EnteringAFolderThatIsNotThereChangesNothing)
{
    CurrentFolderGuard guard;
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("file.mp3")));
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString before = QDir::currentPath();

    // One path that does not exist, one that is a file, and an empty one. Each must be refused by
    // canEnterFolder, make enterFolder throw IoError, and leave the current folder as it was.
    for (const QString& bad : {dir.filePath(QStringLiteral("missing")),
                               dir.filePath(QStringLiteral("file.mp3")), QString()}) {
        EXPECT_FALSE(canEnterFolder(bad));
        try {
            enterFolder(bad);
            ADD_FAILURE() << "entered " << bad.toStdString();
        } catch (const IoError& e) {
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(bad)));
        }
        EXPECT_EQ(QDir::currentPath(), before);
    }

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    EXPECT_TRUE(canEnterFolder(dir.filePath(QStringLiteral("sub"))));
    enterFolder(dir.filePath(QStringLiteral("sub")));
    // The current folder is compared with the canonical path because the temporary folder may
    // itself be reached through a link.
    EXPECT_EQ(QDir::currentPath(), QDir(dir.filePath(QStringLiteral("sub"))).canonicalPath());
}

TEST(EraseFile, ErasesOrNamesTheFileThatStays)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.mp3"));
    touch(file);
    eraseFile(file);
    EXPECT_FALSE(QFile::exists(file));

    // Gone already, and a non-empty folder where the file was: both are refused by name.
    const QString folder = dir.filePath(QStringLiteral("b.mp3"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("b.mp3")));
    touch(folder + QStringLiteral("/inside"));
    for (const QString& path : {file, folder}) {
        try {
            eraseFile(path);
            ADD_FAILURE() << "erased " << path.toStdString();
        } catch (const IoError& e) {
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(path)))
                << e.message().toStdString();
        }
    }
    // The refusal must also leave the folder's content alone.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/inside")));
}

TEST(Selection, RunsMergeOverlapsAndSort)
{
    QStringListModel model;
    model.setStringList(QStringList(10, QStringLiteral("x")));
    const auto range = [&](int a, int b) {
        return QItemSelectionRange(model.index(a), model.index(b));
    };
    QItemSelection selection;
    // Appending with << keeps the ranges as given, out of order and overlapping. Rows 0-2 and 2-3
    // share row 2, while 4 and 5 only touch their neighbours, yet all become one run.
    selection << range(7, 8) << range(0, 2) << range(2, 3) << range(5, 5) << range(4, 4);
    // Both ends of a run are included, so {0, 5} is 6 rows and {7, 8} is 2, together 8; row 2 is
    // counted once.
    const std::vector<std::pair<int, int>> expected{{0, 5}, {7, 8}};
    EXPECT_EQ(selectedRuns(selection), expected);
    EXPECT_EQ(selectedRowCount(selection), 8);
    EXPECT_EQ(selectedRows(selection), (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 8}));
    EXPECT_EQ(selectedRowCount(QItemSelection()), 0);
}

TEST_F(FolderFixture, ModelListsTheFolderAndSelectsAllInOneRange)
{
    FileListModel model;
    model.setFolder(dir.path());
    model.reread();
    // Without a setMask call the model lists the four MP3 files.
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.data(model.index(2)).toString(), QStringLiteral("song.mp3"));
    EXPECT_EQ(model.filePath(2), joinPath(dir.path(), QStringLiteral("song.mp3")));
    // Rows outside the list, above or below, give an empty string.
    EXPECT_EQ(model.name(99), QString());
    EXPECT_EQ(model.filePath(-1), QString());

    QItemSelectionModel selection(&model);
    // Selecting from the first to the last index keeps one range however long the list is.
    selection.select(QItemSelection(model.index(0), model.index(model.rowCount() - 1)),
                     QItemSelectionModel::Select);
    EXPECT_EQ(selection.selection().size(), 1);
    EXPECT_EQ(selectedRowCount(selection.selection()), 4);

    // A new mask re-reads only when asked, and the re-read clears the selection.
    model.setMask(QStringLiteral("*.pls;*.m3u"));
    EXPECT_EQ(model.rowCount(), 4);
    model.reread();
    EXPECT_EQ(model.names(), (QStringList{QStringLiteral("List.M3U"), QStringLiteral("list.pls")}));
    EXPECT_EQ(selectedRowCount(selection.selection()), 0);
}

struct RulesCase
{
    qsizetype selected;
    const char* mask;
    bool cdRom;
    FileCommandStates expected;
};

TEST(FileCommandRules, BySelectionMaskAndDrive)
{
    // {selection, mp3, write, global rename, clear counter}
    const RulesCase cases[] = {
        {0, "*.mp3", false, {false, false, false, true, true}},
        {0, "*.pls;*.m3u", false, {false, false, false, true, true}},
        {0, "*.mp3", true, {false, false, false, false, true}},
        {1, "*.mp3", false, {true, true, true, true, false}},
        {5, "*.pls;*.m3u", false, {true, false, true, true, false}},
        {5, "*.mp3", true, {true, true, false, false, false}},
        {5, "*.pls;*.m3u", true, {true, false, false, false, false}},
        // The mask is compared exactly.
        {2, "*.MP3", false, {true, false, true, true, false}},
    };
    for (const RulesCase& c : cases) {
        const FileCommandStates s =
            fileCommandRules(c.selected, QString::fromLatin1(c.mask), c.cdRom);
        const std::string where =
            std::to_string(c.selected) + " " + c.mask + (c.cdRom ? " cd-rom" : " disk");
        EXPECT_EQ(s.selectionCommands, c.expected.selectionCommands) << where;
        EXPECT_EQ(s.mp3Commands, c.expected.mp3Commands) << where;
        EXPECT_EQ(s.writeCommands, c.expected.writeCommands) << where;
        EXPECT_EQ(s.globalRename, c.expected.globalRename) << where;
        EXPECT_EQ(s.clearCounter, c.expected.clearCounter) << where;
    }
}

} // namespace
