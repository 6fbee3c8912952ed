// vantuna-bench outputs N DIR: the exports and the Vnt import over a catalogue of N records,
// against the sqlite3 command line's dump of the same table; then the exports again as the
// window's Tools menu runs them, beside their figures without the window.

#include "bench.h"
#include "windowbench.h"
#include "windowfigures.h"

#include "catalogue/catalogue.h"
#include "app/mp3main.h"
#include "outputs/asciiexport.h"
#include "outputs/htmlexport.h"
#include "outputs/vnt.h"
#include "platform/programfolder.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace vantuna::bench {
namespace {

// The settings the exports read, put back as they were when the run ends.
class SettingsKeeper
{
public:
    // Reads the settings at once, so the catalogue's tables must be open already.
    explicit SettingsKeeper(Catalogue& c)
        : m_c(c), m_ascRB(c.tSetupAscRB->asInteger()), m_ascST(c.tSetupAscST->asString()),
          m_htmlLink(c.tSetupHtmlLink->asBoolean())
    {
    }
    // Writes to the catalogue, so a keeper must be destroyed before it; declaring the keeper after
    // the catalogue ensures that.
    ~SettingsKeeper() { set(m_ascRB, m_ascST, m_htmlLink); }
    // The fields are changed between edit and post, so the three values go into the record
    // together.
    void set(int ascRB, const QString& ascST, bool htmlLink)
    {
        m_c.tSetup->edit();
        m_c.tSetupAscRB->setAsInteger(ascRB);
        m_c.tSetupAscST->setAsString(ascST);
        m_c.tSetupHtmlLink->setAsBoolean(htmlLink);
        m_c.tSetup->post();
    }

private:
    Catalogue& m_c;
    int m_ascRB;
    QString m_ascST;
    bool m_htmlLink;
};

double timed(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

// A file that does not exist counts as 0, since QFileInfo gives it size 0.
double fileMiB(const QString& path)
{
    return QFileInfo(path).size() / (1024.0 * 1024.0);
}

// The direct exports run first, because their files and times are what the window's runs are
// compared with; the Vnt file they write is also the input of the import at the end.
int run(const QStringList& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: vantuna-bench outputs N DIR\n");
        return 2;
    }
    const qint64 n = args.at(0).toLongLong();
    const QString dir = args.at(1);
    if (n < 0 || !QDir().mkpath(dir)) {
        std::fprintf(stderr, "N must be 0 or more and DIR a folder that can be made\n");
        return 2;
    }
    // Absolute and ending in a slash, so that file names can simply be appended and still hold if
    // the current folder changes.
    const QString out = QDir(dir).absolutePath() + u'/';

    Catalogue catalogue(ProgramFolder());
    catalogue.CreateMissingFiles();
    catalogue.OpenTables();
    catalogue.StartUpOrder();
    // N = 0 skips the filling and measures the records that the catalogue already holds.
    if (n > 0) {
        // Never on top of someone's catalogue: point XDG_DATA_HOME at a scratch folder.
        if (!catalogue.tMp3->isEmpty()) {
            std::fprintf(stderr, "%s already holds records; use N = 0 or another XDG_DATA_HOME\n",
                         qPrintable(catalogue.tMp3->filePath()));
            return 2;
        }
        const double made = timed([&] { fill(catalogue, n); });
        // The sqlite3 process opens the table's file by itself, so the new records are flushed
        // before it is started.
        catalogue.tMp3->flushBuffers();
        catalogue.tMp3->refresh();
        std::printf("made %lld records in %.1f s\n", n, made);
    }
    // The same order as the sqlite3 query and the window's sort entry below. The byte comparison
    // depends on it, as records in another order would give different files.
    catalogue.SortColumn = colArtist;
    catalogue.ApplySortOrder();
    const qint64 records = catalogue.tMp3->recordCount();
    std::printf("catalogue %s: %lld records, Artist order\n",
                qPrintable(catalogue.tMp3->filePath()), records);

    // Stays negative when sqlite3 is not installed, and report then leaves out the ratio.
    double sqliteSeconds = -1;
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    const QString dump = out + QStringLiteral("sqlite3.txt");
    if (!sqlite3.isEmpty()) {
        QProcess p;
        // Goes to a file, so that the dump includes writing its output as the exports do.
        p.setStandardOutputFile(dump);
        sqliteSeconds = timed([&] {
            p.start(sqlite3, {catalogue.tMp3->filePath(),
                              QStringLiteral("select * from mp3 order by Artist")});
            // No time limit: the default of 30 seconds could stop the wait, and with it the clock,
            // before a large dump is done.
            p.waitForFinished(-1);
        });
        std::printf("%-28s %8.2f s  %8.1f MiB\n", "sqlite3 CLI dump", sqliteSeconds, fileMiB(dump));
    } else {
        std::printf("sqlite3 CLI not installed: no ratio\n");
    }

    SettingsKeeper settings(catalogue);
    // The ratio is the export's time over that of sqlite3, so 3 s against 2 s prints 1.50 and
    // smaller is better.
    const auto report = [&](const char* what, const QString& file, double seconds) {
        std::printf("%-28s %8.2f s  %8.1f MiB  %9.0f records/s", what, seconds, fileMiB(file),
                    records / seconds);
        if (sqliteSeconds > 0)
            std::printf("  %5.2f x sqlite3", seconds / sqliteSeconds);
        std::printf("\n");
        // Shows the line as soon as its export is done, even when stdout is a pipe or a file.
        std::fflush(stdout);
    };
    struct Export
    {
        const char* what;
        QString file;
        int ascRB; // the ASCII layout: 0 columnar, 1 delimited
        std::function<void(Catalogue&, const QString&)> run;
        // A pointer to member, because no window exists yet when the table is built; it is applied
        // to the window in the second loop.
        QAction* Tmp3db::*entry;
        bool asksLocation;
        // Filled in by the direct run and read again beside the window's time.
        double seconds = 0;
    };
    const auto ascii = [](Catalogue& c, const QString& file) { ExportAscii(c, file); };
    // The Vnt export must stay at index 3, where the import's input file is taken from.
    Export exports[] = {
        {"ASCII columnar", out + QStringLiteral("columnar.txt"), 0, ascii,
         &Tmp3db::exportAsciiEntry, false},
        {"ASCII delimited", out + QStringLiteral("delimited.txt"), 1, ascii,
         &Tmp3db::exportAsciiEntry, false},
        {"HTML (all, links off)", out + QStringLiteral("export.html"), 0,
         [](Catalogue& c, const QString& file) { ExportHtml(c, file, QString()); },
         &Tmp3db::exportHtmlEntry, true},
        {"Vnt export", out + QStringLiteral("export.vnt"), 0,
         [](Catalogue& c, const QString& file) { ExportVnt(c, file); }, &Tmp3db::exportVntEntry,
         false},
    };
    // Taken by non-const reference, so that the time is stored in the table and not in a copy.
    for (Export& e : exports) {
        settings.set(e.ascRB, QStringLiteral(","), false);
        e.seconds = timed([&] { e.run(catalogue, e.file); });
        report(e.what, e.file, e.seconds);
    }
    const QString vnt = exports[3].file;
    bool allSame = true;

    {
        // The Tools menu's entries on the same catalogue, each file named in its save dialog
        // (the HTML export's Location left blank: all records).
        WindowBench bench;
        Tmp3db& window = bench.window();
        window.sortByArtistEntry->trigger();
        // Lets events still pending after the sort run before the first timed click.
        QCoreApplication::processEvents();
        // The window has a Catalogue object of its own, so its settings are written through that
        // one. Declared after bench, this keeper puts them back while the window still exists.
        SettingsKeeper windowSettings(window.catalogue);
        printFiguresHeader();
        for (const Export& e : exports) {
            windowSettings.set(e.ascRB, QStringLiteral(","), false);
            // The prefix keeps both files side by side, such as columnar.txt and
            // window-columnar.txt.
            const QString file = out + QStringLiteral("window-") + QFileInfo(e.file).fileName();
            // A file left from an earlier run could otherwise pass the comparison although this
            // run wrote nothing.
            QFile::remove(file);
            bench.prompts().savedFile = file;
            if (e.asksLocation)
                bench.prompts().inputs.push_back(QString());
            const double seconds = bench.timeClick([&] { (window.*e.entry)->trigger(); });
            const bool same = sameBytes(e.file, file);
            // One difference keeps this false for the rest of the run, while the remaining exports
            // are still timed and compared.
            allSame = allSame && same;
            printFigures(e.what, e.seconds, seconds,
                         same ? QStringLiteral("same bytes")
                              : QStringLiteral("%1 DIFFERS").arg(file));
        }
    }

    // The import goes into an empty catalogue of its own.
    QTemporaryDir scratch;
    const QByteArray xdg = qgetenv("XDG_DATA_HOME");
    // Set before ProgramFolder is constructed for the target, and put back once the inner block
    // has closed that catalogue.
    qputenv("XDG_DATA_HOME", QFile::encodeName(scratch.path()));
    {
        Catalogue target(ProgramFolder());
        target.CreateMissingFiles();
        target.OpenTables();
        target.StartUpOrder();
        qint64 added = 0;
        const double seconds =
            timed([&] { added = ImportVnt(target, vnt, QStringLiteral("bench")); });
        // The rate is based on the records exported, while the count of those added is printed
        // apart.
        std::printf("%-28s %8.2f s  %lld added  %9.0f records/s\n", "Vnt import (empty catalogue)",
                    seconds, added, (records) / seconds);
    }
    qputenv("XDG_DATA_HOME", xdg);
    std::printf("peak memory %.1f MiB\n", peakMemoryMiB());
    // The exit code reflects only whether the files matched, not how long anything took.
    return allSame ? 0 : 1;
}

Registration registration({"outputs", "N DIR", run, true});

} // namespace
} // namespace vantuna::bench
