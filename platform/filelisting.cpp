#include "platform/filelisting.h"

#include "platform/errors.h"

#include <cstring>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace vantuna {

QStringList splitMask(const QString& mask)
{
    QStringList patterns;
    for (const QString& part : mask.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Trimming comes before the test for emptiness, so "*.mp3; ;*.m3u" gives two patterns.
        const QString pattern = part.trimmed();
        if (!pattern.isEmpty())
            patterns << pattern;
    }
    return patterns;
}

bool fileNameLess(const QString& a, const QString& b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    if (c != 0)
        return c < 0;
    return a < b;
}

bool HasMp3Extension(QStringView name)
{
    return name.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive);
}

bool HasMp3Extension(const QByteArray& name)
{
    return name.size() >= 4 && name.right(4).toLower() == ".mp3";
}

namespace {

QString cleanAbsolute(const QString& folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

QStringList g_refusedFolders; // clean and absolute

bool refusedByTest(const QString& folder)
{
    return !g_refusedFolders.isEmpty() && g_refusedFolders.contains(cleanAbsolute(folder));
}

} // namespace

void setRefusedFolders(const QStringList& folders)
{
    g_refusedFolders.clear();
    for (const QString& folder : folders)
        g_refusedFolders << cleanAbsolute(folder);
}

#ifdef Q_OS_UNIX
namespace {

EntryKind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    return EntryKind::Special;
}

// Closes the folder read however the listing ends.
class FolderHandle
{
public:
    explicit FolderHandle(DIR* dir) : m_dir(dir) {}
    ~FolderHandle()
    {
        if (m_dir)
            ::closedir(m_dir);
    }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    DIR* get() const { return m_dir; }

private:
    DIR* m_dir;
};

} // namespace
#endif

FolderContents ReadFolder(const QString& folder)
{
    FolderContents out;
    if (folder.isEmpty())
        return out;
    if (refusedByTest(folder)) {
        out.refused = true;
        return out;
    }
#ifdef Q_OS_UNIX
    FolderHandle dir(::opendir(QFile::encodeName(folder).constData()));
    if (!dir.get()) {
        out.refused = errno == EACCES || errno == EPERM;
        return out;
    }
    const int fd = ::dirfd(dir.get());
    QStringDecoder toUtf16(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    while (const dirent* e = ::readdir(dir.get())) {
        const QByteArray raw =
            QByteArray::fromRawData(e->d_name, qsizetype(std::strlen(e->d_name)));
        if (raw == "." || raw == "..")
            continue;
        FolderEntry entry{QString(), EntryKind::Special, e->d_type == DT_LNK};
        struct stat st;
        switch (e->d_type) {
        case DT_REG:
            entry.kind = EntryKind::File;
            break;
        case DT_DIR:
            entry.kind = EntryKind::Folder;
            break;
        case DT_LNK:
            entry.kind =
                ::fstatat(fd, e->d_name, &st, 0) == 0 ? kindOf(st.st_mode) : EntryKind::Dangling;
            break;
        case DT_UNKNOWN:
            if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // gone meanwhile
            entry.link = S_ISLNK(st.st_mode);
            if (entry.link)
                entry.kind = ::fstatat(fd, e->d_name, &st, 0) == 0 ? kindOf(st.st_mode)
                                                                   : EntryKind::Dangling;
            else
                entry.kind = kindOf(st.st_mode);
            break;
        default:
            break;
        }
        entry.name = toUtf16(raw);
        if (toUtf16.hasError()) {
            toUtf16.resetState();
            out.undecodable.emplace_back(QByteArray(raw.constData(), raw.size()), entry.kind);
            continue;
        }
        out.entries.push_back(std::move(entry));
    }
#else
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        FolderEntry entry{it.fileName(), EntryKind::Special, info.isSymLink()};
        if (!info.exists())
            entry.kind = EntryKind::Dangling;
        else if (info.isDir())
            entry.kind = EntryKind::Folder;
        else if (info.isFile())
            entry.kind = EntryKind::File;
        out.entries.push_back(std::move(entry));
    }
#endif
    return out;
}

// The names of (folded name, name) pairs in fileNameLess order. Folding once per name instead
// of once per comparison halves the sort.
static QStringList inFoldedOrder(std::vector<std::pair<QString, QString>>& keyed)
{
    std::sort(keyed.begin(), keyed.end());
    QStringList names;
    names.reserve(qsizetype(keyed.size()));
    for (auto& entry : keyed)
        names.push_back(std::move(entry.second));
    return names;
}

static QStringList sortedEntries(const QString& folder, const QStringList& patterns,
                                 QDir::Filters filters)
{
    if (folder.isEmpty())
        return {};
    // The iterator takes the entry type from the folder read itself: no stat per file.
    std::vector<std::pair<QString, QString>> keyed; // folded name, name
    QDirIterator it(folder, patterns, filters);
    while (it.hasNext()) {
        it.next();
        QString name = it.fileName();
        QString key = name.toCaseFolded();
        keyed.emplace_back(std::move(key), std::move(name));
    }
    return inFoldedOrder(keyed);
}

