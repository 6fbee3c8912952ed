/*
 * Builds the main window in code, starts the catalogue behind it and handles the window's own
 * events. The constructor creates the menu, the file panel, the catalogue panel and the status bar
 * in that order, then FormCreate prepares and opens the tables. Menu entries and buttons for the
 * same command share one handler, and their Tag numbers tell what selection the command needs.
 * Sorting by menu or by column title ends in ApplySortOrder, with the check marks kept in
 * m_sortEntries. Closing goes through closeEvent, which can refuse it.
 */
#include "catalogue/forms/mp3main.h"

#include "platform/widgets/application.h"
#include "catalogue/columns.h"
#include "catalogue/forms/cataloguegrid.h"
#include "catalogue/forms/uStatus.h"
#include "metadata/genres.h"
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
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolButton>

// The built-in resources live in a static library: they must be registered by name.
static void initResources()
{
    // Q_INIT_RESOURCE declares a function of the global namespace, so it cannot be expanded inside
    // vantuna; this wrapper lets the constructor call it.
    Q_INIT_RESOURCE(resources);
}

namespace vantuna {

Tmp3db* mp3db = nullptr;
// Called by ShowUpgradeDialog with the window as argument. It may stay empty, and start-up then
// goes on without a dialog. It must be set before the window is constructed, because the
// constructor itself runs FormCreate.
std::function<void(Tmp3db&)> Tmp3db::upgradeDialog;

namespace {

// Used when the panel is built and again by SpeedButton1Click and BitBtn12Click when they bring it
// back. Of the 153, 32 go to the button bar Panel3 and the remaining 121 to the lists.
constexpr int FilePanelHeight = 153;
constexpr int MinimumOuterWidth = 640;
constexpr int MinimumOuterHeight = 480;

QFrame* makePanel(QWidget* parent, const char* name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    return panel;
}

QIcon standardIcon(QStyle::StandardPixmap which)
{
    return QApplication::style()->standardIcon(which);
}

// Small pictures the style has no standard icon for.
enum class Picture
{
    Find,
    FindAgain,
    Kill,
    Jump,
    Info,
    Stats
};

// Draws on a transparent 32 x 32 canvas, twice the 16 x 16 at which the buttons show it. A new
// Picture needs a case here, or its icon comes out fully transparent.
QIcon paintedIcon(Picture picture)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(QStringLiteral("#2f4f7f"));
    switch (picture) {
    case Picture::Find:
    case Picture::FindAgain: {
        p.setPen(QPen(ink, 3));
        p.setBrush(QColor(QStringLiteral("#cfe3ff")));
        p.drawEllipse(QRectF(4, 4, 16, 16));
        p.setPen(QPen(QColor(QStringLiteral("#6b4a2b")), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(18, 18), QPointF(27, 27));
        if (picture == Picture::FindAgain) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(QStringLiteral("#2e9e3e")));
            QPainterPath arrow;
            arrow.moveTo(20, 2);
            arrow.lineTo(31, 8);
            arrow.lineTo(20, 14);
            arrow.closeSubpath();
            p.drawPath(arrow);
        }
        break;
    }
    case Picture::Kill: {
        p.setPen(QPen(QColor(QStringLiteral("#b00020")), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7, 7), QPointF(25, 25));
        p.drawLine(QPointF(25, 7), QPointF(7, 25));
        break;
    }
    case Picture::Jump: {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        QPainterPath arrow;
        arrow.moveTo(4, 12);
        arrow.lineTo(18, 12);
        arrow.lineTo(18, 5);
        arrow.lineTo(29, 16);
        arrow.lineTo(18, 27);
        arrow.lineTo(18, 20);
        arrow.lineTo(4, 20);
        arrow.closeSubpath();
        p.drawPath(arrow);
        break;
    }
    case Picture::Info: {
        p.setPen(QPen(ink, 2));
        p.setBrush(QColor(QStringLiteral("#fff7c2")));
        p.drawRoundedRect(QRectF(6, 3, 20, 26), 2, 2);
        p.setPen(QPen(ink, 2));
        for (int y = 9; y <= 23; y += 5)
            p.drawLine(10, y, 22, y);
        break;
    }
    case Picture::Stats: {
        p.setPen(Qt::NoPen);
        const QColor colours[] = {QColor(QStringLiteral("#d9822b")),
                                  QColor(QStringLiteral("#2e9e3e")), ink};
        const int heights[] = {12, 20, 26};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(colours[i]);
            // The bars start at x = 4, 13 and 22, 7 wide with a gap of 2. Subtracting the height
            // from 29 puts their feet on one line: the first bar runs from y = 17 to 29, the last
            // from 3 to 29.
            p.drawRect(QRectF(4 + i * 9, 29 - heights[i], 7, heights[i]));
        }
        break;
    }
    }
    return QIcon(pixmap);
}

} // namespace

// A hint holds a short and a long text, split at the first bar. "|Rename a File" gives an empty
// short text and "Rename a File" as the long one; "Next mp3", which has no bar, serves as both.
QString Tmp3db::ShortHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

QString Tmp3db::LongHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

// Keeps the undivided hint in the Hint property and spreads its halves over tool tip and status
// tip. The status tip is what event() receives when the mouse is over the component. An object
// that is neither an action nor a widget gets just the property.
void Tmp3db::SetHint(QObject* component, const QString& hint)
{
    component->setProperty("Hint", hint);
    if (auto* action = qobject_cast<QAction*>(component)) {
        action->setToolTip(ShortHint(hint));
        action->setStatusTip(LongHint(hint));
    } else if (auto* widget = qobject_cast<QWidget*>(component)) {
        widget->setToolTip(ShortHint(hint));
        widget->setStatusTip(LongHint(hint));
    }
}

