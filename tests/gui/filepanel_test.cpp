/*
 * Drives the main window's file panel with simulated clicks, keys and menu triggers, then compares
 * the widgets, the disk and the catalogue with the expected outcome. The fixture fills a temporary
 * folder with four songs and two playlists, swaps the shell opener for a recording one, sets the
 * CD-ROM answer and opens the window on that folder. Tests script the answers to message boxes
 * before acting and read the boxes shown afterwards. Some run a table of cases against one window,
 * so they put lists, hooks and indicators back between cases. TearDown destroys the window before
 * it restores the process-wide settings.
 */
#include "app/mp3main.h"

#include "platform/errors.h"
#include "platform/filelisting.h"
#include "platform/shell.h"
#include "platform/widgets/application.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/filecontrols.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vantuna {
namespace {

// Opening for writing creates a missing file and empties an existing one. The assertion returns
// from this function only, so a failure is recorded but the calling test carries on.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Rows in the order the list shows them, so a comparison covers sorting as well as content.
QStringList names(const FileListBox& list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i);
    return out;
}

QStringList comboLines(const QComboBox& box)
{
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i);
    return out;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returning false afterwards lets the event go on to the widget, so counting does not stop
        // the painting it measures.
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// One recorded call of the shell opener, its fields in the order of the opener's parameters.
struct Opened
{
    QString file;
    QStringList arguments;
    QString folder;
    int showMode = 0;
};

// The main window over a fresh program folder, its file panel on a folder of songs and
// playlists; prompts answered by script, the shell recorded.
class FilePanelTest : public ::testing::Test
{
protected:
    // The files must exist before setDirectory lists the folder. The opener and the CD-ROM answer
    // are replaced before the window is built, so they already hold for whatever its start-up
    // does.
    void SetUp() override
    {
        ASSERT_TRUE(music.isValid());
        folder = normalizeFolder(music.path());
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3", "list.m3u", "x.pls"})
            touch(path(name));
        // The previous opener is kept for TearDown. The lambda captures the fixture by this
        // pointer, so it must not stay installed once the fixture is destroyed.
        m_previousOpener = setShellOpener([this](const QString& file, const QStringList& arguments,
                                                 const QString& folder, int showMode) {
            opened.push_back({file, arguments, folder, showMode});
        });
        setCdRomOverride(false);
        window = std::make_unique<Tmp3db>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        w().folderListBox->setDirectory(folder);
    }
    // The window goes first, while the recording opener and the CD-ROM override still stand. The
    // working folder is put back because choosing a folder moves it into the temporary one, which
    // is deleted when the members are destroyed after this.
    void TearDown() override
    {
        window.reset();
        setCdRomOverride(std::nullopt);
        setShellOpener(std::move(m_previousOpener));
        QDir::setCurrent(m_startFolder);
    }

    Tmp3db& w() { return *window; }
    QString path(const char* name) const { return joinPath(folder, QString::fromLatin1(name)); }
    QString makeFolder(const char* name)
    {
        const QString p = path(name);
        EXPECT_TRUE(QDir().mkpath(p));
        return p;
    }
    // Writes the five fields directly and refills the combo box to match, without going through
    // the button under test. QStringList::value gives an empty string past the end, so a shorter
    // list clears the remaining fields.
    void setRetained(const QStringList& entries)
    {
        w().catalogue.tSetup->edit();
        for (int i = 0; i < 5; ++i)
            w().catalogue.retainedFolderFields()[i]->setAsString(entries.value(i));
        w().catalogue.tSetup->post();
        w().ComboBoxDir->clear();
        w().ComboBoxDir->addItems(w().catalogue.RetainedFolders());
    }
    // Control toggles a row and leaves the others as they are, so successive calls build up a
    // selection and a second call on the same row takes it out again. The position is in viewport
    // coordinates, so the click goes to the viewport.
    void clickRow(int row, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        FileListBox* list = w().fileListBox;
        const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, at);
    }
    // Setting the index from code does not emit activated, which Qt reserves for a choice by the
    // user. The signal is therefore emitted by hand to reach the handler.
    void chooseRetained(int index)
    {
        w().ComboBoxDir->setCurrentIndex(index);
        emit w().ComboBoxDir->activated(index);
    }

    test::TempProgramFolder program;
    test::ScriptedPrompter prompts;
    QTemporaryDir music;
    QString folder;
    std::vector<Opened> opened;
    std::unique_ptr<Tmp3db> window;

