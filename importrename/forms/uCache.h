#pragma once

#include "importrename/cachelist.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace vantuna {

class Catalogue;
struct FileDialog;
struct MainState;
class ImportFilePanel;
class SeparatorPrompt;

// The memory cache window of one import request: the proposed names of files on a read-only
// medium, corrected by hand, exported as a list and imported under a Location. Non-modal; it
// releases itself and its entries when it closes.
class Tcache : public QDialog
{
    Q_OBJECT
public:
    // saveDialog is the main window's, so the export remembers the file chosen last.
    Tcache(MainState& state, Catalogue& catalogue, std::unique_ptr<ImportFilePanel> panel,
           FileDialog& saveDialog, QWidget* owner);
    ~Tcache() override;

    void addEntry(const CacheEntry& entry);
    const CacheList& entries() const { return m_cache; }

    QListWidget* entryList = nullptr;       // ListBox1
    QPushButton* renameButton = nullptr;    // Rename
    QPushButton* deleteButton = nullptr;    // BitBtn2
    QPushButton* exportButton = nullptr;    // BitBtn4
    QPushButton* selectAllButton = nullptr; // BitBtn3
    QLabel* selectedCount = nullptr;        // Panel4
    QGroupBox* importOptions = nullptr;     // GroupBox1
    QCheckBox* tagNames = nullptr;          // CheckBox2
    QCheckBox* refreshDuplicates = nullptr; // CheckBox3
    QPushButton* importButton = nullptr;    // import
    QPushButton* closeButton = nullptr;     // BitBtn1

public slots:
    void FormActivate();
    void BitBtn3Click();
    void ListBox1Click();
    void RenameClick();
    void BitBtn2Click();
    void importClick();
    void BitBtn4Click();
    void BitBtn1Click();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The list's selection is the cache's: taken over before a run, shown again after it.
    void takeSelection();
    void showSelection();
    // Runs work on the cache's selection with the list's shown again afterwards, however the
    // work ends.
    void runOnSelection(const std::function<void()>& work);

    MainState& m_state;
    Catalogue& m_catalogue;
    std::unique_ptr<ImportFilePanel> m_panel;
    std::unique_ptr<SeparatorPrompt> m_separator;
    FileDialog& m_saveDialog;
    CacheList m_cache;
    bool m_running = false;
    bool m_centred = false;
};

} // namespace vantuna
