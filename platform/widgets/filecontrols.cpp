/*
 * Links a drive box, a folder list, a file list and a filter box, so that a choice in one moves
 * the others. A drive choice calls DirectoryListBox::setDirectory(), which enters the folder,
 * rebuilds its own rows, makes the file list re-read and only then emits directoryChanged(), by
 * which the drive box follows. A filter choice goes to the file list alone, as a new mask. The
 * file list funnels folder, mask and re-read requests through readWith(). The links are plain
 * pointers that own nothing and are cleared when the widget they point to is destroyed. Folders
 * are entered before any state changes, so a folder that cannot be entered leaves that list as it
 * was.
 */
#include "platform/widgets/filecontrols.h"

#include "platform/errors.h"
#include "platform/filelisting.h"
#include "platform/prompter.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace vantuna {

namespace {

// Must stay equal to Qt::UserRole: the combo box's addItem() stores its user data under that role,
// and Drive(), drives() and findData() read the volume roots back through this name.
constexpr int FolderRole = Qt::UserRole;
constexpr int LevelRole = Qt::UserRole + 1;
constexpr int IndentPixels = 10;

// Draws each folder indented by its depth, as a tree of the path.
class IndentDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem indented(option);
        // Only the left edge moves, so a folder at level 3 starts 30 pixels in and still ends at
        // the row's right edge.
        indented.rect.adjust(index.data(LevelRole).toInt() * IndentPixels, 0, 0, 0);
        QStyledItemDelegate::paint(painter, indented, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Adds what paint() takes away on the left, so the width asked for covers indent and text
        // together.
        size.rwidth() += index.data(LevelRole).toInt() * IndentPixels;
        return size;
    }
};

// Whether root is folder itself or one of the folders above it.
bool isUnder(const QString& folder, const QString& root)
{
    if (folder.compare(root, Qt::CaseSensitive) == 0)
        return true;
    if (!folder.startsWith(root))
        return false;
    // A common prefix is not enough: "/media/usb2" starts with "/media/usb", but the character
    // after the prefix is "2" and not a separator. A root such as "/" ends in the separator
    // itself, so there the prefix does settle it. The at() stays in range because folder is longer
    // than root here: equal strings returned above.
    return root.endsWith(QDir::separator()) || root.endsWith(QLatin1Char('/')) ||
           folder.at(root.size()) == QDir::separator();
}

// The process's current folder, or the home folder when the program was started in a folder
// that is gone.
QString startFolder()
{
    const QString current = normalizeFolder(QDir::currentPath());
    return canEnterFolder(current) ? current : normalizeFolder(QDir::homePath());
}

// Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter.
bool isEnterKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

// --- DriveComboBox ---------------------------------------------------------------------------

DriveComboBox::DriveComboBox(QWidget* parent) : QComboBox(parent)
{
    // The drives have to be listed before followDirectory() can pick one. The activated signal
    // comes only from a choice by the user, so the setCurrentIndex() calls in this class never end
    // up in driveChosen().
    refreshDrives();
    followDirectory(startFolder());
    connect(this, &QComboBox::activated, this, &DriveComboBox::driveChosen);
}

void DriveComboBox::setDirList(DirectoryListBox* list)
{
    // Drops both connections to the old list, which also keeps them from doubling when the same
    // list is set again.
    if (m_dirList)
        disconnect(m_dirList, nullptr, this, nullptr);
    m_dirList = list;
    if (!list)
        return;
    connect(list, &DirectoryListBox::directoryChanged, this, &DriveComboBox::followDirectory);
    connect(list, &QObject::destroyed, this, [this] { m_dirList = nullptr; });
    // Shows the list's drive at once instead of waiting for its next directoryChanged().
    followDirectory(list->Directory());
}

QString DriveComboBox::Drive() const
{
    return currentData(FolderRole).toString();
}

QStringList DriveComboBox::drives() const
{
    QStringList roots;
    for (int i = 0; i < count(); ++i)
        roots << itemData(i, FolderRole).toString();
    return roots;
}

