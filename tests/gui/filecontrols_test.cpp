/*
 * The drive, folder, file and filter controls are linked here over a real temporary folder. A
 * folder set in the folder list becomes the process's current folder and makes the file list read
 * again, the filter hands the file list its mask, and the drive box sends the folder list to a
 * folder on the chosen drive. The current folder is thus shared by the tests, and each puts it
 * back at the end. Signal spies count how often the lists announce a change.
 */
#include "platform/errors.h"
#include "platform/filelisting.h"
#include "platform/widgets/filecontrols.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vantuna;

namespace {

// Creates an empty file. ASSERT needs a void function and leaves only this helper, so a failure is
// recorded but the calling test runs on.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

QStringList texts(const QListWidget& list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i)->text();
    return out;
}

// Reads the names through the file list's own item(), which gives the text itself and not an item
// pointer as QListWidget does.
QStringList names(const FileListBox& list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i);
    return out;
}

// A folder Music with songs, playlists and sub-folders, and the four controls linked as the main
// window links them.
class FileControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Brought to the form in which the controls report folders, so that paths can be compared
        // as plain strings.
        base = normalizeFolder(tmp.path());
        music = joinPath(base, QStringLiteral("Music"));
        ASSERT_TRUE(QDir().mkpath(music));
        // Three of these match *.mp3, one hidden and one in upper case, which is the count of 3
        // the tests expect.
        for (const char* name : {"b.mp3", "A.MP3", ".hidden.mp3", "list.m3u", "x.pls", "t.txt"})
            touch(joinPath(music, QString::fromLatin1(name)));
        // folder.mp3 fits the mask but is a folder, so it must appear among the sub-folders and
        // not among the files.
        for (const char* name : {"sub1", "Sub2", ".cache", "folder.mp3"})
            ASSERT_TRUE(QDir(music).mkdir(QString::fromLatin1(name)));
        touch(joinPath(music, QStringLiteral("sub1/inner.mp3")));

        drive = new DriveComboBox(&window);
        dirs = new DirectoryListBox(&window);
        files = new FileListBox(&window);
        filter = new FilterComboBox(&window);
        drive->setDirList(dirs);
        dirs->setFileList(files);
        filter->setFileList(files);
        // Captions and masks alternate between the bars, giving two entries: MP3 with *.mp3 and
        // Playlist with *.pls;*.m3u.
        filter->setFilter(QStringLiteral("MP3|*.mp3|Playlist|*.pls;*.m3u"));
        window.resize(600, 400);
        // There is no layout, so the lists need a size of their own for mouse clicks to land on
        // their rows.
        dirs->setGeometry(0, 0, 200, 300);
        files->setGeometry(200, 0, 300, 300);
    }
    // Runs before the temporary folder is removed, so the process is no longer inside it by then.
    void TearDown() override { QDir::setCurrent(savedCurrent); }

    // Read when the fixture is constructed, before SetUp or a test can move the current folder.
    QString savedCurrent = QDir::currentPath();
    QTemporaryDir tmp;
    QString base, music;
    // Owns the four controls as their parent, so the pointers below are never deleted by hand.
    QWidget window;
    DriveComboBox* drive = nullptr;
    DirectoryListBox* dirs = nullptr;
    FileListBox* files = nullptr;
    FilterComboBox* filter = nullptr;
};

