/*
 * Holds what the benchmark's subcommands share: their list, the swapping in of a catalogue file
 * and the reading of peak memory from Linux's /proc.
 */
#include "bench.h"

#include "platform/programfolder.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace vantuna::bench {

std::vector<Command>& commands()
{
    // Created at the first call, so Registrations in other source files can use it during static
    // initialisation, whose order between files is not fixed.
    static std::vector<Command> list;
    return list;
}

bool useCatalogueCopy(const QString& file)
{
    if (!QFileInfo(file).isFile()) {
        std::fprintf(stderr, "no catalogue file %s\n", qPrintable(file));
        return false;
    }
    const QString target = ProgramFolder() + QStringLiteral("mp3.db");
    // QFile::copy does not overwrite, and SQLite could take a left-over log of the old database
    // for the new one's.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(target + QLatin1String(suffix));
    if (!QFile::copy(file, target)) {
        std::fprintf(stderr, "cannot copy %s to %s\n", qPrintable(file), qPrintable(target));
        return false;
    }
    // A copy of a read-only file is read-only too.
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

double peakMemoryMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The value is in kB: "VmHWM: 20480 kB" gives 20.0. Without the file or the line the result is
    // -1.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

} // namespace vantuna::bench
