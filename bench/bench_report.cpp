// vantuna-bench report N FILE.pdf: a catalogue of N records, its report printed to FILE.pdf, then
// the same report laid out in the print preview, on its own and through the window's Print
// Preview entry.

#include "bench.h"
#include "windowbench.h"
#include "windowfigures.h"

#include "catalogue/catalogue.h"
#include "catalogue/columns.h"
#include "app/mp3main.h"
#include "outputs/forms/rpmp3.h"
#include "platform/programfolder.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace vantuna::bench {
namespace {

// Draws with replacement, so a word can occur twice. The pool must not be empty; 0 words give an
// empty string.
QString phrase(QRandomGenerator& rng, const QStringList& pool, int words)
{
    QStringList out;
    for (int i = 0; i < words; ++i)
        out << pool.at(int(rng.bounded(quint32(pool.size()))));
    return out.join(QLatin1Char(' '));
}

// Inserts all records through one prepared statement in one transaction. A failed insert returns
// at once without a commit, and a failed commit also gives false, on which the caller stops.
bool fillCatalogue(Catalogue& catalogue, qint64 n)
{
    const QStringList pool =
        QStringLiteral("love night day heart blue red time dream fire rain road home light dark "
                       "girl boy summer winter river city moon star sun gold wild lonely dance")
            .split(u' ');
    // The fixed seed makes each run build the same records, so that page counts and times can be
    // compared between runs.
    QRandomGenerator rng(4106);
    QSqlDatabase db = catalogue.tMp3->database();
    // Without this each insert would be a transaction of its own, and the filling would take far
    // longer.
    db.transaction();
    QSqlQuery q(db);
    // Where is an SQL keyword and needs the quotes to be read as a column name.
    q.prepare(QStringLiteral("INSERT INTO mp3 (Title, \"Where\", Artist, Path, Genre, Album, "
                             "Year, Time, Bitrate, Freq, Comment, Size) "
                             "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (qint64 i = 0; i < n; ++i) {
        // One to four words and the record number, which makes each title unique. The cut at 50
        // never reaches the number: four words of six letters with spaces are 27 characters, and a
        // space and six digits make 34.
        const QString title =
            (phrase(rng, pool, 1 + int(rng.bounded(4u))) + QStringLiteral(" %1").arg(i)).left(50);
        const QString artist = phrase(rng, pool, 1 + int(rng.bounded(3u))).left(40);
        const QString where = QStringLiteral("cd %1").arg(rng.bounded(500u));
        // The values are bound by position, so their order must be that of the column list. A
        // braced list is evaluated from left to right, which also fixes the order of the random
        // draws. Years run from 1960 to 2019.
        for (const QVariant& v :
             {QVariant(title), QVariant(where), QVariant(artist),
              QVariant(QStringLiteral("/music/%1/%2.mp3").arg(artist, title)),
              QVariant(QStringLiteral("Rock")), QVariant(phrase(rng, pool, 2)),
              QVariant(QString::number(1960 + rng.bounded(60u))),
              QVariant(QStringLiteral("   03:25")), QVariant(QStringLiteral("128")),
              QVariant(QStringLiteral("44")), QVariant(QStringLiteral("")),
              QVariant(double(2000000 + rng.bounded(9000000u)))})
            q.addBindValue(v);
        if (!q.exec()) {
            std::fprintf(stderr, "insert failed: %s\n", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return db.commit();
}

// Prints the report three ways from equal settings: to the PDF, in a bare preview widget and
// through the window. It succeeds if the last two have the same number of pages.
int run(const QStringList& args)
{
    // value() gives an empty string for a missing argument, which parses as 0, so the range test
    // below also catches a missing or non-numeric N.
    const qint64 n = args.value(0).toLongLong();
    const QString pdf = args.value(1);
    if (n <= 0 || n > 1000000 || pdf.isEmpty()) {
        std::fprintf(stderr, "usage: report N FILE.pdf (N from 1 to 1000000)\n");
        return 2;
    }
    // Declared before the catalogue and the window, so it is destroyed after them and the folder
    // is removed only when they are gone.
    QTemporaryDir dir;
    // Has to be set before ProgramFolder is constructed, so that the data location is taken from
    // the temporary folder and not from the user's own.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    Catalogue catalogue(ProgramFolder());
    catalogue.CreateMissingFiles();
    catalogue.OpenTables();
    QElapsedTimer timer;
    timer.start();
    if (!fillCatalogue(catalogue, n))
        return 1;
    std::printf("created %lld records in %.1f s\n", n, timer.nsecsElapsed() / 1e9);

    // The Setup dialog's usual choice: Artist, Title, Location, Album, Time.
    const QString printF = QStringLiteral("21347");
    // One report object serves the PDF and every layout of the bare preview, so these differ only
    // in the printer they draw on.
    TRpMp3 report(nullptr, catalogue.tMp3->database(), colArtist, QString(), printF);
    timer.restart();
    int pages = 0;
    {
        // The block destroys the printer before the time and the file size are read, so that the
        // PDF is finished by then.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        TRpMp3::setReportPage(printer);
        pages = report.print(printer);
    }
    std::printf(
        "report to PDF: %d pages, %d records, %.2f s, %.1f MiB file, peak memory %.1f MiB\n", pages,
        report.PrintedCount(), timer.nsecsElapsed() / 1e9, QFileInfo(pdf).size() / 1048576.0,
        peakMemoryMiB());
    // Shows the line before the next long stage begins, even when the output goes to a pipe.
    std::fflush(stdout);

    // What the preview window does before it shows the first page: every page laid out. Shown,
    // the widget lays the pages out once by itself.
    timer.restart();
    int bareLayouts = 0;
    int barePages = 0;
    double bareSeconds = 0;
    {
        QPrinter printer(QPrinter::HighResolution);
        TRpMp3::setReportPage(printer);
        QPrintPreviewWidget preview(&printer);
        // The widget asks for its pages through this signal and passes the printer to draw on,
        // which is why the report goes to target. The captured counter and report are declared
        // outside the block and outlive the widget.
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested,
                         [&report, &bareLayouts](QPrinter* target) {
                             ++bareLayouts;
                             report.print(*target);
                         });
        preview.resize(1000, 800);
        preview.show();
        // Handles the events that showing the widget has posted, so that their work falls inside
        // the time read next.
        QApplication::processEvents();
        bareSeconds = timer.nsecsElapsed() / 1e9;
        barePages = preview.pageCount();
    }
    std::printf("print preview: %d pages laid out %d time(s), %.2f s, peak memory %.1f MiB\n",
                barePages, bareLayouts, bareSeconds, peakMemoryMiB());
    std::fflush(stdout);

    // The Print Preview entry of the window's Tools menu, its Location left blank: timed until
    // the dialog shows the laid out pages, then closed.
    WindowBench bench;
    Tmp3db& window = bench.window();
    // Gives the window's own setup the same columns as the bare report; with others the page
    // counts could not be compared. Sorting by artist below matches colArtist for the same reason.
    window.catalogue.tSetup->edit();
    window.catalogue.tSetupPrintF->setAsString(printF);
    window.catalogue.tSetup->post();
    window.sortByArtistEntry->trigger();
    QApplication::processEvents();
    // Queued before the entry is triggered, because the prompt comes up during the trigger. The
    // empty text corresponds to the empty QString given to the bare report.
    bench.prompts().inputs.push_back(QString());
    // Keeps this value if no dialog or no preview widget is found, which then counts as a
    // difference in pages and fails the run.
    int windowPages = -1;
    double windowSeconds = -1;
    bench.whenShown<QPrintPreviewDialog>([&](QPrintPreviewDialog& dialog) {
        QApplication::processEvents();
        // The handler runs inside the trigger below, after the timer has been restarted there, so
        // this is the time since the menu entry was chosen.
        windowSeconds = timer.nsecsElapsed() / 1e9;
        if (auto* widget = dialog.findChild<QPrintPreviewWidget*>())
            windowPages = widget->pageCount();
        // The trigger returns only when the dialog is closed, so without this the run would wait
        // for a user.
        dialog.reject();
    });
    timer.restart();
    window.printPreviewEntry->trigger();
    printFiguresHeader();
    printFigures("print preview", bareSeconds, windowSeconds,
                 windowPages == barePages
                     ? QStringLiteral("%1 pages both").arg(barePages)
                     : QStringLiteral("%1 pages, the window's %2").arg(barePages).arg(windowPages));
    return windowPages == barePages ? 0 : 1;
}

const Registration reg({"report", "N FILE.pdf   (records; the report printed and previewed)", run,
                        true});

} // namespace
} // namespace vantuna::bench