private:
    // Read while the fixture is constructed, before SetUp opens the window and changes folders.
    QString m_startFolder = QDir::currentPath();
    ShellOpener m_previousOpener;
};

// --- Retained folders -------------------------------------------------------------------------

struct RememberCase
{
    const char* what;
    QStringList before;
    const char* remembered; // a sub-folder of the songs' folder
    QStringList after;      // "@" stands for the remembered folder's path
    // Whether the click is expected to post the set-up record; a folder already listed must cause
    // no write.
    bool written;
};

TEST_F(FilePanelTest, RememberFolderAddsNewFoldersFirstAndKeepsListedOnes)
{
    // These two names differ only in case. The second case below expects both to be listed, so the
    // comparison with existing entries has to be case-sensitive.
    const QString mp3Lower = makeFolder("Mp3");
    makeFolder("MP3");
    makeFolder("new");
    const RememberCase cases[] = {
        {"already listed keeps its place",
         {"/one", "/two", "@", "/four", "/five"},
         "new",
         {"/one", "/two", "@", "/four", "/five"},
         false},
        {"case differs: a new entry",
         {mp3Lower, "", "", "", ""},
         "MP3",
         {"@", mp3Lower, "", "", ""},
         true},
        {"five filled: the fifth drops",
         {"/one", "/two", "/three", "/four", "/five"},
         "new",
         {"@", "/one", "/two", "/three", "/four"},
         true},
        {"empty list", {"", "", "", "", ""}, "new", {"@", "", "", "", ""}, true},
        {"an empty entry is no match for a folder",
         {"", "/two", "", "", ""},
         "new",
         {"@", "", "/two", "", ""},
         true},
    };
    for (const RememberCase& c : cases) {
        const QString remembered = path(c.remembered);
        // Replaces only an entry that is exactly "@", so a path that merely contains the character
        // is left alone. Both the starting list and the expected one pass through here.
        const auto expand = [&](QStringList list) {
            list.replaceInStrings(QRegularExpression(QStringLiteral("^@$")), remembered);
            return list;
        };
        // Runs before the counting hook is installed, because it posts the same table and would
        // otherwise add one to the count.
        setRetained(expand(c.before));
        w().ComboBoxDir->clear(); // the refill must happen in every case
        int posts = 0;
        // The wrapper counts a post and then calls the hook it replaced, so the normal work after
        // a post still happens. It refers to locals of this pass, so the original must be back
        // before the pass ends.
        auto flush = w().catalogue.tSetup->afterPost;
        w().catalogue.tSetup->afterPost = [&](Table& t) {
            ++posts;
            if (flush)
                flush(t);
        };
        w().folderListBox->setDirectory(remembered);
        QTest::mouseClick(w().retainFolderButton, Qt::LeftButton);
        w().catalogue.tSetup->afterPost = flush;

        EXPECT_EQ(w().catalogue.RetainedFolders(), expand(c.after)) << c.what;
        EXPECT_EQ(comboLines(*w().ComboBoxDir), expand(c.after)) << c.what;
        // With /one to /five stored, remembering a new folder posts once and pushes /five out.
        // With the folder already third, nothing is posted and the order stays.
        EXPECT_EQ(posts, c.written ? 1 : 0) << c.what;
    }
}

