#pragma once

// The file panel's controls: drive box, folder list, file list and filter box, linked as the
// old file-system controls were (a drive change moves the folder list, a folder change re-lists
// the files, a filter change sets the mask and re-lists).

#include <QComboBox>
#include <QHash>
#include <QListView>
#include <QListWidget>

namespace vantuna {

class DirectoryListBox;
class FileListBox;
class FileListModel;

// The mounted volumes, the root folder first. Choosing one moves the folder list to the folder
// it last showed on that volume (its root the first time).
class DriveComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DriveComboBox(QWidget* parent = nullptr);
    void setDirList(DirectoryListBox* list);
    DirectoryListBox* dirList() const { return m_dirList; }

    // The root folder of the chosen volume.
    QString Drive() const;
    // The root folders of the listed volumes, in list order.
    QStringList drives() const;
    // Reads the mounted volumes again (a medium may have come or gone), keeping the choice.
    void refreshDrives();

    void showPopup() override;

private:
    void driveChosen(int index);
    void followDirectory(const QString& folder);
    int indexOfDriveFor(const QString& folder) const;

    DirectoryListBox* m_dirList = nullptr;
    QHash<QString, QString> m_lastFolder; // volume root -> folder last shown on it
};

// The folders of the path down to the current one, then its sub-folders; a double-click or Enter
// opens one.
class DirectoryListBox : public QListWidget
{
    Q_OBJECT
public:
    // Starts at the process's current folder.
    explicit DirectoryListBox(QWidget* parent = nullptr);
    void setFileList(FileListBox* list);
    FileListBox* fileList() const { return m_fileList; }

    // A full path without a closing separator, except at a root.
    const QString& Directory() const { return m_directory; }
    // IoError, and nothing changes, when the folder cannot be entered; otherwise it becomes the
    // current folder, the list is rebuilt and the file list re-read.
    void setDirectory(const QString& folder);
    // Reads the sub-folders again.
    void rebuild();

    QString itemFolder(int row) const;
    // The row of the current folder (its sub-folders follow it).
    int directoryRow() const { return m_directoryRow; }

signals:
    void directoryChanged(const QString& folder);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openItem(QListWidgetItem* item);

    QString m_directory;
    int m_directoryRow = -1;
    FileListBox* m_fileList = nullptr;
};

// A multi-select list of the bare names of one folder's files that match the mask.
class FileListBox : public QListView
{
    Q_OBJECT
public:
    // Starts at the process's current folder with the mask "*.mp3"; first read when first shown.
    explicit FileListBox(QWidget* parent = nullptr);

    FileListModel* fileModel() const { return m_model; }

    const QString& Directory() const;
    const QString& Mask() const;
    // Each re-reads; IoError, and nothing changes, when the folder cannot be entered.
    void setDirectory(const QString& folder);
    void setMask(const QString& mask);
    // Lists the folder again and makes it the process's current folder; nothing stays selected.
    void Reread();

    int count() const;
    QString item(int row) const;
    QString filePath(int row) const;
    bool isSelected(int row) const;
    qsizetype selectedCount() const;
    // The selected rows and names in list order.
    std::vector<int> selectedRows() const;
    QStringList selectedNames() const;
    // The focused item, -1 when there is none.
    int currentRow() const;
    // Selects every item in one range, repainting once.
    void selectAllItems();
    // Takes row out of the selection as a run does: no click, so the counter and the buttons
    // follow at the run's re-read rather than for every file.
    void deselectItem(int row);

signals:
    // After every re-read, and whenever the current item changes.
    void changed();
    // The user changed the selection (click, Shift- or Ctrl-click, drag, keys).
    void selectionClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend class DirectoryListBox;
    void readWith(const QString& folder, const QString& mask);

    FileListModel* m_model;
    bool m_quiet = false;
    bool m_shownOnce = false;
};

// Filter entries "description|mask|description|mask..."; choosing one sets the file list's mask.
class FilterComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit FilterComboBox(QWidget* parent = nullptr);
    void setFileList(FileListBox* list);
    FileListBox* fileList() const { return m_fileList; }

    const QString& Filter() const { return m_filter; }
    void setFilter(const QString& filter);
    // The mask of the chosen entry.
    QString Mask() const;

private:
    void entryChosen(int index);

    FileListBox* m_fileList = nullptr;
    QString m_filter;
    int m_appliedIndex = -1;
};

} // namespace vantuna
