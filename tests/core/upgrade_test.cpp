#include "catalogue/catalogue.h"
#include "catalogue/upgrade.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace vantuna;

namespace {

struct OldRecord
{
    QString title, artist, where, path;
};

// Hooks run inside UpgradeCatalogue, on its own call stack. An exception thrown from one therefore
// passes through the upgrade as if a step of it had failed.
class RecordingView : public UpgradeView
{
public:
    void setCaption(const QString& caption) override
    {
        captions << caption;
        if (onCaption)
            onCaption(caption);
    }
    void setProgressMax(int max) override { maxima << max; }
    // Counts before it calls the hook, so the hook receives 1 for the first record and never 0.
    void step() override
    {
        ++steps;
        if (onStep)
            onStep(steps);
    }
    QStringList captions;
    QList<int> maxima;
    int steps = 0;
    std::function<void(int)> onStep;
    std::function<void(const QString&)> onCaption;
};

class UpgradeTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return folder.path() + name; }

    // An old catalogue: a table "mp3" of four fields, as the old layout had.
    void makeOldCatalogue(const QList<OldRecord>& records)
    {
        const QString name = QStringLiteral("old-catalogue");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path(QStringLiteral("mp3.db")));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            // Where is a keyword of SQL and has to stand in quotes to be a column name.
            ASSERT_TRUE(q.exec(QStringLiteral(
                "CREATE TABLE mp3 (Title TEXT, Artist TEXT, \"Where\" TEXT, Path TEXT)")));
            // One transaction for all the records spares a commit for each, which matters with the
            // 300 of the kill test.
            db.transaction();
            q.prepare(QStringLiteral("INSERT INTO mp3 VALUES (?, ?, ?, ?)"));
            for (const OldRecord& r : records) {
                q.addBindValue(r.title);
                q.addBindValue(r.artist);
                q.addBindValue(r.where);
                q.addBindValue(r.path);
                ASSERT_TRUE(q.exec());
            }
            db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    // The file's presence is what asks for an upgrade; it has the current layout and no records.
    // The table is a temporary, so nothing holds the file once this returns.
    void makeTrigger()
    {
        Table(folder.path(), QStringLiteral("mp3new.db"), Catalogue::mp3Schema()).createTable();
    }
    // The running number makes every title, artist and path distinct, so no record collides with
    // another and a plain count is enough to detect loss or doubling. Record 4, for example, is on
    // CD 1.
    static QList<OldRecord> numbered(int n)
    {
        QList<OldRecord> out;
        for (int i = 0; i < n; ++i)
            out << OldRecord{QStringLiteral("Title %1").arg(i), QStringLiteral("Artist %1").arg(i),
                             QStringLiteral("CD %1").arg(i % 3),
                             QStringLiteral("C:\\MP3\\song%1.mp3").arg(i)};
        return out;
    }
    // The catalogue as start-up opens it, each record as Title|Artist|Where|Path|the rest.
    QStringList currentRecords()
    {
        Catalogue c(folder.path());
        c.tMp3->open();
        EXPECT_EQ(c.tMp3->fieldDefCount(), CurrentLayoutFieldCount);
        QStringList out;
        c.tMp3->walk([&](const Table::Row& row) {
            QStringList rest;
            for (Field* f : {c.tMp3Genre, c.tMp3Album, c.tMp3Year, c.tMp3Time, c.tMp3Bitrate,
                             c.tMp3Freq, c.tMp3Comment})
                rest << row.values.at(f->index()).toString();
            out << QStringList{row.values.at(c.tMp3Title->index()).toString(),
                               row.values.at(c.tMp3Artist->index()).toString(),
                               row.values.at(c.tMp3Where->index()).toString(),
                               row.values.at(c.tMp3Path->index()).toString(),
                               rest.join(QString()),
                               QString::number(row.values.at(c.tMp3Size->index()).toDouble())}
                       .join(u'|');
            return true;
        });
        return out;
    }
    // The old catalogue as it stands: its field count and its records.
    std::pair<int, qint64> oldCatalogue()
    {
        TableSchema s;
        for (const char* f : {"Title", "Artist", "Where", "Path"})
            s.fields << FieldDef{QString::fromLatin1(f), FieldType::String, 79, false};
        s.indexes << IndexDef{QString(), {QStringLiteral("Title")}, false};
        Table old(folder.path(), QStringLiteral("mp3.db"), s);
        old.open();
        return {old.fieldDefCount(), old.recordCount()};
    }

    test::TempProgramFolder folder;
    // Not handed to UpgradeCatalogue as the view is; tests read from it which prompts were shown.
    test::ScriptedPrompter prompter;
    RecordingView view;
};

