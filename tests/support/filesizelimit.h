#pragma once

// Makes writes past a file size fail (as a full disk would) for the guard's life, so that a
// tag write that fails after the file was opened can be tested.

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

namespace vantuna::test {

class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes)
    {
#ifdef Q_OS_LINUX
        m_ok = getrlimit(RLIMIT_FSIZE, &m_previous) == 0;
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = rlim_t(bytes);
        m_ok = m_ok && setrlimit(RLIMIT_FSIZE, &limit) == 0;
#else
        Q_UNUSED(bytes);
#endif
    }
    ~FileSizeLimit()
    {
#ifdef Q_OS_LINUX
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_oldHandler);
#endif
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    // False where the limit cannot be set: the test skips.
    bool active() const
    {
        return m_ok;
    }

private:
    bool m_ok = false;
#ifdef Q_OS_LINUX
    rlimit m_previous{};
    void (*m_oldHandler)(int) = nullptr;
#endif
};

} // namespace vantuna::test
