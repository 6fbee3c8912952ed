/*
 * Exercises the catalogue grid and the commands around it: find, jump, cell drawing, playing by
 * double-click, and replacing or deleting by Location. Tests add records through the table's
 * fields, queue the answers for the input boxes, start a command, and read the result from the
 * grid's model, its selection or its painted pixels. The table's running read counters tell
 * whether a move over thousands of records stayed local. For failures, a second SQLite connection
 * holds the write lock while a button is clicked. The fixture records shell calls as text and
 * undoes its process-wide changes once the window is destroyed.
 */
#include "app/mp3main.h"

#include "platform/guards.h"
#include "platform/shell.h"
#include "platform/widgets/dbgrid.h"
#include "testsupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vantuna {
namespace {

// The main window over a fresh catalogue, prompts answered by script, the shell recorded.
class GridCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_startFolder = QDir::currentPath();
        m_previousOpener = setShellOpener(
            [this](const QString& file, const QStringList& arguments, const QString&, int mode) {
                // Flattened to "file|arguments|mode" so that a whole call compares as one string;
                // the folder argument is not recorded.
                opened << file + u'|' + arguments.join(u' ') + u'|' + QString::number(mode);
            });
        window = std::make_unique<Tmp3db>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // The window is destroyed while the recording opener is still installed, and only then do the
    // earlier opener and the working folder return.
    void TearDown() override
    {
        window.reset();
        setShellOpener(std::move(m_previousOpener));
        QDir::setCurrent(m_startFolder);
    }

    Tmp3db& w() { return *window; }
    // Posts one complete record. Freq and Path may be left out, for tests that do not depend on
    // them.
    void add(const QString& artist, const QString& title, const QString& where,
             const QString& freq = QString(), const QString& path = QString())
    {
        w().catalogue.tMp3->append();
        w().catalogue.tMp3Artist->setAsString(artist);
        w().catalogue.tMp3Title->setAsString(title);
        w().catalogue.tMp3Where->setAsString(where);
        w().catalogue.tMp3Freq->setAsString(freq);
        w().catalogue.tMp3Path->setAsString(path);
        w().catalogue.tMp3->post();
    }
    QString touch(const char* name)
    {
        const QString p = files.filePath(QString::fromLatin1(name));
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return p;
    }
    // Finds the column by its title, so the tests do not depend on the column order. An unknown
    // title gives an invalid index, whose data reads as an empty string in shown.
    QModelIndex cell(int row, const char* title) const
    {
        const QList<GridColumn>& columns = window->catalogueGrid->columns();
        for (int c = 0; c < columns.size(); ++c)
            if (columns.at(c).title == QLatin1String(title))
                return window->catalogueGrid->model()->index(row, c);
        return {};
    }
    QString shown(int row, const char* title) const { return cell(row, title).data().toString(); }
    // Records "Artist 0000" up, one song each, with the grid shown on the first.
    void addNumberedArtists(int records)
    {
        {
            // The guard keeps the grid from following each of the added records. Its scope closes
            // after the commit, so the grid is attached again before first() moves the table.
            ControlsGuard quiet(*w().catalogue.tMp3);
            w().catalogue.tMp3->beginBatch();
            // Padding to four digits makes text order equal number order: 27 becomes "Artist 0027"
            // and sorts at row 27. The tests rely on this to compute a row's artist from its
            // number.
            for (int i = 0; i < records; ++i)
                add(QStringLiteral("Artist %1").arg(i, 4, 10, QChar(u'0')), "song", "cd1");
            w().catalogue.tMp3->commitBatch();
        }
        w().catalogue.tMp3->first();
        QApplication::processEvents();
    }
    // Clicks button, answering its input box with answer, while another program holds a write
    // lock on the catalogue.
    void clickWhileHeldElsewhere(QAbstractButton* button, const QString& answer)
    {
        // A connection of its own, under its own name, so that SQLite treats it as another user of
        // the same database file.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
        other.setDatabaseName(w().catalogue.tMp3->filePath());
        ASSERT_TRUE(other.open());
        {
            QSqlQuery lock(other);
            // BEGIN IMMEDIATE takes the write lock at once, with no change needed. It is held
            // through the click and given up by the rollback, which leaves the data as it was.
            ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
            prompts.inputs = {answer};
            QTest::mouseClick(button, Qt::LeftButton);
            lock.exec(QStringLiteral("ROLLBACK"));
        }
        other.close();
        // Qt warns when a connection is removed while a QSqlDatabase or a query still refers to
        // it. The query's block has ended by now, and this assignment lets go of the last handle.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("other");
    }

    test::TempProgramFolder folder;
    test::ScriptedPrompter prompts;
    QTemporaryDir files;
    QStringList opened;
    std::unique_ptr<Tmp3db> window;

private:
    QString m_startFolder;
    ShellOpener m_previousOpener;
};

