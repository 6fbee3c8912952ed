/*
 * Opens a file in two steps on Unix: a trial open that does not wait shows what the name stands
 * for, then Qt opens it in the mode asked for. Elsewhere only the second step runs.
 */
#include "platform/fileopen.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vantuna {

QString openWithoutBlocking(QFile& file, QIODevice::OpenMode mode)
{
#ifdef Q_OS_UNIX
    // Look first, without waiting: only a regular file is opened for real.
    const QByteArray name = QFile::encodeName(file.fileName());
    // Without O_NONBLOCK, opening a pipe that has no writer would wait here.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file passes only when the open below may create it.
        if (errno != ENOENT || !(mode & QIODevice::WriteOnly) || (mode & QIODevice::ExistingOnly))
            return QString::fromLocal8Bit(std::strerror(errno));
    } else {
        struct stat st;
        const bool known = ::fstat(fd, &st) == 0;
        ::close(fd);
        if (!known)
            return QString::fromLocal8Bit(std::strerror(errno));
        if (S_ISDIR(st.st_mode))
            return QString::fromLocal8Bit(std::strerror(EISDIR));
        if (!S_ISREG(st.st_mode))
            return QStringLiteral("Not a regular file");
    }
#endif
    if (!file.open(mode | QIODevice::Unbuffered))
        return file.errorString();
    return {};
}

} // namespace vantuna
