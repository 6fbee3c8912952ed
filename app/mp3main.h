#pragma once

#include "catalogue/catalogue.h"
#include "metadata/mainstate.h"
#include "metadata/forms/uInfo.h"
#include "outputs/outputdialogs.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform/widgets/application.h"

#include <QList>
#include <QMainWindow>
#include <QPixmap>

#include <array>
#include <cstdint>
#include <functional>

class QAction;
class QActionGroup;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QToolButton;

namespace vantuna {

class DBGrid;
class DBNavigator;
class DirectoryListBox;
class DriveComboBox;
class FileListBox;
class FilterComboBox;
enum class NavigateBtn;
struct MenuCommand;

// The main window: the file panel above, the catalogue below, and the state through which the
// dialogs hand their answers back.
class Tmp3db : public QMainWindow, public MainState
{
    Q_OBJECT
public:
    explicit Tmp3db(QWidget* parent = nullptr);
    ~Tmp3db() override;

    // Makes the catalogue follow SortColumn.
    void ApplySortOrder() { catalogue.ApplySortOrder(); }

    // The shared text and shell helpers, under the names the rest of the program uses.
    static QString PadText(const QString& text, int alignment, int width, const QString& fill)
    {
        return vantuna::PadText(text, alignment, width, fill);
    }
    static QString FormatThousands(qint64 number) { return vantuna::FormatThousands(number); }
    static bool IsCdRomDrive() { return vantuna::IsCdRomDrive(); }
    static QString ShortPathName(const QString& path) { return vantuna::ShortPathName(path); }
    static QString ShellDisplayName(const QString& path) { return vantuna::ShellDisplayName(path); }
    static void ShellOpen(const QString& file, const QString& parameters, const QString& folder,
                          int showMode)
    {
        vantuna::ShellOpen(file, parameters, folder, showMode);
    }

    // Reads the template list afresh and shows it in the hidden templateListBox.
    void LoadTemplateList();
    // Splits name by the templates; the swap setting AT is read at each call.
    bool MatchTemplate(const QString& name);
    // What the Mp3 Info dialog works on.
    InfoSources infoSources();

    // The tables and the sort state.
    Catalogue catalogue;

    // The marker of the grid's ":)" column.
    QPixmap SmileyBitmap;

    // Shown modally before any table is opened when "mp3new.db" stands in the program folder;
    // the upgrade installs its dialog here.
    static std::function<void(Tmp3db&)> upgradeDialog;

    // The menu entries and buttons that carry a "Tag", in the order they were created.
    const QList<QObject*>& TaggedComponents() const { return m_taggedComponents; }

    // "short|long": the short part is the pop-up tip (none when empty), the long part goes to
    // the status bar. A hint without "|" is both.
    static QString ShortHint(const QString& hint);
    static QString LongHint(const QString& hint);
    static void SetHint(QObject* component, const QString& hint);

    // The menus and controls. Each one's objectName is its component name ("BitBtn13",
    // "Panel4"), by which tests and accessibility tools find it.

    // Main menu
    QMenuBar* mainMenu = nullptr;
    QMenu* fileMenu = nullptr;
    QAction* renameEntry = nullptr;
    QAction* extendedRenameEntry = nullptr;
    QAction* globalRenameEntry = nullptr;
    QAction* undoRenameEntry = nullptr;
    QAction* deleteEntry = nullptr;
    QAction* playEntry = nullptr;
    QAction* writePlaylistEntry = nullptr;
    QAction* decodeEntry = nullptr;
    QAction* fileMenuSeparator = nullptr;
    QAction* refreshEntry = nullptr;
    QAction* selectAllEntry = nullptr;
    QAction* infoEntry = nullptr;
    QAction* importEntry = nullptr;
    QAction* exitSeparator = nullptr;
    QAction* exitEntry = nullptr;
    QMenu* toolsMenu = nullptr;
    QAction* jumpEntry = nullptr;
    QAction* findTextEntry = nullptr;
    QAction* findAgainEntry = nullptr;
    QAction* replaceLocationEntry = nullptr;
    QAction* exchangeSeparator = nullptr;
    QAction* importVntEntry = nullptr;
    QAction* exportVntEntry = nullptr;
    QAction* exportHtmlEntry = nullptr;
    QAction* exportAsciiEntry = nullptr;
    QAction* reportSeparator = nullptr;
    QAction* printPreviewEntry = nullptr;
    QMenu* sortMenu = nullptr;
    QActionGroup* SortGroup = nullptr;
    QAction* sortByArtistEntry = nullptr;
    QAction* sortByTitleEntry = nullptr;
    QAction* sortByLocationEntry = nullptr;
    QAction* sortByAlbumEntry = nullptr;
    QAction* sortByGenreEntry = nullptr;
    QAction* sortByYearEntry = nullptr;
    QAction* sortByTimeEntry = nullptr;
    QAction* sortByBitrateEntry = nullptr;
    QAction* sortByFrequencyEntry = nullptr;
    QAction* sortBySizeEntry = nullptr;
    QAction* sortByCommentEntry = nullptr;
    QAction* setupEntry = nullptr;
    QMenu* helpMenu = nullptr;
    QAction* hintsEntry = nullptr;
    QAction* propertiesEntry = nullptr;
    QAction* aboutEntry = nullptr;

