/*
 * Checks the program's main window, Tmp3db, from the outside: its menus, buttons and layout, its
 * start-up and closing, and its sorting, editing and file name templates. Apart from the hint
 * splitting test, the tests build the window through the fixture's open() or openShown(). Start-up
 * runs inside the window's constructor, so whatever it should find (files, seeded settings, the
 * upgrade hook) must be in place before that call. Afterwards the tests drive the window's actions
 * and handlers, then read its widgets, its catalogue tables and the messages gathered by the
 * scripted prompter.
 */
#include "app/mp3main.h"

#include "catalogue/catalogue.h"
#include "catalogue/columns.h"
#include "metadata/genres.h"
#include "platform/programfolder.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/filecontrols.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QTemporaryDir>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace vantuna {
namespace {

// Gives a test its own temporary program folder, a prompter that records what would have been
// shown, and at most one window at a time after open() returns. The window stays null until open()
// is called, so helpers that dereference it need that call first.
class MainWindowTest : public ::testing::Test
{
protected:
    // The current folder belongs to the whole process, not to one test, so it is noted here and
    // put back in TearDown().
    void SetUp() override { m_startFolder = QDir::currentPath(); }
    void TearDown() override
    {
        // Destroyed by hand so that the window ends while the hook, the prompter and the temporary
        // folder still exist, and before the current folder is switched back.
        window.reset();
        // The hook is a static member and outlives the window. One test stores a lambda that holds
        // references to its own locals, which would dangle if a later test's start-up called it.
        Tmp3db::upgradeDialog = nullptr;
        QDir::setCurrent(m_startFolder);
    }

