// vantuna-bench catalogue N: a catalogue of N records, then the grid's everyday moves timed.

#include "bench.h"

#include "catalogue/catalogue.h"
#include "platform/programfolder.h"
#include "platform/tablemodel.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace vantuna::bench {
namespace {

// The pool must not be empty, since at() needs a valid index.
QString pick(QRandomGenerator& rng, const QStringList& pool)
{
    return pool.at(int(rng.bounded(quint32(pool.size()))));
}

// Draws min to max words, both included, and may repeat a word. The + 1 makes max reachable: for 1
// and 3, bounded(3) gives 0 to 2, so one to three words.
QString words(QRandomGenerator& rng, const QStringList& pool, int min, int max)
{
    const int n = min + int(rng.bounded(quint32(max - min + 1)));
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << pick(rng, pool);
    return out.join(QLatin1Char(' '));
}

} // namespace

void fill(Catalogue& catalogue, qint64 n)
{
    const QStringList pool =
        QStringLiteral(
            "love night day heart blue red time dream fire rain road home light dark girl boy "
            "baby sweet summer winter river city moon star sun gold silver wild crazy lonely "
            "dance song world life soul rock roll devil angel ocean storm shadow mirror")
            .split(u' ');
    QStringList artists;
    // The fixed seed gives the same records for the same n, so figures from two runs can be
    // compared.
    QRandomGenerator rng(20261221);
    // Records draw from this list, so artists repeat: at 100000 records a drawn name has about
    // five on average.
    for (int i = 0; i < 20000; ++i)
        artists << words(rng, pool, 1, 3).left(40);
    QStringList albums;
    for (int i = 0; i < 60000; ++i)
        albums << words(rng, pool, 1, 4).left(30);
    const QStringList genres = {QStringLiteral("Rock"),      QStringLiteral("Pop"),
                                QStringLiteral("Jazz"),      QStringLiteral("Blues"),
                                QStringLiteral("Classical"), QStringLiteral("Techno"),
                                QStringLiteral("")};
    const QStringList freqs = {QStringLiteral("44"), QStringLiteral("48"), QStringLiteral("32"),
                               QStringLiteral("22")};
    // The leading space pads 64 to three characters, so that as text it comes before 128.
    const QStringList rates = {QStringLiteral("128"), QStringLiteral("192"), QStringLiteral("320"),
                               QStringLiteral("160"), QStringLiteral(" 64")};
    QSqlDatabase db = catalogue.tMp3->database();
    // Without the transaction each insert would be committed by itself, which would dominate the
    // time.
    db.transaction();
    QSqlQuery q(db);
    // "Where" is quoted because it is an SQL keyword. The placeholders are positional, so the
    // addBindValue calls below must keep the order of this column list.
    q.prepare(
        QStringLiteral("INSERT INTO mp3 (Title, \"Where\", Artist, Path, Genre, Album, Year, "
                       "Time, Bitrate, Freq, Comment, Size) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (qint64 i = 0; i < n; ++i) {
        const QString artist = pick(rng, artists);
        // The running number makes titles distinct. The longest case, five six-letter words, a
        // space and six digits, is 41 characters, so the cut at 50 leaves the number whole.
        const QString title = (words(rng, pool, 1, 5) + QStringLiteral(" %1").arg(i)).left(50);
        const QString where = QStringLiteral("cd %1").arg(rng.bounded(2000));
        const int secs = 60 + int(rng.bounded(500u));
        q.addBindValue(title);
        q.addBindValue(where);
        q.addBindValue(artist);
        q.addBindValue(QStringLiteral("/home/user/music/%1/%2/%3.mp3").arg(where, artist, title));
        q.addBindValue(pick(rng, genres));
        q.addBindValue(pick(rng, albums));
        q.addBindValue(QString::number(1960 + rng.bounded(65)));
        // Minutes and seconds take two digits each and the text is padded to eight characters: 307
        // seconds become "05:07" with three spaces in front.
        q.addBindValue(QStringLiteral("%1:%2")
                           .arg(secs / 60, 2, 10, QLatin1Char('0'))
                           .arg(secs % 60, 2, 10, QLatin1Char('0'))
                           .rightJustified(8));
        q.addBindValue(pick(rng, rates));
        q.addBindValue(pick(rng, freqs));
        // About a quarter of the records get a comment; the rest hold an empty text.
        q.addBindValue(rng.bounded(4u) == 0 ? words(rng, pool, 1, 3).left(30) : QString(""));
        // Takes 16000 bytes per second of playing time plus a random rest below 16000: 60 seconds
        // give 960000 to 975999.
        q.addBindValue(double(secs) * 16000.0 + rng.bounded(16000u));
        if (!q.exec()) {
            std::fprintf(stderr, "insert failed: %s\n", qPrintable(q.lastError().text()));
            return;
        }
    }
    db.commit();
}

namespace {

// Prints the time since the last restart, then restarts the timer, so successive calls time
// successive steps. The restart comes last to keep the printing out of the next figure.
void report(const char* what, QElapsedTimer& timer)
{
    std::printf("%-44s %9.1f ms\n", what, timer.nsecsElapsed() / 1e6);
    std::fflush(stdout);
    timer.restart();
}

// What a view does to show one screen: the visible rows' cells.
void showScreen(TableModel& model, int firstRow)
{
    for (int r = firstRow; r < firstRow + 40 && r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            (void)model.data(model.index(r, c), Qt::DisplayRole);
}

// Fills a catalogue through one object and times the moves through another. The steps build on
// each other: sort order, current row and timer carry over from one to the next, so moving a step
// changes what the following ones measure.
int run(const QStringList& args)
{
    const qint64 n = args.isEmpty() ? 100000 : args.first().toLongLong();
    if (n <= 0 || n > 1000000) {
        std::fprintf(stderr, "N must be 1 to 1000000\n");
        return 2;
    }
    QTemporaryDir dir;
    // Must come before the first ProgramFolder() call, so that the catalogue is made in the
    // temporary folder and not among the user's own data. QTemporaryDir removes the folder at the
    // end.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    QElapsedTimer timer;
    {
        // The inner scope destroys this object before the timed part, which then opens the tables
        // with a new one that holds nothing from the filling.
        Catalogue setup(ProgramFolder());
        setup.CreateMissingFiles();
        setup.tMp3->open();
        timer.start();
        fill(setup, n);
        std::printf("created %lld records in %.1f s\n", n, timer.nsecsElapsed() / 1e9);
        setup.tMp3->flushBuffers();
    }

    Catalogue catalogue(ProgramFolder());
    timer.start();
    catalogue.OpenTables();
    // Setting SortColumn only records the choice; ApplySortOrder puts it into effect, so the two
    // go together throughout.
    catalogue.SortColumn = colArtist;
    catalogue.ApplySortOrder();
    catalogue.tMp3->first();
    QList<ModelColumn> columns;
    for (int i = 0; i < catalogue.tMp3->fieldCount(); ++i)
        columns << ModelColumn{i, catalogue.tMp3->field(i)->fieldName()};
    TableModel model(catalogue.tMp3, columns);
    showScreen(model, 0);
    report("open, Artist order, first screen", timer);

    for (int c = 0; c < CatalogueColumnCount; ++c) {
        catalogue.SortColumn = std::uint8_t(c);
        catalogue.ApplySortOrder();
        // The screen is drawn from the current row in the new order; qMax keeps a negative row
        // from reaching showScreen.
        showScreen(model, qMax(0, model.currentRow()));
        const QByteArray what = "sort by " + ColumnTable[FieldCaptions][c].toUtf8() + ", screen";
        report(what.constData(), timer);
    }
    catalogue.SortColumn = colArtist;
    catalogue.ApplySortOrder();
    // Leaves the return to Artist order out of the next figure.
    timer.restart();

    catalogue.tMp3->last();
    // The last record and the 39 before it fill the 40-row screen: with 100000 records, rows 99960
    // to 99999.
    showScreen(model, qMax(0, model.currentRow() - 39));
    report("last record, its screen", timer);

    // A value near the end of the Artist order.
    catalogue.tMp3->prior();
    // The field reads from the current record, so the artist is taken before first() moves away.
    const QString artist = catalogue.tMp3Artist->asString();
    catalogue.tMp3->first();
    timer.restart();
    const bool found = catalogue.tMp3->locate({QStringLiteral("Artist")}, {artist},
                                              loCaseInsensitive | loPartialKey);
    showScreen(model, qMax(0, model.currentRow()));
    report(found ? "locate near the end, its screen" : "locate near the end (NOT FOUND)", timer);

    showScreen(model, int(n / 2));
    report("jump to the middle row, its screen", timer);

    // The runs' ordered walk over every record, in each order.
    for (int c = 0; c < CatalogueColumnCount; ++c) {
        catalogue.SortColumn = std::uint8_t(c);
        catalogue.ApplySortOrder();
        timer.restart();
        qint64 walked = 0;
        qint64 bytes = 0;
        // Turns the first value of each row into text, so the figure covers reading a value as
        // well as stepping on. The count goes into the label and shows how far the walk came.
        catalogue.tMp3->walk([&](const Table::Row& row) {
            ++walked;
            bytes += row.values.at(0).toString().size();
            return true;
        });
        const QByteArray what = "walk by " + ColumnTable[FieldCaptions][c].toUtf8() + ", " +
                                QByteArray::number(walked) + " records";
        report(what.constData(), timer);
    }

    // The Down key at 90 %: the grid moves the table one row on and repaints that row.
    for (int c : {int(colArtist), int(colGenre), int(colFrequency)}) {
        catalogue.SortColumn = std::uint8_t(c);
        catalogue.ApplySortOrder();
        const int start = int(n * 9 / 10);
        // The long jump to the start comes before the timer restart, so the figure does not
        // include it.
        model.moveTableTo(start);
        (void)model.currentRow();
        timer.restart();
        int row = model.currentRow();
        // Makes up to 100 moves and ends early at the last row. The row is read back from the
        // table after each move, and the next move starts from there.
        for (int i = 0; i < 100 && row + 1 < model.rowCount(); ++i) {
            model.moveTableTo(row + 1);
            row = model.currentRow();
            // Asks for a full screen of cells, beginning 20 rows above the current one.
            showScreen(model, qMax(0, row - 20));
        }
        std::printf("%-44s %9.3f ms\n",
                    ("Down move at 90 %, by " + ColumnTable[FieldCaptions][c].toUtf8() +
                     ", per move")
                        .constData(),
                    timer.nsecsElapsed() / 1e6 / 100);
        std::fflush(stdout);
    }

    // A record being inserted at 90 %: its fields typed in, then the screen around it.
    catalogue.SortColumn = colGenre;
    catalogue.ApplySortOrder();
    model.moveTableTo(int(n * 9 / 10));
    timer.restart();
    // From here to cancel() the new record is only pending: the fields are typed and the screen is
    // drawn around it without a post.
    catalogue.tMp3->insert();
    for (Field* f : {catalogue.tMp3Title, catalogue.tMp3Artist, catalogue.tMp3Where,
                     catalogue.tMp3Album, catalogue.tMp3Genre, catalogue.tMp3Year})
        f->setAsString(QStringLiteral("new"));
    showScreen(model, qMax(0, model.currentRow() - 20));
    report("insert at 90 %, fields typed, screen", timer);
    // Drops the pending record, so the catalogue still has its n records for the steps that
    // follow.
    catalogue.tMp3->cancel();

    // The same through the grid model, as the grid's cell editor does it.
    model.moveTableTo(int(n * 9 / 10));
    timer.restart();
    catalogue.tMp3->insert();
    {
        // Read once after insert() and used for the cells and the screen, while the run above asks
        // for the row again after typing.
        const int row = model.currentRow();
        for (int col = 0; col < 6; ++col)
            model.setData(model.index(row, col), QStringLiteral("new"), Qt::EditRole);
        showScreen(model, qMax(0, row - 20));
    }
    report("insert at 90 % through the model, screen", timer);
    catalogue.tMp3->cancel();

    // A count the table has not cached yet.
    Table fresh(catalogue.programFolder(), QStringLiteral("mp3.db"), Catalogue::mp3Schema());
    // A second table object on the same file, with no count of its own yet. Opening it stays
    // outside the figure.
    fresh.open();
    timer.restart();
    const qint64 count = fresh.recordCount();
    report("record count", timer);
    std::printf("records %lld\n", count);
    std::printf("peak memory %.1f MiB\n", peakMemoryMiB());
    return 0;
}

// The gui flag keeps its default, false: the run reads cells from the model but paints nothing.
const Registration reg({"catalogue", "N   (records, up to 1000000)", run});

} // namespace
} // namespace vantuna::bench