// The catalogue exists before the body runs, so buildCataloguePanel can attach the grid to its
// table. FormCreate comes last because it fills controls made by the builders and switches on the
// hints, which need the status bar.
Tmp3db::Tmp3db(QWidget* parent) : QMainWindow(parent), catalogue(ProgramFolder())
{
    initResources();
    installBusyWindow(this);
    setObjectName(QStringLiteral("mp3db"));
    setWindowTitle(QStringLiteral("Vantuna"));

    buildMenu();

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Both panel builders take centralWidget() as the parent, so it must be set before they run;
    // with none set the panels would have no parent.
    setCentralWidget(client);
    buildFilePanel();
    buildCataloguePanel();
    layout->addWidget(panel1);
    layout->addWidget(Panel2, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    setStatusBar(StatusBar1);

    // The client area below the menu and above nothing else but the status bar.
    resize(632, 431 + MainMenu1->sizeHint().height() + StatusBar1->sizeHint().height());

    ConnectFilePanel();
    FormCreate();
}

// The catalogue is a member and is destroyed before the QWidget base deletes child widgets. Left
// to the base, the grid and the navigator would outlive the tables; taking the central widget out
// and deleting it here turns that order round.
Tmp3db::~Tmp3db()
{
    // The grid and the navigator go before the tables they show.
    delete takeCentralWidget();
    if (mp3db == this)
        mp3db = nullptr;
}

// The window, not the menu, is the action's parent, so an entry can do without a menu, as SetupM
// does. The handler may be null for an entry that needs none, like Hints1. Tag 0 makes no demand
// on the selection, 1 needs one, and 2 needs one under the MP3 mask.
QAction* Tmp3db::addEntry(QMenu* menu, const char* name, const QString& caption,
                          const QKeySequence& shortcut, int tag, const QString& hint,
                          void (Tmp3db::*handler)())
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    action->setProperty("Tag", tag);
    SetHint(action, hint);
    if (handler)
        connect(action, &QAction::triggered, this, handler);
    if (menu)
        menu->addAction(action);
    m_taggedComponents.append(action);
    return action;
}

QPushButton* Tmp3db::addButton(QWidget* parent, const char* name, const QString& caption, int tag,
                               const QString& hint, const QIcon& icon, void (Tmp3db::*handler)())
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty("Tag", tag);
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
    // Tab reaches the button but a mouse click does not move the focus to it, so the file list or
    // the grid keeps the focus while a command runs.
    button->setFocusPolicy(Qt::TabFocus);
    SetHint(button, hint);
    if (handler)
        connect(button, &QPushButton::clicked, this, handler);
    m_taggedComponents.append(button);
    return button;
}

QToolButton* Tmp3db::addSpeedButton(QWidget* parent, const char* name, const QString& hint,
                                    const QIcon& icon, void (Tmp3db::*handler)())
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty("Tag", 0);
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    SetHint(button, hint);
    connect(button, &QToolButton::clicked, this, handler);
    return button;
}

QLabel* Tmp3db::addIndicator(QWidget* parent, const char* name, const QString& hint, int width)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(width, 22);
    SetHint(label, hint);
    return label;
}

