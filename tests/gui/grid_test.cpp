/*
 * Checks the grid and the navigator bar against a catalogue table of 1500 records, without the
 * main window. Both controls are attached to the same table, so its current record and its Browse,
 * Edit or Insert state are what link them: a test changes one side and reads the result from
 * another. Records are generated so that row number, artist number and size order agree, which
 * lets a test name the expected row directly. The last test checks size formatting alone and needs
 * no table.
 */
#include "catalogue/catalogue.h"
#include "catalogue/forms/cataloguegrid.h"
#include "platform/tablemodel.h"
#include "platform/widgets/dbgrid.h"
#include "testsupport.h"

#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace vantuna;

namespace {

class GridTest : public ::testing::Test
{
protected:
    // The order matters: files are created before the tables are opened, the sort order is applied
    // before the rows are added, and the grid and navigator are attached once the table is filled
    // and stands on its first record.
    void SetUp() override
    {
        catalogue = std::make_unique<Catalogue>(folder.path());
        catalogue->CreateMissingFiles();
        catalogue->OpenTables();
        catalogue->SortColumn = colArtist;
        catalogue->ApplySortOrder();
        Table* t = catalogue->tMp3;
        // All the appends share one batch, closed by commitBatch, rather than each post standing
        // alone.
        t->beginBatch();
        for (int i = 0; i < 1500; ++i) {
            t->append();
            // The number is padded to four digits so that text order equals number order: record
            // 42 is "Artist 0042" and sits in row 42. Unpadded, "Artist 10" would sort before
            // "Artist 2".
            catalogue->tMp3Artist->setAsString(
                QStringLiteral("Artist %1").arg(i, 4, 10, QLatin1Char('0')));
            catalogue->tMp3Title->setAsString(QStringLiteral("Song %1").arg(i));
            // Record 0 gets size 0 to cover the blank cell. The others rise by one, from 1234568
            // for record 1, so sorting by size gives the same rows as sorting by artist.
            catalogue->tMp3Size->setAsFloat(i == 0 ? 0 : 1234567.0 + i);
            t->post();
        }
        t->commitBatch();
        t->first();
        ConfigureCatalogueGrid(&grid, *catalogue);
        navigator.setDataSet(t);
        grid.resize(800, 400);
        grid.show();
    }

    // Takes a field name, not a caption, and returns the text as displayed.
    QString cell(int row, const char* field)
    {
        return grid.model()->index(row, grid.columnOfField(QLatin1String(field))).data().toString();
    }

