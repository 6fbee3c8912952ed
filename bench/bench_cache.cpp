// vantuna-bench cache N: a memory cache of N entries over 100 folders: the list export's text of
// every entry, and the delete of every other one.

#include "bench.h"

#include "metadata/mainstate.h"
#include "importrename/cachelist.h"

#include <QElapsedTimer>

#include <cstdio>

namespace vantuna::bench {
namespace {

int run(const QStringList& args)
{
    const int n = args.value(0).toInt();
    if (n <= 0)
        return 2;
    MainState state;
    state.TemplateList = {QStringLiteral("artist - title")};
    CacheList cache;
    for (int i = 0; i < n; ++i) {
        const QString folder = QStringLiteral("/media/cdrom/Disc %1/")
                                   .arg(qint64(i) * 100 / n, 3, 10, QLatin1Char('0'));
        const QString name = i % 10 ? QStringLiteral("Band %1 - Song %2.mp3").arg(i % 97).arg(i)
                                    : QStringLiteral("untitled %1.mp3").arg(i);
        cache.append(CacheEntry{name, folder + name, 3'000'000 + i, folder});
    }
    cache.selectAll();
    QElapsedTimer timer;
    timer.start();
    const QStringList lines = CacheListLines(cache, state, false);
    const double exportSeconds = timer.nsecsElapsed() / 1e9;
    for (int row = 0; row < cache.count(); row += 2)
        cache.select(row, false);
    timer.restart();
    cache.deleteSelected();
    const double deleteSeconds = timer.nsecsElapsed() / 1e9;
    std::printf("cache %d entries: export text %.3f s (%lld lines), delete of every other "
                "%.4f s, %d left, peak %.0f MiB\n",
                n, exportSeconds, static_cast<long long>(lines.size()), deleteSeconds,
                cache.count(), peakMemoryMiB());
    return 0;
}

Registration registration({"cache", "N", run});

} // namespace
} // namespace vantuna::bench
