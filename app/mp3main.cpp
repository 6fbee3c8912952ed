/*
 * Builds the main window in code and carries it from start-up to close. The constructor makes the
 * menu, the two panels and the status bar, wires them, and ends in FormCreate, which opens the
 * tables. Menu entries and buttons are made from command tables, whose member pointers decide
 * which field of the window receives each control. Their handlers are connected through
 * guardedSlot, so an exception ends in the error box instead of passing into Qt. Sorting from the
 * menu and from the grid titles meets in SortBy, which keeps the checked entry in step with the
 * catalogue.
 */
#include "app/mp3main.h"

#include "platform/widgets/application.h"
#include "catalogue/columns.h"
#include "catalogue/forms/cataloguegrid.h"
#include "app/mp3main_commands.h"
#include "catalogue/forms/uStatus.h"
#include "metadata/genres.h"
#include "outputs/playlists.h"
#include "platform/errors.h"
#include "platform/filelisting.h"
#include "platform/programfolder.h"
#include "platform/prompter.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/filecontrols.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolButton>

// The built-in resources live in a static library: they must be registered by name.
static void initResources()
{
    // The macro declares an external function, so it has to be expanded outside any namespace;
    // hence this wrapper at global scope.
    Q_INIT_RESOURCE(resources);
}

namespace vantuna {

// Null until FormCreate sets it, and null again once that window is destroyed.
Tmp3db* mp3db = nullptr;
std::function<void(Tmp3db&)> Tmp3db::upgradeDialog;

namespace {

// Used when the panel is built and again by both toggles, so that showing the panel restores the
// same height.
constexpr int FilePanelHeight = 153;
constexpr int MinimumOuterWidth = 640;
constexpr int MinimumOuterHeight = 480;

QFrame* makePanel(QWidget* parent, const char* name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    return panel;
}

} // namespace

QString Tmp3db::ShortHint(const QString& hint)
{
    // Only the first bar splits. "|Drive Box" has it at 0, so the short part is empty and the long
    // part is "Drive Box"; "First mp3" has none and serves whole as both.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

QString Tmp3db::LongHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

void Tmp3db::SetHint(QObject* component, const QString& hint)
{
    // The unsplit text is kept as a property. An object that is neither an action nor a widget
    // gets nothing more than this.
    component->setProperty("Hint", hint);
    if (auto* action = qobject_cast<QAction*>(component)) {
        action->setToolTip(ShortHint(hint));
        action->setStatusTip(LongHint(hint));
    } else if (auto* widget = qobject_cast<QWidget*>(component)) {
        widget->setToolTip(ShortHint(hint));
        widget->setStatusTip(LongHint(hint));
    }
}

Tmp3db::Tmp3db(QWidget* parent) : QMainWindow(parent), catalogue(ProgramFolder())
{
    // Has to come before FormCreate, which may load the fallback smiley from a ":/" path.
    initResources();
    installBusyWindow(this);
    setObjectName(QStringLiteral("mp3db"));
    setWindowTitle(QStringLiteral("Vantuna"));

    // Comes early because the resize below asks mainMenu for its height, and FormCreate leads to
    // code that reads the entries.
    buildMenu();

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Must precede the two build calls: both take centralWidget() as the parent of their panel.
    setCentralWidget(client);
    buildFilePanel();
    buildCataloguePanel();
    layout->addWidget(filePanel);
    // Only the catalogue panel has a stretch factor, so it takes the height that the fixed file
    // panel leaves.
    layout->addWidget(cataloguePanel, 1);

    hintBar = new QStatusBar(this);
    hintBar->setObjectName(QStringLiteral("StatusBar1"));
    hintBar->setSizeGripEnabled(true);
    setStatusBar(hintBar);

    // The client area below the menu, the status bar included; the outer minimum may enlarge
    // it once the window system adds its frame.
    resize(632, 431 + mainMenu->sizeHint().height());

    ConnectFilePanel();
    catalogue.dsMp3->onUpdateData = [this] { dsMp3UpdateData(); };
    // Last, because it fills controls made above and opens the tables, by which time the data
    // source's callback is in place.
    FormCreate();
}

Tmp3db::~Tmp3db()
{
    // The grid and the navigator go before the tables they show.
    delete takeCentralWidget();
    // If another window has since taken the pointer over, it is left alone.
    if (mp3db == this)
        mp3db = nullptr;
}

// Turns one row of the command table into an action. A null caption means a separator, and a null
// menu puts the entry directly on the menu bar.
QAction* Tmp3db::addEntry(QMenu* menu, const MenuCommand& command)
{
    QAction* action = nullptr;
    if (!command.caption) {
        action = menu->addSeparator();
        action->setObjectName(QString::fromLatin1(command.name));
        // addSeparator makes the menu the parent; the window takes over, as it does for the
        // entries built below.
        action->setParent(this);
        // Separators are stored in their field but stay out of m_taggedComponents.
        this->*command.member = action;
        return action;
    }
    action = new QAction(QString::fromLatin1(command.caption), this);
    action->setObjectName(QString::fromLatin1(command.name));
    action->setShortcut(QKeySequence(command.key));
    action->setProperty("Tag", command.tag);
    SetHint(action, QString::fromLatin1(command.hint));
    action->setCheckable(has(command.flags, EntryFlags::Checkable));
    // Done before the handler is connected, and setChecked does not emit triggered in any case, so
    // the starting check runs no handler.
    action->setChecked(has(command.flags, EntryFlags::Checked));
    if (has(command.flags, EntryFlags::StartsDisabled))
        action->setEnabled(false);
    if (command.handler)
        connect(action, &QAction::triggered, this, guardedSlot(command.handler));
    // A negative sortColumn marks an entry outside the sort group. Any other value indexes
    // m_sortEntries and must be below CatalogueColumnCount; SortBy later finds the entry to check
    // by that index.
    if (command.sortColumn >= 0) {
        SortGroup->addAction(action);
        m_sortEntries[command.sortColumn] = action;
    }
    if (menu)
        menu->addAction(action);
    else
        mainMenu->addAction(action);
    m_taggedComponents.append(action);
    this->*command.member = action;
    return action;
}

// The member pointer works both ways: it finds the button's row in the command table and then
// names the field that receives the new button. Callers may therefore use the field as soon as
// this returns.
QPushButton* Tmp3db::addButton(QWidget* parent, QPushButton* Tmp3db::*member)
{
    const ButtonCommand& command = buttonCommand(member);
    auto* button = new QPushButton(QString::fromLatin1(command.caption), parent);
    button->setObjectName(QString::fromLatin1(command.name));
    button->setProperty("Tag", command.tag);
    button->setIcon(glyphIcon(command.glyph));
    button->setIconSize(QSize(16, 16));
    // Tab reaches the button but a click does not move the focus, so it stays in the list or grid
    // being worked on.
    button->setFocusPolicy(Qt::TabFocus);
    SetHint(button, QString::fromLatin1(command.hint));
    connect(button, &QPushButton::clicked, this, guardedSlot(command.handler));
    m_taggedComponents.append(button);
    this->*member = button;
    return button;
}

QToolButton* Tmp3db::addSpeedButton(QWidget* parent, QToolButton* Tmp3db::*member)
{
    const ButtonCommand& command = buttonCommand(member);
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(command.name));
    button->setProperty("Tag", command.tag);
    button->setIcon(glyphIcon(command.glyph));
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    SetHint(button, QString::fromLatin1(command.hint));
    connect(button, &QToolButton::clicked, this, guardedSlot(command.handler));
    // Unlike addButton, this does not append to m_taggedComponents, so code that walks that list
    // does not reach the tool buttons.
    this->*member = button;
    return button;
}

namespace {

// An indicator panel: the design's width at the least, wider for a text that needs it (a
// catalogue's total time can run to 91527:47:40).
class IndicatorPanel final : public QLabel
{
public:
    IndicatorPanel(QWidget* parent, int width) : QLabel(parent), m_width(width) {}
    QSize sizeHint() const override
    {
        // The 4 is spare room around the text. With a frame of 1, a text 60 pixels wide needs 60 +
        // 2 + 4 = 66, which wins over a design width of 56; a text of 30 needs 36 and the panel
        // stays at 56.
        const int needed = fontMetrics().horizontalAdvance(text()) + 2 * frameWidth() + 4;
        return {qMax(m_width, needed), 22};
    }
    // Equal to the preferred size, so a tight layout cannot squeeze the panel until its text is
    // cut.
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    int m_width;
};

} // namespace

QLabel* Tmp3db::addIndicator(QWidget* parent, const char* name, const QString& hint, int width)
{
    auto* label = new IndicatorPanel(parent, width);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    // Fixed makes the layout take sizeHint() as it is, neither stretching nor shrinking the panel.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    SetHint(label, hint);
    return label;
}

void Tmp3db::buildMenu()
{
    mainMenu = new QMenuBar(this);
    mainMenu->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(mainMenu);
    SortGroup = new QActionGroup(this);
    SortGroup->setObjectName(QStringLiteral("SortGroup"));
    // Checking one sort entry unchecks the one before it; SortBy relies on this and never unchecks
    // an entry itself.
    SortGroup->setExclusive(true);

    // The menu being filled; it carries over from one command to the next.
    QMenu* menu = nullptr;
    for (const MenuCommand& command : menuCommands()) {
        if (!command.menu) {
            addEntry(nullptr, command);
            continue;
        }
        // A new menu starts when the name differs from that of the menu being filled, so the
        // commands of one menu must stand together in the table. The order A, A, B, A would build
        // menu A twice, and its field would keep the second.
        if (!menu || menu->objectName() != QLatin1String(command.menu)) {
            const MenuTitle& title = menuTitle(command.menu);
            menu = mainMenu->addMenu(QString::fromLatin1(title.caption));
            menu->setObjectName(QString::fromLatin1(title.name));
            menu->menuAction()->setObjectName(QString::fromLatin1(title.name));
            menu->menuAction()->setProperty("Tag", 0);
            this->*title.member = menu;
        }
        addEntry(menu, command);
    }
}

void Tmp3db::buildFilePanel()
{
    filePanel = makePanel(centralWidget(), "panel1");
    filePanel->setFixedHeight(FilePanelHeight);
    auto* panelLayout = new QVBoxLayout(filePanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);

    auto* lists = new QHBoxLayout;
    lists->setContentsMargins(0, 0, 0, 0);
    lists->setSpacing(0);
    // The lists take what the fixed bar leaves: 153 - 32 = 121 pixels. When
    // fileControlsToggleClick lets the panel grow, the extra height goes here too.
    panelLayout->addLayout(lists, 1);

    folderPanel = makePanel(filePanel, "Panel7");
    folderPanel->setFixedWidth(177);
    auto* folderLayout = new QVBoxLayout(folderPanel);
    folderLayout->setContentsMargins(2, 2, 1, 1);
    folderLayout->setSpacing(2);
    folderListBox = new DirectoryListBox(folderPanel);
    folderListBox->setObjectName(QStringLiteral("DirectoryListBox1"));
    SetHint(folderListBox,
            QStringLiteral("|Directory List Box.  Double-click to change directory"));
    folderLayout->addWidget(folderListBox, 1);
    drivePanel = makePanel(folderPanel, "Panel10");
    auto* driveLayout = new QHBoxLayout(drivePanel);
    driveLayout->setContentsMargins(0, 0, 0, 0);
    driveComboBox = new DriveComboBox(drivePanel);
    driveComboBox->setObjectName(QStringLiteral("DriveComboBox1"));
    SetHint(driveComboBox,
            QStringLiteral("|Drive Box.  Select a drive from the list to change drive"));
    driveLayout->addWidget(driveComboBox);
    folderLayout->addWidget(drivePanel);
    lists->addWidget(folderPanel);

    fileListPanel = makePanel(filePanel, "Panel5");
    auto* fileLayout = new QVBoxLayout(fileListPanel);
    fileLayout->setContentsMargins(1, 2, 1, 1);
    fileListBox = new FileListBox(fileListPanel);
    fileListBox->setObjectName(QStringLiteral("FileListBox1"));
    fileListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SetHint(fileListBox,
            QStringLiteral("|File List Box.  Select file(s) [click/Shift-click/Ctrl-click] with "
                           "which File operations apply.  Enter or Double-click to Play"));
    // Lets eventFilter see the list's key presses before the list does.
    fileListBox->installEventFilter(this);
    fileLayout->addWidget(fileListBox);
    lists->addWidget(fileListPanel, 1);

    fileCommandPanel = makePanel(filePanel, "Panel6");
    fileCommandPanel->setFixedWidth(80);
    auto* commandLayout = new QVBoxLayout(fileCommandPanel);
    commandLayout->setContentsMargins(3, 2, 3, 2);
    commandLayout->setSpacing(3);
    // The buttons share the column evenly: of 121 pixels, margins take 4 and three gaps of 3 take
    // 9, leaving 108, or 27 each if the style allows buttons that low.
    for (QPushButton* Tmp3db::*member : {&Tmp3db::Rename, &Tmp3db::playButton,
                                         &Tmp3db::writePlaylistButton, &Tmp3db::decodeButton}) {
        QPushButton* button = addButton(fileCommandPanel, member);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        commandLayout->addWidget(button);
    }
    lists->addWidget(fileCommandPanel);

    fileBar = makePanel(filePanel, "Panel3");
    fileBar->setFixedHeight(32);
    fileBar->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    auto* bar = new QHBoxLayout(fileBar);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(2);
    ComboBoxDir = new QComboBox(fileBar);
    ComboBoxDir->setObjectName(QStringLiteral("ComboBoxDir"));
    ComboBoxDir->setMaxVisibleItems(5);
    ComboBoxDir->setMinimumWidth(100);
    // Keeps a long pathname in the list from widening the box and with it the whole bar.
    ComboBoxDir->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    SetHint(ComboBoxDir, QStringLiteral("|Retains pathnames for easy access"));
    // activated is sent for a choice by the user, not when code changes the index, so filling the
    // box does not change the folder. The index it passes is dropped, since the handler takes no
    // arguments.
    connect(ComboBoxDir, &QComboBox::activated, this, guardedSlot(&Tmp3db::ComboBoxDirChange));
    bar->addWidget(ComboBoxDir, 1);
    bar->addWidget(addButton(fileBar, &Tmp3db::retainFolderButton));
    // The field was filled by the addButton call just above.
    retainFolderButton->setFixedWidth(26);
    filterComboBox = new FilterComboBox(fileBar);
    filterComboBox->setObjectName(QStringLiteral("FilterComboBox1"));
    filterComboBox->setMinimumWidth(100);
    SetHint(filterComboBox,
            QStringLiteral(
                "|Filter Box.  Select a filter from the list to change the File Box filter"));
    bar->addWidget(filterComboBox);
    bar->addWidget(addButton(fileBar, &Tmp3db::import));
    bar->addWidget(addButton(fileBar, &Tmp3db::selectAllButton));
    selectAllButton->setFixedWidth(36);
    bar->addWidget(addButton(fileBar, &Tmp3db::infoButton));
    infoButton->setFixedWidth(26);
    selectedCountIndicator =
        addIndicator(fileBar, "Panel4", QStringLiteral("|Shows the number of files selected."), 36);
    bar->addWidget(selectedCountIndicator);
    selectedTimeIndicator = addIndicator(fileBar, "Panel9",
                                         QStringLiteral("|Shows the Total Time of selected files, "
                                                        "after the Info button was pressed"),
                                         56);
    bar->addWidget(selectedTimeIndicator);
    selectedSizeIndicator = addIndicator(fileBar, "Panel11",
                                         QStringLiteral("|Shows the Total Size of selected files, "
                                                        "after the Info button was pressed"),
                                         70);
    bar->addWidget(selectedSizeIndicator);
    bar->addWidget(addSpeedButton(fileBar, &Tmp3db::fileControlsToggle));
    panelLayout->addWidget(fileBar);

    // Links the controls in a chain: the drive box drives the folder list, which drives the file
    // list, while the filter acts on the file list directly. All four must exist by now.
    driveComboBox->setDirList(folderListBox);
    folderListBox->setFileList(fileListBox);
    filterComboBox->setFileList(fileListBox);
}

void Tmp3db::buildCataloguePanel()
{
    cataloguePanel = makePanel(centralWidget(), "Panel2");
    auto* layout = new QVBoxLayout(cataloguePanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    catalogueGrid = new DBGrid(cataloguePanel);
    catalogueGrid->setObjectName(QStringLiteral("DBGrid1"));
    SetHint(catalogueGrid,
            QStringLiteral("|Vantuna Grid - click or use keys.  Click a column Title to change "
                           "sort order.  If a smiley exists, double-click row to play Mp3"));
    // Column titles in a fixed-pitch font.
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    catalogueGrid->horizontalHeader()->setFont(titleFont);
    connect(catalogueGrid, &DBGrid::titleClicked, this, guardedSlot(&Tmp3db::gridTitleClick));
    // The signal's model index is dropped by guardedSlot, as the handler takes no arguments.
    connect(catalogueGrid, &QAbstractItemView::doubleClicked, this,
            guardedSlot(&Tmp3db::gridDoubleClick));
    layout->addWidget(catalogueGrid, 1);

    // This list and the next are in no layout and are hidden; they hold data rather than show it.
    templateListBox = new QListWidget(cataloguePanel);
    templateListBox->setObjectName(QStringLiteral("ListBox1"));
    // Kept in the one template order by whoever fills it; the widget's own sort differs.
    templateListBox->hide();
    folderNamesListBox = new QListWidget(cataloguePanel);
    folderNamesListBox->setObjectName(QStringLiteral("ListBox2"));
    folderNamesListBox->hide();

    catalogueBar = makePanel(cataloguePanel, "Panel8");
    catalogueBar->setFixedHeight(33);
    catalogueBar->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    auto* bar = new QHBoxLayout(catalogueBar);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(2);
    catalogueNavigator = new DBNavigator(catalogueBar);
    catalogueNavigator->setObjectName(QStringLiteral("DBNavigator1"));
    catalogueNavigator->setFixedWidth(280);
    const std::pair<NavigateBtn, const char*> navigatorHints[] = {
        {NavigateBtn::First, "First mp3"},       {NavigateBtn::Prior, "Prior mp3"},
        {NavigateBtn::Next, "Next mp3"},         {NavigateBtn::Last, "Last mp3"},
        {NavigateBtn::Insert, "Add a New mp3"},  {NavigateBtn::Delete, "Delete the mp3"},
        {NavigateBtn::Edit, "Edit Current mp3"}, {NavigateBtn::Post, "Save All Changes"},
        {NavigateBtn::Cancel, "Cancel Edit"},    {NavigateBtn::Refresh, "Refresh Screen"},
    };
    // Button types for which the navigator returns null are skipped. These hints have no bar, so
    // each text is both the tip and the status bar line.
    for (const auto& [which, hint] : navigatorHints)
        if (QToolButton* button = catalogueNavigator->button(which))
            SetHint(button, QString::fromLatin1(hint));
    connect(catalogueNavigator, &DBNavigator::clicked, this, guardedSlot(&Tmp3db::navigatorClick));
    bar->addWidget(catalogueNavigator);

    for (QPushButton* Tmp3db::*member :
         {&Tmp3db::deleteLocationButton, &Tmp3db::emptyCatalogueButton, &Tmp3db::jumpButton,
          &Tmp3db::findTextButton, &Tmp3db::findAgainButton}) {
        QPushButton* button = addButton(catalogueBar, member);
        button->setFixedWidth(26);
        bar->addWidget(button);
    }
    bar->addWidget(addSpeedButton(catalogueBar, &Tmp3db::statsButton));
    catalogueTimeIndicator = addIndicator(
        catalogueBar, "Panel12",
        QStringLiteral("|Shows the Total Time in the Vantuna, once Stats are calculated"), 60);
    bar->addWidget(catalogueTimeIndicator);
    catalogueSizeIndicator = addIndicator(
        catalogueBar, "Panel13",
        QStringLiteral("|Shows the Total Size in the Vantuna, once Stats are calculated"), 76);
    bar->addWidget(catalogueSizeIndicator);
    // Pushes the toggle that follows to the right edge of the bar.
    bar->addStretch(1);
    bar->addWidget(addButton(catalogueBar, &Tmp3db::catalogueControlsToggle));
    catalogueControlsToggle->setFixedWidth(26);
    layout->addWidget(catalogueBar);

    // The grid and the navigator are set up while the tables are still closed; FormCreate opens
    // them at the end of construction.
    ConfigureCatalogueGrid(catalogueGrid, catalogue);
    catalogueNavigator->setDataSet(catalogue.tMp3);
    ConnectFind();
}

void Tmp3db::FormCreate()
{
    // Set outside the guarded steps, so the pointer holds even when one of them fails.
    mp3db = this;
    // A failed step is shown, the rest are skipped, and the window opens all the same.
    reportFailures([&] {
        // File names are appended directly, so the folder has to end in a separator.
        const QString folder = ProgramFolder();

        const QString setupVal = folder + QStringLiteral("setup.val");
        if (QFileInfo::exists(setupVal))
            eraseFile(setupVal);

        // From here on event() passes status tips to the status bar; until now it swallowed them.
        m_hintHandlerInstalled = true;

        // A picture in the program folder takes precedence; the built-in one is loaded only if
        // that fails.
        if (!SmileyBitmap.load(folder + QStringLiteral("smile.bmp")))
            SmileyBitmap.load(QStringLiteral(":/vantuna/smile.bmp"));

        // Has to stay ahead of the next steps, which create and open the table files.
        if (QFileInfo::exists(folder + QStringLiteral("mp3new.db")))
            ShowUpgradeDialog();

        catalogue.CreateMissingFiles();
        // Installed before the tables are opened, so no post can come ahead of it.
        catalogue.tMp3->onPostError = [this](Table& table, const TableError& error) {
            return tMp3PostError(table, error);
        };
        catalogue.OpenTables();
        catalogue.StartUpOrder();

        ShowRetainedFolders();

        QStringList genres;
        genres.reserve(GenreCount);
        for (const QString& name : GenreNames)
            genres.append(name);
        catalogueGrid->setPickList(catalogueGrid->columnOfField(QStringLiteral("Genre")), genres);
    });
}

void Tmp3db::ShowUpgradeDialog()
{
    // An installed dialog takes the place of the built-in form; it is an empty function until
    // someone assigns it.
    if (upgradeDialog)
        upgradeDialog(*this);
    else
        RunUpgradeForm();
}

bool Tmp3db::event(QEvent* event)
{
    // The status tip of the control under the mouse or of the highlighted menu entry: the
    // status bar follows it only while Help > Hints is checked, and keeps its text otherwise.
    if (event->type() == QEvent::StatusTip) {
        if (m_hintHandlerInstalled)
            ApplicationHint(static_cast<QStatusTipEvent*>(event)->tip());
        // Consumed in either case. Passed on, the tip would be written to the status bar by
        // QMainWindow itself, whatever the Hints entry says.
        return true;
    }
    return QMainWindow::event(event);
}

void Tmp3db::ApplicationHint(const QString& longHint)
{
    // The check mark is the only state consulted, so switching hints needs no further update. An
    // empty tip, as sent when the mouse leaves a control, clears the bar.
    if (hintsEntry->isChecked())
        hintBar->showMessage(longHint);
}

void Tmp3db::hintsClick()
{
    // Triggering flips the check of a checkable entry and runs its handler. The entry must not
    // name this slot as its own handler, or the call would loop.
    hintsEntry->trigger();
}

void Tmp3db::fileControlsToggleClick()
{
    // The cast relies on the QVBoxLayout that the constructor gives the client area.
    auto* layout = static_cast<QBoxLayout*>(centralWidget()->layout());
    if (!cataloguePanel->isHidden() && cataloguePanel->height() > 0) {
        cataloguePanel->hide();
        // setFixedHeight set both limits to 153, so both must be lifted before the stretch factor
        // can let the panel fill the window.
        filePanel->setMinimumHeight(0);
        filePanel->setMaximumHeight(QWIDGETSIZE_MAX);
        layout->setStretchFactor(filePanel, 1);
    } else {
        // Undoes the other branch: no stretch, the fixed height again, and both panels shown.
        layout->setStretchFactor(filePanel, 0);
        filePanel->setFixedHeight(FilePanelHeight);
        filePanel->show();
        cataloguePanel->show();
    }
    layout->activate();
}

void Tmp3db::catalogueControlsToggleClick()
{
    // A panel with no height counts as hidden, so one click brings it back.
    if (filePanel->isHidden() || filePanel->height() == 0) {
        filePanel->setFixedHeight(FilePanelHeight);
        filePanel->show();
    } else {
        filePanel->hide();
    }
    centralWidget()->layout()->activate();
}

void Tmp3db::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void Tmp3db::FormResize()
{
    // The limits are on the outer size; the frame is what the window system adds.
    const QSize frame = frameGeometry().size() - size();
    int width = this->width();
    int height = this->height();
    // For example, with 39 pixels of frame a client height of 400 makes 439 outside, below 480, so
    // the height becomes 480 - 39 = 441.
    if (height + frame.height() < MinimumOuterHeight)
        height = MinimumOuterHeight - frame.height();
    if (width + frame.width() < MinimumOuterWidth)
        width = MinimumOuterWidth - frame.width();
    // The resize brings another resizeEvent; that pass finds both limits met and changes nothing.
    if (width != this->width() || height != this->height())
        resize(width, height);
}

void Tmp3db::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Show events come again each time the window reappears; centring only at the first keeps the
    // place the user has given it.
    if (!m_centred) {
        m_centred = true;
        centreOnScreen(this);
    }
}

void Tmp3db::exitClick()
{
    // Goes through closeEvent like the window's own close button, so the open record is saved here
    // as well.
    close();
}

void Tmp3db::closeEvent(QCloseEvent* event)
{
    // A failure abandons the close: the window stays until a later close succeeds.
    const bool closed = reportFailures([&] {
        // A record still being edited in the grid is saved, not dropped with the window.
        if (catalogue.tMp3->active())
            catalogue.tMp3->checkBrowseMode();
        // Reached only when the pending record caused no failure; otherwise the temporary playlist
        // stays, as the window does.
        FormClose();
    });
    // Ignoring the event is what keeps the window open in Qt.
    event->setAccepted(closed);
}

void Tmp3db::FormClose()
{
    const QString playlist = TemporaryPlaylistPath();
    // The playlist need not exist, so a missing file is no failure.
    if (QFileInfo::exists(playlist))
        eraseFile(playlist);
}

bool Tmp3db::eventFilter(QObject* watched, QEvent* event)
{
    // The handler runs inside Qt's event delivery, where an exception must not escape, so a
    // failure is reported here; guardedSlot covers only connected signals.
    if (watched == fileListBox && event->type() == QEvent::KeyPress)
        reportFailures([&] { fileListKeyPress(static_cast<QKeyEvent*>(event)); });
    // The key is not consumed here: after the handler has run, the list normally still gets it for
    // its own navigation and selection.
    return QMainWindow::eventFilter(watched, event);
}

// The one way to change the order from the window, for menu entries and grid titles alike.
void Tmp3db::SortBy(TCatalogueColumn column)
{
    // A menu entry is checked before its handler runs: a sort that fails puts the check back on
    // the order in force.
    try {
        catalogue.SortBy(column);
    } catch (...) {
        // Say Title is in force and Year is clicked: Qt has already checked Year. If the sort
        // fails with SortColumn still at Title, this moves the check back, and the group unchecks
        // Year.
        m_sortEntries[catalogue.SortColumn]->setChecked(true);
        // Passed on so that guardedSlot shows the error.
        throw;
    }
    // Needed after a click on a grid title, which checks no entry. setChecked does not emit
    // triggered, so the sort does not run a second time.
    m_sortEntries[column]->setChecked(true);
}

// Like the sort slots after it, this only names the column; failures pass through SortBy to the
// guarded connection.
void Tmp3db::sortByArtistClick()
{
    SortBy(colArtist);
}
void Tmp3db::sortByTitleClick()
{
    SortBy(colTitle);
}
void Tmp3db::sortByLocationClick()
{
    SortBy(colLocation);
}
void Tmp3db::sortByAlbumClick()
{
    SortBy(colAlbum);
}
void Tmp3db::sortByGenreClick()
{
    SortBy(colGenre);
}
void Tmp3db::sortByYearClick()
{
    SortBy(colYear);
}
void Tmp3db::sortByTimeClick()
{
    SortBy(colTime);
}
void Tmp3db::sortByBitrateClick()
{
    SortBy(colBitrate);
}
void Tmp3db::sortByFrequencyClick()
{
    SortBy(colFrequency);
}
void Tmp3db::sortBySizeClick()
{
    SortBy(colSize);
}
void Tmp3db::sortByCommentClick()
{
    SortBy(colComment);
}

// Finds the column by field name and leaves the position unused, so the grid's columns need not
// stand in the catalogue's order.
void Tmp3db::gridTitleClick(int, const QString& fieldName)
{
    // A title without a field (":)") applies the order in force again.
    TCatalogueColumn sorted = TCatalogueColumn(catalogue.SortColumn);
    for (int column = 0; column < CatalogueColumnCount; ++column) {
        // The index within the SortFieldNames row is itself the column number that SortBy expects.
        if (fieldName == ColumnTable[SortFieldNames][column]) {
            sorted = TCatalogueColumn(column);
            break;
        }
    }
    SortBy(sorted);
}

// Called by the table through onPostError, which FormCreate installs. The same text is shown for
// each post error, and Abort goes back to the table as the answer.
DataAction Tmp3db::tMp3PostError(Table&, const TableError&)
{
    prompter().messageDlg(
        QStringLiteral("Save Error.  Uniqueness violated - check for a possible duplicate"),
        MsgType::Error, mbOK);
    return DataAction::Abort;
}

void Tmp3db::navigatorClick(NavigateBtn)
{
    // Hands the keyboard back to the grid after a navigator click, whichever button it was, so the
    // keys act on the records again.
    catalogueGrid->setFocus();
}

} // namespace vantuna