void Tmp3db::buildMenu()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(MainMenu1);

    auto addMenu = [this](const char* name, const QString& caption) {
        auto* menu = MainMenu1->addMenu(caption);
        menu->setObjectName(QString::fromLatin1(name));
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        menu->menuAction()->setProperty("Tag", 0);
        return menu;
    };
    auto addSeparator = [this](QMenu* menu, const char* name) {
        QAction* separator = menu->addSeparator();
        separator->setObjectName(QString::fromLatin1(name));
        // addSeparator makes the menu the parent; the separator is moved to the window, where the
        // entries from addEntry also belong. It still shows in the menu, because a menu can list
        // actions it does not own.
        separator->setParent(this);
        return separator;
    };
    const auto key = [](QKeyCombination combination) { return QKeySequence(combination); };

    File1 = addMenu("File1", QStringLiteral("&File"));
    Rename1 = addEntry(File1, "Rename1", QStringLiteral("&Rename"), key(Qt::Key_F2), 1,
                       QStringLiteral("|Rename a File"), &Tmp3db::RenameClick);
    ExtendedRename1 = addEntry(
        File1, "ExtendedRename1", QStringLiteral("&Extended Rename"), key(Qt::CTRL | Qt::Key_F2), 1,
        QStringLiteral("|Rename file(s) based on advanced criteria"), &Tmp3db::RenameClick);
    RecursiveRename1 = addEntry(
        File1, "RecursiveRename1", QStringLiteral("Global Rename"),
        key(Qt::CTRL | Qt::SHIFT | Qt::Key_F2), 0,
        QStringLiteral("|Perform Extended Rename, by including current Folder and all Sub-folders"),
        &Tmp3db::RecursiveRename1Click);
    UndoRename1 =
        addEntry(File1, "UndoRename1", QStringLiteral("&Undo Rename"), key(Qt::CTRL | Qt::Key_Z), 0,
                 QStringLiteral("|Restore original filenames even after a multiple rename"),
                 &Tmp3db::UndoRename1Click);
    UndoRename1->setEnabled(false);
    Delete1 = addEntry(File1, "Delete1", QStringLiteral("&Delete"), key(Qt::SHIFT | Qt::Key_Delete),
                       1, QStringLiteral("|Delete file(s)"), &Tmp3db::Delete1Click);
    PlayDblClick1 = addEntry(File1, "PlayDblClick1", QStringLiteral("&Play"), {}, 1,
                             QStringLiteral("|Play selection(s)"), &Tmp3db::BitBtn8Click);
    WritePlaylist1 = addEntry(File1, "WritePlaylist1", QStringLiteral("&Write Playlist"), {}, 2,
                              QStringLiteral("|Write selections to a playlist file that can be "
                                             "loaded and played via the File Box"),
                              &Tmp3db::BitBtn10Click);
    DecodeL3Dec1 =
        addEntry(File1, "DecodeL3Dec1", QStringLiteral("Decode (&L3Dec)"), {}, 2,
                 QStringLiteral("|Decode mp3's (with L3Dec) to a directory of your choice"),
                 &Tmp3db::BitBtn11Click);
    N3 = addSeparator(File1, "N3");
    Refresh1 = addEntry(File1, "Refresh1", QStringLiteral("&Refresh"), key(Qt::Key_F5), 0,
                        QStringLiteral("|Refresh the File List Box"), &Tmp3db::Refresh1Click);
    SelectAll1 =
        addEntry(File1, "SelectAll1", QStringLiteral("Select &All"), key(Qt::CTRL | Qt::Key_A), 0,
                 QStringLiteral("|Select All files"), &Tmp3db::BitBtn7Click);
    InfoandID3TagEditor1 =
        addEntry(File1, "InfoandID3TagEditor1", QStringLiteral("&Info and ID3 Tag Editor"),
                 key(Qt::CTRL | Qt::Key_I), 1, QStringLiteral("|Info and ID3 Tag Editor"),
                 &Tmp3db::BitBtn13Click);
    ImporttoVantuna1 =
        addEntry(File1, "ImporttoVantuna1", QStringLiteral("&Import Files to Vantuna"), {}, 0,
                 QStringLiteral("|Import to Vantuna (Dialog Box)"), &Tmp3db::importClick);
    N1 = addSeparator(File1, "N1");
    Exit1 = addEntry(File1, "Exit1", QStringLiteral("E&xit"), {}, 0,
                     QStringLiteral("|Exit Vantuna"), &Tmp3db::Exit1Click);

    Tools1 = addMenu("Tools1", QStringLiteral("&Vantuna"));
    Jump1 = addEntry(Tools1, "Jump1", QStringLiteral("&Jump"), key(Qt::Key_F4), 0,
                     QStringLiteral("|Jump to a field starting with character(s) you type in, "
                                    "depending on the Sort Order"),
                     &Tmp3db::BitBtn1Click);
    FindText1 =
        addEntry(Tools1, "FindText1", QStringLiteral("&Find Text"), key(Qt::CTRL | Qt::Key_F), 0,
                 QStringLiteral("|Find ANY text in the Vantuna"), &Tmp3db::BitBtn5Click);
    FindAgain1 = addEntry(Tools1, "FindAgain1", QStringLiteral("Find &Again"), key(Qt::Key_F3), 0,
                          QStringLiteral("|Repeat the Text Find"), &Tmp3db::BitBtn6Click);
    ReplaceWhere1 = addEntry(Tools1, "ReplaceWhere1", QStringLiteral("&Replace Location"), {}, 0,
                             QStringLiteral("|Replace a Location value throughout the Vantuna"),
                             &Tmp3db::ReplaceWhere1Click);
    N4 = addSeparator(Tools1, "N4");
    Importvnt1 = addEntry(Tools1, "Importvnt1", QStringLiteral("&Import Vnt"), {}, 0,
                          QStringLiteral("|Import Vantuna data that was Exported by this "
                                         "program.  You will be prompted to enter a value for "
                                         "Location"),
                          &Tmp3db::Importvnt1Click);
    Exportvnt1 = addEntry(Tools1, "Exportvnt1", QStringLiteral("&Export Vnt"), {}, 0,
                          QStringLiteral("|Export a Vnt file (Vantuna Data File) that can be "
                                         "imported by someone else using Vantuna.  The Location "
                                         "field is not saved"),
                          &Tmp3db::Exportvnt1Click);
    ExportHTML1 = addEntry(
        Tools1, "ExportHTML1", QStringLiteral("Export &HTML"), {}, 0,
        QStringLiteral("|Export Vantuna to an HTML File (by Sort Order) - configure under Setup"),
        &Tmp3db::ExportHTML1Click);
    ExportASCII1 = addEntry(Tools1, "ExportASCII1", QStringLiteral("Export &ASCII"), {}, 0,
                            QStringLiteral("|Export Vantuna to an ASCII Text File (by Sort "
                                           "Order) - configure under Setup"),
                            &Tmp3db::ExportASCII1Click);
    N5 = addSeparator(Tools1, "N5");
    PrintPreview1 =
        addEntry(Tools1, "PrintPreview1", QStringLiteral("&Print Preview"), {}, 0,
                 QStringLiteral("|Preview a Report (by Sort Order) - configure under Setup"),
                 &Tmp3db::PrintPreview1Click);

    Sort1 = addMenu("Sort1", QStringLiteral("S&ort"));
    SortGroup = new QActionGroup(this);
    SortGroup->setObjectName(QStringLiteral("SortGroup"));
    SortGroup->setExclusive(true);
    // One row holds everything about a sort entry. Column and handler have to name the same
    // column: the loop files the action under column, while the handler checks the action filed
    // under the column it passes to SortBy.
    struct SortEntry
    {
        const char* name;
        const char* caption;
        Qt::Key key;
        TCatalogueColumn column;
        const char* hint;
        void (Tmp3db::*handler)();
        QAction** member;
    };
    const SortEntry sortEntries[] = {
        {"SortByArtist1", "By &Artist", Qt::Key_F1, colArtist, "|Change Sort Order to Artist",
         &Tmp3db::SortByArtist1Click, &SortByArtist1},
        {"SortByTitle1", "By &Title", Qt::Key_F2, colTitle, "|Change Sort Order to Title",
         &Tmp3db::SortByTitle1Click, &SortByTitle1},
        {"SortByLocation1", "By &Location", Qt::Key_F3, colLocation,
         "|Change Sort Order to Location", &Tmp3db::SortByLocation1Click, &SortByLocation1},
        {"SortByAlbum1", "By &Album", Qt::Key_F4, colAlbum, "|Change Sort Order to Album",
         &Tmp3db::SortByAlbum1Click, &SortByAlbum1},
        {"SortByGenre1", "By &Genre", Qt::Key_F5, colGenre, "|Change Sort Order to Genre",
         &Tmp3db::SortByGenre1Click, &SortByGenre1},
        {"SortByYear1", "By &Year", Qt::Key_F6, colYear, "|Change Sort Order to Year",
         &Tmp3db::SortByYear1Click, &SortByYear1},
        {"SortByTime1", "By &Time", Qt::Key_F7, colTime, "|Change Sort Order to Time",
         &Tmp3db::SortByTime1Click, &SortByTime1},
        {"SortByBitrate1", "By &Bitrate", Qt::Key_F8, colBitrate, "|Change Sort Order to Bitrate",
         &Tmp3db::SortByBitrate1Click, &SortByBitrate1},
        {"SortByFrequency1", "By &Frequency", Qt::Key_F9, colFrequency,
         "|Change Sort Order to Frequency", &Tmp3db::SortByFrequency1Click, &SortByFrequency1},
        {"SortBySize1", "By &Size", Qt::Key_F10, colSize, "|Change Sort Order to Size",
         &Tmp3db::SortBySize1Click, &SortBySize1},
        {"SortByComment1", "By &Comment", Qt::Key_F11, colComment, "|Change Sort Order to Comment",
         &Tmp3db::SortByComment1Click, &SortByComment1},
    };
    for (const SortEntry& entry : sortEntries) {
        // Shift is added to the function key here, which keeps the sort keys apart from the plain
        // ones: F2 renames and Shift+F2 sorts by title, F5 refreshes and Shift+F5 sorts by genre.
        QAction* action =
            addEntry(Sort1, entry.name, QString::fromLatin1(entry.caption),
                     key(Qt::SHIFT | entry.key), 0, QString::fromLatin1(entry.hint), entry.handler);
        action->setCheckable(true);
        SortGroup->addAction(action);
        *entry.member = action;
        // Filed by TCatalogueColumn, not by place in the menu: By Artist is first in the menu but
        // goes to index 1, By Title to index 0.
        m_sortEntries[entry.column] = action;
    }
    // Matches the Artist order that StartUpOrder applies. setChecked does not emit triggered, so
    // no sort runs here, before FormCreate has opened the tables.
    SortByArtist1->setChecked(true);

    // Without a menu the action goes straight onto the menu bar, so one click on Setup runs the
    // handler instead of opening a list.
    SetupM = addEntry(nullptr, "SetupM", QStringLiteral("&Setup"), {}, 0, QString(),
                      &Tmp3db::SetupMClick);
    MainMenu1->addAction(SetupM);

    Help1 = addMenu("Help1", QStringLiteral("&Help"));
    // A checkable entry inverts its own check mark when it is chosen.
    Hints1 = addEntry(Help1, "Hints1", QStringLiteral("&Hints"), {}, 0,
                      QStringLiteral("|Toggle the Hints System"), nullptr);
    Hints1->setCheckable(true);
    Hints1->setChecked(true);
    Properties1 =
        addEntry(Help1, "Properties1", QStringLiteral("&Properties"), key(Qt::CTRL | Qt::Key_F1), 0,
                 QStringLiteral("|Bring up a Properties Box"), &Tmp3db::Properties1Click);
    About1 = addEntry(Help1, "About1", QStringLiteral("&About"), {}, 0,
                      QStringLiteral("|About Vantuna"), &Tmp3db::About1Click);
}