TEST_F(FilePanelTest, ChoosingAnEmptyEntryOnlyRereadsTheList)
{
    // The folder is opened while still empty and late.mp3 is created afterwards. The file can
    // therefore appear in the list only if choosing the empty entry reads the folder again.
    const QString sub = makeFolder("sub");
    setRetained({folder, "", "", "", ""});
    w().folderListBox->setDirectory(sub);
    touch(joinPath(sub, QStringLiteral("late.mp3")));
    QSignalSpy changed(w().fileListBox, &FileListBox::changed);

    chooseRetained(1);
    EXPECT_EQ(w().folderListBox->Directory(), sub);
    EXPECT_EQ(names(*w().fileListBox), QStringList{QStringLiteral("late.mp3")});
    // Once for the re-read; the focus may then make the first item current.
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), w().fileListBox);

    // A folder entry goes there, moving the folder list, and leaves the retained order alone.
    chooseRetained(0);
    EXPECT_EQ(w().folderListBox->Directory(), folder);
    EXPECT_EQ(QDir::toNativeSeparators(QDir::currentPath()), folder);
    // The four songs; the two playlists in the same folder are hidden by the "*.mp3" mask.
    EXPECT_EQ(w().fileListBox->count(), 4);
    EXPECT_EQ(w().catalogue.RetainedFolders(), (QStringList{folder, "", "", "", ""}));
}

TEST_F(FilePanelTest, ChoosingAFolderThatIsGoneReportsItAndRereadsNothing)
{
    const QString gone = makeFolder("gone");
    setRetained({gone, "", "", "", ""});
    // Removed after it was stored, so the combo box still offers a path that no longer exists.
    ASSERT_TRUE(QDir(gone).removeRecursively());
    QSignalSpy changed(w().fileListBox, &FileListBox::changed);

    // The failure is shown before control returns into Qt: nothing escapes the signal.
    EXPECT_NO_THROW(chooseRetained(0));
    ASSERT_EQ(prompts.texts(QStringLiteral("error")).size(), 1);
    EXPECT_TRUE(prompts.texts(QStringLiteral("error")).first().contains(gone));
    // The panel stays on the folder it showed before the failed choice, and the list beside it is
    // not touched.
    EXPECT_EQ(w().folderListBox->Directory(), folder);
    EXPECT_EQ(changed.count(), 0);
}

// --- Enabling rules ---------------------------------------------------------------------------

const QStringList Tag1Controls{
    "Rename",          "BitBtn8", "BitBtn13",      "Rename1",
    "ExtendedRename1", "Delete1", "PlayDblClick1", "InfoandID3TagEditor1"};
// These four act on songs only: in the table below they are off for a playlist selection, whereas
// the eight names above are on for either type on a writable disk.
const QStringList Tag2Controls{"BitBtn10", "BitBtn11", "WritePlaylist1", "DecodeL3Dec1"};

// Looks for an action first and then for a push button of that object name. An unknown name
// records a failure, because the false returned alone would satisfy a test that expects the
// control to be off.
bool isEnabled(Tmp3db& w, const QString& name)
{
    if (auto* action = w.findChild<QAction*>(name))
        return action->isEnabled();
    if (auto* button = w.findChild<QPushButton*>(name))
        return button->isEnabled();
    ADD_FAILURE() << "no control " << name.toStdString();
    return false;
}

// One state of the panel with the controls and the counter text it must lead to. The cases run in
// order on the same window, so each also tests the change from the one before.
struct StateCase
{
    const char* what;
    int selected;
    int filter; // 0 "*.mp3", 1 "*.pls;*.m3u"
    bool cdRom;
    QStringList on; // the twelve Tag controls and globalRenameEntry not listed are off
    const char* counter;
};