void DriveComboBox::refreshDrives()
{
    struct Volume
    {
        QString root;
        QString label;
    };
    std::vector<Volume> volumes;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        if (!storage.isValid() || !storage.isReady())
            continue;
        const QString root = normalizeFolder(storage.rootPath());
        // Single files mounted over (as containers do with /etc/hosts) are no drives.
        if (!QFileInfo(root).isDir())
            continue;
        // The same mount point can be reported more than once, when one volume is mounted over
        // another; the first one found is kept.
        if (std::any_of(volumes.begin(), volumes.end(),
                        [&](const Volume& v) { return v.root == root; }))
            continue;
        volumes.push_back({root, storage.name()});
    }
    // The root folder is added if the system did not report it, so the box always has at least one
    // entry and index 0 is valid below.
    const QString systemRoot = normalizeFolder(QDir::rootPath());
    if (std::none_of(volumes.begin(), volumes.end(),
                     [&](const Volume& v) { return v.root == systemRoot; }))
        volumes.push_back({systemRoot, QString()});
    std::sort(volumes.begin(), volumes.end(), [&](const Volume& a, const Volume& b) {
        if ((a.root == systemRoot) != (b.root == systemRoot))
            return a.root == systemRoot;
        return fileNameLess(a.root, b.root);
    });

    // Has to be read before clear(), which takes the choice away with the items.
    const QString chosen = Drive();
    const QSignalBlocker blocker(this);
    clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const Volume& v : volumes) {
        const QString text =
            v.label.isEmpty() ? v.root : QStringLiteral("%1 [%2]").arg(v.root, v.label);
        addItem(icon, text, v.root);
    }
    // When the volume chosen before is gone, the choice falls back to the first entry, the root
    // folder.
    const int again = findData(chosen, FolderRole);
    setCurrentIndex(again >= 0 ? again : 0);
}

void DriveComboBox::showPopup()
{
    // The refresh may have fallen back to the root folder, so the box is then set again to the
    // drive of the folder listed.
    refreshDrives();
    if (m_dirList)
        followDirectory(m_dirList->Directory());
    QComboBox::showPopup();
}