void Tmp3db::buildFilePanel()
{
    panel1 = makePanel(centralWidget(), "panel1");
    panel1->setFixedHeight(FilePanelHeight);
    auto* panelLayout = new QVBoxLayout(panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);

    auto* lists = new QHBoxLayout;
    lists->setContentsMargins(0, 0, 0, 0);
    lists->setSpacing(0);
    panelLayout->addLayout(lists, 1);

    Panel7 = makePanel(panel1, "Panel7");
    Panel7->setFixedWidth(177);
    auto* folderLayout = new QVBoxLayout(Panel7);
    folderLayout->setContentsMargins(2, 2, 1, 1);
    folderLayout->setSpacing(2);
    DirectoryListBox1 = new DirectoryListBox(Panel7);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    SetHint(DirectoryListBox1,
            QStringLiteral("|Directory List Box.  Double-click to change directory"));
    folderLayout->addWidget(DirectoryListBox1, 1);
    Panel10 = makePanel(Panel7, "Panel10");
    auto* driveLayout = new QHBoxLayout(Panel10);
    driveLayout->setContentsMargins(0, 0, 0, 0);
    DriveComboBox1 = new DriveComboBox(Panel10);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    SetHint(DriveComboBox1,
            QStringLiteral("|Drive Box.  Select a drive from the list to change drive"));
    driveLayout->addWidget(DriveComboBox1);
    folderLayout->addWidget(Panel10);
    lists->addWidget(Panel7);

    Panel5 = makePanel(panel1, "Panel5");
    auto* fileLayout = new QVBoxLayout(Panel5);
    fileLayout->setContentsMargins(1, 2, 1, 1);
    FileListBox1 = new FileListBox(Panel5);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SetHint(FileListBox1,
            QStringLiteral("|File List Box.  Select file(s) [click/Shift-click/Ctrl-click] with "
                           "which File operations apply.  Enter or Double-click to Play"));
    FileListBox1->installEventFilter(this);
    fileLayout->addWidget(FileListBox1);
    lists->addWidget(Panel5, 1);

    Panel6 = makePanel(panel1, "Panel6");
    Panel6->setFixedWidth(80);
    auto* commandLayout = new QVBoxLayout(Panel6);
    commandLayout->setContentsMargins(3, 2, 3, 2);
    commandLayout->setSpacing(3);
    // The four Tags follow the menu: Rename and Play need a selection (1), Write PL and Decode
    // need one under the MP3 mask (2). A button and its menu entry must carry the same number, or
    // one would stay available while the other is greyed.
    Rename = addButton(Panel6, "Rename", QStringLiteral("&Rename"), 1,
                       QStringLiteral("|Rename one file, or bring up an Extended Rename Box if "
                                      "many files are selected"),
                       standardIcon(QStyle::SP_FileDialogDetailedView), &Tmp3db::RenameClick);
    BitBtn8 = addButton(Panel6, "BitBtn8", QStringLiteral("&Play"), 1,
                        QStringLiteral("|Play selection(s)"), standardIcon(QStyle::SP_MediaPlay),
                        &Tmp3db::BitBtn8Click);
    BitBtn10 = addButton(Panel6, "BitBtn10", QStringLiteral("&Write PL"), 2,
                         QStringLiteral("|Write selections to a playlist file that can be loaded "
                                        "and played via the File Box"),
                         standardIcon(QStyle::SP_DialogSaveButton), &Tmp3db::BitBtn10Click);
    BitBtn11 = addButton(Panel6, "BitBtn11", QStringLiteral("&Decode"), 2,
                         QStringLiteral("|Decode mp3's (with L3Dec) to a directory of your choice"),
                         standardIcon(QStyle::SP_MediaVolume), &Tmp3db::BitBtn11Click);
    for (QPushButton* button : {Rename, BitBtn8, BitBtn10, BitBtn11}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        commandLayout->addWidget(button);
    }
    lists->addWidget(Panel6);

    Panel3 = makePanel(panel1, "Panel3");
    Panel3->setFixedHeight(32);
    Panel3->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    auto* bar = new QHBoxLayout(Panel3);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(2);
    ComboBoxDir = new QComboBox(Panel3);
    ComboBoxDir->setObjectName(QStringLiteral("ComboBoxDir"));
    ComboBoxDir->setMaxVisibleItems(5);
    ComboBoxDir->setMinimumWidth(100);
    // With this policy the box does not grow with its longest entry; a retained path can run to
    // thousands of characters and would otherwise push the bar wider than the window.
    ComboBoxDir->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    SetHint(ComboBoxDir, QStringLiteral("|Retains pathnames for easy access"));
    // activated is emitted for a choice by the user and not for changes made in code, so filling
    // the box in FormCreate does not change the folder.
    connect(ComboBoxDir, &QComboBox::activated, this, &Tmp3db::ComboBoxDirChange);
    bar->addWidget(ComboBoxDir, 1);
    BitBtn2 = addButton(Panel3, "BitBtn2", QString(), 0,
                        QStringLiteral("|Add current path to the pathname retention list"),
                        standardIcon(QStyle::SP_FileDialogNewFolder), &Tmp3db::BitBtn2Click);
    BitBtn2->setFixedWidth(26);
    bar->addWidget(BitBtn2);
    FilterComboBox1 = new FilterComboBox(Panel3);
    FilterComboBox1->setObjectName(QStringLiteral("FilterComboBox1"));
    FilterComboBox1->setMinimumWidth(100);
    SetHint(FilterComboBox1,
            QStringLiteral(
                "|Filter Box.  Select a filter from the list to change the File Box filter"));
    bar->addWidget(FilterComboBox1);
    // import is a contextual keyword of C++20 modules; with this-> in front the statement does not
    // begin with it.
    this->import = addButton(Panel3, "import", QStringLiteral("Import"), 0,
                             QStringLiteral("|Import to Vantuna (Dialog Box)"),
                             standardIcon(QStyle::SP_ArrowDown), &Tmp3db::importClick);
    bar->addWidget(this->import);
    BitBtn7 = addButton(Panel3, "BitBtn7", QStringLiteral("All"), 0,
                        QStringLiteral("|Select All files"), QIcon(), &Tmp3db::BitBtn7Click);
    BitBtn7->setFixedWidth(36);
    bar->addWidget(BitBtn7);
    BitBtn13 =
        addButton(Panel3, "BitBtn13", QString(), 1, QStringLiteral("|Info and ID3 Tag Editor"),
                  paintedIcon(Picture::Info), &Tmp3db::BitBtn13Click);
    BitBtn13->setFixedWidth(26);
    bar->addWidget(BitBtn13);
    Panel4 =
        addIndicator(Panel3, "Panel4", QStringLiteral("|Shows the number of files selected."), 36);
    bar->addWidget(Panel4);
    Panel9 = addIndicator(Panel3, "Panel9",
                          QStringLiteral("|Shows the Total Time of selected files, after the "
                                         "Info button was pressed"),
                          56);
    bar->addWidget(Panel9);
    Panel11 = addIndicator(Panel3, "Panel11",
                           QStringLiteral("|Shows the Total Size of selected files, after the "
                                          "Info button was pressed"),
                           70);
    bar->addWidget(Panel11);
    SpeedButton1 =
        addSpeedButton(Panel3, "SpeedButton1", QStringLiteral("|Minimize/Maximize File Controls"),
                       standardIcon(QStyle::SP_TitleBarUnshadeButton), &Tmp3db::SpeedButton1Click);
    bar->addWidget(SpeedButton1);
    panelLayout->addWidget(Panel3);

    // A change travels along these links: the drive box drives the folder list, the folder list
    // drives the file list, and the filter box acts on the same file list. They are made here
    // because all four controls must exist first.
    DriveComboBox1->setDirList(DirectoryListBox1);
    DirectoryListBox1->setFileList(FileListBox1);
    FilterComboBox1->setFileList(FileListBox1);
    connect(FileListBox1, &QAbstractItemView::clicked, this, &Tmp3db::FileListBox1Click);
    connect(FileListBox1, &QAbstractItemView::doubleClicked, this, &Tmp3db::BitBtn8Click);
}

