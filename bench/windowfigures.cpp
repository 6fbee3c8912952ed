/*
 * Times a piece of work, prints the paired figures of a command, and copies and compares files for
 * the benchmarks that run it both ways.
 */
#include "windowfigures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace vantuna::bench {

double secondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

void printFiguresHeader()
{
    std::printf("%-34s %10s %10s %7s\n", "", "no window", "window", "ratio");
}

void printFigures(const char* what, double bare, double window, const QString& outcome)
{
    // A bare figure of 0 gives ratio 0 and so no goal mark. With 2.0 s bare and 2.3 s in the
    // window the ratio is 1.15, over the goal of 1.1.
    const double ratio = bare > 0 ? window / bare : 0;
    std::printf("%-34s %8.3f s %8.3f s %6.2fx%s  %s\n", what, bare, window, ratio,
                ratio > WindowGoal ? " (over the goal)" : "", qPrintable(outcome));
    std::fflush(stdout);
}

bool sameBytes(const QString& a, const QString& b)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    constexpr qint64 Chunk = 1 << 20;
    // The sizes are already known to be equal, so watching the end of one file is enough.
    while (!fa.atEnd())
        if (fa.read(Chunk) != fb.read(Chunk))
            return false;
    return true;
}

bool copyFiles(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    const QDir source(from);
    const QDir target(to);
    for (const QString& name : source.entryList(QDir::Files | QDir::Hidden)) {
        // QFile::copy refuses to overwrite, so an earlier copy has to go first.
        QFile::remove(target.filePath(name));
        if (!QFile::copy(source.filePath(name), target.filePath(name)))
            return false;
    }
    return true;
}

} // namespace vantuna::bench