// Compared as a whole, including the two spaces after the first sentence.
const QString ReadyText = QStringLiteral(
    "Ready to Upgrade Vantuna.  Only Artist, Title and Location will be kept.  All Mp3's can be "
    "refreshed later on.");

// A trigger beside a catalogue that is already current must not cost the user anything: no prompt,
// no copying, and the one record is still there. The inner block closes the catalogue before the
// upgrade works on its file.
TEST_F(UpgradeTest, CurrentLayoutOnlyDeletesTheTrigger)
{
    {
        Catalogue c(folder.path());
        c.CreateMissingFiles();
        c.tMp3->open();
        c.tMp3->append();
        c.tMp3Artist->setAsString(QStringLiteral("kept"));
        c.tMp3->post();
    }
    makeTrigger();
    EXPECT_EQ(UpgradeCatalogue(folder.path(), view), UpgradeOutcome::NotNeeded);
    EXPECT_EQ(view.captions, QStringList{QStringLiteral("No Upgrade needed")});
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("mp3new.db"))));
    EXPECT_EQ(currentRecords(), QStringList{QStringLiteral("|kept||||0")});
}

// None is tested beside three because an empty catalogue still has to go through every stage, with
// a progress maximum of 0 and no steps.
TEST_F(UpgradeTest, OldCataloguesOfNoneAndThreeRecordsBecomeCurrent)
{
    const QList<OldRecord> three = {{QStringLiteral("One"), QStringLiteral("A"),
                                     QStringLiteral("CD 1"), QStringLiteral("C:\\1.mp3")},
                                    {QStringLiteral("Two"), QStringLiteral("B"),
                                     QStringLiteral("CD 2"), QStringLiteral("C:\\2.mp3")},
                                    {QStringLiteral("Three"), QStringLiteral("C"),
                                     QStringLiteral("CD 1"), QStringLiteral("C:\\3.mp3")}};
    for (int n : {0, 3}) {
        SCOPED_TRACE(n);
        // Both rounds share one folder, so the second must clear what the first left: the upgraded
        // catalogue, the recorded view and the prompts.
        QFile::remove(path(QStringLiteral("mp3.db")));
        view = RecordingView();
        prompter.shown.clear();
        makeOldCatalogue(three.mid(0, n));
        makeTrigger();
        EXPECT_EQ(UpgradeCatalogue(folder.path(), view), UpgradeOutcome::Upgraded);
        EXPECT_EQ(prompter.texts(QStringLiteral("message")), QStringList{ReadyText});
        EXPECT_EQ(view.captions, (QStringList{QStringLiteral("Upgrading Vantuna..."),
                                              QStringLiteral("Finalizing Upgrade..."),
                                              QStringLiteral("Upgrade Successful")}));
        EXPECT_EQ(view.maxima, QList<int>{n});
        EXPECT_EQ(view.steps, n);
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("mp3new.db"))));
        QStringList expected;
        // In title order, which is why Three stands before Two. Genre, album and the other new
        // fields are empty and the size is 0.
        if (n == 3)
            expected = QStringList{QStringLiteral("One|A|CD 1|C:\\1.mp3||0"),
                                   QStringLiteral("Three|C|CD 1|C:\\3.mp3||0"),
                                   QStringLiteral("Two|B|CD 2|C:\\2.mp3||0")};
        EXPECT_EQ(currentRecords(), expected);
        for (const char* left : {"mp3new.tmp", "mp3.tmp"})
            EXPECT_FALSE(QFileInfo::exists(path(QString::fromLatin1(left)))) << left;
    }
}