void Tmp3db::buildCataloguePanel()
{
    Panel2 = makePanel(centralWidget(), "Panel2");
    auto* layout = new QVBoxLayout(Panel2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    DBGrid1 = new DBGrid(Panel2);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    SetHint(DBGrid1,
            QStringLiteral("|Vantuna Grid - click or use keys.  Click a column Title to change "
                           "sort order.  If a smiley exists, double-click row to play Mp3"));
    // Column titles in a fixed-pitch font.
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Has to come before ConfigureCatalogueGrid: the width of the Year column is measured there
    // with the header's font, and would not fit a font set later.
    DBGrid1->horizontalHeader()->setFont(titleFont);
    connect(DBGrid1, &DBGrid::titleClicked, this, &Tmp3db::DBGrid1TitleClick);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &Tmp3db::DBGrid1DblClick);
    layout->addWidget(DBGrid1, 1);

    ListBox1 = new QListWidget(Panel2);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // Kept in the one template order by whoever fills it; the widget's own sort differs.
    ListBox1->hide();
    ListBox2 = new QListWidget(Panel2);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    ListBox2->hide();

    Panel8 = makePanel(Panel2, "Panel8");
    Panel8->setFixedHeight(33);
    Panel8->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    auto* bar = new QHBoxLayout(Panel8);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(2);
    DBNavigator1 = new DBNavigator(Panel8);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setFixedWidth(280);
    const std::pair<NavigateBtn, const char*> navigatorHints[] = {
        {NavigateBtn::First, "First mp3"},       {NavigateBtn::Prior, "Prior mp3"},
        {NavigateBtn::Next, "Next mp3"},         {NavigateBtn::Last, "Last mp3"},
        {NavigateBtn::Insert, "Add a New mp3"},  {NavigateBtn::Delete, "Delete the mp3"},
        {NavigateBtn::Edit, "Edit Current mp3"}, {NavigateBtn::Post, "Save All Changes"},
        {NavigateBtn::Cancel, "Cancel Edit"},    {NavigateBtn::Refresh, "Refresh Screen"},
    };
    for (const auto& [which, hint] : navigatorHints)
        if (QToolButton* button = DBNavigator1->button(which))
            SetHint(button, QString::fromLatin1(hint));
    connect(DBNavigator1, &DBNavigator::clicked, this, &Tmp3db::DBNavigator1Click);
    bar->addWidget(DBNavigator1);

    BitBtn3 = addButton(Panel8, "BitBtn3", QString(), 0,
                        QStringLiteral("|Delete all Mp3's with a Location value"),
                        standardIcon(QStyle::SP_TrashIcon), &Tmp3db::BitBtn3Click);
    BitBtn4 = addButton(Panel8, "BitBtn4", QString(), 0,
                        QStringLiteral("|KILL Vantuna!  This will remove ALL Records!"),
                        paintedIcon(Picture::Kill), &Tmp3db::BitBtn4Click);
    BitBtn1 = addButton(Panel8, "BitBtn1", QString(), 0,
                        QStringLiteral("|Jump to a field starting with character(s) you type in, "
                                       "depending on the Sort Order"),
                        paintedIcon(Picture::Jump), &Tmp3db::BitBtn1Click);
    BitBtn5 =
        addButton(Panel8, "BitBtn5", QString(), 0, QStringLiteral("|Find ANY text in the Vantuna"),
                  paintedIcon(Picture::Find), &Tmp3db::BitBtn5Click);
    BitBtn6 = addButton(Panel8, "BitBtn6", QString(), 0, QStringLiteral("|Repeat the Text Find"),
                        paintedIcon(Picture::FindAgain), &Tmp3db::BitBtn6Click);
    for (QPushButton* button : {BitBtn3, BitBtn4, BitBtn1, BitBtn5, BitBtn6}) {
        button->setFixedWidth(26);
        bar->addWidget(button);
    }
    SpeedButton2 = addSpeedButton(Panel8, "SpeedButton2",
                                  QStringLiteral("|Shows Vantuna Stats from the Properties Box"),
                                  paintedIcon(Picture::Stats), &Tmp3db::SpeedButton2Click);
    bar->addWidget(SpeedButton2);
    Panel12 = addIndicator(
        Panel8, "Panel12",
        QStringLiteral("|Shows the Total Time in the Vantuna, once Stats are calculated"), 60);
    bar->addWidget(Panel12);
    Panel13 = addIndicator(
        Panel8, "Panel13",
        QStringLiteral("|Shows the Total Size in the Vantuna, once Stats are calculated"), 76);
    bar->addWidget(Panel13);
    bar->addStretch(1);
    // Sits on Panel2 although it hides panel1, just as SpeedButton1 sits on panel1 and hides
    // Panel2. Neither button can hide itself, so the hidden half can be brought back by the button
    // that hid it.
    BitBtn12 = addButton(Panel8, "BitBtn12", QString(), 0,
                         QStringLiteral("|Minimize/Maximize the Vantuna Controls"),
                         standardIcon(QStyle::SP_TitleBarShadeButton), &Tmp3db::BitBtn12Click);
    BitBtn12->setFixedWidth(26);
    bar->addWidget(BitBtn12);
    layout->addWidget(Panel8);

    ConfigureCatalogueGrid(DBGrid1, catalogue);
    DBNavigator1->setDataSet(tMp3);
    ConnectFind();
}