// The longest matching root wins, since "/" contains every path: "/media/usb/music" is under both
// "/" (length 1) and "/media/usb" (length 10), and the latter is chosen. Returns -1 when no listed
// root contains the folder.
int DriveComboBox::indexOfDriveFor(const QString& folder) const
{
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < count(); ++i) {
        const QString root = itemData(i, FolderRole).toString();
        if (isUnder(folder, root) && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    return best;
}

void DriveComboBox::followDirectory(const QString& folder)
{
    int index = indexOfDriveFor(folder);
    if (index < 0) {
        // A medium mounted since the list was read.
        refreshDrives();
        index = indexOfDriveFor(folder);
    }
    // Remembers the folder for its volume; driveChosen() goes back to it when the volume is chosen
    // again.
    if (index >= 0)
        m_lastFolder.insert(itemData(index, FolderRole).toString(), folder);
    const QSignalBlocker blocker(this);
    // An index still at -1 after the second look leaves the box with no drive chosen.
    setCurrentIndex(index);
}

void DriveComboBox::driveChosen(int index)
{
    if (!m_dirList || index < 0)
        return;
    const QString root = itemData(index, FolderRole).toString();
    // A volume not visited yet has no entry, and its root serves as the default. The root also
    // stands in when the remembered folder can no longer be entered.
    QString target = m_lastFolder.value(root, root);
    if (!canEnterFolder(target))
        target = root;
    // On success nothing is left to do here: directoryChanged() has already brought
    // followDirectory() into play.
    try {
        m_dirList->setDirectory(target);
    } catch (...) {
        // A volume that went away: the box shows the drive of the folder still listed.
        followDirectory(m_dirList->Directory());
        throw;
    }
}

// --- DirectoryListBox ------------------------------------------------------------------------

DirectoryListBox::DirectoryListBox(QWidget* parent)
    : QListWidget(parent), m_directory(startFolder())
{
    setItemDelegate(new IndentDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    rebuild();
    connect(this, &QListWidget::itemDoubleClicked, this, &DirectoryListBox::openItem);
}

void DirectoryListBox::setFileList(FileListBox* list)
{
    m_fileList = list;
    if (list) {
        connect(list, &QObject::destroyed, this, [this] { m_fileList = nullptr; });
        // Linking only points the list here; it reads when shown or asked.
        list->m_model->setFolder(m_directory);
    }
}

void DirectoryListBox::setDirectory(const QString& folder)
{
    const QString target = normalizeFolder(folder);
    // Throws before m_directory or the rows are touched, so a refused folder leaves the old
    // listing in place.
    enterFolder(target);
    m_directory = target;
    rebuild();
    // The files are re-read before the signal goes out, so receivers of directoryChanged() find
    // both lists on the new folder.
    if (m_fileList)
        m_fileList->setDirectory(m_directory);
    emit directoryChanged(m_directory);
}

void DirectoryListBox::rebuild()
{
    QStringList chain;
    // Climbs to the root, putting each parent in front: "/home/music" gives "/", "/home",
    // "/home/music" at levels 0, 1 and 2. The root is its own parent, which ends the loop.
    for (QString folder = m_directory; !folder.isEmpty();) {
        chain.prepend(folder);
        const QString parent = normalizeFolder(QFileInfo(folder).path());
        if (parent == folder)
            break;
        folder = parent;
    }

    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const auto add = [this](const QIcon& icon, const QString& text, const QString& folder,
                            int level) {
        // Giving the list as parent appends the item and hands over its ownership; clear() deletes
        // it at the next rebuild.
        auto* item = new QListWidgetItem(icon, text, this);
        item->setData(FolderRole, folder);
        item->setData(LevelRole, level);
        item->setToolTip(folder);
    };

    clear();
    for (int level = 0; level < chain.size(); ++level) {
        const QString& folder = chain.at(level);
        // A root has no file name, so its whole path is shown.
        const QString name = QFileInfo(folder).fileName();
        add(open, name.isEmpty() ? folder : name, folder, level);
    }
    // The last folder of the chain is the current one, row 2 in the example above, and its
    // sub-folders follow one level deeper, at level 3. An empty chain gives -1, which skips the
    // selection at the end.
    m_directoryRow = int(chain.size()) - 1;
    for (const QString& sub : listSubFolders(m_directory))
        add(closed, sub, joinPath(m_directory, sub), int(chain.size()));
    if (m_directoryRow >= 0) {
        setCurrentRow(m_directoryRow);
        scrollToItem(item(m_directoryRow));
    }
}

QString DirectoryListBox::itemFolder(int row) const
{
    // A row out of range has no item and gives an empty string.
    const QListWidgetItem* it = item(row);
    return it ? it->data(FolderRole).toString() : QString();
}

void DirectoryListBox::keyPressEvent(QKeyEvent* event)
{
    if (isEnterKey(event)) {
        // An accepted key does not travel on to the parent, so Enter opens the folder without also
        // pressing a dialog's default button.
        event->accept();
        openItem(currentItem());
        return;
    }
    QListWidget::keyPressEvent(event);
}

void DirectoryListBox::openItem(QListWidgetItem* item)
{
    // The path is copied out before setDirectory() runs, because the rebuild in there deletes the
    // item. Enter with no current item does nothing.
    if (item)
        setDirectory(item->data(FolderRole).toString());
}

// --- FileListBox -----------------------------------------------------------------------------

FileListBox::FileListBox(QWidget* parent) : QListView(parent), m_model(new FileListModel(this))
{
    m_model->setFolder(startFolder());
    // setModel() gives the view a new selection model, so the connections below have to come after
    // it.
    setModel(m_model);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_quiet)
            emit selectionClicked();
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!m_quiet)
            emit changed();
    });
}

const QString& FileListBox::Directory() const
{
    return m_model->folder();
}

const QString& FileListBox::Mask() const
{
    return m_model->mask();
}

void FileListBox::setDirectory(const QString& folder)
{
    readWith(normalizeFolder(folder), Mask());
}

void FileListBox::setMask(const QString& mask)
{
    readWith(Directory(), mask);
}

void FileListBox::Reread()
{
    readWith(Directory(), Mask());
}

// Both arguments are applied together, so one reading serves a change of folder, mask or neither.
// m_quiet holds back what the selection model reports meanwhile, and listeners get a single
// changed() once the new rows are there.
void FileListBox::readWith(const QString& folder, const QString& mask)
{
    enterFolder(folder);
    m_quiet = true;
    m_model->setFolder(folder);
    m_model->setMask(mask);
    m_model->reread();
    m_quiet = false;
    emit changed();
}