QStringList listMatchingFiles(const QString& folder, const QString& mask, int* passedOver)
{
    QList<QRegularExpression> patterns;
    for (const QString& p : splitMask(mask))
        patterns << QRegularExpression::fromWildcard(p, Qt::CaseInsensitive);
    const auto matches = [&patterns](const QString& name) {
        return patterns.isEmpty() ||
               std::any_of(patterns.begin(), patterns.end(), [&name](const QRegularExpression& p) {
                   return p.match(name).hasMatch();
               });
    };
    const FolderContents contents = ReadFolder(folder);
    // Only regular files, also behind a link: a pipe or device named like a song would hang
    // whoever reads it.
    std::vector<std::pair<QString, QString>> keyed; // folded name, name
    for (const FolderEntry& e : contents.entries) {
        if (e.kind == EntryKind::File && matches(e.name))
            keyed.emplace_back(e.name.toCaseFolded(), e.name);
    }
    if (passedOver) {
        *passedOver = 0;
        for (const auto& [raw, kind] : contents.undecodable)
            if (kind == EntryKind::File && matches(QString::fromUtf8(raw)))
                ++*passedOver;
    }
    return inFoldedOrder(keyed);
}

QStringList listSubFolders(const QString& folder)
{
    // An empty pattern list filters nothing by name.
    return sortedEntries(folder, {}, QDir::Dirs | QDir::NoDotAndDotDot);
}

QString normalizeFolder(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    // The path is made absolute before it is cleaned, so that ".." parts resolve against the
    // current folder: "../b/" seen from /music/a becomes /music/b.
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
}

bool canEnterFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QFileInfo info(folder);
#ifdef Q_OS_WIN
    return info.isDir();
#else
    // On Unix, entering a folder takes execute permission on it; being able to read it is not
    // enough.
    return info.isDir() && info.isExecutable();
#endif
}

namespace {

enum class EnterFailure
{
    None,
    Missing,
    NotAFolder,
    Refused,
};

EnterFailure tryEnter(const QString& folder)
{
    if (refusedByTest(folder))
        return EnterFailure::Refused;
    if (QDir::setCurrent(folder))
        return EnterFailure::None;
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.exists())
        return EnterFailure::Missing;
    if (!info.isDir())
        return EnterFailure::NotAFolder;
    return EnterFailure::Refused;
}

[[noreturn]] void throwEnterFailure(const QString& folder, EnterFailure failure)
{
    const QString shown = QDir::toNativeSeparators(folder);
    if (failure == EnterFailure::Missing)
        throw IoError(QStringLiteral("The folder \"%1\" does not exist.").arg(shown));
    if (failure == EnterFailure::NotAFolder)
        throw IoError(QStringLiteral("\"%1\" is not a folder.").arg(shown));
    throw IoError(QStringLiteral("The folder \"%1\" cannot be opened (access denied).").arg(shown));
}

} // namespace

void enterFolder(const QString& folder)
{
    const EnterFailure failure = tryEnter(folder);
    if (failure != EnterFailure::None)
        throwEnterFailure(folder, failure);
}

bool enterFolderUnlessRefused(const QString& folder)
{
    const EnterFailure failure = tryEnter(folder);
    if (failure == EnterFailure::Refused)
        return false;
    if (failure != EnterFailure::None)
        throwEnterFailure(folder, failure);
    return true;
}

QString joinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    // Both signs are tested because a Windows path may end in either; elsewhere the two tests are
    // the same.
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator()))
        return folder + name;
    return folder + QDir::separator() + name;
}

void eraseFile(const QString& path)
{
    QFile file(path);
    if (!file.remove())
        throw IoError(QStringLiteral("Cannot delete the file \"%1\": %2")
                          .arg(QDir::toNativeSeparators(path), file.errorString()));
}

std::vector<std::pair<int, int>> selectedRuns(const QItemSelection& selection)
{
    std::vector<std::pair<int, int>> runs;
    runs.reserve(selection.size());
    for (const QItemSelectionRange& range : selection)
        if (range.isValid())
            runs.emplace_back(range.top(), range.bottom());
    // Merging looks only at the last merged run, which works because the runs are sorted by first
    // row.
    std::sort(runs.begin(), runs.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& run : runs) {
        // The + 1 also joins runs that merely touch: 0-2 and 3-5 become 0-5. Taking the larger end
        // keeps 0-9 whole when 2-4 follows it.
        if (!merged.empty() && run.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, run.second);
        else
            merged.push_back(run);
    }
    return merged;
}

qsizetype selectedRowCount(const QItemSelection& selection)
{
    qsizetype count = 0;
    // Both ends belong to a run, so 3-5 counts as three rows. Merged runs keep a row from being
    // counted twice.
    for (const auto& [first, last] : selectedRuns(selection))
        count += last - first + 1;
    return count;
}

std::vector<int> selectedRows(const QItemSelection& selection)
{
    std::vector<int> rows;
    for (const auto& [first, last] : selectedRuns(selection))
        for (int row = first; row <= last; ++row)
            rows.push_back(row);
    return rows;
}

FileListModel::FileListModel(QObject* parent) : QAbstractListModel(parent) {}

void FileListModel::reread()
{
    int passedOver = 0;
    QStringList names = listMatchingFiles(m_folder, m_mask, &passedOver);
    beginResetModel();
    m_passedOver = passedOver;
    m_names = std::move(names);
    endResetModel();
}

QString FileListModel::name(int row) const
{
    return row >= 0 && row < m_names.size() ? m_names.at(row) : QString();
}

QString FileListModel::filePath(int row) const
{
    const QString n = name(row);
    return n.isEmpty() ? QString() : joinPath(m_folder, n);
}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row of this flat list, and rows have no children.
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_names.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_names.at(index.row());
    return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace vantuna

#include "moc_filelisting.cpp"