// Runs once, from the constructor, in an order that matters: the leftover file and the upgrade
// dialog come first, then the missing files, then the tables, then the controls filled from them.
// If the tables cannot be opened, the folder box and the Genre pick list stay unfilled.
void Tmp3db::FormCreate()
{
    mp3db = this;
    // A failed step is shown, the rest are skipped, and the window opens all the same.
    reportFailures([&] {
        const QString folder = ProgramFolder();

        // File names are appended without a separator, so ProgramFolder() has to end with one. The
        // same holds for the other names built in this function and in FormClose.
        const QString setupVal = folder + QStringLiteral("setup.val");
        if (QFileInfo::exists(setupVal))
            eraseFile(setupVal);

        // Until this is set, event() swallows status tips without showing them, so Hints1 and
        // StatusBar1 are not touched while the constructor is still creating them.
        m_hintHandlerInstalled = true;

        // A readable smile.bmp in the program folder replaces the built-in picture. load() returns
        // false for a missing or unreadable file, and the resource is used then, which needs
        // initResources() to have run.
        if (!SmileyBitmap.load(folder + QStringLiteral("smile.bmp")))
            SmileyBitmap.load(QStringLiteral(":/vantuna/smile.bmp"));

        // Has to precede CreateMissingFiles and OpenTables, so that the dialog runs while the
        // tables are not yet opened by this start.
        if (QFileInfo::exists(folder + QStringLiteral("mp3new.db")))
            ShowUpgradeDialog();

        catalogue.CreateMissingFiles();
        // Set before the tables open, so that the first refused post already reaches
        // tMp3PostError.
        tMp3->onPostError = [this](Table& table, const TableError& error) {
            return tMp3PostError(table, error);
        };
        catalogue.OpenTables();
        catalogue.StartUpOrder();

        // Filled after StartUpOrder, which has just blanked the folders that can no longer be
        // entered, so those are not offered as usable paths.
        ComboBoxDir->clear();
        ComboBoxDir->addItems(catalogue.RetainedFolders());

        QStringList genres;
        genres.reserve(GenreCount);
        for (const QString& name : GenreNames)
            genres.append(name);
        DBGrid1->setPickList(DBGrid1->columnOfField(QStringLiteral("Genre")), genres);
    });
}

