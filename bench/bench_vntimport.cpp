// vantuna-bench vntimport N DIR [--no-window]: the Vnt import of N records into an empty
// catalogue, through Tools > Import Vnt of the main window (or with --no-window the import alone),
// against the sqlite3 command line inserting the same Artist/Title/Location rows in the same order
// into a copy of the same empty catalogue with the same page cache. The Vnt file is
// DIR/bench.vnt, made once (a catalogue of N made-up records exported in Artist order) and
// reused while its size fits.

#include "bench.h"
#include "windowbench.h"

#include "catalogue/catalogue.h"
#include "app/mp3main.h"
#include "outputs/vnt.h"
#include "platform/programfolder.h"
#include "platform/table.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace vantuna::bench {
namespace {

// Points the program folder at a scratch folder for the life of the object.
class ScratchProgramFolder
{
public:
    ScratchProgramFolder() : m_old(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path()));
    }
    ~ScratchProgramFolder() { qputenv("XDG_DATA_HOME", m_old); }
    ScratchProgramFolder(const ScratchProgramFolder&) = delete;
    ScratchProgramFolder& operator=(const ScratchProgramFolder&) = delete;

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

bool makeVnt(qint64 n, const QString& vnt)
{
    ScratchProgramFolder scratch;
    Catalogue source(ProgramFolder());
    source.CreateMissingFiles();
    source.OpenTables();
    source.StartUpOrder();
    QElapsedTimer timer;
    timer.start();
    fill(source, n);
    source.tMp3->refresh();
    source.SortColumn = colArtist;
    source.ApplySortOrder();
    ExportVnt(source, vnt);
    std::printf("made %s: %lld records in Artist order in %.1f s\n", qPrintable(vnt), n,
                seconds(timer));
    return QFileInfo(vnt).size() == n * VntRecordSize;
}

QString sqlText(const QString& text)
{
    QString t = text;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

struct Timed
{
    qint64 added = -1; // -1: the import did not run
    double seconds = 0;
};

Timed importThroughWindow(const QString& vnt)
{
    WindowBench bench;
    Tmp3db& w = bench.window();
    const qint64 before = w.catalogue.tMp3->recordCount();
    bench.prompts().chosenFile = vnt;
    bench.prompts().typed = QStringLiteral("bench");
    Timed t;
    t.seconds = bench.timeClick([&] { w.importVntEntry->trigger(); });
    t.added = w.catalogue.tMp3->recordCount() - before;
    return t;
}

int run(const QStringList& given)
{
    QStringList args = given;
    const bool window = args.removeAll(QStringLiteral("--no-window")) == 0;
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: vantuna-bench vntimport N DIR [--no-window]\n");
        return 2;
    }
    const qint64 n = args.at(0).toLongLong();
    const QString dir = QDir(args.at(1)).absolutePath();
    if (n <= 0 || !QDir().mkpath(dir)) {
        std::fprintf(stderr, "N must be 1 or more and DIR a folder that can be made\n");
        return 2;
    }
    const QString vnt = dir + QStringLiteral("/bench.vnt");
    if (QFileInfo(vnt).size() != n * VntRecordSize && !makeVnt(n, vnt)) {
        std::fprintf(stderr, "could not make %s\n", qPrintable(vnt));
        return 1;
    }

    ScratchProgramFolder scratch;
    Catalogue target(ProgramFolder());
    target.CreateMissingFiles();
    const QString shellCopy = dir + QStringLiteral("/shell.db");
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(shellCopy + QLatin1String(suffix));
    if (!QFile::copy(target.tMp3->filePath(), shellCopy)) {
        std::fprintf(stderr, "cannot copy the empty catalogue to %s\n", qPrintable(shellCopy));
        return 1;
    }
    QElapsedTimer timer;
    qint64 added = 0;
    double program = 0;
    if (window) {
        // The window opens the catalogue itself, as at start.
        const Timed t = importThroughWindow(vnt);
        added = t.added;
        program = t.seconds;
    } else {
        target.OpenTables();
        target.StartUpOrder();
        timer.start();
        added = ImportVnt(target, vnt, QStringLiteral("bench"));
        program = seconds(timer);
    }
    std::printf("Vnt import of %lld records %s: %lld added in %.2f s (%.0f records/s)\n", n,
                window ? "through the window" : "without the window", added, program,
                double(n) / program);
    std::fflush(stdout);
    if (added != n) {
        std::fprintf(stderr, "the import added %lld records, not %lld\n", added, n);
        return 1;
    }
    if (window)
        target.OpenTables(); // for the rows the window added

    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3.isEmpty()) {
        std::printf("sqlite3 CLI not installed: no ratio\n");
        return 0;
    }
    // The rows the import added, in the order it added them.
    const QString script = dir + QStringLiteral("/insert.sql");
    {
        QFile out(script);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(script));
            return 1;
        }
        out.write(QStringLiteral("PRAGMA cache_size=-%1;\nPRAGMA synchronous=NORMAL;\nBEGIN;\n")
                      .arg(Table::RunPageCacheKiB)
                      .toUtf8());
        QSqlQuery q(target.tMp3->database());
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT Artist, Title, \"Where\" FROM mp3 ORDER BY rowid"));
        QByteArray chunk;
        while (q.next()) {
            chunk +=
                QStringLiteral("INSERT INTO mp3 (Artist, Title, \"Where\") VALUES (%1, %2, %3);\n")
                    .arg(sqlText(q.value(0).toString()), sqlText(q.value(1).toString()),
                         sqlText(q.value(2).toString()))
                    .toUtf8();
            if (chunk.size() > (1 << 20)) {
                out.write(chunk);
                chunk.clear();
            }
        }
        chunk += "COMMIT;\n";
        out.write(chunk);
    }
    QProcess shell;
    shell.setStandardInputFile(script);
    timer.restart();
    shell.start(sqlite3, {shellCopy});
    shell.waitForFinished(-1);
    const double cli = seconds(timer);
    if (shell.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", shell.readAllStandardError().constData());
        return 1;
    }
    std::printf("sqlite3 CLI, the same %lld rows: %.2f s; the import takes %.2f x as long\n", added,
                cli, program / cli);
    std::printf("peak memory %.1f MiB\n", peakMemoryMiB());
    return 0;
}

const Registration registration({"vntimport", "N DIR [--no-window]", run, true});

} // namespace
} // namespace vantuna::bench
