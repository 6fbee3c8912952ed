// vantuna-bench stats N: the Properties box's statistics walk over a catalogue of N records, on
// its own and through the window's stats button.

#include "bench.h"
#include "windowbench.h"
#include "windowfigures.h"

#include "catalogue/catalogue.h"
#include "catalogue/statistics.h"
#include "app/mp3main.h"
#include "app/uProp.h"
#include "platform/programfolder.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdio>

namespace vantuna::bench {
namespace {

// Returns -1 after printing the reason, which cannot be mistaken for a count, as accepted values
// start at 1. A missing argument takes the fallback; text that is not a number parses as 0 and is
// refused.
qint64 parseCount(const QStringList& args, qint64 fallback, qint64 max)
{
    const qint64 n = args.isEmpty() ? fallback : args.first().toLongLong();
    if (n <= 0 || n > max) {
        std::fprintf(stderr, "N must be 1 to %lld\n", max);
        return -1;
    }
    return n;
}

// The database is passed by value, but a QSqlDatabase is a handle and the copy works on the same
// connection. The single transaction keeps the inserts from being committed one by one; a failed
// insert leaves it uncommitted.
bool fillCatalogue(QSqlDatabase db, qint64 n)
{
    // A fixed seed gives the same records, and so the same total line, in each run with the same
    // N.
    QRandomGenerator rng(1221);
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO mp3 (Title, \"Where\", Artist, Path, Time, Size) "
                             "VALUES (?,?,?,?,?,?)"));
    for (qint64 i = 0; i < n; ++i) {
        // Gives 60 to 559 seconds. The time text is padded to eight characters, so 245 becomes
        // "04:05" with three spaces before it.
        const int secs = 60 + int(rng.bounded(500u));
        q.addBindValue(QStringLiteral("title %1").arg(i));
        q.addBindValue(QStringLiteral("cd %1").arg(rng.bounded(2000)));
        q.addBindValue(QStringLiteral("artist %1").arg(rng.bounded(20000)));
        q.addBindValue(QStringLiteral("/music/%1.mp3").arg(i));
        // Some records have no time, as files whose header could not be read.
        q.addBindValue(i % 50 == 0 ? QStringLiteral("")
                                   : QStringLiteral("%1:%2")
                                         .arg(secs / 60, 2, 10, QLatin1Char('0'))
                                         .arg(secs % 60, 2, 10, QLatin1Char('0'))
                                         .rightJustified(8));
        // The size follows the length at 16000 bytes a second plus a random part below 16000, so
        // 60 seconds give 960000 to 975999 bytes.
        q.addBindValue(double(secs) * 16000.0 + rng.bounded(16000u));
        if (!q.exec()) {
            std::fprintf(stderr, "insert failed: %s\n", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return db.commit();
}

// Fills a temporary catalogue, walks it twice directly and twice through the window, and succeeds
// only if the total line of each round is the same both ways.
int runStats(const QStringList& args)
{
    const qint64 n = parseCount(args, 1000000, 1000000);
    if (n < 0)
        return 2;
    QTemporaryDir dir;
    // Set before the first ProgramFolder is constructed, so that the records go to the temporary
    // folder, where the later catalogue and the window find them too.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    QElapsedTimer timer;
    timer.start();
    {
        // Kept in its own block so that this catalogue is gone before the measured one opens the
        // same data.
        Catalogue setup(ProgramFolder());
        setup.CreateMissingFiles();
        setup.tMp3->open();
        if (!fillCatalogue(setup.tMp3->database(), n))
            return 1;
        setup.tMp3->flushBuffers();
    }
    std::printf("created %lld records in %.1f s\n", n, timer.nsecsElapsed() / 1e9);

    constexpr int Rounds = 2;
    // Kept by round, so that a round through the window is set against the direct round of the
    // same number, the first against the first.
    double bare[Rounds] = {};
    QString bareTotal[Rounds];
    {
        Catalogue catalogue(ProgramFolder());
        catalogue.OpenTables();
        catalogue.StartUpOrder();
        for (int round = 0; round < Rounds; ++round) {
            qint64 lines = 0;
            // The total line is stored inside the timed call, while the callback only counts
            // lines, so little besides the walk is measured.
            bare[round] = secondsOf([&] {
                bareTotal[round] =
                    CalculateStats(catalogue, [&](const QString&) { ++lines; }).totalLine;
            });
            std::printf("statistics walk, run %d: %lld Location lines in %.3f s\n", round + 1,
                        lines, bare[round]);
        }
        std::printf("total line '%s'\n", qPrintable(bareTotal[Rounds - 1]));
    }

    // The same walk as the stats button starts it: the Properties box opens, walks, shows the
    // total line and is closed with OK.
    std::unique_ptr<WindowBench> bench;
    // The pointer lets the construction run inside the timed lambda while the window lives on for
    // the rounds below.
    const double built = secondsOf([&] { bench = std::make_unique<WindowBench>(); });
    std::printf("window built and shown on %lld records in %.2f s\n",
                bench->window().catalogue.tMp3->recordCount(), built);
    printFiguresHeader();
    bool allSame = true;
    for (int round = 0; round < Rounds; ++round) {
        // This text remains if the box never opens; it matches no total line, so the round is
        // reported as different.
        QString shown = QStringLiteral("(the box did not show)");
        // Set up in each round before the click that opens the box. The label is read first,
        // because the click on the button closes the box, and without that click the timed call
        // would not return.
        bench->whenShown<TProp>([&shown](TProp& box) {
            shown = box.Label6->text();
            box.BitBtn1->click();
        });
        const double window = bench->timeClick([&] { bench->window().statsButton->click(); });
        // One differing round makes this false for good, and the exit code 1.
        allSame = allSame && shown == bareTotal[round];
        const QString outcome = shown == bareTotal[round]
                                    ? QStringLiteral("same total line")
                                    : QStringLiteral("total line differs: '%1'").arg(shown);
        printFigures(round == 0 ? "statistics, run 1" : "statistics, run 2", bare[round], window,
                     outcome);
    }
    std::printf("peak memory %.1f MiB\n", peakMemoryMiB());
    return allSame ? 0 : 1;
}

const Registration stats({"stats", "N   (records, up to 1000000; default 1000000)", runStats,
                          true});

} // namespace
} // namespace vantuna::bench