void Tmp3db::ShowUpgradeDialog()
{
    if (upgradeDialog)
        upgradeDialog(*this);
}

bool Tmp3db::event(QEvent* event)
{
    // The status tip of the control under the mouse or of the highlighted menu entry: the
    // status bar follows it only while Help > Hints is checked, and keeps its text otherwise.
    if (event->type() == QEvent::StatusTip) {
        if (m_hintHandlerInstalled)
            ApplicationHint(static_cast<QStatusTipEvent*>(event)->tip());
        // Reporting the tip as handled keeps QMainWindow from showing it on its own, which would
        // bypass the Hints entry.
        return true;
    }
    return QMainWindow::event(event);
}

// Qt sends an empty tip when the mouse leaves a component with a status tip; showing it clears the
// bar, so the hint does not linger.
void Tmp3db::ApplicationHint(const QString& longHint)
{
    if (Hints1->isChecked())
        StatusBar1->showMessage(longHint);
}

// trigger() acts like a click on the entry and so inverts the check mark that ApplicationHint
// reads; inverting it here as well would undo the change.
void Tmp3db::Hints1Click()
{
    Hints1->trigger();
}

// Switches between the file panel alone and both panels. The state is read from Panel2 itself,
// with no separate flag, and a Panel2 squeezed to height 0 counts as hidden, so a click then
// brings it back.
void Tmp3db::SpeedButton1Click()
{
    // The constructor gave the central widget a QVBoxLayout, which is what makes this cast valid;
    // a layout of another kind there would need a change here.
    auto* layout = static_cast<QBoxLayout*>(centralWidget()->layout());
    if (!Panel2->isHidden() && Panel2->height() > 0) {
        Panel2->hide();
        // setFixedHeight had set minimum and maximum alike, so both are released; otherwise panel1
        // would stay 153 high and could not fill the space Panel2 leaves.
        panel1->setMinimumHeight(0);
        panel1->setMaximumHeight(QWIDGETSIZE_MAX);
        layout->setStretchFactor(panel1, 1);
    } else {
        layout->setStretchFactor(panel1, 0);
        panel1->setFixedHeight(FilePanelHeight);
        panel1->show();
        Panel2->show();
    }
    layout->activate();
}