void FileListBox::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    // The folder shown is made current again when the window first appears, whatever start-up
    // did to the current folder meanwhile.
    if (!m_shownOnce) {
        // Set before the reading, so a failure is reported once and not again each time the list
        // is shown; the error box may also run events while this call is still open.
        m_shownOnce = true;
        try {
            Reread();
        } catch (const Error& error) {
            // Showing a window is no place to throw from: the folder went away in between.
            prompter().showError(error.message());
        }
    }
}

int FileListBox::count() const
{
    return m_model->rowCount();
}

QString FileListBox::item(int row) const
{
    return m_model->name(row);
}

QString FileListBox::filePath(int row) const
{
    return m_model->filePath(row);
}

bool FileListBox::isSelected(int row) const
{
    return selectionModel()->isSelected(m_model->index(row));
}

qsizetype FileListBox::selectedCount() const
{
    return selectedRowCount(selectionModel()->selection());
}

std::vector<int> FileListBox::selectedRows() const
{
    // The qualified name is needed: inside the class the member selectedRows() hides the free
    // function.
    return vantuna::selectedRows(selectionModel()->selection());
}

QStringList FileListBox::selectedNames() const
{
    QStringList names;
    for (int row : selectedRows())
        names << m_model->name(row);
    return names;
}

int FileListBox::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void FileListBox::selectAllItems()
{
    // An empty list has no first and last row to build a range from.
    if (count() == 0)
        return;
    m_quiet = true;
    setUpdatesEnabled(false);
    // One range means one change of the selection instead of one per row. As m_quiet is set, no
    // selectionClicked() goes out, so anything that follows that signal learns nothing from this
    // call.
    selectionModel()->select(QItemSelection(m_model->index(0), m_model->index(count() - 1)),
                             QItemSelectionModel::Select);
    setUpdatesEnabled(true);
    m_quiet = false;
}

void FileListBox::deselectItem(int row)
{
    m_quiet = true;
    // No row moves, so row numbers taken from selectedRows() beforehand stay valid while a loop
    // deselects them one by one.
    selectionModel()->select(m_model->index(row), QItemSelectionModel::Deselect);
    m_quiet = false;
}

// --- FilterComboBox --------------------------------------------------------------------------

FilterComboBox::FilterComboBox(QWidget* parent) : QComboBox(parent)
{
    setFilter(QStringLiteral("All files (*.*)|*"));
    // Unlike activated, currentIndexChanged also fires when code sets the index, which is why this
    // class blocks its signals around its own changes.
    connect(this, &QComboBox::currentIndexChanged, this, &FilterComboBox::entryChosen);
}

void FilterComboBox::setFileList(FileListBox* list)
{
    // Linking alone sends no mask: the list keeps its own until an entry is chosen or setFilter()
    // is called.
    m_fileList = list;
    if (list)
        connect(list, &QObject::destroyed, this, [this] { m_fileList = nullptr; });
}

void FilterComboBox::setFilter(const QString& filter)
{
    m_filter = filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    {
        const QSignalBlocker blocker(this);
        clear();
        // Takes the parts in pairs: "Songs|*.mp3|Lists|*.m3u" gives four parts and entries at i =
        // 0 and 2. A last description without a mask is dropped, and an empty filter gives no
        // entries and index -1.
        for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
            addItem(parts.at(i), parts.at(i + 1));
        setCurrentIndex(count() > 0 ? 0 : -1);
    }
    m_appliedIndex = currentIndex();
    // entryChosen() did not run for the blocked change, so the mask is passed on here, and only if
    // it differs, which saves a reading.
    if (m_fileList && Mask() != m_fileList->Mask())
        m_fileList->setMask(Mask());
}

QString FilterComboBox::Mask() const
{
    return currentData().toString();
}

void FilterComboBox::entryChosen(int index)
{
    if (!m_fileList || index < 0) {
        m_appliedIndex = index;
        return;
    }
    try {
        m_fileList->setMask(Mask());
        // Moves on only after setMask() has succeeded, so on a failure it still names the entry
        // whose mask the list is using. The box returns to that entry with signals blocked, or the
        // return would call this method again.
        m_appliedIndex = index;
    } catch (...) {
        const QSignalBlocker blocker(this);
        setCurrentIndex(m_appliedIndex);
        throw;
    }
}

} // namespace vantuna

#include "moc_filecontrols.cpp"