TEST_F(GridCommandsTest, FindButtonsMoveTheGridAndTheTipShowsTheText)
{
    add("Alpha", "hay", "cd1");
    add("Beta", "Needle in it", "cd1");
    add("Gamma", "needle again", "cd1");
    w().catalogue.tMp3->first();
    // Sends a mouse move to the button before reading its tip, so the text is the one a user would
    // see on pointing at it.
    auto tip = [&] {
        QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w().findAgainButton, &move);
        return w().findAgainButton->toolTip();
    };
    EXPECT_EQ(tip(), "");

    // Matches "Needle in it" on row 1, so the search has to ignore case. The tip keeps the text as
    // it was typed.
    prompts.inputs = {QStringLiteral("NEEDLE")};
    QTest::mouseClick(w().findTextButton, Qt::LeftButton);
    EXPECT_EQ(w().catalogueGrid->currentIndex().row(), 1);
    EXPECT_EQ(tip(), "NEEDLE");
    EXPECT_EQ(w().findAgainButton->statusTip(), "Repeat the Text Find");

    QTest::mouseClick(w().findAgainButton, Qt::LeftButton);
    EXPECT_EQ(w().catalogueGrid->currentIndex().row(), 2);
    // No match lies below row 2, so the search wraps round, passes Alpha, which has no match, and
    // stops at row 1 again.
    w().findAgainEntry->trigger();
    EXPECT_EQ(w().catalogueGrid->currentIndex().row(), 1);

    QTest::mouseClick(w().findTextButton, Qt::LeftButton); // cancelled
    EXPECT_EQ(tip(), "");
    // Cancelling dropped the search text, so there is nothing to repeat: the record stays where it
    // was and no message appears.
    QTest::mouseClick(w().findAgainButton, Qt::LeftButton);
    EXPECT_EQ(w().catalogueGrid->currentIndex().row(), 1);
    EXPECT_TRUE(prompts.texts("show").isEmpty());

    // Jump in the Artist order.
    prompts.inputs = {QStringLiteral("gam")};
    w().jumpEntry->trigger();
    EXPECT_EQ(w().catalogueGrid->currentIndex().row(), 2);
}

// A jump far from the rows the grid holds shows the rows around the record it lands on, read
// by key from there: not a walk over the whole order to find them.
TEST_F(GridCommandsTest, AFarJumpReadsOnlyTheRowsAroundTheRecord)
{
    constexpr int Records = 4000;
    addNumberedArtists(Records);
    DBGrid* grid = w().catalogueGrid;
    struct Case
    {
        const char* answer;
        int row;
    };
    // Down past the landmarks' reach, on to near the end, back up and down again.
    const Case cases[] = {
        {"artist 27", 2700}, {"Artist 3990", 3990}, {"ARTIST 0150", 150}, {"artist 1999", 1999}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Both counters only run upwards, so each case takes its own difference.
        const qint64 before = w().catalogue.tMp3->windowRowsRead();
        const qint64 counted = w().catalogue.tMp3->positionCounts();
        prompts.inputs = {QString::fromLatin1(c.answer)};
        QTest::mouseClick(w().jumpButton, Qt::LeftButton);
        QApplication::processEvents(); // the grid paints the rows it now shows
        // Walking the order from the first record would read 2700 rows or more for the two
        // farthest answers, well over this limit.
        EXPECT_LT(w().catalogue.tMp3->windowRowsRead() - before, 1000);
        EXPECT_EQ(w().catalogue.tMp3->positionCounts() - counted, 1);

        EXPECT_EQ(grid->currentIndex().row(), c.row);
        const QModelIndexList selected = grid->selectionModel()->selectedIndexes();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.first().row(), c.row);
        const int top = grid->rowAt(0);
        const int bottom = grid->rowAt(grid->viewport()->height() - 1);
        ASSERT_GE(top, 0);
        EXPECT_LE(top, c.row);
        // rowAt gives -1 where there is no row, which happens when the viewport reaches below the
        // last record. In that case the last record stands in for the bottom row.
        EXPECT_TRUE(bottom < 0 || bottom >= c.row);
        // Tests the edges of the visible part along with the target, since a window of rows read
        // from the wrong place could still have the target right.
        for (int row : {top, c.row, bottom < 0 ? Records - 1 : bottom})
            EXPECT_EQ(shown(row, "Artist"),
                      QStringLiteral("Artist %1").arg(row, 4, 10, QChar(u'0')));
        // Paging up from there reaches rows beyond those read for the jump.
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(grid, Qt::Key_PageUp);
        const int paged = grid->currentIndex().row();
        // The distance depends on the height of the grid, so only the direction is fixed. From row
        // 150 the paging may run into the top.
        EXPECT_LT(paged, c.row);
        EXPECT_EQ(w().catalogue.tMp3Artist->asString(),
                  QStringLiteral("Artist %1").arg(paged, 4, 10, QChar(u'0')));
        // The table's current record and the text in the grid are fetched separately, so they are
        // compared to show that both are on the same row.
        EXPECT_EQ(shown(paged, "Artist"), w().catalogue.tMp3Artist->asString());
    }
    EXPECT_TRUE(prompts.texts("show").isEmpty());
}

