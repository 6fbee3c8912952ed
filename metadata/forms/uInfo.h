#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantuna {

class FileListBox;
struct MainState;
struct TagEdits;

// What the Info dialog works on: the file panel's list and the state the program shares.
struct InfoSources
{
    FileListBox& files;
    MainState& state;
    // Reads the template list afresh, for Get Name.
    std::function<void()> loadTemplateList;
    // Whether artist and title swap after a template match; read at each use.
    std::function<bool()> swapArtistTitle;
};

// The "Mp3 Info" dialog: the tag and frame header of one file of the file panel, stepping
// through the list; opened over a selection, the totals of the selection. Its four tag buttons
// work on the shown file or on every selected file. Created anew for each opening.
class TInfo : public QDialog
{
    Q_OBJECT
public:
    TInfo(QWidget* parent, InfoSources sources);

    // Index in the file list of the file shown in one-file mode.
    int ShownIndex = 0;
    bool ActivatedOnce = false;
    // Whether the file shown last had a valid frame header; false when none was shown.
    bool shownHeaderValid() const { return m_shownHeaderValid; }
    bool shownAnyFile() const { return m_shownAnyFile; }

    QPushButton* previousButton = nullptr; // BitBtn1
    QLabel* selectedPanel = nullptr;       // Panel2
    QPushButton* nextButton = nullptr;     // BitBtn2
    QLabel* fileNamePanel = nullptr;       // Panel1
    QGroupBox* sizeGroup = nullptr;        // GroupBox3
    QLineEdit* sizeEdit = nullptr;         // Edit11
    QGroupBox* bitstreamGroup = nullptr;   // GroupBox2
    QLineEdit* timeEdit = nullptr;         // Edit6
    QLineEdit* layerEdit = nullptr;        // Edit7
    QLineEdit* modeEdit = nullptr;         // Edit8
    QLineEdit* bitrateEdit = nullptr;      // Edit9
    QLineEdit* frequencyEdit = nullptr;    // Edit10
    QLabel* invalidPicture = nullptr;      // Image1
    QGroupBox* tagGroup = nullptr;         // GroupBox1
    QLineEdit* artistEdit = nullptr;       // Edit1
    QLineEdit* titleEdit = nullptr;        // Edit2
    QLineEdit* albumEdit = nullptr;        // Edit3
    QComboBox* genreBox = nullptr;         // ComboBox1
    QLineEdit* yearEdit = nullptr;         // Edit4
    QLineEdit* commentEdit = nullptr;      // Edit5
    QPushButton* saveButton = nullptr;     // BitBtn3
    QPushButton* clearButton = nullptr;    // BitBtn5
    QPushButton* getNameButton = nullptr;  // BitBtn4
    QPushButton* importButton = nullptr;   // BitBtn7
    QPushButton* okButton = nullptr;       // BitBtn6

    // The picture shown over the bitstream group for a file without a valid frame header.
    static QPixmap invalidBitmap();

public slots:
    void FormActivate();
    // Fills the dialog from CurrentFile.
    void ShowFileInfo();
    void BitBtn1Click(); // Previous
    void BitBtn2Click(); // Next
    void BitBtn3Click(); // Save
    void BitBtn7Click(); // Import
    void BitBtn4Click(); // Get Name
    void BitBtn5Click(); // Clear

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildTopRow();
    void buildBitstreamGroup();
    void buildTagGroup();
    bool oneFileMode() const;
    // Searches for the list's item at ShownIndex and shows it when found.
    void showItemAtShownIndex();
    void showSelectionScan();
    void applyCdRomRule();
    int chosenGenre() const;
    void showGenre(int genre);
    void showEdits(const TagEdits& edits);
    QString listFolder() const;
    QStringList selectedNames() const;

    InfoSources m_sources;
    bool m_shownHeaderValid = false;
    bool m_shownAnyFile = false;
};

} // namespace vantuna
