#pragma once

#include "catalogue/catalogue.h"
#include "catalogue/helpers.h"
#include "catalogue/mainstate.h"
#include "platform/shell.h"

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

    // Reads the template list afresh and shows it in the hidden ListBox1.
    void LoadTemplateList();
    // Splits name by the templates; the swap setting AT is read at each call.
    bool MatchTemplate(const QString& name);

    // The tables and the sort state live in the catalogue; the names below reach them as the
    // rest of the program names them.
    Catalogue catalogue;
    Table*& tMp3 = catalogue.tMp3;
    Table*& tSetup = catalogue.tSetup;
    Table*& tUndoRen = catalogue.tUndoRen;
    Field*& tMp3Title = catalogue.tMp3Title;
    Field*& tMp3Where = catalogue.tMp3Where;
    Field*& tMp3Artist = catalogue.tMp3Artist;
    Field*& tMp3Path = catalogue.tMp3Path;
    Field*& tMp3Genre = catalogue.tMp3Genre;
    Field*& tMp3Album = catalogue.tMp3Album;
    Field*& tMp3Year = catalogue.tMp3Year;
    Field*& tMp3Time = catalogue.tMp3Time;
    Field*& tMp3Bitrate = catalogue.tMp3Bitrate;
    Field*& tMp3Freq = catalogue.tMp3Freq;
    Field*& tMp3Comment = catalogue.tMp3Comment;
    Field*& tMp3Size = catalogue.tMp3Size;
    Field*& tSetupLd1 = catalogue.tSetupLd1;
    Field*& tSetupLd2 = catalogue.tSetupLd2;
    Field*& tSetupLd3 = catalogue.tSetupLd3;
    Field*& tSetupLd4 = catalogue.tSetupLd4;
    Field*& tSetupLd5 = catalogue.tSetupLd5;
    Field*& tSetupDecoder = catalogue.tSetupDecoder;
    Field*& tSetupDecSw = catalogue.tSetupDecSw;
    Field*& tSetupRenRC = catalogue.tSetupRenRC;
    Field*& tSetupRenCT = catalogue.tSetupRenCT;
    Field*& tSetupRenT = catalogue.tSetupRenT;
    Field*& tSetupAT = catalogue.tSetupAT;
    Field*& tSetupAscRB = catalogue.tSetupAscRB;
    Field*& tSetupAscST = catalogue.tSetupAscST;
    Field*& tSetupHtmlLink = catalogue.tSetupHtmlLink;
    Field*& tSetupHtmlSt = catalogue.tSetupHtmlSt;
    Field*& tSetupPrintF = catalogue.tSetupPrintF;
    Field*& tUndoRenF = catalogue.tUndoRenF;
    std::uint8_t& SortColumn = catalogue.SortColumn;
    QString& SearchText = catalogue.SearchText;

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

    // Main menu
    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QAction* Rename1 = nullptr;
    QAction* ExtendedRename1 = nullptr;
    QAction* RecursiveRename1 = nullptr;
    QAction* UndoRename1 = nullptr;
    QAction* Delete1 = nullptr;
    QAction* PlayDblClick1 = nullptr;
    QAction* WritePlaylist1 = nullptr;
    QAction* DecodeL3Dec1 = nullptr;
    QAction* N3 = nullptr;
    QAction* Refresh1 = nullptr;
    QAction* SelectAll1 = nullptr;
    QAction* InfoandID3TagEditor1 = nullptr;
    QAction* ImporttoVantuna1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Tools1 = nullptr;
    QAction* Jump1 = nullptr;
    QAction* FindText1 = nullptr;
    QAction* FindAgain1 = nullptr;
    QAction* ReplaceWhere1 = nullptr;
    QAction* N4 = nullptr;
    QAction* Importvnt1 = nullptr;
    QAction* Exportvnt1 = nullptr;
    QAction* ExportHTML1 = nullptr;
    QAction* ExportASCII1 = nullptr;
    QAction* N5 = nullptr;
    QAction* PrintPreview1 = nullptr;
    QMenu* Sort1 = nullptr;
    QActionGroup* SortGroup = nullptr;
    QAction* SortByArtist1 = nullptr;
    QAction* SortByTitle1 = nullptr;
    QAction* SortByLocation1 = nullptr;
    QAction* SortByAlbum1 = nullptr;
    QAction* SortByGenre1 = nullptr;
    QAction* SortByYear1 = nullptr;
    QAction* SortByTime1 = nullptr;
    QAction* SortByBitrate1 = nullptr;
    QAction* SortByFrequency1 = nullptr;
    QAction* SortBySize1 = nullptr;
    QAction* SortByComment1 = nullptr;
    QAction* SetupM = nullptr;
    QMenu* Help1 = nullptr;
    QAction* Hints1 = nullptr;
    QAction* Properties1 = nullptr;
    QAction* About1 = nullptr;

    // The file panel
    QFrame* panel1 = nullptr;
    QFrame* Panel7 = nullptr;
    DirectoryListBox* DirectoryListBox1 = nullptr;
    QFrame* Panel10 = nullptr;
    DriveComboBox* DriveComboBox1 = nullptr;
    QFrame* Panel5 = nullptr;
    FileListBox* FileListBox1 = nullptr;
    QFrame* Panel6 = nullptr;
    QPushButton* Rename = nullptr;
    QPushButton* BitBtn8 = nullptr;
    QPushButton* BitBtn10 = nullptr;
    QPushButton* BitBtn11 = nullptr;
    QFrame* Panel3 = nullptr;
    QComboBox* ComboBoxDir = nullptr;
    QPushButton* BitBtn2 = nullptr;
    FilterComboBox* FilterComboBox1 = nullptr;
    QPushButton* import = nullptr;
    QPushButton* BitBtn7 = nullptr;
    QPushButton* BitBtn13 = nullptr;
    QLabel* Panel4 = nullptr;
    QLabel* Panel9 = nullptr;
    QLabel* Panel11 = nullptr;
    QToolButton* SpeedButton1 = nullptr;

    // The catalogue panel
    QFrame* Panel2 = nullptr;
    DBGrid* DBGrid1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QListWidget* ListBox2 = nullptr;
    QFrame* Panel8 = nullptr;
    DBNavigator* DBNavigator1 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QPushButton* BitBtn6 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QLabel* Panel12 = nullptr;
    QLabel* Panel13 = nullptr;
    QPushButton* BitBtn12 = nullptr;

    QStatusBar* StatusBar1 = nullptr;