// The name is the part after the last separator without its extension. Backslash and slash both
// count as separators on every platform, since old paths may be of either kind. The name is used
// whole: "Band - Song" becomes the title and is not split at the dash.
TEST_F(UpgradeTest, EmptyTitleOrArtistTakesTheFileName)
{
    makeOldCatalogue({{QString(), QStringLiteral("Band"), QStringLiteral("CD"),
                       QStringLiteral("C:\\MUSIC\\Band - Song.mp3")},
                      {QStringLiteral("Tune"), QString(), QStringLiteral("CD"),
                       QStringLiteral("/music/tune file.mp3")}});
    makeTrigger();
    EXPECT_EQ(UpgradeCatalogue(folder.path(), view), UpgradeOutcome::Upgraded);
    EXPECT_EQ(view.captions.last(), QStringLiteral("Upgrade Successful"));
    EXPECT_EQ(currentRecords(),
              (QStringList{QStringLiteral("Band - Song|Band|CD|C:\\MUSIC\\Band - Song.mp3||0"),
                           QStringLiteral("Tune|tune file|CD|/music/tune file.mp3||0")}));
}

// The current layout has one record for each title, artist and where without regard to case, while
// the old one allowed several. The upgrade has to rename such records, as dropping them would lose
// songs.
TEST_F(UpgradeTest, TextsThatDifferOnlyInCaseAreAllKept)
{
    makeOldCatalogue(
        {{QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("CD"),
          QStringLiteral("/1.mp3")},
         {QStringLiteral("song"), QStringLiteral("Band"), QStringLiteral("CD"),
          QStringLiteral("/2.mp3")},
         {QStringLiteral("SONG"), QStringLiteral("band"), QStringLiteral("cd"),
          QStringLiteral("/3.mp3")},
         {QString(50, u'x'), QStringLiteral("B"), QStringLiteral("CD"), QStringLiteral("/4.mp3")},
         {QString(50, u'X'), QStringLiteral("B"), QStringLiteral("CD"), QStringLiteral("/5.mp3")}});
    makeTrigger();
    EXPECT_EQ(UpgradeCatalogue(folder.path(), view), UpgradeOutcome::Upgraded);
    // Every record is there, by its path, under its own Title or that Title numbered, and no
    // two Titles are the same but for case.
    const QStringList records = currentRecords();
    ASSERT_EQ(records.size(), 5);
    const QStringList oldTitles = {QStringLiteral("Song"), QStringLiteral("song"),
                                   QStringLiteral("SONG"), QString(50, u'x'), QString(50, u'X')};
    QSet<QString> folded;
    int numbered = 0;
    for (const QString& r : records) {
        const QString title = r.section(u'|', 0, 0);
        // The digit in the path is the record's place in the old list: "/3.mp3" gives index 2. A
        // path without one gives -1, which the next check stops before it is used as an index.
        const int i = r.section(u'|', 3, 3).mid(1, 1).toInt() - 1;
        ASSERT_GE(i, 0);
        EXPECT_LE(title.size(), 50);
        if (title != oldTitles[i]) {
            ++numbered;
            EXPECT_TRUE(
                QRegularExpression(QStringLiteral("^.+ \\(\\d\\)$")).match(title).hasMatch())
                << title.toStdString();
            // The added " (2)" or the like is four characters long. A title of 50 letters must
            // give up its last four to stay within 50, so 46 of them are compared; "song (2)"
            // leaves the full "song".
            EXPECT_TRUE(title.startsWith(oldTitles[i].left(title.size() - 4)));
        }
        // Title, artist and where in small letters form the key that must be unique, so five
        // entries in the set mean no two records share it.
        folded.insert(title.toLower() + r.section(u'|', 1, 2).toLower());
    }
    // One of the three songs keeps its title and two are numbered; of the two long titles one is
    // numbered.
    EXPECT_EQ(numbered, 3);
    EXPECT_EQ(folded.size(), 5);
}