    test::TempProgramFolder folder;
    test::ScriptedPrompter prompts;
    // Members are destroyed in reverse order, so the navigator and the grid go before the
    // catalogue whose table they use, and the temporary folder goes last.
    std::unique_ptr<Catalogue> catalogue;
    DBGrid grid;
    DBNavigator navigator;
};

TEST_F(GridTest, ColumnsAsTheCatalogueShowsThem)
{
    const QStringList titles = {"Artist", "Title",   "Location", "Album", "Genre",   "Year",
                                "Time",   "Bitrate", "Freq",     "Size",  "Comment", ":)"};
    ASSERT_EQ(grid.model()->columnCount(), titles.size());
    for (int i = 0; i < titles.size(); ++i)
        EXPECT_EQ(grid.model()->headerData(i, Qt::Horizontal).toString(), titles[i]);
    EXPECT_EQ(grid.columnWidth(0), 225);
    EXPECT_EQ(grid.columnWidth(1), 278);
    EXPECT_EQ(grid.columnWidth(2), 69);
    EXPECT_EQ(grid.columnWidth(3), 200);
    EXPECT_EQ(grid.columnWidth(11), 19);
    EXPECT_EQ(cell(0, "Size"), QString()); // 0 shows empty
    EXPECT_EQ(cell(1, "Size"), QLocale().toString(qint64(1234568)));
    // The smiley column is computed for display, so its cells must refuse editing while ordinary
    // ones allow it.
    const QModelIndex smiley = grid.model()->index(0, 11);
    EXPECT_FALSE(grid.model()->flags(smiley) & Qt::ItemIsEditable);
    EXPECT_TRUE(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(GridTest, TheCurrentRowAndTheCurrentRecordFollowEachOther)
{
    Table* t = catalogue->tMp3;
    EXPECT_EQ(grid.currentIndex().row(), 0);
    t->last();
    EXPECT_EQ(grid.currentIndex().row(), 1499);
    EXPECT_EQ(cell(1499, "Artist"), QStringLiteral("Artist 1499"));
    ASSERT_TRUE(t->locate({QStringLiteral("Artist")}, {QStringLiteral("Artist 0700")}, 0));
    EXPECT_EQ(grid.currentIndex().row(), 700);
    // Now the other direction: selecting a grid row moves the table. The cell reads that follow
    // must not move it, as the later check for "Artist 0042" shows.
    grid.setCurrentIndex(grid.model()->index(42, 1));
    EXPECT_EQ(catalogue->tMp3Artist->asString(), QStringLiteral("Artist 0042"));
    // Rows far from anything shown yet are read by key.
    EXPECT_EQ(cell(1100, "Title"), QStringLiteral("Song 1100"));
    EXPECT_EQ(cell(3, "Title"), QStringLiteral("Song 3"));
    // A new order keeps the record and its row follows.
    catalogue->SortColumn = colSize;
    catalogue->ApplySortOrder();
    EXPECT_EQ(catalogue->tMp3Artist->asString(), QStringLiteral("Artist 0042"));
    // Record 0 has the smallest size and the rest rise with their number, so record 42 is in row
    // 42 in this order too.
    EXPECT_EQ(grid.currentIndex().row(), 42);
}

TEST_F(GridTest, EditingInPlacePostsWhenTheRowChanges)
{
    Table* t = catalogue->tMp3;
    QAbstractItemModel* m = grid.model();
    int resets = 0;
    // Serves as the connection's context. It is destroyed before the counter it guards, so a reset
    // during teardown cannot write to a dead variable.
    QObject receiver;
    QObject::connect(m, &QAbstractItemModel::modelReset, &receiver, [&] { ++resets; });
    const QModelIndex album = m->index(5, grid.columnOfField(QStringLiteral("Album")));
    ASSERT_TRUE(m->setData(album, QStringLiteral("New Album"), Qt::EditRole));
    EXPECT_EQ(t->state(), DataSetState::Edit);
    // Starting an edit repaints one row; the rows held stay.
    EXPECT_EQ(resets, 0);
    // The value is not posted yet: the grid shows the pending edit of the current record.
    EXPECT_EQ(cell(5, "Album"), QStringLiteral("New Album"));
    const QModelIndex size = m->index(5, grid.columnOfField(QStringLiteral("Size")));
    // The text carries the locale's digit grouping, so this also checks that the grid can read
    // back what it displays, to give 4000000.0 below.
    ASSERT_TRUE(m->setData(size, QLocale().toString(qint64(4000000)), Qt::EditRole));
    // Leaving the row is what posts both changes, hence the return to Browse.
    grid.setCurrentIndex(m->index(9, 0));
    EXPECT_EQ(t->state(), DataSetState::Browse);
    ASSERT_TRUE(t->locate({QStringLiteral("Artist")}, {QStringLiteral("Artist 0005")}, 0));
    EXPECT_EQ(catalogue->tMp3Album->asString(), QStringLiteral("New Album"));
    EXPECT_EQ(catalogue->tMp3Size->asFloat(), 4000000.0);
}

TEST_F(GridTest, TypingInACellEditsTheRecordAndPostTakesTheTypedText)
{
    Table* t = catalogue->tMp3;
    const QModelIndex cellIndex =
        grid.model()->index(3, grid.columnOfField(QStringLiteral("Title")));
    grid.setCurrentIndex(cellIndex);
    ASSERT_EQ(t->state(), DataSetState::Browse);
    grid.edit(cellIndex);
    auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(cellIndex));
    // Opening the editor is enough to enter Edit, before a key is pressed. Escape then cancels it
    // and returns the table to Browse.
    ASSERT_NE(editor, nullptr);
    // The navigator shows the edit as soon as the cell does.
    EXPECT_EQ(t->state(), DataSetState::Edit);
    EXPECT_TRUE(navigator.button(NavigateBtn::Post)->isEnabled());
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(t->state(), DataSetState::Browse);
    grid.edit(cellIndex);
    // The first editor closed with Escape, so the pointer must be fetched again.
    editor = qobject_cast<QLineEdit*>(grid.indexWidget(cellIndex));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Typed"));
    // Post while the editor is still open takes what it holds.
    navigator.button(NavigateBtn::Post)->click();
    EXPECT_EQ(t->state(), DataSetState::Browse);
    ASSERT_TRUE(t->locate({QStringLiteral("Artist")}, {QStringLiteral("Artist 0003")}, 0));
    EXPECT_EQ(catalogue->tMp3Title->asString(), QStringLiteral("Typed"));
}

TEST_F(GridTest, NavigatorButtonsFollowTheTableState)
{
    Table* t = catalogue->tMp3;
    auto enabled = [&](NavigateBtn b) { return navigator.button(b)->isEnabled(); };
    EXPECT_FALSE(enabled(NavigateBtn::First));
    EXPECT_TRUE(enabled(NavigateBtn::Next));
    EXPECT_FALSE(enabled(NavigateBtn::Post));
    navigator.button(NavigateBtn::Last)->click();
    EXPECT_TRUE(t->eof());
    EXPECT_FALSE(enabled(NavigateBtn::Next));
    // The new record counts as a row before it is posted, so the grid grows to 1501 and falls back
    // to 1500 on Cancel.
    navigator.button(NavigateBtn::Insert)->click();
    EXPECT_EQ(t->state(), DataSetState::Insert);
    EXPECT_TRUE(enabled(NavigateBtn::Post));
    EXPECT_TRUE(enabled(NavigateBtn::Cancel));
    EXPECT_EQ(grid.model()->rowCount(), 1501);
    // Posting without an artist is refused with the field's message; nothing is lost.
    navigator.button(NavigateBtn::Post)->click();
    EXPECT_EQ(prompts.texts(QStringLiteral("error")),
              QStringList{QStringLiteral("Field 'Artist' must have a value")});
    EXPECT_EQ(t->state(), DataSetState::Insert);
    navigator.button(NavigateBtn::Cancel)->click();
    EXPECT_EQ(grid.model()->rowCount(), 1500);
    // Delete asks first.
    prompts.answers.push_back(mbCancel);
    navigator.button(NavigateBtn::Delete)->click();
    EXPECT_EQ(t->recordCount(), 1500);
    prompts.answers.push_back(mbOK);
    navigator.button(NavigateBtn::Delete)->click();
    EXPECT_EQ(t->recordCount(), 1499);
}

TEST_F(GridTest, PostKeepsTheColumnAndTheScroll)
{
    Table* t = catalogue->tMp3;
    QAbstractItemModel* m = grid.model();
    const int comment = grid.columnOfField(QStringLiteral("Comment"));
    grid.setFocus();
    grid.setCurrentIndex(m->index(5, comment));
    const int scrolled = grid.horizontalScrollBar()->value();
    // The first four columns alone take 225 + 278 + 69 + 200 = 772 of the 800 pixels, so reaching
    // Comment has to scroll. At 0 the later comparison would prove nothing.
    ASSERT_GT(scrolled, 0);
    ASSERT_TRUE(m->setData(m->index(5, comment), QStringLiteral("first"), Qt::EditRole));
    // Down leaves the edited row, which posts it. The move and the refresh after the post must
    // keep both the column and the scroll position.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(t->state(), DataSetState::Browse);
    EXPECT_EQ(grid.currentIndex().row(), 6);
    EXPECT_EQ(grid.currentIndex().column(), comment);
    EXPECT_EQ(grid.horizontalScrollBar()->value(), scrolled);
    EXPECT_EQ(cell(5, "Comment"), QStringLiteral("first"));
}

TEST_F(GridTest, RefusedPostKeepsTheHighlightOnTheRecordBeingEdited)
{
    Table* t = catalogue->tMp3;
    QAbstractItemModel* m = grid.model();
    const int artist = grid.columnOfField(QStringLiteral("Artist"));
    grid.setFocus();
    grid.setCurrentIndex(m->index(5, artist));
    // Empties the required field, so the post triggered by the Down key is bound to fail.
    ASSERT_TRUE(m->setData(m->index(5, artist), QString(), Qt::EditRole));
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(prompts.texts(QStringLiteral("error")),
              QStringList{QStringLiteral("Field 'Artist' must have a value")});
    EXPECT_EQ(t->state(), DataSetState::Edit);
    // recNo counts from zero here, like the grid's rows.
    EXPECT_EQ(t->recNo(), 5);
    EXPECT_EQ(grid.currentIndex().row(), 5);
    EXPECT_EQ(grid.currentIndex().column(), artist);
    // Qt keeps the selection apart from the current index, so the highlight could move to row 6
    // even though the current cell stayed in row 5. Both are checked.
    EXPECT_TRUE(grid.selectionModel()->isSelected(m->index(5, artist)));
    EXPECT_FALSE(grid.selectionModel()->isSelected(m->index(6, artist)));
}

// Values are rounded to whole numbers, and zero, infinity and NaN show as blank: 0.4 becomes 0 and
// so is empty. 9.0e18 still fits a qint64, whose limit is about 9.22e18, while 2 to the 70th,
// about 1.18e21, does not and is formatted as a double with no decimals.
TEST(SizeField, FormatsWhatIsStoredWhateverItIs)
{
    const double huge = std::pow(2.0, 70);
    struct Case
    {
        double size;
        QString shown;
    };
    const Case cases[] = {
        {0, QString()},
        {0.4, QString()},
        {1234567.4, QLocale().toString(qint64(1234567))},
        {-5, QLocale().toString(qint64(-5))},
        {9.0e18, QLocale().toString(qint64(9000000000000000000))},
        {huge, QLocale().toString(huge, 'f', 0)},
        {-huge, QLocale().toString(-huge, 'f', 0)},
        {1e300, QLocale().toString(1e300, 'f', 0)},
        {std::numeric_limits<double>::infinity(), QString()},
        {std::numeric_limits<double>::quiet_NaN(), QString()},
    };
    for (const Case& c : cases) {
        // Adds the size to the failure message, since all cases share one check.
        SCOPED_TRACE(c.size);
        EXPECT_EQ(FormatSizeField(c.size), c.shown);
    }
    // The expected texts above come from the same locale formatting, so these two checks look at
    // leading characters written out by hand.
    EXPECT_TRUE(FormatSizeField(1e300).startsWith(QLatin1String("1")));
    EXPECT_TRUE(FormatSizeField(-huge).startsWith(QLatin1String("-1")));
}

} // namespace
