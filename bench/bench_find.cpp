// vantuna-bench find N: a catalogue of N records, then Jump, Find Text, Find Again and the
// Location commands timed as the buttons run them.

#include "bench.h"
#include "benchprompter.h"

#include "catalogue/catalogue.h"
#include "catalogue/find.h"
#include "catalogue/locationops.h"
#include "platform/programfolder.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace vantuna::bench {
namespace {

constexpr const char* Needle = "qxjz";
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
    QRandomGenerator rng(20261221);
    auto words = [&](int min, int max) {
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
    db.transaction();
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("INSERT INTO mp3 (Title, \"Where\", Artist, Path, Genre, Album, Year, "
                       "Time, Bitrate, Freq, Comment, Size) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (qint64 i = 0; i < n; ++i) {
        const bool planted = i == n / 3;
        const QString artist =
            planted ? QStringLiteral("wild zzz") : artists.at(int(rng.bounded(20000u)));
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
        q.addBindValue(QStringLiteral("   %1:%2")
                           .arg(secs / 60, 2, 10, QLatin1Char('0'))
                           .arg(secs % 60, 2, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("128"));
        q.addBindValue(freqs.at(int(rng.bounded(4u))));
        q.addBindValue(QString(""));
        q.addBindValue(double(secs) * 16000.0 + rng.bounded(16000u));
        if (!q.exec()) {
            std::fprintf(stderr, "insert failed: %s\n", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return db.commit();
}

void report(const char* what, QElapsedTimer& timer, const QString& outcome = QString())
{
    std::printf("%-40s %9.1f ms  %s\n", what, timer.nsecsElapsed() / 1e6, qPrintable(outcome));
    std::fflush(stdout);
    timer.restart();
}

QString where(Catalogue& c)
{
    return QStringLiteral("at %1 / %2").arg(c.tMp3Artist->asString(), c.tMp3Title->asString());
}

int run(const QStringList& args)
{
    const qint64 n = args.isEmpty() ? 100000 : args.first().toLongLong();
    if (n < 100 || n > 1000000) {
        std::fprintf(stderr, "N must be 100 to 1000000\n");
        return 2;
    }
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    // The messages would only slow the figures.
    BenchPrompter quiet;
    quiet.echo = false;
    QElapsedTimer timer;
    {
        Catalogue setup(ProgramFolder());
        setup.CreateMissingFiles();
        setup.tMp3->open();
        timer.start();
        if (!fill(setup, n))
            return 1;
        std::printf("created %lld records in %.1f s\n", n, timer.nsecsElapsed() / 1e9);
        setup.tMp3->flushBuffers();
    }

    Catalogue catalogue(ProgramFolder());
    catalogue.OpenTables();
    Table& t = *catalogue.tMp3;

    const struct
    {
        TCatalogueColumn column;
        const char* what;
        QString text;
    } jumps[] = {
        {colArtist, "Jump, Artist order", QStringLiteral("WILD Z")},
        {colTitle, "Jump, Title order", QStringLiteral("sto")},
        {colArtist, "Jump, Artist order, accents", QStringLiteral("ÉLAN ÉT")},
        {colTitle, "Jump, Title order, accents", QStringLiteral("ÜBER")},
        {colArtist, "Jump, many accents, no match", QStringLiteral("ÉTÉ ÉTÉ ÉTÉ ÉTÉ X")},
        {colSize, "Jump, Size order", QString()},
    };
    for (const auto& jump : jumps) {
        catalogue.SortColumn = jump.column;
        catalogue.ApplySortOrder();
        QString text = jump.text;
        if (text.isEmpty()) {
            // A size that one record near the end of the order has.
            t.last();
            for (int i = 0; i < 10; ++i)
                t.prior();
            text = QString::number(qint64(catalogue.tMp3Size->asFloat()));
        }
        t.first();
        timer.restart();
        const bool found = JumpTo(catalogue, text);
        const qint64 row = t.recNo();
        report(jump.what, timer,
               found ? QStringLiteral("row %1 ").arg(row) + where(catalogue)
                     : QStringLiteral("NOT FOUND"));
    }

    catalogue.SortColumn = colArtist;
    catalogue.ApplySortOrder();
    t.first();
    catalogue.SearchText = QString::fromLatin1(Needle).toUpper();
    timer.restart();
    bool found = FindText(catalogue);
    report("Find Text, hit near the end", timer,
           (found ? QStringLiteral("row %1 ").arg(t.recNo()) : QStringLiteral("NOT FOUND ")) +
               where(catalogue));

    timer.restart();
    FindAgain(catalogue);
    report("Find Again, around to the same hit", timer, where(catalogue));

    t.first();
    catalogue.SearchText = QStringLiteral("no such text");
    timer.restart();
    found = FindText(catalogue);
    report("Find Text, miss", timer, found ? QStringLiteral("FOUND?") : quiet.lastMessage);

    t.first();
    timer.restart();
    qint64 count = ReplaceLocation(catalogue, TenPercent, QStringLiteral("Moved10"));
    report("Replace Location, 10 %", timer, QStringLiteral("%1 changed").arg(count));

    timer.restart();
    count = DeleteLocation(catalogue, QStringLiteral("Moved10"));
    report("delete by Location, 10 %", timer, QStringLiteral("%1 deleted").arg(count));

    const qint64 left = t.recordCount();
    timer.restart();
    DeleteAll(catalogue);
    report("delete all", timer,
           QStringLiteral("%1 deleted, %2 left").arg(left).arg(t.recordCount()));

    std::printf("peak memory %.1f MiB\n", peakMemoryMiB());
    return 0;
}

const Registration reg({"find", "N   (records, 100 to 1000000)", run});

} // namespace
} // namespace vantuna::bench
