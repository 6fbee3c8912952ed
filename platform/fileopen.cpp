#include "platform/fileopen.h"

#include "platform/errors.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vantuna {

namespace {

#ifdef Q_OS_UNIX
QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Opens name for reading without waiting; kind and size from the descriptor.
int openForReading(const QByteArray& name, struct stat& st, int& error)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    if (::fstat(fd, &st) != 0) {
        error = errno;
        ::close(fd);
        return -1;
    }
    return fd;
}
#endif

#ifdef Q_OS_UNIX
FileStamp stampOfStat(const struct stat& st)
{
    FileStamp stamp;
    stamp.size = st.st_size;
    stamp.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.identity = quint64(st.st_ino);
    stamp.device = quint64(st.st_dev);
    stamp.valid = true;
    return stamp;
}
#endif

} // namespace

QString openWithoutBlocking(QFile& file, QIODevice::OpenMode mode)
{
#ifdef Q_OS_UNIX
    // Look first, without waiting: only a regular file is opened for real.
    const QByteArray name = QFile::encodeName(file.fileName());
    struct stat st;
    int error = 0;
    const int fd = openForReading(name, st, error);
    if (fd < 0) {
        if (error != ENOENT || !(mode & QIODevice::WriteOnly) || (mode & QIODevice::ExistingOnly))
            return reason(error);
    } else {
        ::close(fd);
        if (S_ISDIR(st.st_mode))
            return reason(EISDIR);
        if (!S_ISREG(st.st_mode))
            return QStringLiteral("Not a regular file");
    }
#endif
    if (!file.open(mode | QIODevice::Unbuffered))
        return file.errorString();
    return {};
}

ReadOnlyFile::ReadOnlyFile(const QString& path) : m_path(path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    int error = 0;
    const int fd = openForReading(QFile::encodeName(path), st, error);
    if (fd < 0) {
        m_failure = reason(error);
        m_kind = error == ENOENT || error == ENOTDIR || error == ELOOP ? Kind::Missing
                                                                       : Kind::Unreadable;
        return;
    }
    m_size = st.st_size;
    if (S_ISREG(st.st_mode)) {
        m_fd = fd;
        m_kind = Kind::Regular;
        return;
    }
    ::close(fd);
    m_kind = S_ISDIR(st.st_mode) ? Kind::Folder : Kind::Other;
    m_failure = S_ISDIR(st.st_mode) ? reason(EISDIR) : QStringLiteral("Not a regular file");
#else
    const QFileInfo info(path);
    if (!info.exists()) {
        m_failure = QStringLiteral("No such file or directory");
        return;
    }
    m_size = info.size();
    if (info.isDir()) {
        m_kind = Kind::Folder;
        m_failure = QStringLiteral("Is a directory");
        return;
    }
    if (!info.isFile()) {
        m_kind = Kind::Other;
        m_failure = QStringLiteral("Not a regular file");
        return;
    }
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        m_kind = Kind::Unreadable;
        m_failure = m_file.errorString();
        return;
    }
    m_size = m_file.size();
    m_kind = Kind::Regular;
#endif
}

ReadOnlyFile::~ReadOnlyFile()
{
#ifdef Q_OS_UNIX
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

qint64 ReadOnlyFile::readAt(qint64 offset, char* data, qint64 length)
{
    if (m_kind != Kind::Regular)
        throw IoError(QStringLiteral("Cannot open \"%1\": %2").arg(m_path, m_failure));
    qint64 total = 0;
#ifdef Q_OS_UNIX
    // A regular file's length is known: no read past it only to learn that it ends.
    while (total < length && offset + total < m_size) {
        const ssize_t got = ::pread(m_fd, data + total, size_t(length - total), offset + total);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw IoError(QStringLiteral("Cannot read \"%1\": %2").arg(m_path, reason(errno)));
        }
        if (got == 0)
            break;
        total += got;
    }
#else
    if (!m_file.seek(offset))
        throw IoError(
            QStringLiteral("Cannot seek in \"%1\": %2").arg(m_path, m_file.errorString()));
    while (total < length) {
        const qint64 got = m_file.read(data + total, length - total);
        if (got < 0)
            throw IoError(
                QStringLiteral("Cannot read \"%1\": %2").arg(m_path, m_file.errorString()));
        if (got == 0)
            break;
        total += got;
    }
#endif
    return total;
}

FileStamp StampOf(const QString& path)
{
    FileStamp stamp;
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp = stampOfStat(st);
#else
    const QFileInfo info(path);
    if (!info.exists())
        return stamp;
    stamp.size = info.size();
    stamp.modified = info.lastModified().toMSecsSinceEpoch();
    stamp.valid = true;
#endif
    return stamp;
}

FolderHandle::FolderHandle(const QString& folder) : m_folder(folder), m_set(true)
{
#ifdef Q_OS_UNIX
    m_fd = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
}

FolderHandle::~FolderHandle()
{
#ifdef Q_OS_UNIX
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : m_folder(std::move(other.m_folder)), m_set(other.m_set), m_fd(other.m_fd)
{
    other.m_set = false;
    other.m_fd = -1;
}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept
{
    if (this != &other) {
        FolderHandle gone(std::move(*this));
        m_folder = std::move(other.m_folder);
        m_set = other.m_set;
        m_fd = other.m_fd;
        other.m_set = false;
        other.m_fd = -1;
    }
    return *this;
}

FileStamp FolderHandle::stampOf(const QString& name)
{
#ifdef Q_OS_UNIX
    if (m_fd >= 0) {
        FileStamp stamp;
        struct stat st;
        if (::fstatat(m_fd, QFile::encodeName(name).constData(), &st, 0) != 0)
            return stamp;
        return stampOfStat(st);
    }
#endif
    return StampOf(QDir(m_folder).filePath(name));
}

} // namespace vantuna