TEST_F(FilePanelTest, CommandsFollowSelectionMaskAndDrive)
{
    const QStringList all = Tag1Controls + Tag2Controls;
    // What is left of the first group on a CD-ROM: Rename, Rename1, ExtendedRename1 and Delete1
    // drop out. RecursiveRename1 follows the drive alone and ignores the selection.
    const QStringList play{"BitBtn8", "BitBtn13", "PlayDblClick1", "InfoandID3TagEditor1"};
    const StateCase cases[] = {
        {"nothing selected", 0, 0, false, {"RecursiveRename1"}, ""},
        {"nothing selected on a CD-ROM", 0, 0, true, {}, ""},
        {"songs selected", 2, 0, false, all + QStringList{"RecursiveRename1"}, "2"},
        {"playlists selected", 2, 1, false, Tag1Controls + QStringList{"RecursiveRename1"}, "2"},
        {"songs on a CD-ROM", 3, 0, true, play + Tag2Controls, "3"},
        {"playlists on a CD-ROM", 1, 1, true, play, "1"},
        // Global Rename comes back once the drive is writable again.
        {"back on a disk", 0, 0, false, {"RecursiveRename1"}, ""},
    };
    for (const StateCase& c : cases) {
        // Changing the override does not tell the window anything by itself. The re-read below
        // makes it look again, and is called outright because setting the filter to the index it
        // already has sends no signal.
        setCdRomOverride(c.cdRom);
        w().filterComboBox->setCurrentIndex(c.filter);
        w().fileListBox->Reread();
        // Stale texts are planted after the re-read, so only the handling of the clicks that
        // follow can replace them. Without them, indicators that were never updated could pass.
        w().selectedCountIndicator->setText(QStringLiteral("9"));
        w().selectedTimeIndicator->setText(QStringLiteral("1:00"));
        w().selectedSizeIndicator->setText(QStringLiteral("1,000"));
        for (int row = 0; row < c.selected; ++row)
            clickRow(row);
        if (c.selected == 0) {
            // Selecting and deselecting again leaves nothing selected.
            clickRow(0);
            clickRow(0);
        }
        // Asserted first, since a click that missed its row would make the expectations below
        // meaningless. The playlist filter lists just two files, which limits how many rows such a
        // case can ask for.
        ASSERT_EQ(w().fileListBox->selectedCount(), c.selected) << c.what;
        for (const QString& name : all + QStringList{"RecursiveRename1"})
            EXPECT_EQ(isEnabled(w(), name), c.on.contains(name))
                << c.what << ": " << name.toStdString();
        EXPECT_EQ(w().selectedCountIndicator->text(), QString::fromLatin1(c.counter)) << c.what;
        EXPECT_EQ(w().selectedTimeIndicator->text(), QString()) << c.what;
        EXPECT_EQ(w().selectedSizeIndicator->text(), QString()) << c.what;
    }
}

TEST_F(FilePanelTest, KeysThatSelectUpdateTheCounter)
{
    w().fileListBox->setFocus();
    // The plain click selects row 0 and sets the anchor. Shift+Down then extends the selection to
    // row 1, which gives the count of 2 without another click.
    clickRow(0, Qt::NoModifier);
    QTest::keyClick(w().fileListBox, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(w().selectedCountIndicator->text(), QStringLiteral("2"));
}

// --- Select All -------------------------------------------------------------------------------

TEST_F(FilePanelTest, SelectAllOnAnEmptyListChangesNothing)
{
    w().folderListBox->setDirectory(makeFolder("empty"));
    // Made-up values that must survive both ways of starting the command, the button and the menu
    // entry. A handler that recounted an empty selection would overwrite them.
    w().selectedCountIndicator->setText(QStringLiteral("7"));
    w().selectedTimeIndicator->setText(QStringLiteral("1:00"));
    QTest::mouseClick(w().selectAllButton, Qt::LeftButton);
    w().selectAllEntry->trigger();
    EXPECT_EQ(w().selectedCountIndicator->text(), QStringLiteral("7"));
    EXPECT_EQ(w().selectedTimeIndicator->text(), QStringLiteral("1:00"));
    EXPECT_FALSE(isEnabled(w(), QStringLiteral("Rename")));
}

// A selection made row by row could send a change and a repaint for each file. With 500 added
// songs such a cost would show in the range count and in the paint count.
TEST_F(FilePanelTest, SelectAllSelectsOneRangeAndRepaintsOnce)
{
    for (int i = 0; i < 500; ++i)
        touch(joinPath(folder, QStringLiteral("song %1.mp3").arg(i)));
    w().fileListBox->Reread();
    PaintCounter paints;
    // An item view paints its rows on the viewport, so the filter goes there and not on the list
    // itself. The counter is destroyed before the window, and Qt drops a destroyed filter by
    // itself.
    w().fileListBox->viewport()->installEventFilter(&paints);

    QTest::qWait(30); // the new rows are laid out and painted
    paints.count = 0;
    QTest::mouseClick(w().selectAllButton, Qt::LeftButton);
    QTest::qWait(30);

    // This is the number of contiguous ranges, not of rows. The rows are counted on the next line:
    // the 500 new songs plus the 4 from SetUp make 504.
    EXPECT_EQ(w().fileListBox->selectionModel()->selection().size(), 1);
    EXPECT_EQ(w().fileListBox->selectedCount(), 504);
    EXPECT_EQ(w().selectedCountIndicator->text(), QStringLiteral("504"));
    EXPECT_TRUE(isEnabled(w(), QStringLiteral("BitBtn11")));
    EXPECT_LE(paints.count, 1);
    // Painting that had been left switched off would also keep the count low, so the test makes
    // sure updates are on again.
    EXPECT_TRUE(w().fileListBox->updatesEnabled());
}

// --- Delete -----------------------------------------------------------------------------------

TEST_F(FilePanelTest, DeleteAnsweredNoErasesNothing)
{
    // Rows 0 and 2 are a.mp3 and c.mp3, with b.mp3 left out between them.
    clickRow(0);
    clickRow(2);
    prompts.answers = {mbNo};
    QSignalSpy changed(w().fileListBox, &FileListBox::changed);
    w().deleteEntry->trigger();

    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("Delete these file(s)?"));
    EXPECT_EQ(prompts.shown[0].type, MsgType::Warning);
    EXPECT_EQ(prompts.shown[0].buttons, MsgButtons(mbYes | mbNo));
    EXPECT_TRUE(QFile::exists(path("a.mp3")));
    EXPECT_TRUE(QFile::exists(path("c.mp3")));
    // Refusing must not re-read the list either, which is why both rows are still selected.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(w().fileListBox->selectedCount(), 2);
}