public slots:
    // Start-up and the window itself
    void FormCreate();
    void FormResize();
    void ApplicationHint(const QString& longHint);
    void Hints1Click();
    void SpeedButton1Click();
    void BitBtn12Click();
    void Exit1Click();

    // Sort orders and the grid
    void SortByArtist1Click();
    void SortByTitle1Click();
    void SortByLocation1Click();
    void SortByAlbum1Click();
    void SortByGenre1Click();
    void SortByYear1Click();
    void SortByTime1Click();
    void SortByBitrate1Click();
    void SortByFrequency1Click();
    void SortBySize1Click();
    void SortByComment1Click();
    void DBGrid1TitleClick(int column, const QString& fieldName);
    DataAction tMp3PostError(Table& table, const TableError& error);
    void DBNavigator1Click(NavigateBtn button);

    // The file panel (mp3main_filepanel.cpp)
    void RememberFolder();
    void UpdateFileButtons();
    void SetEnabledByTag(bool enabled, int level);
    void BitBtn2Click();
    void ComboBoxDirChange();
    void BitBtn7Click();
    void FileListBox1Click();
    void FileListBox1Change();
    void FileListBox1KeyPress(QKeyEvent* event);
    void Delete1Click();
    void Refresh1Click();

    // Handlers whose work belongs to the other subsystems
    void RenameClick();
    void RecursiveRename1Click();
    void UndoRename1Click();
    void BitBtn8Click();
    void BitBtn10Click();
    void BitBtn11Click();
    void BitBtn13Click();
    void importClick();
    void BitBtn1Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void ReplaceWhere1Click();
    void Importvnt1Click();
    void Exportvnt1Click();
    void ExportHTML1Click();
    void ExportASCII1Click();
    void PrintPreview1Click();
    void SetupMClick();
    void Properties1Click();
    void About1Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void SpeedButton2Click();
    void DBGrid1DblClick();
    // Find Again's tip shows the find text (mp3main_find.cpp).
    void BitBtn6MouseMove();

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
    void SortBy(TCatalogueColumn column);

    QAction* addEntry(QMenu* menu, const char* name, const QString& caption,
                      const QKeySequence& shortcut, int tag, const QString& hint,
                      void (Tmp3db::*handler)());
    QPushButton* addButton(QWidget* parent, const char* name, const QString& caption, int tag,
                           const QString& hint, const QIcon& icon, void (Tmp3db::*handler)());
    QToolButton* addSpeedButton(QWidget* parent, const char* name, const QString& hint,
                                const QIcon& icon, void (Tmp3db::*handler)());
    QLabel* addIndicator(QWidget* parent, const char* name, const QString& hint, int width);

    QList<QObject*> m_taggedComponents;
    std::array<QAction*, CatalogueColumnCount> m_sortEntries{};
    bool m_hintHandlerInstalled = false;
    bool m_centred = false;
};

// The one main window of the program.
extern Tmp3db* mp3db;

} // namespace vantuna
