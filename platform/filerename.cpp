/*
 * Renames a file so that a taken name makes the call fail; on Linux and Windows the system call
 * itself refuses, with no separate check before it.
 */
#include "platform/filerename.h"

#include <QFile>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace vantuna {

bool RenameFileNoReplace(const QString& from, const QString& to)
{
    if (from.isEmpty() || to.isEmpty())
        return false;
#if defined(Q_OS_LINUX)
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
#ifdef SYS_renameat2
    if (::syscall(SYS_renameat2, AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), 1u) == 0)
        return true; // 1: RENAME_NOREPLACE
    // Only an unsupported call or flag goes on to the link method; other errors, such as a taken
    // name, are final.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    // A file system without the flag: a new link cannot replace anything either.
    if (::link(a.constData(), b.constData()) != 0)
        return false;
    // When the old name cannot be removed, the new one is taken back, so that the file does not
    // keep both.
    if (::unlink(a.constData()) != 0) {
        ::unlink(b.constData());
        return false;
    }
    return true;
#elif defined(Q_OS_WIN)
    return MoveFileW(reinterpret_cast<const wchar_t*>(from.utf16()),
                     reinterpret_cast<const wchar_t*>(to.utf16())) != 0;
#else
    if (QFile::exists(to))
        return false;
    return QFile::rename(from, to);
#endif
}

} // namespace vantuna