TEST_F(FilePanelTest, DeleteAnsweredYesErasesTheSelectionOnly)
{
    // A catalogue record that points at a file about to be deleted. The count at the end of the
    // test shows that erasing the file leaves the record in place.
    w().catalogue.tMp3->append();
    w().catalogue.tMp3Title->setAsString(QStringLiteral("a"));
    w().catalogue.tMp3Artist->setAsString(QStringLiteral("artist"));
    w().catalogue.tMp3Path->setAsString(path("a.mp3"));
    w().catalogue.tMp3->post();

    clickRow(0);
    clickRow(2);
    prompts.answers = {mbYes};
    QSignalSpy changed(w().fileListBox, &FileListBox::changed);
    w().deleteEntry->trigger();

    EXPECT_FALSE(QFile::exists(path("a.mp3")));
    EXPECT_FALSE(QFile::exists(path("c.mp3")));
    EXPECT_TRUE(QFile::exists(path("b.mp3")));
    EXPECT_EQ(names(*w().fileListBox),
              (QStringList{QStringLiteral("b.mp3"), QStringLiteral("d.mp3")}));
    // A lower bound, because the list may report a change more than once while it is re-read and
    // takes the focus.
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(w().fileListBox->selectedCount(), 0);
    EXPECT_FALSE(isEnabled(w(), QStringLiteral("Delete1")));
    EXPECT_EQ(QApplication::focusWidget(), w().fileListBox);
    EXPECT_EQ(w().catalogue.tMp3->recordCount(), 1);
}