    Tmp3db& open()
    {
        // The new window is fully constructed before the assignment destroys a previous one, so a
        // second open() has two windows alive for a moment. A test that must replace the database
        // files between two windows calls window.reset() itself first.
        window = std::make_unique<Tmp3db>();
        return *window;
    }
    // For tests that depend on real geometry, visibility or focus. The wait is checked with EXPECT
    // because the ASSERT macros return without a value and so cannot be used in a function that
    // returns a reference.
    Tmp3db& openShown()
    {
        open();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }
    // Joins the two strings with no separator of its own, so it relies on ProgramFolder() ending
    // in one.
    QString inFolder(const QString& name) const { return ProgramFolder() + name; }
    // Opening with WriteOnly replaces existing content. A failed ASSERT here leaves only this
    // helper: the failure is recorded, but the calling test goes on.
    void writeFile(const QString& name, const QByteArray& data = "x")
    {
        QFile file(inFolder(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    // Occupies a file's name with a folder, which gives the tests a portable way to make erasing
    // that name fail without touching permissions.
    void makeNonEmptyFolder(const QString& name)
    {
        ASSERT_TRUE(QDir().mkpath(inFolder(name)));
        QFile file(inFolder(name) + QStringLiteral("/inside"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Adds the record through the window's own table, so the same handlers run as for a user's
    // entry. Title, artist and location together form the unique key: a second call with the same
    // three values would make post() throw, while changing just one of them is enough to be
    // accepted.
    void addSong(const QString& title, const QString& artist, const QString& where)
    {
        Tmp3db& w = *window;
        w.catalogue.tMp3->append();
        w.catalogue.tMp3Title->setAsString(title);
        w.catalogue.tMp3Artist->setAsString(artist);
        w.catalogue.tMp3Where->setAsString(where);
        w.catalogue.tMp3->post();
    }

    // Members are destroyed in reverse order of declaration, so keeping these two above the window
    // guarantees that they outlive it.
    test::TempProgramFolder folder;
    test::ScriptedPrompter prompter;
    std::unique_ptr<Tmp3db> window;

private:
    QString m_startFolder;
};

// One expected row of a menu. The menu and name members are Qt object names used for the lookup,
// and hint holds the text without the leading "|" that the stored property has. For a separator
// only menu and name are compared, so its other values are fillers.
struct MenuEntry
{
    const char* menu;
    const char* name;
    const char* caption; // nullptr for a separator
    QKeySequence shortcut;
    int tag;
    const char* hint;
};

// Stands for "no shortcut": an empty sequence compares equal to that of an action without one. It
// has to stay above kMenu, since objects in one source file are initialised in the order of their
// definition and the table copies it.
const QKeySequence none;
// Takes a QKeyCombination so that a plain key such as Qt::Key_F2, which converts implicitly, and a
// combination such as Qt::CTRL | Qt::Key_F2 go through the same call.
QKeySequence keys(QKeyCombination combination)
{
    return QKeySequence(combination);
}

// Every entry of every menu, in menu order.
const MenuEntry kMenu[] = {
    {"File1", "Rename1", "&Rename", keys(Qt::Key_F2), 1, "Rename a File"},
    {"File1", "ExtendedRename1", "&Extended Rename", keys(Qt::CTRL | Qt::Key_F2), 1,
     "Rename file(s) based on advanced criteria"},
    {"File1", "RecursiveRename1", "Global Rename", keys(Qt::CTRL | Qt::SHIFT | Qt::Key_F2), 0,
     "Perform Extended Rename, by including current Folder and all Sub-folders"},
    {"File1", "UndoRename1", "&Undo Rename", keys(Qt::CTRL | Qt::Key_Z), 0,
     "Restore original filenames even after a multiple rename"},
    {"File1", "Delete1", "&Delete", keys(Qt::SHIFT | Qt::Key_Delete), 1, "Delete file(s)"},
    {"File1", "PlayDblClick1", "&Play", none, 1, "Play selection(s)"},
    {"File1", "WritePlaylist1", "&Write Playlist", none, 2,
     "Write selections to a playlist file that can be loaded and played via the File Box"},
    {"File1", "DecodeL3Dec1", "Decode (&L3Dec)", none, 2,
     "Decode mp3's (with L3Dec) to a directory of your choice"},
    {"File1", "N3", nullptr, none, 0, nullptr},
    {"File1", "Refresh1", "&Refresh", keys(Qt::Key_F5), 0, "Refresh the File List Box"},
    {"File1", "SelectAll1", "Select &All", keys(Qt::CTRL | Qt::Key_A), 0, "Select All files"},
    {"File1", "InfoandID3TagEditor1", "&Info and ID3 Tag Editor", keys(Qt::CTRL | Qt::Key_I), 1,
     "Info and ID3 Tag Editor"},
    {"File1", "ImporttoVantuna1", "&Import Files to Vantuna", none, 0,
     "Import to Vantuna (Dialog Box)"},
    {"File1", "N1", nullptr, none, 0, nullptr},
    {"File1", "Exit1", "E&xit", none, 0, "Exit Vantuna"},
    {"Tools1", "Jump1", "&Jump", keys(Qt::Key_F4), 0,
     "Jump to a field starting with character(s) you type in, depending on the Sort Order"},
    {"Tools1", "FindText1", "&Find Text", keys(Qt::CTRL | Qt::Key_F), 0,
     "Find ANY text in the Vantuna"},
    {"Tools1", "FindAgain1", "Find &Again", keys(Qt::Key_F3), 0, "Repeat the Text Find"},
    {"Tools1", "ReplaceWhere1", "&Replace Location", none, 0,
     "Replace a Location value throughout the Vantuna"},
    {"Tools1", "N4", nullptr, none, 0, nullptr},
    {"Tools1", "Importvnt1", "&Import Vnt", none, 0,
     "Import Vantuna data that was Exported by this program.  You will be prompted to enter a "
     "value for Location"},
    {"Tools1", "Exportvnt1", "&Export Vnt", none, 0,
     "Export a Vnt file (Vantuna Data File) that can be imported by someone else using Vantuna.  "
     "The Location field is not saved"},
    {"Tools1", "ExportHTML1", "Export &HTML", none, 0,
     "Export Vantuna to an HTML File (by Sort Order) - configure under Setup"},
    {"Tools1", "ExportASCII1", "Export &ASCII", none, 0,
     "Export Vantuna to an ASCII Text File (by Sort Order) - configure under Setup"},
    {"Tools1", "N5", nullptr, none, 0, nullptr},
    {"Tools1", "PrintPreview1", "&Print Preview", none, 0,
     "Preview a Report (by Sort Order) - configure under Setup"},
    {"Sort1", "SortByArtist1", "By &Artist", keys(Qt::SHIFT | Qt::Key_F1), 0,
     "Change Sort Order to Artist"},
    {"Sort1", "SortByTitle1", "By &Title", keys(Qt::SHIFT | Qt::Key_F2), 0,
     "Change Sort Order to Title"},
    {"Sort1", "SortByLocation1", "By &Location", keys(Qt::SHIFT | Qt::Key_F3), 0,
     "Change Sort Order to Location"},
    {"Sort1", "SortByAlbum1", "By &Album", keys(Qt::SHIFT | Qt::Key_F4), 0,
     "Change Sort Order to Album"},
    {"Sort1", "SortByGenre1", "By &Genre", keys(Qt::SHIFT | Qt::Key_F5), 0,
     "Change Sort Order to Genre"},
    {"Sort1", "SortByYear1", "By &Year", keys(Qt::SHIFT | Qt::Key_F6), 0,
     "Change Sort Order to Year"},
    {"Sort1", "SortByTime1", "By &Time", keys(Qt::SHIFT | Qt::Key_F7), 0,
     "Change Sort Order to Time"},
    {"Sort1", "SortByBitrate1", "By &Bitrate", keys(Qt::SHIFT | Qt::Key_F8), 0,
     "Change Sort Order to Bitrate"},
    {"Sort1", "SortByFrequency1", "By &Frequency", keys(Qt::SHIFT | Qt::Key_F9), 0,
     "Change Sort Order to Frequency"},
    {"Sort1", "SortBySize1", "By &Size", keys(Qt::SHIFT | Qt::Key_F10), 0,
     "Change Sort Order to Size"},
    {"Sort1", "SortByComment1", "By &Comment", keys(Qt::SHIFT | Qt::Key_F11), 0,
     "Change Sort Order to Comment"},
    {"Help1", "Hints1", "&Hints", none, 0, "Toggle the Hints System"},
    {"Help1", "Properties1", "&Properties", keys(Qt::CTRL | Qt::Key_F1), 0,
     "Bring up a Properties Box"},
    {"Help1", "About1", "&About", none, 0, "About Vantuna"},
};

// Works in three passes: the top-level bar, then each table row on its own, then the full list of
// names per menu. The last pass is what catches an entry that exists but is surplus or in the
// wrong place, which the row by row lookup cannot see.
TEST_F(MainWindowTest, MenuHoldsEveryEntryWithCaptionShortcutTagAndHint)
{
    Tmp3db& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Vantuna"));

    QStringList topLevel;
    for (QAction* action : w.mainMenu->actions())
        topLevel << action->objectName();
    EXPECT_EQ(topLevel, (QStringList{"File1", "Tools1", "Sort1", "SetupM", "Help1"}));
    const std::pair<const char*, const char*> menuCaptions[] = {
        {"File1", "&File"}, {"Tools1", "&Vantuna"}, {"Sort1", "S&ort"}, {"Help1", "&Help"}};
    for (const auto& [name, caption] : menuCaptions) {
        // A menu and the action that represents it in the bar share one object name, so the type
        // given to findChild is what selects the menu.
        auto* menu = w.findChild<QMenu*>(QString::fromLatin1(name));
        ASSERT_NE(menu, nullptr) << name;
        EXPECT_EQ(menu->title(), QString::fromLatin1(caption));
    }
    // Setup acts at once: a top-level entry without a menu of its own.
    EXPECT_EQ(w.setupEntry->text(), QStringLiteral("&Setup"));
    EXPECT_EQ(w.setupEntry->menu(), nullptr);

    QMap<QString, QStringList> order;
    for (const MenuEntry& e : kMenu) {
        SCOPED_TRACE(e.name);
        auto* menu = w.findChild<QMenu*>(QString::fromLatin1(e.menu));
        ASSERT_NE(menu, nullptr);
        // Recorded before the separator branch below leaves the iteration, because separators
        // count in the order too: File1 must show N3 between DecodeL3Dec1 and Refresh1.
        order[QString::fromLatin1(e.menu)] << QString::fromLatin1(e.name);
        auto* action = w.findChild<QAction*>(QString::fromLatin1(e.name));
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(menu->actions().contains(action));
        if (!e.caption) {
            EXPECT_TRUE(action->isSeparator());
            continue;
        }
        EXPECT_EQ(action->text(), QString::fromLatin1(e.caption));
        EXPECT_EQ(action->shortcut(), e.shortcut);
        EXPECT_EQ(action->property("Tag").toInt(), e.tag);
        // The property keeps the raw hint and the status tip its long part. For SelectAll1 the
        // property is "|Select All files" and the tip "Select All files".
        EXPECT_EQ(action->property("Hint").toString(), QLatin1Char('|') + QLatin1String(e.hint));
        EXPECT_EQ(action->statusTip(), QLatin1String(e.hint));
        EXPECT_TRUE(w.TaggedComponents().contains(action));
    }
    for (auto it = order.cbegin(); it != order.cend(); ++it) {
        QStringList names;
        for (QAction* action : w.findChild<QMenu*>(it.key())->actions())
            names << action->objectName();
        EXPECT_EQ(names, it.value()) << it.key().toStdString();
    }
}

// Pins down the state before any click. The exclusive group lets Qt uncheck the former sort entry
// when another is chosen, and its size ties the menu to the catalogue: a new column without a sort
// entry fails here. The checked entry, SortColumn and the table's index must agree from the start.
TEST_F(MainWindowTest, MenuStartsWithArtistOrderHintsOnAndUndoOff)
{
    Tmp3db& w = open();
    EXPECT_FALSE(w.undoRenameEntry->isEnabled());
    EXPECT_TRUE(w.hintsEntry->isCheckable());
    EXPECT_TRUE(w.hintsEntry->isChecked());
    ASSERT_NE(w.sortByArtistEntry->actionGroup(), nullptr);
    EXPECT_TRUE(w.sortByArtistEntry->actionGroup()->isExclusive());
    EXPECT_EQ(w.sortByArtistEntry->actionGroup()->actions().size(), CatalogueColumnCount);
    EXPECT_EQ(w.sortByArtistEntry->actionGroup()->checkedAction(), w.sortByArtistEntry);
    EXPECT_EQ(w.catalogue.SortColumn, colArtist);
    EXPECT_EQ(w.catalogue.tMp3->indexName(), QStringLiteral("i_Artist"));
}

// One expected button. The panel is the object name of the direct parent widget, so moving a
// button into a nested container fails the test even if it looks the same on screen. An empty
// caption means a button with a picture only, and picture says whether an icon must be set.
struct ButtonCase
{
    const char* name;
    const char* panel;
    const char* caption;
    int tag;
    const char* hint;
    bool picture;
};

const ButtonCase kButtons[] = {
    {"Rename", "Panel6", "&Rename", 1,
     "Rename one file, or bring up an Extended Rename Box if many files are selected", true},
    {"BitBtn8", "Panel6", "&Play", 1, "Play selection(s)", true},
    {"BitBtn10", "Panel6", "&Write PL", 2,
     "Write selections to a playlist file that can be loaded and played via the File Box", true},
    {"BitBtn11", "Panel6", "&Decode", 2, "Decode mp3's (with L3Dec) to a directory of your choice",
     true},
    {"BitBtn2", "Panel3", "", 0, "Add current path to the pathname retention list", true},
    {"import", "Panel3", "Import", 0, "Import to Vantuna (Dialog Box)", true},
    {"BitBtn7", "Panel3", "All", 0, "Select All files", false},
    {"BitBtn13", "Panel3", "", 1, "Info and ID3 Tag Editor", true},
    {"SpeedButton1", "Panel3", "", 0, "Minimize/Maximize File Controls", true},
    {"BitBtn3", "Panel8", "", 0, "Delete all Mp3's with a Location value", true},
    {"BitBtn4", "Panel8", "", 0, "KILL Vantuna!  This will remove ALL Records!", true},
    {"BitBtn1", "Panel8", "", 0,
     "Jump to a field starting with character(s) you type in, depending on the Sort Order", true},
    {"BitBtn5", "Panel8", "", 0, "Find ANY text in the Vantuna", true},
    {"BitBtn6", "Panel8", "", 0, "Repeat the Text Find", true},
    {"SpeedButton2", "Panel8", "", 0, "Shows Vantuna Stats from the Properties Box", true},
    {"BitBtn12", "Panel8", "", 0, "Minimize/Maximize the Vantuna Controls", true},
};

TEST_F(MainWindowTest, ButtonsCarryCaptionTagHintAndPicture)
{
    Tmp3db& w = open();
    for (const ButtonCase& b : kButtons) {
        SCOPED_TRACE(b.name);
        // Searching for the common base class finds push buttons and tool buttons alike by their
        // object name.
        auto* button = w.findChild<QAbstractButton*>(QString::fromLatin1(b.name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->parentWidget()->objectName(), QLatin1String(b.panel));
        EXPECT_EQ(button->text(), QLatin1String(b.caption));
        EXPECT_EQ(button->property("Tag").toInt(), b.tag);
        EXPECT_EQ(button->statusTip(), QLatin1String(b.hint));
        // The hints have no short part, so no pop-up tip.
        EXPECT_TRUE(button->toolTip().isEmpty());
        EXPECT_EQ(!button->icon().isNull(), b.picture);
        // Membership of TaggedComponents() is asserted just for push buttons; a row whose widget
        // is of another button class skips this check.
        if (qobject_cast<QPushButton*>(button)) {
            EXPECT_TRUE(w.TaggedComponents().contains(button));
        }
    }
}

// Needs the shown window, because the layouts hand out their final sizes when the window appears.
// The parent table compares direct parents, so together its rows describe the nesting, for example
// DriveComboBox1 in Panel10 in Panel7 in panel1 in ClientArea.
TEST_F(MainWindowTest, ControlsSitInTheirPanels)
{
    Tmp3db& w = openShown();
    const std::pair<const char*, const char*> parents[] = {
        {"panel1", "ClientArea"},
        {"Panel2", "ClientArea"},
        {"Panel7", "panel1"},
        {"Panel5", "panel1"},
        {"Panel6", "panel1"},
        {"Panel3", "panel1"},
        {"DirectoryListBox1", "Panel7"},
        {"Panel10", "Panel7"},
        {"DriveComboBox1", "Panel10"},
        {"FileListBox1", "Panel5"},
        {"ComboBoxDir", "Panel3"},
        {"FilterComboBox1", "Panel3"},
        {"Panel4", "Panel3"},
        {"Panel9", "Panel3"},
        {"Panel11", "Panel3"},
        {"DBGrid1", "Panel2"},
        {"Panel8", "Panel2"},
        {"ListBox1", "Panel2"},
        {"ListBox2", "Panel2"},
        {"DBNavigator1", "Panel8"},
        {"Panel12", "Panel8"},
        {"Panel13", "Panel8"},
    };
    for (const auto& [child, parent] : parents) {
        auto* widget = w.findChild<QWidget*>(QString::fromLatin1(child));
        ASSERT_NE(widget, nullptr) << child;
        EXPECT_EQ(widget->parentWidget()->objectName(), QLatin1String(parent)) << child;
    }
    EXPECT_EQ(w.filePanel->height(), 153);
    EXPECT_EQ(w.folderPanel->width(), 177);
    EXPECT_EQ(w.fileCommandPanel->width(), 80);
    EXPECT_EQ(w.fileBar->height(), 32);
    EXPECT_EQ(w.catalogueBar->height(), 33);
    EXPECT_EQ(w.catalogueNavigator->width(), 280);
    // The last item of the layout is the outermost control of the bar, so a widget appended after
    // the toggle would break this expectation.
    EXPECT_EQ(w.fileBar->layout()->itemAt(w.fileBar->layout()->count() - 1)->widget(),
              w.fileControlsToggle);
    EXPECT_EQ(w.catalogueBar->layout()->itemAt(w.catalogueBar->layout()->count() - 1)->widget(),
              w.catalogueControlsToggle);
    EXPECT_TRUE(w.templateListBox->isHidden());
    EXPECT_FALSE(
        w.templateListBox->isSortingEnabled()); // the templates keep the program's own order
    EXPECT_TRUE(w.folderNamesListBox->isHidden());
    EXPECT_EQ(w.fileListBox->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(w.ComboBoxDir->maxVisibleItems(), 5);
    for (QLabel* indicator :
         {w.selectedCountIndicator, w.selectedTimeIndicator, w.selectedSizeIndicator,
          w.catalogueTimeIndicator, w.catalogueSizeIndicator}) {
        EXPECT_EQ(indicator->frameShadow(), QFrame::Sunken)
            << indicator->objectName().toStdString();
        EXPECT_TRUE(indicator->text().isEmpty());
    }
    const char* navigatorHints[] = {
        "First mp3",      "Prior mp3",        "Next mp3",         "Last mp3",    "Add a New mp3",
        "Delete the mp3", "Edit Current mp3", "Save All Changes", "Cancel Edit", "Refresh Screen"};
    // The loop index is cast to NavigateBtn, so the hint texts above must stay in the order of
    // that enumeration: index 0 is "First mp3" and index 9 "Refresh Screen".
    for (int i = 0; i < 10; ++i) {
        QToolButton* button = w.catalogueNavigator->button(NavigateBtn(i));
        ASSERT_NE(button, nullptr);
        // A hint without "|" is pop-up tip and status text both.
        EXPECT_EQ(button->toolTip(), QLatin1String(navigatorHints[i]));
        EXPECT_EQ(button->statusTip(), QLatin1String(navigatorHints[i]));
    }
}

// The split is made at the first "|" only. "a|b|c" gives the short part "a" and the long part
// "b|c", a leading bar gives an empty short part, and a hint without a bar serves as both parts.
// The functions are static, so no window is opened.
TEST_F(MainWindowTest, HintParts)
{
    const struct
    {
        const char* hint;
        const char* shortPart;
        const char* longPart;
    } cases[] = {
        {"|Select All files", "", "Select All files"},
        {"Find: abc|Repeat the Text Find", "Find: abc", "Repeat the Text Find"},
        {"First mp3", "First mp3", "First mp3"},
        {"a|b|c", "a", "b|c"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tmp3db::ShortHint(QLatin1String(c.hint)), QLatin1String(c.shortPart)) << c.hint;
        EXPECT_EQ(Tmp3db::LongHint(QLatin1String(c.hint)), QLatin1String(c.longPart)) << c.hint;
    }
}

TEST_F(MainWindowTest, StatusBarFollowsHintsOnlyWhileChecked)
{
    Tmp3db& w = openShown();
    // Sends the event Qt itself uses for status tips, so the test does not depend on a real
    // pointer. A widget that does not handle it lets it climb through its parents up to the
    // window, which is where the hint reaches the status bar.
    auto hover = [](QWidget* widget) {
        QStatusTipEvent tip(widget->statusTip());
        QCoreApplication::sendEvent(widget, &tip);
    };
    hover(w.playButton);
    EXPECT_EQ(w.hintBar->currentMessage(), QStringLiteral("Play selection(s)"));
    // A highlighted menu entry shows its hint the same way.
    w.deleteEntry->showStatusText(w.mainMenu);
    EXPECT_EQ(w.hintBar->currentMessage(), QStringLiteral("Delete file(s)"));

    // With hints off, neither a button nor a menu entry may change the bar. The message already
    // there is kept, not cleared, which is why the text of the delete entry is still expected
    // after two other tips were sent.
    w.hintsEntry->trigger();
    EXPECT_FALSE(w.hintsEntry->isChecked());
    hover(w.deleteLocationButton);
    w.exitEntry->showStatusText(w.mainMenu);
    EXPECT_EQ(w.hintBar->currentMessage(), QStringLiteral("Delete file(s)"));

    // Calls the handler directly instead of triggering the action, so the handler must set the
    // check mark itself. Turning hints on writes nothing to the bar; the old message remains until
    // the next tip arrives.
    w.hintsClick();
    EXPECT_TRUE(w.hintsEntry->isChecked());
    EXPECT_EQ(w.hintBar->currentMessage(), QStringLiteral("Delete file(s)"));
    hover(w.deleteLocationButton);
    EXPECT_EQ(w.hintBar->currentMessage(),
              QStringLiteral("Delete all Mp3's with a Location value"));
}

// A toggle hides the other panel and gives its own panel the full height of the central widget.
// Heights are read straight after click() with no events processed in between, so the click
// handler must bring the layout up to date before it returns.
TEST_F(MainWindowTest, EachCollapseToggleUsedTwiceRestoresTheLayout)
{
    Tmp3db& w = openShown();
    // The file panel has a fixed height of 153, but this panel takes what the window leaves over,
    // so its height is measured first and used as the reference after both round trips.
    const int catalogueHeight = w.cataloguePanel->height();
    ASSERT_GT(catalogueHeight, 0);

    w.fileControlsToggle->click();
    EXPECT_TRUE(w.cataloguePanel->isHidden());
    EXPECT_GT(w.filePanel->height(), 153);
    EXPECT_EQ(w.filePanel->height(), w.centralWidget()->height());
    w.fileControlsToggle->click();
    EXPECT_FALSE(w.cataloguePanel->isHidden());
    EXPECT_EQ(w.filePanel->height(), 153);
    EXPECT_EQ(w.cataloguePanel->height(), catalogueHeight);

    w.catalogueControlsToggle->click();
    EXPECT_TRUE(w.filePanel->isHidden());
    EXPECT_EQ(w.cataloguePanel->height(), w.centralWidget()->height());
    w.catalogueControlsToggle->click();
    EXPECT_FALSE(w.filePanel->isHidden());
    EXPECT_EQ(w.filePanel->height(), 153);
    EXPECT_EQ(w.cataloguePanel->height(), catalogueHeight);
}

TEST_F(MainWindowTest, ClientAreaBelowTheMenuIs632By431WithTheStatusBarInside)
{
    // Asked before the window is shown, so that no frame and no outer minimum has acted yet.
    Tmp3db& w = open();
    EXPECT_EQ(w.width(), 632);
    // The menu bar lies inside the window's height and is taken off; the status bar is not, since
    // it counts as part of the 431. With a menu bar 22 high, the window would have to be 453 high.
    EXPECT_EQ(w.height() - w.mainMenu->sizeHint().height(), 431);
}

// The limit applies to the outer size, frame included, and to width and height separately: asking
// for 800 by 400 gives 800 by 480, and 500 by 700 gives 640 by 700.
TEST_F(MainWindowTest, OuterSizeNeverBelow640By480)
{
    Tmp3db& w = openShown();
    const struct
    {
        QSize asked;
        QSize outer;
    } cases[] = {
        {{500, 400}, {640, 480}},
        {{800, 400}, {800, 480}},
        {{500, 700}, {640, 700}},
        {{900, 600}, {900, 600}},
    };
    for (const auto& c : cases) {
        // resize() takes a size without the frame, so the frame is measured as outer minus inner
        // size and subtracted from the size asked for. It is measured again for each case.
        const QSize frame = w.frameGeometry().size() - w.size();
        w.resize(c.asked - frame);
        // Lets pending window events run, so that a correction of the size has taken effect before
        // it is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(w.frameGeometry().size(), c.outer) << c.asked.width() << "x" << c.asked.height();
    }
}

TEST_F(MainWindowTest, ExitClosesAndErasesTheTemporaryPlaylist)
{
    Tmp3db& w = openShown();
    writeFile(QStringLiteral("$$$PL.m3u"));
    w.exitEntry->trigger();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(QFileInfo::exists(inFolder(QStringLiteral("$$$PL.m3u"))));
    // Nothing was asked and nothing reported: the temporary playlist goes silently.
    EXPECT_TRUE(prompter.shown.empty());
}

// A missing playlist is the normal case and must not be reported as a failed erase. close()
// returns true only if the window accepted the close event.
TEST_F(MainWindowTest, ClosingWithoutATemporaryPlaylistJustCloses)
{
    Tmp3db& w = openShown();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(MainWindowTest, PlaylistThatCannotBeErasedKeepsTheWindowOpen)
{
    Tmp3db& w = openShown();
    // Even root cannot erase a folder that holds a file.
    makeNonEmptyFolder(QStringLiteral("$$$PL.m3u"));
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    const QStringList errors = prompter.texts(QStringLiteral("error"));
    ASSERT_EQ(errors.size(), 1);
    // Only the file name is looked for, because the rest of the message may carry the system's own
    // wording.
    EXPECT_TRUE(errors[0].contains(QStringLiteral("$$$PL.m3u"))) << errors[0].toStdString();

    // Once it can be erased, the next close succeeds.
    ASSERT_TRUE(QDir(inFolder(QStringLiteral("$$$PL.m3u"))).removeRecursively());
    writeFile(QStringLiteral("$$$PL.m3u"));
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(QFileInfo::exists(inFolder(QStringLiteral("$$$PL.m3u"))));
}

// Describes a start-up that succeeds in a fresh folder: the leftover file is gone, the catalogue
// and setup tables are open while tUndoRen stays closed, setup holds its single record, and the
// folder box has its five slots even though none is filled yet.
TEST_F(MainWindowTest, StartUpErasesSetupValAndFillsListsAndPickList)
{
    writeFile(QStringLiteral("setup.val"));
    Tmp3db& w = open();
    EXPECT_FALSE(QFileInfo::exists(inFolder(QStringLiteral("setup.val"))));
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(mp3db, &w);
    EXPECT_TRUE(w.catalogue.tMp3->active());
    EXPECT_TRUE(w.catalogue.tSetup->active());
    EXPECT_FALSE(w.catalogue.tUndoRen->active());
    EXPECT_EQ(w.catalogue.tSetup->recordCount(), 1);
    EXPECT_EQ(w.ComboBoxDir->count(), 5);
    EXPECT_TRUE(w.catalogue.SearchText.isEmpty());

    const int genre = w.catalogueGrid->columnOfField(QStringLiteral("Genre"));
    EXPECT_EQ(genre, 4);
    // Stops the test when the field is not found, since a negative index passed to at() below
    // would be out of range.
    ASSERT_GE(genre, 0);
    const QStringList pick = w.catalogueGrid->columns().at(genre).pickList;
    ASSERT_EQ(pick.size(), GenreCount);
    for (int i = 0; i < GenreCount; ++i)
        EXPECT_EQ(pick[i], GenreNames[i]);

    // The folder holds no smile.bmp here, so the picture must come from the built-in resource; the
    // size is used to recognise it.
    EXPECT_FALSE(w.SmileyBitmap.isNull());
    EXPECT_EQ(w.SmileyBitmap.size(), QPixmap(QStringLiteral(":/vantuna/smile.bmp")).size());
}

TEST_F(MainWindowTest, RetainedFoldersKeepTheirSlots)
{
    QTemporaryDir kept;
    {
        // Seeds the setup record through a catalogue of its own. The block ends its life before
        // the window opens the same files, so start-up reads values that were already posted.
        Catalogue seed(ProgramFolder());
        seed.CreateMissingFiles();
        seed.OpenTables();
        seed.tSetup->edit();
        seed.tSetupLd1->setAsString(kept.path());
        seed.tSetupLd2->setAsString(kept.path() + QStringLiteral("/gone"));
        seed.tSetupLd3->setAsString(kept.path());
        seed.tSetup->post();
    }
    Tmp3db& w = open();
    QStringList items;
    for (int i = 0; i < w.ComboBoxDir->count(); ++i)
        items << w.ComboBoxDir->itemText(i);
    // Slot two names a folder that does not exist and becomes an empty entry instead of being
    // dropped, so the third stays third. The repeated path is kept as well, and the two slots that
    // were not set are empty.
    EXPECT_EQ(items, (QStringList{kept.path(), QString(), kept.path(), QString(), QString()}));
}

TEST_F(MainWindowTest, RetainedFolderBoxShowsOnlyTheEntryLastChosen)
{
    QTemporaryDir first;
    QTemporaryDir second;
    {
        Catalogue seed(ProgramFolder());
        seed.CreateMissingFiles();
        seed.OpenTables();
        seed.tSetup->edit();
        seed.tSetupLd1->setAsString(first.path());
        seed.tSetupLd2->setAsString(second.path());
        seed.tSetup->post();
    }
    Tmp3db& w = openShown();
    // At start-up the panel is in the current folder, not in the first retained one.
    ASSERT_EQ(w.ComboBoxDir->count(), 5);
    EXPECT_EQ(w.ComboBoxDir->currentIndex(), -1);
    EXPECT_EQ(w.ComboBoxDir->currentText(), QString());

    w.ComboBoxDir->setCurrentIndex(1);
    // Qt emits activated() when a user picks an entry, not when setCurrentIndex() is called from
    // code, so the test sends the signal itself to reach the handler that changes folder.
    emit w.ComboBoxDir->activated(1);
    EXPECT_EQ(w.folderListBox->Directory(), second.path());
    EXPECT_EQ(w.ComboBoxDir->currentText(), second.path());

    // Remembering another folder refills the list, and again none of it is shown.
    QTemporaryDir third;
    w.folderListBox->setDirectory(third.path());
    w.retainFolderButton->click();
    EXPECT_EQ(w.ComboBoxDir->itemText(0), third.path());
    EXPECT_EQ(w.ComboBoxDir->currentIndex(), -1);
    EXPECT_EQ(w.ComboBoxDir->currentText(), QString());
}

TEST_F(MainWindowTest, SmileyComesFromTheProgramFolderWhenThere)
{
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    // Saved before open(), because the picture is chosen during start-up. Its unusual size of 7 by
    // 5 is the mark by which it is recognised.
    ASSERT_TRUE(image.save(inFolder(QStringLiteral("smile.bmp")), "BMP"));
    Tmp3db& w = open();
    EXPECT_EQ(w.SmileyBitmap.size(), QSize(7, 5));
}

// The presence of mp3new.db decides whether the upgrade hook runs. It must run once and before the
// tables open, and start-up must then carry on and open them.
TEST_F(MainWindowTest, UpgradeRunsBeforeAnyTableIsOpened)
{
    const struct
    {
        bool oldCatalogue;
        int calls;
    } cases[] = {{false, 0}, {true, 1}};
    // The case without the file has to come first: both cases share one program folder and nothing
    // here removes mp3new.db again.
    for (const auto& c : cases) {
        if (c.oldCatalogue)
            writeFile(QStringLiteral("mp3new.db"));
        int calls = 0;
        // Starts as true, so the later check passes only if the hook really ran and found both
        // tables closed.
        bool tablesOpen = true;
        Tmp3db::upgradeDialog = [&](Tmp3db& w) {
            ++calls;
            tablesOpen = w.catalogue.tMp3->active() || w.catalogue.tSetup->active();
        };
        Tmp3db& w = open();
        EXPECT_EQ(calls, c.calls);
        if (c.calls) {
            EXPECT_FALSE(tablesOpen);
        }
        EXPECT_TRUE(w.catalogue.tMp3->active());
    }
}

// The constructor has to deal with the failure itself: an exception leaving it would pass through
// make_unique and end the test. One error is recorded, the tables stay closed, and the folder box
// has no entries at all, against five after a normal start.
TEST_F(MainWindowTest, FailedStartUpStepIsShownAndTheRestSkipped)
{
    // A setup.val that cannot be erased: the first step fails.
    makeNonEmptyFolder(QStringLiteral("setup.val"));
    Tmp3db& w = open();
    const QStringList errors = prompter.texts(QStringLiteral("error"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("setup.val"))) << errors[0].toStdString();
    EXPECT_FALSE(w.catalogue.tMp3->active());
    EXPECT_FALSE(w.catalogue.tSetup->active());
    EXPECT_EQ(w.ComboBoxDir->count(), 0);
    // The window opens all the same.
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
}

// The catalogue checks its indexes when the table is opened, both the unique one behind the key
// and the plain ones used for sorting. Each case builds a fresh database, drops one index and
// expects the exact message and two closed tables.
TEST_F(MainWindowTest, CatalogueLackingAnIndexEndsStartUpWithItsMessage)
{
    const struct
    {
        const char* index;
        const char* problem;
    } cases[] = {{"mp3_primary", "its unique index on Title, Artist, Where is missing"},
                 {"i_Where", "index 'i_Where' is missing"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // Ends the previous window first so that its hold on the database is released before the
        // files are deleted. Clearing the prompter makes the count of one error below apply to
        // this case alone.
        window.reset();
        prompter.shown.clear();
        // The -wal and -shm files are SQLite's companions of the database. They go with it, so
        // that nothing of the old database is carried into the new one.
        for (const char* name : {"mp3.db", "mp3.db-wal", "mp3.db-shm"})
            QFile::remove(inFolder(QLatin1String(name)));
        Catalogue(ProgramFolder()).CreateMissingFiles();
        {
            // A named connection of its own, apart from those of the program. The surrounding
            // block matters: db and q must be gone before removeDatabase(), which otherwise finds
            // the connection still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "drop");
            db.setDatabaseName(inFolder(QStringLiteral("mp3.db")));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("DROP INDEX %1").arg(QLatin1String(c.index))));
            // Replacing the query with an empty one releases its statement, so that the connection
            // can be closed with nothing pending.
            q = QSqlQuery();
            db.close();
        }
        QSqlDatabase::removeDatabase("drop");
        Tmp3db& w = open();
        const QStringList errors = prompter.texts(QStringLiteral("error"));
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors[0],
                  QStringLiteral("Cannot open table %1: %2")
                      .arg(inFolder(QStringLiteral("mp3.db")), QLatin1String(c.problem)));
        EXPECT_FALSE(w.catalogue.tMp3->active());
        EXPECT_FALSE(w.catalogue.tSetup->active());
    }
}

TEST_F(MainWindowTest, SortMenuSetsTheColumnChecksTheEntryAndUsesItsIndex)
{
    Tmp3db& w = open();
    // Indexed by the column constants, so the entries must stand in the order of those constants
    // and not in the order of the Sort menu, where Artist comes before Title.
    QAction* entries[CatalogueColumnCount] = {
        w.sortByTitleEntry,     w.sortByArtistEntry, w.sortByLocationEntry, w.sortByAlbumEntry,
        w.sortByGenreEntry,     w.sortByYearEntry,   w.sortByTimeEntry,     w.sortByBitrateEntry,
        w.sortByFrequencyEntry, w.sortBySizeEntry,   w.sortByCommentEntry};
    // Artist is the order at start-up, so it comes last; beginning with Title makes each trigger a
    // real change, and a handler that did nothing could not pass unnoticed.
    for (int column : {colTitle, colLocation, colComment, colSize, colFrequency, colBitrate,
                       colTime, colYear, colGenre, colAlbum, colArtist}) {
        entries[column]->trigger();
        EXPECT_EQ(w.catalogue.SortColumn, column);
        EXPECT_EQ(w.SortGroup->checkedAction(), entries[column]);
        EXPECT_EQ(w.catalogue.tMp3->indexName(), ColumnTable[SortIndexNames][column]);
    }
    // By Title uses the primary index: an empty name.
    w.sortByTitleClick();
    EXPECT_TRUE(w.catalogue.tMp3->indexName().isEmpty());
}

// The field name decides the order, not the column number, which is 0 in all the cases. Names are
// those of the table's fields: "Where" and "Freq" are accepted, while the captions "Location" and
// "Frequency" are not.
TEST_F(MainWindowTest, TitleClickSortsByTheClickedField)
{
    Tmp3db& w = open();
    const struct
    {
        const char* field;
        int column;
        QAction* entry;
    } cases[] = {
        {"Where", colLocation, w.sortByLocationEntry},  {"Title", colTitle, w.sortByTitleEntry},
        {"Freq", colFrequency, w.sortByFrequencyEntry}, {"Size", colSize, w.sortBySizeEntry},
        {"Artist", colArtist, w.sortByArtistEntry},
    };
    // The list ends with Artist, and the loop further down relies on that: it expects the order to
    // still be colArtist after names that match no field.
    for (const auto& c : cases) {
        w.gridTitleClick(0, QLatin1String(c.field));
        EXPECT_EQ(w.catalogue.SortColumn, c.column) << c.field;
        EXPECT_EQ(w.SortGroup->checkedAction(), c.entry) << c.field;
        EXPECT_EQ(w.catalogue.tMp3->indexName(), ColumnTable[SortIndexNames][c.column]) << c.field;
    }
    // The comparison is exact: other spellings and the ":)" column keep the order.
    for (const char* field : {"", "where", "Location", "Frequency"}) {
        w.gridTitleClick(11, QLatin1String(field));
        EXPECT_EQ(w.catalogue.SortColumn, colArtist) << field;
        EXPECT_EQ(w.SortGroup->checkedAction(), w.sortByArtistEntry) << field;
    }
}

TEST_F(MainWindowTest, TitleClickOnTheSmileyColumnPostsAPendingEdit)
{
    Tmp3db& w = open();
    addSong(QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("cd1"));
    w.catalogue.tMp3->first();
    w.catalogue.tMp3->edit();
    w.catalogue.tMp3Album->setAsString(QStringLiteral("Changed"));
    w.gridTitleClick(11, QString());
    EXPECT_EQ(w.catalogue.tMp3->state(), DataSetState::Browse);
    EXPECT_EQ(w.catalogue.SortColumn, colArtist);
    // Refreshing and moving to the record again makes the check read the stored value instead of
    // what was left in the edit buffer.
    w.catalogue.tMp3->refresh();
    w.catalogue.tMp3->first();
    EXPECT_EQ(w.catalogue.tMp3Album->asString(), QStringLiteral("Changed"));
}

TEST_F(MainWindowTest, DuplicateKeyIsRefusedWithTheSaveErrorOnce)
{
    Tmp3db& w = open();
    addSong(QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("cd1"));
    w.catalogue.tMp3->append();
    w.catalogue.tMp3Title->setAsString(QStringLiteral("Song"));
    w.catalogue.tMp3Artist->setAsString(QStringLiteral("Band"));
    w.catalogue.tMp3Where->setAsString(QStringLiteral("cd1"));
    // The handler shows its message and then ends the post with AbortError, so the exception
    // carries no second message. The record stays in Insert state, which lets the user correct the
    // key or cancel.
    EXPECT_THROW(w.catalogue.tMp3->post(), AbortError);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].kind, QStringLiteral("message"));
    EXPECT_EQ(prompter.shown[0].text,
              QStringLiteral("Save Error.  Uniqueness violated - check for a possible duplicate"));
    EXPECT_EQ(prompter.shown[0].type, MsgType::Error);
    EXPECT_EQ(prompter.shown[0].buttons, MsgButtons(mbOK));
    EXPECT_EQ(w.catalogue.tMp3->state(), DataSetState::Insert);
    EXPECT_EQ(w.catalogue.tMp3->recordCount(), 1);
}

// Both songs share artist and location, so renaming "Other" to "Song" collides with the first
// record's key. Closing tries to post the pending edit, and a refusal must cancel the close
// without losing what was typed.
TEST_F(MainWindowTest, ClosingSavesAPendingEditOrStaysOpenWhenItIsRefused)
{
    Tmp3db& w = openShown();
    addSong(QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("cd1"));
    addSong(QStringLiteral("Other"), QStringLiteral("Band"), QStringLiteral("cd1"));
    ASSERT_TRUE(w.catalogue.tMp3->locate({QStringLiteral("Title")}, {QStringLiteral("Other")}, 0));
    // A change that the key refuses keeps the window open with the record still in edit.
    w.catalogue.tMp3->edit();
    w.catalogue.tMp3Title->setAsString(QStringLiteral("Song"));
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.catalogue.tMp3->state(), DataSetState::Edit);
    // The refusal is shown under the kind "message", as in the duplicate key test; an entry of
    // kind "error" here would mean that it was reported a second time.
    EXPECT_EQ(prompter.texts(QStringLiteral("error")), QStringList());
    // Corrected, the close saves it.
    w.catalogue.tMp3Title->setAsString(QStringLiteral("Renamed"));
    EXPECT_TRUE(w.close());
    // A separate table object reads the database after the close, which proves that the change was
    // stored and not merely held by the window's own table.
    Table check(ProgramFolder(), QStringLiteral("mp3.db"), Catalogue::mp3Schema());
    check.open();
    EXPECT_TRUE(check.locate({QStringLiteral("Title")}, {QStringLiteral("Renamed")}, 0));
}

TEST_F(MainWindowTest, TemplatesAreTriedInTheOneOrderAndTheSwapIsReadAtEachCall)
{
    Tmp3db& w = open();
    QFile file(inFolder(QStringLiteral("template")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Both fit "One - Two_x"; the case-blind order puts "artist_title" after "Artist - title".
    file.write("artist_title\r\nB artist - title\nArtist - title\n");
    // Closing flushes the buffered text to disk, so LoadTemplateList() sees the whole file. Its
    // lines end in both "\r\n" and "\n", and neither ending may remain in a template.
    file.close();
    w.LoadTemplateList();
    // A case-sensitive sort would put "B artist - title" second, since capitals come before small
    // letters. Here it comes last.
    EXPECT_EQ(w.TemplateList,
              (QStringList{QStringLiteral("Artist - title"), QStringLiteral("artist_title"),
                           QStringLiteral("B artist - title")}));
    // The first template that fits wins. "Artist - title" splits the name into "One" and "Two_x";
    // had "artist_title" been tried first, the split would have fallen at the underscore.
    ASSERT_TRUE(w.MatchTemplate(QStringLiteral("One - Two_x")));
    EXPECT_EQ(w.ParsedArtist, QStringLiteral("One"));
    EXPECT_EQ(w.ParsedTitle, QStringLiteral("Two_x"));
    w.catalogue.tSetup->edit();
    w.catalogue.tSetupAT->setAsBoolean(true);
    w.catalogue.tSetup->post();
    // The templates are not reloaded after the setting changes, so the swap must be looked up
    // during the call: the same name now gives artist "Two_x" and title "One".
    ASSERT_TRUE(w.MatchTemplate(QStringLiteral("One - Two_x")));
    EXPECT_EQ(w.ParsedArtist, QStringLiteral("Two_x"));
    EXPECT_EQ(w.ParsedTitle, QStringLiteral("One"));
}

// The window is shown because the width Qt computes for a column depends on the rows that are
// visible. Cell text and heading are checked separately, as either can be the wider one.
TEST_F(MainWindowTest, YearColumnShowsFourDigitsAndItsTitleWhole)
{
    Tmp3db& w = openShown();
    addSong(QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("cd1"));
    w.catalogue.tMp3->first();
    w.catalogue.tMp3->edit();
    w.catalogue.tMp3Year->setAsString(QStringLiteral("1999"));
    w.catalogue.tMp3->post();
    const int year = w.catalogueGrid->columnOfField(QStringLiteral("Year"));
    ASSERT_GE(year, 0);
    EXPECT_EQ(w.catalogueGrid->model()->index(0, year).data().toString(), QStringLiteral("1999"));
    // What the grid's own cell painter asks for the widest text of the column.
    const QAbstractItemView* view = w.catalogueGrid;
    // The call goes through a base class pointer because QTableView declares its override of
    // sizeHintForColumn() protected, while it is public in QAbstractItemView.
    EXPECT_GE(w.catalogueGrid->columnWidth(year), view->sizeHintForColumn(year));
    EXPECT_GE(w.catalogueGrid->columnWidth(year),
              w.catalogueGrid->horizontalHeader()->sectionSizeHint(year));
}

TEST_F(MainWindowTest, NavigatorClickGivesTheGridTheFocus)
{
    Tmp3db& w = openShown();
    w.activateWindow();
    // hasFocus() is true only in the active window, so the test has to wait for activation before
    // it can say anything about focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Puts the focus elsewhere first, so that the grid can have it only through the navigator
    // click. The table is empty here, so moving to the next record must also be harmless when
    // there is none.
    w.ComboBoxDir->setFocus();
    w.navigatorClick(NavigateBtn::Next);
    EXPECT_TRUE(w.catalogueGrid->hasFocus());
}

} // namespace
} // namespace vantuna
