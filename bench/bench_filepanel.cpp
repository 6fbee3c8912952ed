/*
 * Times the work behind a file panel on a temporary folder of n MP3 files and some others that its
 * mask leaves out. The folder is read into a list model, all its rows are selected, and that one
 * selection then feeds the enabling rules and the ordered row list. The drive type test is timed
 * separately. Files are made before the clock starts, and the folder is removed at the end.
 */
#include "bench.h"

#include "catalogue/filecommands.h"
#include "platform/filelisting.h"
#include "platform/shell.h"

#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QTemporaryDir>

#include <cstdio>

namespace vantuna::bench {
namespace {

double msSince(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

int runFilePanel(const QStringList& args)
{
    const int n = args.isEmpty() ? 20000 : args.first().toInt();
    if (n <= 0) {
        std::fprintf(stderr, "filepanel: N must be a positive number\n");
        return 2;
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "filepanel: cannot make a temporary folder\n");
        return 1;
    }
    // The number counts down while i counts up, and multiples of 7 start with "B": for n = 20000
    // the first names are "B Artist 20000 - Title.MP3" and "a Artist 19999 - Title.mp3".
    for (int i = 0; i < n; ++i) {
        // Mixed case, so the sort does real case-insensitive work.
        QFile f(dir.filePath(QStringLiteral("%1 Artist %2 - Title.%3")
                                 .arg(i % 7 ? "a" : "B")
                                 .arg(n - i)
                                 .arg(i % 3 ? "mp3" : "MP3")));
        if (!f.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "filepanel: cannot write %s\n", qPrintable(f.fileName()));
            return 1;
        }
    }
    // A few files the mask leaves out.
    for (int i = 0; i < n / 10; ++i)
        QFile(dir.filePath(QStringLiteral("other %1.txt").arg(i))).open(QIODevice::WriteOnly);

    FileListModel model;
    // The folder is set before the timer starts; the figure is for reread() alone.
    model.setFolder(dir.path());
    QElapsedTimer t;
    t.start();
    model.reread();
    const double listMs = msSince(t);
    std::printf("filepanel list %d files: %.1f ms (%d listed)\n", n, listMs, model.rowCount());

    QItemSelectionModel selection(&model);
    t.restart();
    // One range from the first row to the last, so the selection stays a single range however many
    // files there are.
    selection.select(QItemSelection(model.index(0), model.index(model.rowCount() - 1)),
                     QItemSelectionModel::Select);
    const qsizetype selected = selectedRowCount(selection.selection());
    const double selectMs = msSince(t);
    std::printf("filepanel select all %lld: %.3f ms\n", static_cast<long long>(selected), selectMs);

    constexpr int rounds = 1000;
    int on = 0;
    t.restart();
    for (int i = 0; i < rounds; ++i) {
        // The last argument alternates, so both cases of the rules are timed. The selected rows
        // are counted anew in each round and are part of the figure.
        const FileCommandStates s =
            fileCommandRules(selectedRowCount(selection.selection()), Mp3Mask, i % 2 == 0);
        on += s.mp3Commands ? 1 : 0;
    }
    // Milliseconds times 1000 are microseconds, shared out over the rounds.
    const double rulesUs = msSince(t) * 1000.0 / rounds;
    std::printf("filepanel enabling rules: %.3f us per run (%d runs, %d with MP3 commands on)\n",
                rulesUs, rounds, on);

    // The rules ask for the drive type at every change of selection.
    constexpr int driveRounds = 200;
    int cdRom = 0;
    t.restart();
    for (int i = 0; i < driveRounds; ++i)
        cdRom += IsCdRomDrive() ? 1 : 0;
    std::printf("filepanel drive type test: %.3f us per call (%d calls, %d on a CD-ROM)\n",
                msSince(t) * 1000.0 / driveRounds, driveRounds, cdRom);

    t.restart();
    const std::vector<int> rows = selectedRows(selection.selection());
    std::printf("filepanel selected rows in list order: %.3f ms (%zu rows)\n", msSince(t),
                rows.size());
    std::printf("filepanel peak memory: %.1f MiB\n", peakMemoryMiB());
    return 0;
}

const Registration registration({"filepanel",
                                 "N  (list, Select All and the enabling rules over "
                                 "N files)",
                                 runFilePanel});

} // namespace
} // namespace vantuna::bench