// The selection is a, b, c and only b is spoiled. So a.mp3 must be erased, b.mp3 reported and
// c.mp3 still there, which fixes both the order of erasing and the stop.
TEST_F(FilePanelTest, DeleteStopsAtTheFirstFileThatCannotBeErased)
{
    const struct
    {
        const char* what;
        void (*spoil)(const QString& path);
    } failures[] = {
        {"a folder in the file's place",
         [](const QString& p) {
             // A folder with something in it cannot be erased as a file, nor removed as an empty
             // folder, so the failure does not depend on how the erase is done.
             QFile::remove(p);
             QDir().mkpath(p);
             touch(p + QStringLiteral("/inside"));
         }},
        {"gone before the erase", [](const QString& p) { QFile::remove(p); }},
    };
    for (const auto& f : failures) {
        // The first case leaves b.mp3 as a folder, which cannot be opened for writing, so it is
        // skipped here. The next two statements turn it back into a file; on the first pass there
        // is no folder to remove.
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
            if (!QFileInfo(path(name)).isDir())
                touch(path(name));
        QDir(path("b.mp3")).removeRecursively();
        touch(path("b.mp3"));
        w().fileListBox->Reread();
        clickRow(0);
        clickRow(1);
        clickRow(2);
        // Spoiled after the rows were selected, so the list still offers the name while the disk
        // has changed beneath it.
        f.spoil(path("b.mp3"));
        prompts.answers = {mbYes};
        prompts.shown.clear();
        // Created after the re-read above, so that one is not counted.
        QSignalSpy changed(w().fileListBox, &FileListBox::changed);

        EXPECT_NO_THROW(w().deleteEntry->trigger()) << f.what;
        const QStringList errors = prompts.texts(QStringLiteral("error"));
        ASSERT_EQ(errors.size(), 1) << f.what;
        EXPECT_TRUE(errors.first().contains(path("b.mp3"))) << errors.first().toStdString();
        EXPECT_FALSE(QFile::exists(path("a.mp3"))) << f.what;
        EXPECT_TRUE(QFile::exists(path("c.mp3"))) << f.what;
        // Not re-read: the list still shows what was selected.
        EXPECT_EQ(changed.count(), 0) << f.what;
        EXPECT_EQ(w().fileListBox->item(0), QStringLiteral("a.mp3")) << f.what;
        EXPECT_EQ(w().fileListBox->selectedCount(), 3) << f.what;
    }
}

// --- Failures of handlers ----------------------------------------------------------------------

// Each way a command starts (a menu entry, a button, a list's signal, a grid signal, a key)
// shows its failure in the standard error box before control returns into Qt, and the program
// goes on.
TEST_F(FilePanelTest, EveryKindOfHandlerShowsItsFailureBeforeReturningIntoQt)
{
    const QString gone = makeFolder("gone");
    // Each case has spoil arrange a failure and act start the command that runs into it. The
    // functions capture the test's locals by reference and are called while those are alive.
    const struct
    {
        const char* what;
        std::function<void()> spoil;
        std::function<void()> act;
        const char* message; // a part of the error shown
    } cases[] = {
        {"menu entry",
         [&] {
             clickRow(0);
             QFile::remove(path("a.mp3"));
             QDir().mkpath(path("a.mp3"));
             touch(path("a.mp3") + QStringLiteral("/inside"));
             prompts.answers = {mbYes};
         },
         [&] { w().deleteEntry->trigger(); }, "a.mp3"},
        {"push button",
         [&] {
             // The hook runs as part of the post, so the exception passes through the table code
             // and the button's handler has to deal with it.
             w().catalogue.tSetup->afterPost = [](Table&) {
                 throw TableError(QStringLiteral("setup.db is held by another program"));
             };
         },
         [&] { w().retainFolderButton->click(); }, "held by another program"},
        {"list signal",
         [&] {
             setRetained({gone, "", "", "", ""});
             QDir(gone).removeRecursively();
         },
         [&] { chooseRetained(0); }, "gone"},
        {"grid signal",
         [&] {
             // Failing the post hands the error on to the caller. The new record is left unposted
             // with a Title, so the click on the column title meets a pending edit.
             w().catalogue.tMp3->onPostError = [](Table&, const TableError&) {
                 return DataAction::Fail;
             };
             w().catalogue.tMp3->append();
             w().catalogue.tMp3Title->setAsString(QStringLiteral("Song"));
         },
         [&] { emit w().catalogueGrid->titleClicked(0, QStringLiteral("Title")); }, ""},
        {"key",
         [&] {
             // This opener stays installed until TearDown restores the first one. The case is the
             // last in the table, so no other meets it.
             setShellOpener([](const QString& file, const QStringList&, const QString&, int) {
                 throw IoError(QStringLiteral("Cannot open \"%1\"").arg(file));
             });
             w().fileListBox->setCurrentIndex(w().fileListBox->model()->index(1, 0));
         },
         [&] { QTest::keyClick(w().fileListBox, Qt::Key_Return); }, "Cannot open"},
    };
    // Kept so that every pass can undo its hooks. Otherwise the throwing hook of the push button
    // case would break setRetained in the next one, as that posts the same table.
    const auto setupFlush = w().catalogue.tSetup->afterPost;
    const auto postError = w().catalogue.tMp3->onPostError;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        // Cleared between spoil and act, so the errors counted below come from the command alone.
        prompts.shown.clear();
        EXPECT_NO_THROW(c.act());
        w().catalogue.tSetup->afterPost = setupFlush;
        w().catalogue.tMp3->onPostError = postError;
        // The grid signal case leaves its record pending after the failed post. It is cancelled
        // here so that the refresh and the next case start from a table that is only browsing.
        if (w().catalogue.tMp3->state() != DataSetState::Browse)
            w().catalogue.tMp3->cancel();
        const QStringList errors = prompts.texts(QStringLiteral("error"));
        // An expectation and not an assertion, so the remaining cases still run; the test of the
        // size below then guards first() against an empty list.
        EXPECT_EQ(errors.size(), 1);
        if (errors.size() == 1) {
            EXPECT_TRUE(errors.first().contains(QLatin1String(c.message)))
                << errors.first().toStdString();
        }
        // The window goes on: a later command still runs.
        w().refreshEntry->trigger();
        EXPECT_GT(w().fileListBox->count(), 0);
    }
}