    // The file panel
    QFrame* filePanel = nullptr;
    QFrame* folderPanel = nullptr;
    DirectoryListBox* folderListBox = nullptr;
    QFrame* drivePanel = nullptr;
    DriveComboBox* driveComboBox = nullptr;
    QFrame* fileListPanel = nullptr;
    FileListBox* fileListBox = nullptr;
    QFrame* fileCommandPanel = nullptr;
    QPushButton* Rename = nullptr;
    QPushButton* playButton = nullptr;
    QPushButton* writePlaylistButton = nullptr;
    QPushButton* decodeButton = nullptr;
    QFrame* fileBar = nullptr;
    QComboBox* ComboBoxDir = nullptr;
    QPushButton* retainFolderButton = nullptr;
    FilterComboBox* filterComboBox = nullptr;
    QPushButton* import = nullptr;
    QPushButton* selectAllButton = nullptr;
    QPushButton* infoButton = nullptr;
    QLabel* selectedCountIndicator = nullptr;
    QLabel* selectedTimeIndicator = nullptr;
    QLabel* selectedSizeIndicator = nullptr;
    QToolButton* fileControlsToggle = nullptr;

    // The catalogue panel
    QFrame* cataloguePanel = nullptr;
    DBGrid* catalogueGrid = nullptr;
    QListWidget* templateListBox = nullptr;
    QListWidget* folderNamesListBox = nullptr;
    QFrame* catalogueBar = nullptr;
    DBNavigator* catalogueNavigator = nullptr;
    QPushButton* deleteLocationButton = nullptr;
    QPushButton* emptyCatalogueButton = nullptr;
    QPushButton* jumpButton = nullptr;
    QPushButton* findTextButton = nullptr;
    QPushButton* findAgainButton = nullptr;
    QToolButton* statsButton = nullptr;
    QLabel* catalogueTimeIndicator = nullptr;
    QLabel* catalogueSizeIndicator = nullptr;
    QPushButton* catalogueControlsToggle = nullptr;

    QStatusBar* hintBar = nullptr;

    // The file dialogs of the exports, the exchange file and the playlists; each keeps the file
    // chosen last, and SavePL its file type.
    FileDialog SaveVnt = SaveVntDialog();
    FileDialog OpenVnt = OpenVntDialog();
    FileDialog SaveHtml = SaveHtmlDialog();
    FileDialog SaveASCII = SaveASCIIDialog();
    FileDialog SavePL = SavePLDialog();

public slots:
    // Start-up and the window itself
    void FormCreate();
    void FormResize();
    void ApplicationHint(const QString& longHint);
    void hintsClick();
    void fileControlsToggleClick();
    void catalogueControlsToggleClick();
    void exitClick();

    // Sort orders and the grid
    void sortByArtistClick();
    void sortByTitleClick();
    void sortByLocationClick();
    void sortByAlbumClick();
    void sortByGenreClick();
    void sortByYearClick();
    void sortByTimeClick();
    void sortByBitrateClick();
    void sortByFrequencyClick();
    void sortBySizeClick();
    void sortByCommentClick();
    void gridTitleClick(int column, const QString& fieldName);
    DataAction tMp3PostError(Table& table, const TableError& error);
    void navigatorClick(NavigateBtn button);

    // The file panel (mp3main_filepanel.cpp)
    void RememberFolder();
    // Fills ComboBoxDir with the five retained folders, none of them shown.
    void ShowRetainedFolders();
    void UpdateFileButtons();
    void SetEnabledByTag(bool enabled, int level);
    void retainFolderClick();
    void ComboBoxDirChange();
    void selectAllClick();
    void fileListClick();
    void fileListChange();
    void fileListKeyPress(QKeyEvent* event);
    void deleteFilesClick();
    void refreshClick();

    // Handlers whose work belongs to the other subsystems
    void RenameClick();
    void globalRenameClick();
    void undoRenameClick();
    void playClick();
    void writePlaylistClick();
    void decodeClick();
    void infoClick();
    void importClick();
    void jumpClick();
    void findTextClick();
    void findAgainClick();
    void replaceLocationClick();
    void importVntClick();
    void exportVntClick();
    void exportHtmlClick();
    void exportAsciiClick();
    void printPreviewClick();
    void setupClick();
    void propertiesClick();
    void aboutClick();
    void deleteLocationClick();
    void emptyCatalogueClick();
    void statsClick();
    void gridDoubleClick();

    // Empties the total panels: a posted record makes them stale.
    void dsMp3UpdateData();
    // Find Again's tip shows the find text (mp3main_find.cpp).
    void findAgainMouseMove();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    void buildFilePanel();
    void buildCataloguePanel();
    // Wires the file panel's own signals (list changes, filter) to the handlers above.
    void ConnectFilePanel();
    // The cell drawing, the Find Again tip and the hourglass (mp3main_find.cpp).
    void ConnectFind();
    void FormClose();
    void ShowUpgradeDialog();
    void RunUpgradeForm();
    void SortBy(TCatalogueColumn column);

    // A slot for connect(): a failure of the handler reaches the standard error box before
    // control returns into Qt. The handler takes the signal's arguments or none.
    template <class... Args> auto guardedSlot(void (Tmp3db::*handler)(Args...))
    {
        return guarded([this, handler](auto&&... args) {
            if constexpr (sizeof...(Args) == 0)
                (this->*handler)();
            else
                (this->*handler)(std::forward<decltype(args)>(args)...);
        });
    }

    QAction* addEntry(QMenu* menu, const MenuCommand& command);
    QPushButton* addButton(QWidget* parent, QPushButton* Tmp3db::*member);
    QToolButton* addSpeedButton(QWidget* parent, QToolButton* Tmp3db::*member);
    QLabel* addIndicator(QWidget* parent, const char* name, const QString& hint, int width);

    QList<QObject*> m_taggedComponents;
    std::array<QAction*, CatalogueColumnCount> m_sortEntries{};
    bool m_hintHandlerInstalled = false;
    bool m_centred = false;
};

// The one main window of the program.
extern Tmp3db* mp3db;

} // namespace vantuna
