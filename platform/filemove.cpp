#include "platform/filemove.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/syscall.h>
#include <linux/fs.h>
#endif
#endif

namespace vantuna {

#ifdef Q_OS_WIN

bool MoveFileNoReplace(const QString& from, const QString& to)
{
    return MoveFileW(reinterpret_cast<const wchar_t*>(from.utf16()),
                     reinterpret_cast<const wchar_t*>(to.utf16()));
}

#else

namespace {

// The names as the file system holds them: a name read from disk that is no valid UTF-8 keeps
// its bytes through QFile's encoding.
QByteArray encoded(const QString& name)
{
    return QFile::encodeName(name);
}

bool sameFile(const QByteArray& a, const QByteArray& b)
{
    struct stat sa, sb;
    return ::lstat(a.constData(), &sa) == 0 && ::lstat(b.constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
#if defined(__linux__) && defined(SYS_renameat2)
    if (::syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(),
                  RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != ENOSYS && errno != EINVAL)
        return -1;
#endif
    // A file system without the flag: a hard link cannot replace either.
    if (::link(from.constData(), to.constData()) != 0)
        return -1;
    if (::unlink(from.constData()) != 0) {
        const int saved = errno;
        ::unlink(to.constData());
        errno = saved;
        return -1;
    }
    return 0;
}

} // namespace

bool MoveFileNoReplace(const QString& from, const QString& to)
{
    const QByteArray a = encoded(from);
    const QByteArray b = encoded(to);
    if (a.isEmpty() || b.isEmpty())
        return false;
    // A rename to the very same name changes nothing and succeeds, as long as the file is there.
    if (a == b) {
        struct stat st;
        return ::lstat(a.constData(), &st) == 0;
    }
    if (renameNoReplace(a, b) == 0)
        return true;
    // The new name exists: it may be this very file under another letter case, on a file
    // system that folds case. Then a plain rename only changes the case.
    if (errno == EEXIST && from.compare(to, Qt::CaseInsensitive) == 0 && sameFile(a, b))
        return ::rename(a.constData(), b.constData()) == 0;
    return false;
}

#endif

} // namespace vantuna