// --- Enter, Refresh ---------------------------------------------------------------------------

TEST_F(FilePanelTest, EnterOpensTheFocusedFileByItsFullPath)
{
    // Return with no current row must open nothing, though the list already holds files.
    QTest::keyClick(w().fileListBox, Qt::Key_Return);
    EXPECT_TRUE(opened.empty()) << "nothing is current yet";

    w().fileListBox->setCurrentIndex(w().fileListBox->model()->index(1, 0));
    // Escape goes through the same key handling and must not open the current file.
    QTest::keyClick(w().fileListBox, Qt::Key_Escape);
    EXPECT_TRUE(opened.empty());
    QTest::keyClick(w().fileListBox, Qt::Key_Return);
    QTest::keyClick(w().fileListBox, Qt::Key_Enter);
    // Return and the keypad's Enter are different key codes in Qt, and each has to open the file
    // once.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].file, path("b.mp3"));
    EXPECT_TRUE(opened[0].arguments.isEmpty());
    EXPECT_EQ(opened[0].folder, QString());
    EXPECT_EQ(opened[0].showMode, SW_SHOW);
}

TEST_F(FilePanelTest, RefreshRereadsAndAppliesTheRules)
{
    clickRow(0);
    ASSERT_TRUE(isEnabled(w(), QStringLiteral("Rename")));
    // Created behind the list's back, so only a re-read can show it. It sorts after the four songs
    // and lands at index 4.
    touch(path("e.mp3"));
    w().selectedTimeIndicator->setText(QStringLiteral("1:00"));
    w().refreshEntry->trigger();
    EXPECT_EQ(w().fileListBox->count(), 5);
    EXPECT_EQ(w().fileListBox->item(4), QStringLiteral("e.mp3"));
    EXPECT_FALSE(isEnabled(w(), QStringLiteral("Rename")));
    EXPECT_EQ(w().selectedTimeIndicator->text(), QString());
}

TEST_F(FilePanelTest, FilterStartsAtMp3AndListsPlaylistsOnChoice)
{
    ASSERT_EQ(w().filterComboBox->count(), 2);
    // The combo box and the list each hold a mask, and the two have to agree from the start.
    EXPECT_EQ(w().filterComboBox->Mask(), QStringLiteral("*.mp3"));
    EXPECT_EQ(w().fileListBox->Mask(), QStringLiteral("*.mp3"));
    w().filterComboBox->setCurrentIndex(1);
    EXPECT_EQ(names(*w().fileListBox),
              (QStringList{QStringLiteral("list.m3u"), QStringLiteral("x.pls")}));
}

} // namespace
} // namespace vantuna