// The counterpart for panel1. No stretch factor changes here, because Panel2 has carried the
// stretch since the constructor and takes the freed height by itself.
void Tmp3db::BitBtn12Click()
{
    if (panel1->isHidden() || panel1->height() == 0) {
        panel1->setFixedHeight(FilePanelHeight);
        panel1->show();
    } else {
        panel1->hide();
    }
    centralWidget()->layout()->activate();
}

void Tmp3db::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

// Calls resize() from within a resize event, which leads back here once more; the second pass
// finds both limits met and stops. Height and width are corrected separately, so a window that is
// just too narrow keeps its height.
void Tmp3db::FormResize()
{
    // The limits are on the outer size; the frame is what the window system adds.
    const QSize frame = frameGeometry().size() - size();
    int width = this->width();
    int height = this->height();
    // With a frame of 8 by 31 the smallest inner size is 632 by 449: a window of 600 by 500 inside
    // becomes 632 by 500.
    if (height + frame.height() < MinimumOuterHeight)
        height = MinimumOuterHeight - frame.height();
    if (width + frame.width() < MinimumOuterWidth)
        width = MinimumOuterWidth - frame.width();
    if (width != this->width() || height != this->height())
        resize(width, height);
}

void Tmp3db::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Show events come again, for instance when the window is restored after being minimized; the
    // flag then leaves it where the user has moved it.
    if (!m_centred) {
        m_centred = true;
        centreOnScreen(this);
    }
}

// close() sends a close event, so leaving by the menu goes through the same saving as the window's
// own close button and can be refused the same way.
void Tmp3db::Exit1Click()
{
    close();
}

// Saving comes before FormClose, so a failure to save leaves the playlist file in place as well as
// the window. A table that is not open, for instance after a failed start, is passed over, so the
// window can still be closed.
void Tmp3db::closeEvent(QCloseEvent* event)
{
    // A failure abandons the close: the window stays until a later close succeeds.
    const bool closed = reportFailures([&] {
        // A record still being edited in the grid is saved, not dropped with the window.
        if (tMp3->active())
            tMp3->checkBrowseMode();
        FormClose();
    });
    event->setAccepted(closed);
}

void Tmp3db::FormClose()
{
    const QString playlist = ProgramFolder() + QStringLiteral("$$$PL.m3u");
    // The test comes first because a failure here would reach closeEvent and keep the window open.
    if (QFileInfo::exists(playlist))
        eraseFile(playlist);
}

// Looks on without taking the key: the base returns false, so the list still handles the key
// itself after FileListBox1KeyPress has run.
bool Tmp3db::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FileListBox1 && event->type() == QEvent::KeyPress)
        FileListBox1KeyPress(static_cast<QKeyEvent*>(event));
    return QMainWindow::eventFilter(watched, event);
}

// Checking the entry here emits no triggered signal, so it does not call a sort handler again.
// After a menu choice the mark is already set and this line changes nothing.
void Tmp3db::SortBy(TCatalogueColumn column)
{
    m_sortEntries[column]->setChecked(true);
    SortColumn = column;
    ApplySortOrder();
}

// This and the ten handlers after it differ only in the column they pass. addEntry connects a
// handler that takes no arguments, so the column has to be fixed in the method.
void Tmp3db::SortByArtist1Click()
{
    SortBy(colArtist);
}
void Tmp3db::SortByTitle1Click()
{
    SortBy(colTitle);
}
void Tmp3db::SortByLocation1Click()
{
    SortBy(colLocation);
}
void Tmp3db::SortByAlbum1Click()
{
    SortBy(colAlbum);
}
void Tmp3db::SortByGenre1Click()
{
    SortBy(colGenre);
}
void Tmp3db::SortByYear1Click()
{
    SortBy(colYear);
}
void Tmp3db::SortByTime1Click()
{
    SortBy(colTime);
}
void Tmp3db::SortByBitrate1Click()
{
    SortBy(colBitrate);
}
void Tmp3db::SortByFrequency1Click()
{
    SortBy(colFrequency);
}
void Tmp3db::SortBySize1Click()
{
    SortBy(colSize);
}
void Tmp3db::SortByComment1Click()
{
    SortBy(colComment);
}

// Finds the catalogue column by the field name of the clicked title and ignores the grid's column
// number, because the two orders differ: Artist is grid column 0 but catalogue column 1. A name
// that matches no column leaves the sort column and the check mark as they were, and the order is
// applied again.
void Tmp3db::DBGrid1TitleClick(int, const QString& fieldName)
{
    for (int column = 0; column < CatalogueColumnCount; ++column) {
        if (fieldName == ColumnTable[SortFieldNames][column]) {
            SortColumn = std::uint8_t(column);
            m_sortEntries[column]->setChecked(true);
            break;
        }
    }
    ApplySortOrder();
}

// Called when posting a catalogue record fails, through the lambda set in FormCreate. The message
// box is closed before Abort goes back to the table, so the user has seen it by then.
DataAction Tmp3db::tMp3PostError(Table&, const TableError&)
{
    prompter().messageDlg(
        QStringLiteral("Save Error.  Uniqueness violated - check for a possible duplicate"),
        MsgType::Error, mbOK);
    return DataAction::Abort;
}

void Tmp3db::DBNavigator1Click(NavigateBtn)
{
    // Gives the keyboard back to the grid whichever navigator button was pressed, so the arrow
    // keys go on from the current record.
    DBGrid1->setFocus();
}

} // namespace vantuna