TEST_F(FileControlsTest, FolderChangeListsPathThenSubFoldersAndRereadsFiles)
{
    QSignalSpy changed(files, &FileListBox::changed);
    // The trailing separator is passed on purpose: the folder must come back without it.
    dirs->setDirectory(music + QDir::separator());

    EXPECT_EQ(dirs->Directory(), music);
    EXPECT_EQ(files->Directory(), music);
    EXPECT_EQ(QDir::toNativeSeparators(QDir::currentPath()), music);
    EXPECT_EQ(changed.count(), 1);

    // Rows 0 to directoryRow() hold the path from the root down to the folder itself, and its
    // sub-folders come after that.
    QStringList path = texts(*dirs).mid(0, dirs->directoryRow() + 1);
    EXPECT_EQ(path.first(), QDir::toNativeSeparators(QDir::rootPath()));
    EXPECT_EQ(path.last(), QStringLiteral("Music"));
    EXPECT_EQ(dirs->itemFolder(dirs->directoryRow()), music);
    EXPECT_EQ(dirs->itemFolder(dirs->directoryRow() - 1), base);
    // Sub-folders follow, sorted, the hidden one left out.
    EXPECT_EQ(texts(*dirs).mid(dirs->directoryRow() + 1),
              (QStringList{QStringLiteral("folder.mp3"), QStringLiteral("sub1"),
                           QStringLiteral("Sub2")}));
    EXPECT_EQ(dirs->currentRow(), dirs->directoryRow());

    // Bare names, hidden files and upper-case names included, folders left out.
    EXPECT_EQ(names(*files), (QStringList{QStringLiteral(".hidden.mp3"), QStringLiteral("A.MP3"),
                                          QStringLiteral("b.mp3")}));
}

