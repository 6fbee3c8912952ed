// vantuna-bench upgrade N [--no-window]: an old catalogue of N records moved to the current
// layout by the main window's start-up, its upgrade form answered once done; with --no-window by
// the upgrade alone.

#include "bench.h"
#include "windowbench.h"

#include "catalogue/catalogue.h"
#include "app/mp3main.h"
#include "catalogue/forms/uUpgrade.h"
#include "catalogue/upgrade.h"
#include "platform/programfolder.h"
#include "platform/table.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace vantuna::bench {
namespace {

// Takes the progress calls UpgradeCatalogue makes and drops them, so the figure without the window
// holds no painting of a form.
class SilentView : public UpgradeView
{
public:
    void setCaption(const QString&) override {}
    void setProgressMax(int) override {}
    void step() override {}
};

// Leaves the folder as an upgrade expects it: mp3.db with the old four-column table, and beside it
// an empty mp3new.db in the current layout. The file name is appended to folder as it stands, so
// folder must end in a separator.
void makeOldCatalogue(const QString& folder, qint64 n)
{
    {
        // The connection and its query live in an inner block because Qt wants both gone before
        // removeDatabase drops the connection by name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "old");
        db.setDatabaseName(folder + QStringLiteral("mp3.db"));
        if (!db.open())
            return;
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE mp3 (Title TEXT, Artist TEXT, \"Where\" TEXT, "
                              "Path TEXT)"));
        // One transaction round all the inserts; otherwise SQLite would commit each row by itself
        // and making the catalogue would take far longer.
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO mp3 VALUES (?,?,?,?)"));
        for (qint64 i = 0; i < n; ++i) {
            q.addBindValue(QStringLiteral("Title %1").arg(i));
            // Artists and places repeat while titles and paths do not: i = 5001 gives Title 5001,
            // Artist 1, CD 201 and C:\MP3\CD201\TRACK5001.MP3.
            q.addBindValue(QStringLiteral("Artist %1").arg(i % 5000));
            q.addBindValue(QStringLiteral("CD %1").arg(i % 300));
            q.addBindValue(QStringLiteral("C:\\MP3\\CD%1\\TRACK%2.MP3").arg(i % 300).arg(i));
            q.exec();
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
    Table(folder, QStringLiteral("mp3new.db"), Catalogue::mp3Schema()).createTable();
}

// OK once the form shows it, that is once the conversion is over; a form whose conversion
// failed keeps OK hidden and is closed instead.
void answerWhenDone(QPointer<Tupgrade> form, int triesLeft)
{
    // The form may be gone by the time a queued try runs; the QPointer is then null and the
    // polling ends.
    if (!form)
        return;
    if (form->BitBtn1->isVisible()) {
        form->BitBtn1->click();
    } else if (triesLeft == 0) {
        std::fprintf(stderr, "the upgrade form never offered OK\n");
        form->close();
    } else {
        // Each try is queued afresh, so the event loop turns in between and the form can get on
        // with its work. The count limits turns, not time.
        QTimer::singleShot(0, form, [form, triesLeft] { answerWhenDone(form, triesLeft - 1); });
    }
}

int runUpgrade(const QStringList& given)
{
    QStringList args = given;
    // removeAll returns how many it took out, so 0 means the flag was absent; it may stand
    // anywhere, and what is left can only be N.
    const bool window = args.removeAll(QStringLiteral("--no-window")) == 0;
    const qint64 n = args.isEmpty() ? 100000 : args.first().toLongLong();
    // toLongLong gives 0 for text that is not a number, so such input ends in the usage line too.
    if (n <= 0 || n > 1000000 || args.size() > 1) {
        std::fprintf(stderr, "usage: upgrade [N] [--no-window], N from 1 to 1000000\n");
        return 2;
    }
    QTemporaryDir dir;
    // Must come before ProgramFolder() and the window, which both have to land in the scratch
    // folder, removed when dir goes out of scope.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    const QString folder = ProgramFolder();
    QElapsedTimer timer;
    timer.start();
    makeOldCatalogue(folder, n);
    std::printf("created an old catalogue of %lld records in %.1f s\n", n,
                timer.nsecsElapsed() / 1e9);

    qint64 after = -1;
    double seconds = 0;
    if (window) {
        bool shown = false;
        timer.restart();
        WindowBench bench([&](WindowBench& b) {
            // Registered before the window is built, since the upgrade form comes up during
            // start-up.
            b.whenEachShown<Tupgrade>([&](Tupgrade& form) {
                shown = true;
                answerWhenDone(&form, 1000);
            });
        });
        seconds = timer.nsecsElapsed() / 1e9;
        if (!shown) {
            std::fprintf(stderr, "the upgrade form never showed\n");
            return 1;
        }
        after = bench.window().catalogue.tMp3->recordCount();
        std::printf("upgrade of %lld records through the window's start-up in %.3f s\n", n,
                    seconds);
    } else {
        SilentView view;
        timer.restart();
        UpgradeCatalogue(folder, view);
        seconds = timer.nsecsElapsed() / 1e9;
        // Opened only after the clock is read, so counting the records is not part of the figure.
        Table done(folder, QStringLiteral("mp3.db"), Catalogue::mp3Schema());
        done.open();
        after = done.recordCount();
        std::printf("upgrade of %lld records without the window in %.3f s\n", n, seconds);
    }
    // A leftover mp3new.db is printed but does not change the exit code, which depends on the
    // record count alone.
    std::printf("records after %lld%s\n", after,
                QFileInfo::exists(folder + QStringLiteral("mp3new.db")) ? ", mp3new.db left" : "");
    std::printf("peak memory %.1f MiB\n", peakMemoryMiB());
    return after == n ? 0 : 1;
}

const Registration upgrade({"upgrade",
                            "[N] [--no-window]   (old records, up to 1000000; "
                            "default 100000)",
                            runUpgrade, true});

} // namespace
} // namespace vantuna::bench