// A number given to a twin must not be a Title that another old record holds already, even
// one that comes later in the copy: that record keeps its own Title.
TEST_F(UpgradeTest, ANumberedTwinTakesNoTitleOfAnotherOldRecord)
{
    const struct
    {
        QList<OldRecord> old;
        QStringList expected; // Title|Artist|Where|Path of each new record
    } cases[] = {
        {{{QStringLiteral("Song"), QStringLiteral("ABBA"), QStringLiteral("CD1"),
           QStringLiteral("/1")},
          {QStringLiteral("SONG"), QStringLiteral("abba"), QStringLiteral("cd1"),
           QStringLiteral("/2")},
          {QStringLiteral("Song (2)"), QStringLiteral("ABBA"), QStringLiteral("CD1"),
           QStringLiteral("/3")}},
         {QStringLiteral("SONG|abba|cd1|/2"), QStringLiteral("Song (2)|ABBA|CD1|/3"),
          QStringLiteral("Song (3)|ABBA|CD1|/1")}},
        {{{QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("/1")},
          {QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("/2")},
          {QStringLiteral("a (2)"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("/3")},
          {QStringLiteral("a (3)"), QStringLiteral("b"), QStringLiteral("C"),
           QStringLiteral("/4")}},
         {QStringLiteral("A|b|c|/2"), QStringLiteral("a (2)|B|C|/3"),
          QStringLiteral("a (3)|b|C|/4"), QStringLiteral("a (4)|B|C|/1")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.join(u' ').toStdString());
        for (const char* f : {"mp3.db", "mp3new.db"})
            QFile::remove(path(QString::fromLatin1(f)));
        makeOldCatalogue(c.old);
        makeTrigger();
        ASSERT_EQ(UpgradeCatalogue(folder.path(), view), UpgradeOutcome::Upgraded);
        QStringList got;
        for (const QString& r : currentRecords())
            got << r.section(u'|', 0, 3);
        got.sort();
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(got, expected);
    }
}

// The hook fails at the sixth of ten records, when part of the copy is already made. A second run
// that added to that part would end with more than ten.
TEST_F(UpgradeTest, RetryAfterAFailurePartWayDoesNotDoubleTheRecords)
{
    makeOldCatalogue(numbered(10));
    makeTrigger();
    view.onStep = [](int step) {
        if (step == 6)
            throw TableError(QStringLiteral("disk gone"));
    };
    EXPECT_THROW(UpgradeCatalogue(folder.path(), view), TableError);
    // The old catalogue and its trigger are as they were.
    EXPECT_EQ(oldCatalogue(), std::make_pair(4, qint64(10)));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("mp3new.db"))));

    RecordingView again;
    EXPECT_EQ(UpgradeCatalogue(folder.path(), again), UpgradeOutcome::Upgraded);
    EXPECT_EQ(currentRecords().size(), 10);
}

// With the trigger there, a missing catalogue means something has gone wrong. An empty new one
// would hide that, so CreateMissingFiles makes none and OpenTables throws.
TEST_F(UpgradeTest, MissingCatalogueIsReportedAndStartUpMakesNoEmptyOne)
{
    makeTrigger();
    EXPECT_THROW(UpgradeCatalogue(folder.path(), view), TableError);
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("mp3new.db"))));
    Catalogue c(folder.path());
    c.CreateMissingFiles();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("mp3.db"))));
    EXPECT_THROW(c.OpenTables(), TableError);
    // Without a pending upgrade the first run creates it as before.
    QFile::remove(path(QStringLiteral("mp3new.db")));
    c.CreateMissingFiles();
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("mp3.db"))));
}