// A failed change must leave folder, lists and current folder as they were. The spies start after
// the successful change, so they count nothing but the failures.
TEST_F(FileControlsTest, FolderThatCannotBeEnteredChangesNothing)
{
    dirs->setDirectory(music);
    const QStringList before = texts(*dirs);
    QSignalSpy changed(files, &FileListBox::changed);
    QSignalSpy moved(dirs, &DirectoryListBox::directoryChanged);

    // One path does not exist, the other is a file where a folder is needed.
    for (const QString& bad :
         {joinPath(music, QStringLiteral("missing")), joinPath(music, QStringLiteral("b.mp3"))}) {
        EXPECT_THROW(dirs->setDirectory(bad), IoError) << bad.toStdString();
        EXPECT_EQ(dirs->Directory(), music);
        EXPECT_EQ(texts(*dirs), before);
        EXPECT_EQ(files->count(), 3);
        EXPECT_EQ(QDir::toNativeSeparators(QDir::currentPath()), music);
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(moved.count(), 0);
}

// The root is the one folder reported with its separator, and as the whole path it sits in row 0.
TEST_F(FileControlsTest, RootHasItsSeparator)
{
    dirs->setDirectory(QDir::rootPath());
    EXPECT_EQ(dirs->Directory(), QDir::toNativeSeparators(QDir::rootPath()));
    EXPECT_EQ(dirs->directoryRow(), 0);
    EXPECT_EQ(drive->Drive(), QDir::toNativeSeparators(QDir::rootPath()));
}

TEST_F(FileControlsTest, EnterAndDoubleClickOpenAFolder)
{
    window.show();
    dirs->setDirectory(music);
    // The rows after the folder are folder.mp3, sub1 and Sub2, so an offset of 2 gives sub1.
    dirs->setCurrentRow(dirs->directoryRow() + 2); // sub1
    QTest::keyClick(dirs, Qt::Key_Return);
    EXPECT_EQ(dirs->Directory(), joinPath(music, QStringLiteral("sub1")));
    EXPECT_EQ(names(*files), QStringList{QStringLiteral("inner.mp3")});

    // Up again through the path.
    const int up = dirs->directoryRow() - 1;
    QCoreApplication::processEvents(); // the list lays its new items out later
    dirs->scrollToItem(dirs->item(up));
    // The rectangle is in viewport coordinates, so the clicks go to the viewport, and it is read
    // after scrolling because scrolling moves it.
    const QPoint at = dirs->visualItemRect(dirs->item(up)).center();
    // A single click only selects.
    QTest::mouseClick(dirs->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(dirs->Directory(), joinPath(music, QStringLiteral("sub1")));
    QTest::mouseDClick(dirs->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(dirs->Directory(), music);
}

TEST_F(FileControlsTest, FilterSetsTheMaskAndRereads)
{
    dirs->setDirectory(music);
    ASSERT_EQ(filter->count(), 2);
    EXPECT_EQ(filter->itemText(0), QStringLiteral("MP3"));
    EXPECT_EQ(filter->itemText(1), QStringLiteral("Playlist"));
    // The first entry applies from the start, before the user has chosen one.
    EXPECT_EQ(filter->Mask(), QStringLiteral("*.mp3"));

    QSignalSpy changed(files, &FileListBox::changed);
    filter->setCurrentIndex(1);
    EXPECT_EQ(filter->Mask(), QStringLiteral("*.pls;*.m3u"));
    EXPECT_EQ(files->Mask(), QStringLiteral("*.pls;*.m3u"));
    EXPECT_EQ(names(*files), (QStringList{QStringLiteral("list.m3u"), QStringLiteral("x.pls")}));
    EXPECT_EQ(changed.count(), 1);
}

// The failure comes out of setCurrentIndex itself, and both the chosen entry and the file list's
// mask must be back at their old values, or the box would name a filter the list does not use.
TEST_F(FileControlsTest, FilterChoiceInAFolderThatWentAwayKeepsTheMask)
{
    const QString sub = joinPath(music, QStringLiteral("sub1"));
    dirs->setDirectory(sub);
    // Steps out of sub1 first, since some systems refuse to remove a process's current folder.
    QDir::setCurrent(base);
    ASSERT_TRUE(QDir(sub).removeRecursively());
    EXPECT_THROW(filter->setCurrentIndex(1), IoError);
    EXPECT_EQ(filter->currentIndex(), 0);
    EXPECT_EQ(files->Mask(), QStringLiteral("*.mp3"));
}

TEST_F(FileControlsTest, ClickShiftClickCtrlClickSelect)
{
    window.show();
    dirs->setDirectory(music);
    QSignalSpy clicked(files, &FileListBox::selectionClicked);
    // Finds the centre of a row from the current layout, so the window has to be shown before it
    // is used.
    const auto rowAt = [&](int row) {
        return files->visualRect(files->model()->index(row, 0)).center();
    };

    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, rowAt(0));
    EXPECT_EQ(files->selectedCount(), 1);
    // Shift extends from row 0 to row 2 for three selected; Ctrl then takes row 1 out again,
    // leaving .hidden.mp3 and b.mp3.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowAt(2));
    EXPECT_EQ(files->selectedCount(), 3);
    QTest::mouseClick(files->viewport(), Qt::LeftButton, Qt::ControlModifier, rowAt(1));
    EXPECT_EQ(files->selectedCount(), 2);
    EXPECT_EQ(files->selectedNames(),
              (QStringList{QStringLiteral(".hidden.mp3"), QStringLiteral("b.mp3")}));
    // A lower bound, because one click may raise the signal more than once.
    EXPECT_GE(clicked.count(), 3);

    // Keys that move the selection count as well.
    clicked.clear();
    QTest::keyClick(files, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_GE(clicked.count(), 1);
}

TEST_F(FileControlsTest, SelectAllIsOneRangeAndEmptyListStaysQuiet)
{
    dirs->setDirectory(joinPath(music, QStringLiteral("Sub2")));
    QSignalSpy clicked(files, &FileListBox::selectionClicked);
    files->selectAllItems();
    // Sub2 has no files, so selecting all selects nothing and must not announce a click either.
    EXPECT_EQ(files->selectedCount(), 0);
    EXPECT_EQ(clicked.count(), 0);

    dirs->setDirectory(music);
    files->selectAllItems();
    // One range instead of one per row keeps the cost of a large list down.
    EXPECT_EQ(files->selectionModel()->selection().size(), 1);
    EXPECT_EQ(files->selectedCount(), 3);
    // Painting must be on again afterwards, or the list would stay frozen on screen.
    EXPECT_TRUE(files->updatesEnabled());

    // A re-read leaves nothing selected.
    files->Reread();
    EXPECT_EQ(files->selectedCount(), 0);
    EXPECT_EQ(files->currentRow(), -1);
}

TEST_F(FileControlsTest, CurrentItemChangeRaisesChange)
{
    dirs->setDirectory(music);
    QSignalSpy changed(files, &FileListBox::changed);
    files->setCurrentIndex(files->model()->index(1, 0));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(files->currentRow(), 1);
}

TEST_F(FileControlsTest, FirstShowListsAndMakesThePanelFolderCurrent)
{
    dirs->setDirectory(music);
    QDir::setCurrent(base); // as start-up does when it checks the retained folders
    // Started after the folder was set, so it counts the reading caused by the first show and
    // proves that showing again causes none.
    QSignalSpy changed(files, &FileListBox::changed);
    window.show();
    EXPECT_EQ(QDir::toNativeSeparators(QDir::currentPath()), music);
    EXPECT_EQ(changed.count(), 1);
    window.hide();
    window.show();
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(FileControlsTest, DriveBoxListsTheRootFirstAndFollowsTheFolder)
{
    QStringList roots = drive->drives();
    ASSERT_FALSE(roots.isEmpty());
    EXPECT_EQ(roots.first(), QDir::toNativeSeparators(QDir::rootPath()));
    // removeDuplicates returns how many entries it took out, so 0 means each root was listed once.
    EXPECT_EQ(roots.removeDuplicates(), 0);

    dirs->setDirectory(music);
    EXPECT_TRUE(music.startsWith(drive->Drive()));

    // Choosing the drive again goes to the folder last shown on it, or to its root once that
    // folder is gone.
    const QString sub = joinPath(music, QStringLiteral("sub1"));
    dirs->setDirectory(sub);
    // Emitted by hand because setting the same index from code raises no signal, while a user's
    // choice of the same entry does.
    emit drive->activated(drive->currentIndex());
    EXPECT_EQ(dirs->Directory(), sub);
    QDir::setCurrent(base);
    ASSERT_TRUE(QDir(sub).removeRecursively());
    emit drive->activated(drive->currentIndex());
    EXPECT_EQ(dirs->Directory(), drive->Drive());
}

} // namespace

namespace {

TEST(FileControlsStart, AFolderThatIsGoneNeverStopsTheWindow)
{
    const QString saved = QDir::currentPath();
    test::ScriptedPrompter prompts;
    {
        // Started in a folder that was removed: the panel opens at home.
        QTemporaryDir gone;
        // The process now stands in a folder that is about to vanish, as if the program had been
        // started there.
        ASSERT_TRUE(QDir::setCurrent(gone.path()));
        ASSERT_TRUE(gone.remove());
        DirectoryListBox dirs;
        FileListBox files;
        EXPECT_EQ(dirs.Directory(), normalizeFolder(QDir::homePath()));
        EXPECT_EQ(files.Directory(), normalizeFolder(QDir::homePath()));
    }
    {
        // The folder goes away before the window first shows: reported, not thrown.
        QTemporaryDir dir;
        QWidget window;
        auto* files = new FileListBox(&window);
        // No folder list is involved here: the file list holds the path on its own and finds it
        // missing when it is first shown.
        files->setDirectory(dir.path());
        ASSERT_TRUE(QDir::setCurrent(saved));
        ASSERT_TRUE(dir.remove());
        // The failure arises inside Qt's show handling, where an exception must not escape, so it
        // has to arrive as a prompt.
        EXPECT_NO_THROW(window.show());
        ASSERT_EQ(prompts.texts(QStringLiteral("error")).size(), 1);
        EXPECT_TRUE(prompts.texts(QStringLiteral("error"))
                        .first()
                        .contains(QDir::toNativeSeparators(dir.path())));
    }
    QDir::setCurrent(saved);
}

} // namespace