// A find moves to another record and changes none: the grid follows the move instead of being
// reset and read again from the start.
TEST_F(GridCommandsTest, AFindFollowsTheRecordWithoutReloadingTheGrid)
{
    constexpr int Records = 4000;
    addNumberedArtists(Records);
    DBGrid* grid = w().catalogueGrid;
    // A reset would make the view drop its rows and read them again, which is what the count of
    // zero below rules out.
    QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);
    const qint64 before = w().catalogue.tMp3->windowRowsRead();
    prompts.inputs = {QStringLiteral("artist 2700")};
    QTest::mouseClick(w().findTextButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_LT(w().catalogue.tMp3->windowRowsRead() - before, 1000);
    EXPECT_EQ(grid->currentIndex().row(), 2700);
    const QModelIndexList selected = grid->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().row(), 2700);
    EXPECT_EQ(shown(2700, "Artist"), QStringLiteral("Artist 2700"));
    EXPECT_EQ(shown(grid->rowAt(0), "Artist"),
              QStringLiteral("Artist %1").arg(grid->rowAt(0), 4, 10, QChar(u'0')));
}

TEST_F(GridCommandsTest, SmileyAndRedFreqCells)
{
    add("a", "file here, 22 kHz", "cd1", "22", touch("here.mp3"));
    // This path is named but no file is created there, so the record has a Path and still gets no
    // smiley.
    add("b", "no file, 44 kHz", "cd1", "44", files.filePath("gone.mp3"));
    add("c", "no path, empty Freq", "cd1", "");
    add("d", "file, 48 kHz", "cd1", "48", touch("there.mp3"));
    w().catalogue.tMp3->first();
    ASSERT_FALSE(w().SmileyBitmap.isNull());
    w().resize(1800, 600); // every column on screen
    QApplication::processEvents();
    // Pixels outside the viewport are not in the grabbed image, so the smiley's column has to fit
    // before any are sampled.
    ASSERT_LT(w().catalogueGrid->visualRect(cell(0, ":)")).right(), w().catalogueGrid->viewport()->width());
    const QImage shot = w().catalogueGrid->viewport()->grab().toImage();
    auto pixel = [&](int row, const char* title, int dx) {
        const QRect r = w().catalogueGrid->visualRect(cell(row, title));
        return QColor(shot.pixel(r.left() + dx, r.center().y()));
    };
    // The left edge of the right-aligned Freq cell: background, never text.
    EXPECT_EQ(pixel(0, "Freq", 3), QColor(255, 0, 0));
    EXPECT_NE(pixel(1, "Freq", 3), QColor(255, 0, 0));
    EXPECT_NE(pixel(2, "Freq", 3), QColor(255, 0, 0));
    EXPECT_NE(pixel(3, "Freq", 3), QColor(255, 0, 0));
    // The smiley's cell holds more than its background colour.
    auto colours = [&](int row) {
        // One pixel is taken off each side to leave out the grid lines. An empty cell then has
        // exactly one colour, while a drawn smiley adds several.
        const QRect r = w().catalogueGrid->visualRect(cell(row, ":)")).adjusted(1, 1, -1, -1);
        QSet<QRgb> seen;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                seen << shot.pixel(x, y);
        return seen.size();
    };
    EXPECT_GT(colours(0), 2);
    EXPECT_EQ(colours(1), 1);
    EXPECT_EQ(colours(2), 1);
    EXPECT_GT(colours(3), 2);
}

TEST_F(GridCommandsTest, DoubleClickPlaysARecordWhoseFileExists)
{
    const QString song = touch("song.mp3");
    add("a", "playable", "cd1", "44", song);
    add("b", "gone", "cd1", "44", files.filePath("gone.mp3"));
    w().catalogue.tMp3->first();
    QApplication::processEvents();
    // The plain click comes first so that the row is current when the double-click arrives, as
    // with a real mouse.
    auto doubleClick = [&](int row) {
        const QPoint at = w().catalogueGrid->visualRect(cell(row, "Title")).center();
        QTest::mouseClick(w().catalogueGrid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w().catalogueGrid->viewport(), Qt::LeftButton, {}, at);
    };
    // The record's file does not exist, so the shell is not called at all. This row is tried
    // first, while the list of calls is still empty.
    doubleClick(1);
    EXPECT_TRUE(opened.isEmpty());
    doubleClick(0);
    EXPECT_EQ(opened, QStringList{song + "||5"});
}