// The contents are not a database, so using one of these files in place of removing it would fail.
// The name ending in -wal is that of SQLite's write-ahead log for mp3.tmp, which must not be taken
// for the log of a newly made file.
TEST_F(UpgradeTest, LeftoversOfAStoppedRunAreCleared)
{
    makeOldCatalogue(numbered(2));
    makeTrigger();
    for (const char* left : {"mp3new.tmp", "mp3.tmp", "mp3.tmp-wal"}) {
        QFile f(path(QString::fromLatin1(left)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("stale");
    }
    EXPECT_EQ(UpgradeCatalogue(folder.path(), view), UpgradeOutcome::Upgraded);
    EXPECT_EQ(currentRecords().size(), 2);
}

#ifdef Q_OS_UNIX
// The upgrade in a child process that is killed at a given moment; the folder must then hold
// the old catalogue with its trigger, or the new catalogue.
TEST_F(UpgradeTest, KillDuringTheRunLeavesTheOldCatalogueAndItsTrigger)
{
    // Steps count from 1, so the 0 in the last entry never matches and only the caption stops that
    // run. The others stop at the first record and well into the copy of 300.
    const struct
    {
        int step;            // kill at this record of the copy...
        const char* caption; // ...or when this caption shows
    } moments[] = {{1, nullptr}, {200, nullptr}, {0, "Finalizing Upgrade..."}};
    for (const auto& moment : moments) {
        SCOPED_TRACE(moment.step);
        // The round before ended in a completed upgrade, so its current catalogue is removed
        // before the old one is made again.
        for (const char* f : {"mp3.db", "mp3new.db"})
            QFile::remove(path(QString::fromLatin1(f)));
        makeOldCatalogue(numbered(300));
        makeTrigger();
        int ready[2];
        // Opened before the fork so that both processes hold it. The child uses it to say that it
        // has reached the chosen moment.
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Reports with one byte and then waits without end, so the kill finds the upgrade
            // stopped exactly here and not somewhere after it.
            auto stop = [&] {
                const char c = 'x';
                (void)!write(ready[1], &c, 1);
                for (;;)
                    pause();
            };
            RecordingView inChild;
            inChild.onStep = [&](int step) {
                if (step == moment.step)
                    stop();
            };
            inChild.onCaption = [&](const QString& caption) {
                if (moment.caption && caption == QLatin1String(moment.caption))
                    stop();
            };
            try {
                UpgradeCatalogue(folder.path(), inChild);
            } catch (...) {
            }
            // Leaves without running destructors or returning into gtest; both belong to the
            // parent, whose folder the child must not touch.
            _exit(3); // never here: the parent kills first
        }
        char c = 0;
        // Blocks until the child has reported, which makes the moment of the kill certain without
        // any timing.
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        // SIGKILL cannot be caught, so no cleanup runs in the child and the files stay as a sudden
        // stop leaves them.
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone and its file locks with it, before the catalogue is
        // opened here. The status must name a signal: an ordinary exit would mean the moment was
        // missed.
        waitpid(child, &status, 0);
        close(ready[0]);
        close(ready[1]);
        ASSERT_TRUE(WIFSIGNALED(status));

        // The same holds for all three moments, so even when the finalizing caption shows, the old
        // catalogue has not yet been replaced.
        EXPECT_EQ(oldCatalogue(), std::make_pair(4, qint64(300)));
        ASSERT_TRUE(QFileInfo::exists(path(QStringLiteral("mp3new.db"))));
        // The next start finishes the job, with every record once.
        RecordingView next;
        EXPECT_EQ(UpgradeCatalogue(folder.path(), next), UpgradeOutcome::Upgraded);
        EXPECT_EQ(currentRecords().size(), 300);
    }
}
#endif

} // namespace
