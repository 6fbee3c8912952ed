/*
 * Keeps the list of subcommands that static registrations fill, and reads the process's peak
 * memory from the kernel's status file.
 */
#include "bench.h"

#include <QFile>

namespace vantuna::bench {

std::vector<Command>& commands()
{
    // Built at the first call, so registrations in other files can run in any order.
    static std::vector<Command> list;
    return list;
}

double peakMemoryMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The kernel gives the figure in kB, hence the division by 1024.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

} // namespace vantuna::bench