TEST_F(GridCommandsTest, LocationCommandsShowTheirResultAtOnce)
{
    add("a", "one", "cd1");
    add("b", "two", "CD1");
    add("c", "three", "cd2");
    // The two boxes take these answers in order: the Location to look for and then its
    // replacement. Only the exact "cd1" changes; "CD1" differs in case and stays.
    prompts.inputs = {QStringLiteral("cd1"), QStringLiteral("disc 1")};
    w().replaceLocationEntry->trigger();
    EXPECT_EQ(shown(0, "Location"), "disc 1");
    EXPECT_EQ(shown(1, "Location"), "CD1");

    prompts.inputs = {QStringLiteral("disc 1")};
    QTest::mouseClick(w().deleteLocationButton, Qt::LeftButton);
    // The answer is kept as the default for the next time. One of the three records carries "disc
    // 1", which leaves two.
    EXPECT_EQ(w().LocationValue, "disc 1");
    EXPECT_EQ(w().catalogueGrid->model()->rowCount(), 2);

    // Lower case is accepted here, and capitals in the test of a locked catalogue below.
    // Afterwards the table must be open again, though it is empty.
    prompts.inputs = {QStringLiteral("kill")};
    QTest::mouseClick(w().emptyCatalogueButton, Qt::LeftButton);
    EXPECT_EQ(w().catalogueGrid->model()->rowCount(), 0);
    EXPECT_TRUE(w().catalogue.tMp3->active());
    EXPECT_TRUE(prompts.texts("error").isEmpty());
}

TEST_F(GridCommandsTest, ATableErrorReachesTheErrorBoxAndTheGridResumes)
{
    add("a", "one", "cd1");
    add("b", "two", "cd1");
    clickWhileHeldElsewhere(w().deleteLocationButton, QStringLiteral("cd1"));
    ASSERT_EQ(prompts.texts("error").size(), 1);
    EXPECT_TRUE(prompts.texts("error").first().contains("in use by another program"));
    // The failed command must switch the grid's updates on again on its way out. The record added
    // below would otherwise not show up as a third row.
    EXPECT_FALSE(w().catalogue.tMp3->controlsDisabled());
    EXPECT_EQ(w().catalogueGrid->model()->rowCount(), 2);
    add("c", "three", "cd2"); // the grid follows the table again
    EXPECT_EQ(w().catalogueGrid->model()->rowCount(), 3);
}

TEST_F(GridCommandsTest, AKillHeldElsewhereShowsTheErrorAndEveryRecord)
{
    add("a", "one", "cd1");
    add("b", "two", "cd2");
    clickWhileHeldElsewhere(w().emptyCatalogueButton, QStringLiteral("KILL"));
    ASSERT_EQ(prompts.texts("error").size(), 1);
    EXPECT_TRUE(prompts.texts("error").first().contains("in use by another program"));
    // Emptying failed, so the table has to be open again with both records in place, and the grid
    // must show them.
    EXPECT_TRUE(w().catalogue.tMp3->active());
    EXPECT_EQ(w().catalogueGrid->model()->rowCount(), 2);
    EXPECT_EQ(shown(1, "Artist"), "b");
}

// An input box left as it opened, empty, answers the empty Location.
TEST_F(GridCommandsTest, UntouchedLocationPromptsMeanTheEmptyLocation)
{
    add("a", "one", "");
    add("b", "two", "cd1");
    prompts.inputs = {QString(), QStringLiteral("new")};
    w().replaceLocationEntry->trigger();
    EXPECT_EQ(shown(0, "Location"), "new");
    // Here the second box is the empty one, so b's "cd1" is replaced by the empty Location, while
    // a keeps "new" from the first run.
    prompts.inputs = {QStringLiteral("cd1"), QString()};
    w().replaceLocationEntry->trigger();
    EXPECT_EQ(shown(1, "Location"), "");
    // Delete by Location with the default it offers at start-up.
    EXPECT_TRUE(w().LocationValue.isEmpty());
    // The default is empty at this point, so the deletion matches b, which has just lost its
    // Location, and leaves a as the only row.
    prompts.inputs = {w().LocationValue};
    QTest::mouseClick(w().deleteLocationButton, Qt::LeftButton);
    EXPECT_EQ(w().catalogueGrid->model()->rowCount(), 1);
    EXPECT_EQ(shown(0, "Artist"), "a");
    EXPECT_TRUE(prompts.texts("error").isEmpty());
}

} // namespace
} // namespace vantuna
