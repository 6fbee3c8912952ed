// vantuna-bench find N: a catalogue of N records, then Jump, Find Text, Find Again and the
// Location commands timed on their own and through the window's buttons and menu entries.

#include "bench.h"
#include "benchprompter.h"
#include "windowbench.h"
#include "windowfigures.h"

#include "catalogue/catalogue.h"
#include "catalogue/find.h"
#include "app/mp3main.h"
#include "catalogue/locationops.h"
#include "platform/programfolder.h"

#include <QAction>
#include <QCryptographicHash>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace vantuna::bench {
namespace {

// No word of the pool in fill contains these letters, so the planted record is the only one Find
// Text can hit.
constexpr const char* Needle = "qxjz";
// The other records get "cd 0" to "cd 1999", so none lands in this Location by chance.
const QString TenPercent = QStringLiteral("Bench10");

// A tenth of the records, imported together, in the one Location TenPercent; one title near the end
// of the Artist order holds Needle.
bool fill(Catalogue& catalogue, qint64 n)
{
    const QStringList pool =
        QStringLiteral("love Night day Heart blue red time Dream fire rain road home light dark "
                       "girl Boy baby sweet summer Winter river city moon star sun gold silver "
                       "wild crazy lonely dance song world life soul rock roll devil angel ocean "
                       "storm shadow mirror Élan été über")
            .split(u' ');
    // A fixed seed makes the same records for the same n, so figures of separate runs can be
    // compared.
    QRandomGenerator rng(20261221);
    auto words = [&](int min, int max) {
        // The upper bound of bounded is exclusive, hence the + 1: words(1, 3) draws 1 + 0, 1 or 2
        // words.
        const int count = min + int(rng.bounded(quint32(max - min + 1)));
        QStringList out;
        for (int i = 0; i < count; ++i)
            out << pool.at(int(rng.bounded(quint32(pool.size()))));
        return out.join(u' ');
    };
    QStringList artists;
    for (int i = 0; i < 20000; ++i)
        artists << words(1, 3).left(40);
    const QStringList freqs = {QStringLiteral("44"), QStringLiteral("48"), QStringLiteral("32"),
                               QStringLiteral("22")};
    QSqlDatabase db = catalogue.tMp3->database();
    // One transaction for all inserts; committing each on its own would make SQLite sync to disk
    // every time.
    db.transaction();
    QSqlQuery q(db);
    // Where is an SQL keyword, so as a column name it needs the quotes.
    q.prepare(
        QStringLiteral("INSERT INTO mp3 (Title, \"Where\", Artist, Path, Genre, Album, Year, "
                       "Time, Bitrate, Freq, Comment, Size) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (qint64 i = 0; i < n; ++i) {
        // For n = 100000 this is record 33333, while the tenth below covers 40000 to 49999. The
        // planted record therefore never sits in the Location that gets deleted.
        const bool planted = i == n / 3;
        // No pool word begins with z, so a jump to "WILD Z" can land on this artist alone.
        const QString artist =
            planted ? QStringLiteral("wild zzz") : artists.at(int(rng.bounded(20000u)));
        // The number keeps titles distinct and survives the cut: five words of at most six letters
        // take 34 characters with their spaces, and " 999999" brings that to 41.
        QString title = (words(1, 5) + QStringLiteral(" %1").arg(i)).left(50);
        if (planted)
            title = QStringLiteral("the %1 song").arg(QLatin1String(Needle));
        // A medium's records come in one import, one after the other.
        const bool tenth = i >= n * 4 / 10 && i < n * 5 / 10;
        const QString where = tenth ? TenPercent : QStringLiteral("cd %1").arg(rng.bounded(2000));
        const int secs = 60 + int(rng.bounded(500u));
        q.addBindValue(title);
        q.addBindValue(where);
        q.addBindValue(artist);
        q.addBindValue(QStringLiteral("/home/user/music/%1/%2.mp3").arg(where, title));
        q.addBindValue(QStringLiteral("Rock"));
        q.addBindValue(words(1, 3).left(30));
        q.addBindValue(QString::number(1960 + rng.bounded(65)));
        // Lengths run from 60 to 559 seconds; 245 seconds becomes 04:05 after the three spaces.
        q.addBindValue(QStringLiteral("   %1:%2")
                           .arg(secs / 60, 2, 10, QLatin1Char('0'))
                           .arg(secs % 60, 2, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("128"));
        q.addBindValue(freqs.at(int(rng.bounded(4u))));
        q.addBindValue(QString(""));
        // 128 kbit/s is 16000 bytes a second, so the size agrees with the bitrate and length: 245
        // seconds give 3920000 bytes plus less than one second more.
        q.addBindValue(double(secs) * 16000.0 + rng.bounded(16000u));
        if (!q.exec()) {
            std::fprintf(stderr, "insert failed: %s\n", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return db.commit();
}

QString position(Catalogue& c)
{
    // Artist and title go in with one arg call, so a percent mark in the artist is not taken for
    // the title's marker.
    return QStringLiteral("row %1 at %2 / %3")
        .arg(c.tMp3->recNo())
        .arg(c.tMp3Artist->asString(), c.tMp3Title->asString());
}

qint64 countAt(Catalogue& c, const QString& location)
{
    QSqlQuery q(c.tMp3->database());
    q.prepare(QStringLiteral("SELECT count(*) FROM mp3 WHERE \"Where\" = ?"));
    q.addBindValue(location);
    // A failed query gives -1, which cannot be mistaken for a Location without records.
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}

// The records left, as a short digest: both runs must leave the same ones.
QString digest(Catalogue& c)
{
    QSqlQuery q(c.tMp3->database());
    q.setForwardOnly(true);
    // Sorted by both columns, so the digest depends on which records are left and not on the order
    // they are stored in.
    if (!q.exec(QStringLiteral("SELECT Title, \"Where\" FROM mp3 ORDER BY Title, \"Where\"")))
        return QStringLiteral("?");
    QCryptographicHash hash(QCryptographicHash::Sha1);
    while (q.next()) {
        hash.addData(q.value(0).toString().toUtf8());
        hash.addData(q.value(1).toString().toUtf8());
    }
    return QString::fromLatin1(hash.result().toHex().left(8));
}

// The size of a record near the end of the Size order: a jump that goes far.
QStringList sizeNearTheEnd(Catalogue& c)
{
    // Expects the table to be in Size order already, and ends on the eleventh record from the end.
    // It returns to the first record so that the jump has the whole way to go.
    Table& t = *c.tMp3;
    t.last();
    for (int i = 0; i < 10; ++i)
        t.prior();
    // Converted to an integer first, because QString::number would write the double 8960000 as
    // 8.96e+06.
    const QString size = QString::number(qint64(c.tMp3Size->asFloat()));
    t.first();
    return {size};
}

// One command, run by its function without the window and by its button or menu entry in the
// window, its prompts answered alike. Each starts in order, from the first record when asked,
// else from where the one before left the table.
struct Step
{
    const char* what;
    TCatalogueColumn order;
    bool fromFirst;
    // Worked out just before the step runs, since some answers, such as a size to jump to, depend
    // on the records.
    std::function<QStringList(Catalogue&)> answers;
    std::function<void(Catalogue&, const QStringList&)> bare;
    std::function<void(Tmp3db&)> click;
    // Evaluated after the clock has stopped. The texts of both runs are compared, so they must
    // hold nothing that differs by chance.
    std::function<QString(Catalogue&, const BenchPrompter&)> outcome;
};

std::vector<Step> steps()
{
    const auto answer = [](const QStringList& texts) {
        // Captures the texts by copy; the list passed in is a temporary that is gone by the time
        // the step runs.
        return [texts](Catalogue&) { return texts; };
    };
    const auto at = [](Catalogue& c, const BenchPrompter&) { return position(c); };
    // A jump ends on the row number, which the grid needs to show the record.
    const auto jump = [](Catalogue& c, const QStringList& a) {
        if (JumpTo(c, a.at(0)))
            c.tMp3->recNo();
    };
    const auto find = [](Catalogue& c, const QStringList& a) {
        c.SearchText = a.at(0);
        FindText(c);
    };
    // Takes a pointer to member because the steps are built before any window exists; the button
    // is looked up in the window given at the click.
    const auto press = [](QPushButton* Tmp3db::*button) {
        return [button](Tmp3db& w) { (w.*button)->click(); };
    };
    const auto jumpButton = press(&Tmp3db::jumpButton);
    const auto findButton = press(&Tmp3db::findTextButton);
    const QString moved = QStringLiteral("Moved10");
    // The order matters, as each step works on what the earlier ones left. Find Again needs the
    // search text and the position of the Find Text before it, delete by Location removes the
    // records Replace Location has just moved, and delete all comes last because it leaves nothing
    // to work on.
    return {
        {"Jump, Artist order", colArtist, true, answer({QStringLiteral("WILD Z")}), jump,
         jumpButton, at},
        {"Jump, Title order", colTitle, true, answer({QStringLiteral("sto")}), jump, jumpButton,
         at},
        {"Jump, Artist order, accents", colArtist, true, answer({QStringLiteral("ÉLAN ÉT")}), jump,
         jumpButton, at},
        {"Jump, Title order, accents", colTitle, true, answer({QStringLiteral("ÜBER")}), jump,
         jumpButton, at},
        {"Jump, many accents, no match", colArtist, true,
         answer({QStringLiteral("ÉTÉ ÉTÉ ÉTÉ ÉTÉ X")}), jump, jumpButton, at},
        {"Jump, Size order", colSize, true, sizeNearTheEnd, jump, jumpButton, at},
        {"Find Text, hit near the end", colArtist, true,
         answer({QString::fromLatin1(Needle).toUpper()}), find, findButton, at},
        {"Find Again, around to the same hit", colArtist, false, answer({}),
         [](Catalogue& c, const QStringList&) { FindAgain(c); }, press(&Tmp3db::findAgainButton),
         at},
        {"Find Text, miss", colArtist, true, answer({QStringLiteral("no such text")}), find,
         findButton,
         [](Catalogue& c, const BenchPrompter& p) { return position(c) + u' ' + p.lastMessage; }},
        {"Replace Location, 10 %", colArtist, true, answer({TenPercent, moved}),
         [](Catalogue& c, const QStringList& a) { ReplaceLocation(c, a.at(0), a.at(1)); },
         [](Tmp3db& w) { w.replaceLocationEntry->trigger(); },
         [moved](Catalogue& c, const BenchPrompter&) {
             // With 100000 records a complete move reads "10000 at Moved10, 0 at Bench10".
             return QStringLiteral("%1 at %2, %3 at %4")
                 .arg(countAt(c, moved))
                 .arg(moved)
                 .arg(countAt(c, TenPercent))
                 .arg(TenPercent);
         }},
        {"delete by Location, 10 %", colArtist, false, answer({moved}),
         [](Catalogue& c, const QStringList& a) { DeleteLocation(c, a.at(0)); },
         press(&Tmp3db::deleteLocationButton),
         [](Catalogue& c, const BenchPrompter&) {
             // The count alone would not show that the wrong records went; the digest does.
             return QStringLiteral("%1 left, digest %2").arg(c.tMp3->recordCount()).arg(digest(c));
         }},
        {"delete all", colArtist, false, answer({QStringLiteral("KILL")}),
         [](Catalogue& c, const QStringList&) { DeleteAll(c); },
         press(&Tmp3db::emptyCatalogueButton),
         [](Catalogue& c, const BenchPrompter&) {
             return QStringLiteral("%1 left").arg(c.tMp3->recordCount());
         }},
    };
}

// Covers the orders used in steps. Any other column falls through to Artist, so a step in a new
// order needs its own case here, or the two runs would sort differently.
QAction* sortEntry(Tmp3db& w, TCatalogueColumn column)
{
    switch (column) {
    case colTitle:
        return w.sortByTitleEntry;
    case colSize:
        return w.sortBySizeEntry;
    default:
        return w.sortByArtistEntry;
    }
}

struct Figure
{
    double seconds = 0;
    QString outcome;
};

std::vector<Figure> runBare(const std::vector<Step>& list, BenchPrompter& prompts)
{
    // One catalogue serves all steps, so changes carry over from step to step. It is closed on
    // return, before the window's run begins.
    Catalogue catalogue(ProgramFolder());
    catalogue.OpenTables();
    std::vector<Figure> figures;
    for (const Step& step : list) {
        // Sorting stays outside the timing. It is skipped when the order already fits, so that a
        // step with fromFirst false starts at the record where the last one ended.
        if (catalogue.SortColumn != step.order) {
            catalogue.SortColumn = step.order;
            catalogue.ApplySortOrder();
        }
        if (step.fromFirst)
            catalogue.tMp3->first();
        const QStringList answers = step.answers(catalogue);
        // The outcome of a missed search includes the last message, which must not come from an
        // earlier step.
        prompts.lastMessage.clear();
        Figure f;
        f.seconds = secondsOf([&] { step.bare(catalogue, answers); });
        f.outcome = step.outcome(catalogue, prompts);
        std::printf("%-40s %9.1f ms  %s\n", step.what, f.seconds * 1e3, qPrintable(f.outcome));
        // Shows each figure at once even when the output goes to a pipe or file, where it would
        // otherwise be held back.
        std::fflush(stdout);
        figures.push_back(f);
    }
    return figures;
}

std::vector<Figure> runInWindow(const std::vector<Step>& list)
{
    WindowBench bench;
    Tmp3db& w = bench.window();
    std::vector<Figure> figures;
    for (const Step& step : list) {
        // Sorted through the menu entry, as a user would, and not by setting the column directly
        // as runBare does.
        if (w.catalogue.SortColumn != step.order)
            sortEntry(w, step.order)->trigger();
        if (step.fromFirst)
            w.catalogue.tMp3->first();
        // Lets events left over from sorting and moving finish now, so their cost is not counted
        // in the step's time.
        QCoreApplication::processEvents();
        // Queued in the order the prompts ask for them: for Replace Location first the old name,
        // then the new one.
        for (const QString& a : step.answers(w.catalogue))
            bench.prompts().inputs.push_back(a);
        bench.prompts().lastMessage.clear();
        Figure f;
        f.seconds = bench.timeClick([&] { step.click(w); });
        f.outcome = step.outcome(w.catalogue, bench.prompts());
        // An answer that no prompt took would otherwise go to the next step's first prompt.
        bench.prompts().inputs.clear();
        figures.push_back(f);
    }
    return figures;
}

int run(const QStringList& args)
{
    // Text that is not a number converts to 0 and is turned away by the range check.
    const qint64 n = args.isEmpty() ? 100000 : args.first().toLongLong();
    if (n < 100 || n > 1000000) {
        std::fprintf(stderr, "N must be 100 to 1000000\n");
        return 2;
    }
    // One catalogue for the commands on their own, a copy of it for the window.
    QTemporaryDir dir;
    QTemporaryDir windowDir;
    // ProgramFolder follows this variable, so it has to be switched before each call that should
    // see the other folder. It also keeps the benchmark away from the user's own catalogue.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    // The messages would only slow the figures.
    BenchPrompter quiet;
    quiet.echo = false;
    {
        // The block closes this catalogue before its files are copied, so the copy is not taken
        // from a database still in use.
        Catalogue setup(ProgramFolder());
        setup.CreateMissingFiles();
        setup.tMp3->open();
        const double made = secondsOf([&] {
            if (!fill(setup, n))
                std::exit(1);
        });
        std::printf("created %lld records in %.1f s\n", n, made);
        setup.tMp3->flushBuffers();
    }
    const QString bareFolder = ProgramFolder();
    qputenv("XDG_DATA_HOME", QFile::encodeName(windowDir.path()));
    // Copied before any command runs, because the steps rename and delete records and both runs
    // must start from the same ones.
    if (!copyFiles(bareFolder, ProgramFolder())) {
        std::fprintf(stderr, "cannot copy the catalogue to %s\n", qPrintable(ProgramFolder()));
        return 1;
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));

    // Both runs take the same list, so the figures can be paired by index below.
    const std::vector<Step> list = steps();
    const std::vector<Figure> bare = runBare(list, quiet);
    qputenv("XDG_DATA_HOME", QFile::encodeName(windowDir.path()));
    const std::vector<Figure> window = runInWindow(list);

    printFiguresHeader();
    bool same = true;
    for (size_t i = 0; i < list.size(); ++i) {
        const bool alike = bare[i].outcome == window[i].outcome;
        same = same && alike;
        printFigures(list[i].what, bare[i].seconds, window[i].seconds,
                     alike ? bare[i].outcome
                           : QStringLiteral("DIFFERS, the window: ") + window[i].outcome);
    }
    std::printf("peak memory %.1f MiB\n", peakMemoryMiB());
    // The exit code is 1 if any step ended differently in the two runs, so a calling script
    // notices.
    return same ? 0 : 1;
}

// Constructed before main, which adds the command to the list; the final true marks it as needing
// the GUI application.
const Registration reg({"find", "N   (records, 100 to 1000000)", run, true});

} // namespace
} // namespace vantuna::bench
