#pragma once

// What the file panel shows of a folder: its files by mask, its sub-folders, and the selection
// over the file list, without a widget, so that the logic is tested and timed on its own.

#include <QAbstractListModel>
#include <QByteArray>
#include <QItemSelection>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace vantuna {

// "*.pls;*.m3u" -> {"*.pls", "*.m3u"}; blanks around a pattern and empty patterns are dropped.
QStringList splitMask(const QString& mask);

// Bare names of the files in folder matching mask, letter case ignored, hidden and read-only
// files included, folders and special files (pipes, sockets, devices) left out, in the order of
// fileNameLess. An unreadable folder lists nothing. passedOver, when given, counts the files
// matching mask whose names are no valid UTF-8, which cannot be listed.
QStringList listMatchingFiles(const QString& folder, const QString& mask,
                              int* passedOver = nullptr);

// One entry of a folder as its read gives it, links followed to what they lead to.
enum class EntryKind
{
    File,
    Folder,
    Dangling, // a link that leads nowhere
    Special,  // a pipe, socket or device, or a link to one
};
struct FolderEntry
{
    QString name;
    EntryKind kind;
    bool link = false;
};

// The entries of one folder in the order its read gives them (no "." or ".."), and the names
// that are no valid UTF-8: the program cannot name those, so they are counted and passed over.
// Only a link costs a look at what it leads to. An unreadable folder gives nothing; refused
// tells one that the user may not read (lost+found at a disk's root) from one that is gone.
struct FolderContents
{
    std::vector<FolderEntry> entries;
    std::vector<std::pair<QByteArray, EntryKind>> undecodable; // the names' bytes
    bool refused = false;
};
FolderContents ReadFolder(const QString& folder);

// Whether name ends in ".mp3", letters in any case.
bool HasMp3Extension(QStringView name);
bool HasMp3Extension(const QByteArray& name);

// Bare names of the folder's sub-folders that a file manager shows (no hidden ones), in the
// order of fileNameLess.
QStringList listSubFolders(const QString& folder);

// Case-insensitive, ties broken case-sensitively so that the order is total and stable.
bool fileNameLess(const QString& a, const QString& b);

// The folder as the panel keeps it: absolute, cleaned, native separators, no closing separator
// except at a root.
QString normalizeFolder(const QString& folder);

// Whether folder can be made the process's current folder.
bool canEnterFolder(const QString& folder);

// Makes folder the process's current folder; IoError naming it when that fails.
void enterFolder(const QString& folder);
// The same, except that a folder the user may not enter gives false and changes nothing.
bool enterFolderUnlessRefused(const QString& folder);

// Tests make reading and entering these folders fail as access denied does, which root would
// never see; an empty list lifts it.
void setRefusedFolders(const QStringList& folders);

// folder + separator + name, without a doubled separator at a root.
QString joinPath(const QString& folder, const QString& name);

// Erases one file outright; IoError naming the file when it cannot be erased (gone, a folder,
// in use, on a read-only medium).
void eraseFile(const QString& path);

// Selected rows of a one-column selection as ascending [first, last] runs, overlaps merged.
std::vector<std::pair<int, int>> selectedRuns(const QItemSelection& selection);
qsizetype selectedRowCount(const QItemSelection& selection);
std::vector<int> selectedRows(const QItemSelection& selection);

// The names of one folder's files matching a mask, as the file list shows them.
class FileListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit FileListModel(QObject* parent = nullptr);

    const QString& folder() const { return m_folder; }
    const QString& mask() const { return m_mask; }
    // Neither re-reads: call reread() after changing them.
    void setFolder(const QString& folder) { m_folder = folder; }
    void setMask(const QString& mask) { m_mask = mask; }

    // Lists the folder again; the model is reset (any selection over it is cleared).
    void reread();

    const QStringList& names() const { return m_names; }
    // Files matching the mask that the last read passed over: no valid UTF-8 in their names.
    int passedOver() const { return m_passedOver; }
    QString name(int row) const;
    QString filePath(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QString m_folder;
    QString m_mask = QStringLiteral("*.mp3");
    QStringList m_names;
    int m_passedOver = 0;
};

} // namespace vantuna
