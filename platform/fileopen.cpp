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
    const bool writing = mode & QIODevice::WriteOnly;
    int flags = (writing ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (writing && !(mode & QIODevice::ExistingOnly))
        flags |= O_CREAT;
    const QByteArray name = QFile::encodeName(file.fileName());
    const int fd = ::open(name.constData(), flags, 0666);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return QString::fromLocal8Bit(std::strerror(EISDIR));
    }
    // A regular file ignores the flag; anything else keeps it, so a read never waits.
    if (S_ISREG(st.st_mode))
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, mode | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return {};
#else
    if (!file.open(mode | QIODevice::Unbuffered))
        return file.errorString();
    return {};
#endif
}

} // namespace vantuna
