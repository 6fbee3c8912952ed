/*
 * Drives the main window's grid with real key and mouse events and checks that typed text reaches
 * the stored record, is dropped when the record is given up, and that the highlight stays on the
 * table's current record. The fixture fills a table, shows the window and gives the grid the
 * focus; the tests then act through helpers that click cells, press navigator buttons and send
 * keys to whichever widget has the focus. Results are compared in three places: the grid's model,
 * the window's own table, and the file as a second table reads it. Most tests loop over a case
 * table on one window, so each round has to leave the records as the next one expects them.
 */
#include "app/mp3main.h"

#include "catalogue/catalogue.h"
#include "platform/programfolder.h"
#include "platform/widgets/dbgrid.h"
#include "testsupport.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vantuna {
namespace {

// The main window over fifteen records "A01" to "A15" in the Artist order, driven by keys and
// mouse clicks as a user drives it.
class GridEditsTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        m_startFolder = QDir::currentPath();
        window = std::make_unique<Tmp3db>();
        for (int i = 1; i <= 15; ++i) {
            w().catalogue.tMp3->append();
            w().catalogue.tMp3Artist->setAsString(
                QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0')));
            w().catalogue.tMp3Title->setAsString(
                QStringLiteral("t%1").arg(i, 2, 10, QLatin1Char('0')));
            w().catalogue.tMp3->post();
        }
        // These values break the regular t01 to t15 pattern. In the Title order "beta" and "Gold"
        // come first, so A01 and A02 keep rows 0 and 1, and a Title sort that ignored case can be
        // told from one that did not.
        edit("A01", "Title", "beta");
        edit("A01", "Comment", "z");
        edit("A02", "Title", "Gold");
        edit("A03", "Genre", "Rock");
        // edit() leaves the table on the record it changed, here A03, so the table goes back to
        // the first record before the window is shown.
        w().catalogue.tMp3->first();
        window->show();
        window->activateWindow();
        // Keys are sent to QApplication::focusWidget(), which is null while no window of the
        // program is active. A failure here ends SetUp, and the test body is not run.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        grid()->setFocus();
    }
    void TearDown() override
    {
        window.reset();
        QDir::setCurrent(m_startFolder);
    }

    Tmp3db& w() { return *window; }
    DBGrid* grid() { return w().catalogueGrid; }
    // Changes one field directly in the table, without the grid, and posts it. The record stays
    // current afterwards. A failed locate returns from this helper alone: the calling test is
    // marked as failed but runs on.
    void edit(const char* artist, const char* field, const char* value)
    {
        ASSERT_TRUE(
            w().catalogue.tMp3->locate({QStringLiteral("Artist")}, {QLatin1String(artist)}, 0));
        w().catalogue.tMp3->edit();
        w().catalogue.tMp3->fieldByName(QLatin1String(field))->setAsString(QLatin1String(value));
        w().catalogue.tMp3->post();
    }
    // Rows count from 0 in the sort order in force, so row 4 is A05 while the grid is sorted by
    // Artist. The column is looked up by field name and does not depend on the order of the
    // columns.
    QModelIndex cell(int row, const char* field)
    {
        return grid()->model()->index(row, grid()->columnOfField(QLatin1String(field)));
    }
    void click(int row, const char* field)
    {
        const QModelIndex index = cell(row, field);
        // The cell has to be inside the viewport before its rectangle is taken; a click on a row
        // further down, such as row 12, could otherwise land outside the visible area. visualRect
        // gives viewport coordinates, so the click goes to the viewport and not to the grid
        // itself.
        grid()->scrollTo(index);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->visualRect(index).center());
    }
    void clickButton(NavigateBtn which)
    {
        QToolButton* button = w().catalogueNavigator->button(which);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // Each key goes where the keyboard focus is, as it does for a user, and what it queued
    // (an editor's commit on Return) runs before the next.
    void type(const QString& text)
    {
        // The focus widget is asked for anew with each character, because the first one can open a
        // cell editor that takes the focus and must receive the rest. An empty text sends nothing.
        for (const QChar c : text) {
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            QCoreApplication::processEvents();
        }
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(QApplication::focusWidget(), k, modifiers);
        QCoreApplication::processEvents();
    }
    // What the file holds, read through a table of its own.
    QString stored(const char* artist, const char* field)
    {
        Table check(ProgramFolder(), QStringLiteral("mp3.db"), Catalogue::mp3Schema());
        check.open();
        // The text returned for an Artist that is not found is a marker that tests compare with to
        // prove a delete.
        if (!check.locate({QStringLiteral("Artist")}, {QLatin1String(artist)}, 0))
            return QStringLiteral("<no record>");
        return check.fieldByName(QLatin1String(field))->asString();
    }
    // The highlighted cell is the grid's current one and stands on the table's current record.
    void expectHighlightOnTheCurrentRecord(const char* artist)
    {
        EXPECT_EQ(w().catalogue.tMp3Artist->asString(), QLatin1String(artist));
        // recNo is compared directly with a model row, so both count from 0. Checking the current
        // index and the selection separately catches a highlight left behind on the old row after
        // the current cell has moved.
        const qint64 row = w().catalogue.tMp3->recNo();
        EXPECT_EQ(grid()->currentIndex().row(), row);
        const QModelIndexList selected = grid()->selectionModel()->selectedIndexes();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.first().row(), row);
        EXPECT_EQ(cell(int(row), "Artist").data().toString(), QLatin1String(artist));
    }

    // The folder and the prompter are declared ahead of the window, so they are built before it
    // and destroyed after it.
    test::TempProgramFolder folder;
    test::ScriptedPrompter prompts;
    std::unique_ptr<Tmp3db> window;

private:
    QString m_startFolder;
};

TEST_F(GridEditsTest, WhatIsTypedIntoACellIsStoredWhetherOrNotTheRecordWasInEdit)
{
    const struct
    {
        const char* artist;
        int row;
        const char* field;
        // With F2 the editor opens on the existing text, yet "Q" typed over "Gold" must give "Q":
        // typing replaces the old value and is not added to it.
        bool f2; // open the cell with F2 before typing
        const char* typed;
    } cases[] = {
        {"A01", 0, "Title", false, "Omega"}, {"A01", 0, "Comment", false, "new"},
        {"A02", 1, "Title", true, "Q"},      {"A03", 2, "Genre", false, "Jazz"},
        {"A03", 2, "Genre", true, "Pop"},
    };
    for (const auto& c : cases) {
        for (const bool inEditFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.field) + " " + c.typed + (inEditFirst ? " in edit" : ""));
            const QString before = stored(c.artist, c.field);
            click(c.row, c.field);
            if (inEditFirst)
                clickButton(NavigateBtn::Edit);
            // Clicking a cell must not start an edit by itself. The rounds without the Edit button
            // therefore show that typing alone puts the record into edit.
            ASSERT_EQ(w().catalogue.tMp3->state(),
                      inEditFirst ? DataSetState::Edit : DataSetState::Browse);
            if (c.f2)
                key(Qt::Key_F2);
            type(QLatin1String(c.typed));
            key(Qt::Key_Return);
            // Return hands the editor's text to the record and the Post button writes it to the
            // file. Checking the grid after the first step and the file after the second tells a
            // lost commit from a lost post.
            EXPECT_EQ(cell(c.row, c.field).data().toString(), QLatin1String(c.typed));
            clickButton(NavigateBtn::Post);
            EXPECT_EQ(w().catalogue.tMp3->state(), DataSetState::Browse);
            EXPECT_EQ(stored(c.artist, c.field), QLatin1String(c.typed));
            // Back to what it was, for the next round.
            edit(c.artist, c.field, before.toLatin1().constData());
        }
    }
}

// A cell editor takes no more characters than its field holds, so a post cuts nothing off
// unseen; a character outside ASCII counts as one.
TEST_F(GridEditsTest, ACellEditorTakesNoMoreThanItsFieldHolds)
{
    const QString e = QStringLiteral("\u00e9");
    const struct
    {
        const char* field;
        // Each typed text is longer than its field: 63 characters against 50, 35 against 30, 21
        // against 17 and 3 against 2. The Album case uses a letter that takes two bytes in UTF-8,
        // so a limit counted in such bytes would stop at 15 letters instead of 30.
        QString typed;
        QString kept;
    } cases[] = {
        {"Title", QStringLiteral("x").repeated(63), QStringLiteral("x").repeated(50)},
        {"Album", e.repeated(35), e.repeated(30)},
        {"Genre", QStringLiteral("Progressive Bluegrass"), QStringLiteral("Progressive Blueg")},
        {"Freq", QStringLiteral("441"), QStringLiteral("44")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // Row 3 is A04 in every round. The cases change different fields and none of them is the
        // Artist, so the record keeps its row and nothing has to be put back.
        click(3, c.field);
        key(Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        // keyClicks takes ASCII alone: a key beyond it is sent with the text it types.
        for (const QChar ch : c.typed) {
            if (ch.unicode() < 128)
                QTest::keyClicks(editor, QString(ch));
            else
                QTest::sendKeyEvent(QTest::Click, editor, Qt::Key(ch.toUpper().unicode()),
                                    QString(ch), Qt::NoModifier);
        }
        // The editor is a combo box or a line edit depending on the field, and the two give their
        // text through different calls.
        auto* box = qobject_cast<QComboBox*>(editor);
        auto* line = qobject_cast<QLineEdit*>(editor);
        ASSERT_TRUE(box || line) << editor->metaObject()->className();
        EXPECT_EQ(box ? box->currentText() : line->text(), c.kept);
        key(Qt::Key_Return);
        clickButton(NavigateBtn::Post);
        EXPECT_EQ(stored("A04", c.field), c.kept);
    }
}

TEST_F(GridEditsTest, TheGenrePickListOffersNamesWithoutChangingWhatIsTyped)
{
    // Inline completion would lengthen "roc" to a name that starts with it, and matching without
    // regard to case could change "pop". Both must stay as typed, in the editor and in the file.
    for (const char* typed : {"roc", "pop", "Folk", "Fusion2"}) {
        SCOPED_TRACE(typed);
        click(2, "Genre");
        type(QLatin1String(typed));
        auto* box = qobject_cast<QComboBox*>(QApplication::focusWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->currentText(), QLatin1String(typed));
        key(Qt::Key_Return);
        clickButton(NavigateBtn::Post);
        EXPECT_EQ(stored("A03", "Genre"), QLatin1String(typed));
    }
}

TEST_F(GridEditsTest, TextInAnOpenCellEditorIsKeptByEveryCommandThatLeavesTheRecord)
{
    const struct
    {
        const char* name;
        std::function<void(GridEditsTest&)> act;
        bool staysCurrent; // the edited record is current afterwards
    } cases[] = {
        {"sort key", [](GridEditsTest& t) { t.key(Qt::Key_F2, Qt::ShiftModifier); }, true},
        {"title click",
         [](GridEditsTest& t) {
             QHeaderView* header = t.grid()->horizontalHeader();
             const int title = t.grid()->columnOfField(QStringLiteral("Title"));
             // The point lies five pixels inside the section at half the header's height, so it
             // hits the Title header whatever the widths of the columns before it.
             QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                               QPoint(header->sectionViewportPosition(title) + 5,
                                      header->height() / 2));
         },
         true},
        {"navigator refresh", [](GridEditsTest& t) { t.clickButton(NavigateBtn::Refresh); },
         true},
        {"navigator insert", [](GridEditsTest& t) { t.clickButton(NavigateBtn::Insert); },
         false},
        {"close", [](GridEditsTest& t) { EXPECT_TRUE(t.w().close()); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that closes the window leaves none behind, so a case placed after it starts with
        // a new window over the same records.
        if (!window) {
            window = std::make_unique<Tmp3db>();
            window->show();
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        }
        w().sortByArtistEntry->trigger();
        w().catalogue.tMp3->first();
        click(4, "Title");
        type(QStringLiteral("Typed"));
        // The editor must still be open when the command runs. Had it already committed, the round
        // would pass without testing what the command does with open text.
        ASSERT_NE(grid()->indexWidget(cell(4, "Title")), nullptr);
        c.act(*this);
        EXPECT_EQ(stored("A05", "Title"), QStringLiteral("Typed"));
        if (c.staysCurrent) {
            EXPECT_EQ(w().catalogue.tMp3->state(), DataSetState::Browse);
            expectHighlightOnTheCurrentRecord("A05");
        }
        // The insert case leaves a new, empty record pending. It is given up here so that edit()
        // can move to A05 from a table at rest.
        if (w().catalogue.tMp3->state() == DataSetState::Insert)
            clickButton(NavigateBtn::Cancel);
        // This has to come before the window is released, because edit() reaches the table through
        // the window. A closed window still exists until the reset.
        edit("A05", "Title", "t05");
        if (!w().isVisible())
            window.reset();
    }
}

TEST_F(GridEditsTest, AnOpenEditorPostsTheRecordOnlyWhenItsTextChanged)
{
    // A post makes the totals that the statistics showed stale, and clears them.
    const struct
    {
        const char* typed;
        Qt::Key leave; // Shift+F2 sorts by Title, Down goes to the next record
        Qt::KeyboardModifiers modifiers;
        // Typing "t05" over "t05" counts as no change, just like opening the editor and typing
        // nothing. Only "Typed" is expected to cause a post.
        bool posted;
        const char* current; // afterwards
    } cases[] = {
        {"", Qt::Key_F2, Qt::ShiftModifier, false, "A05"},
        {"", Qt::Key_Down, Qt::NoModifier, false, "A06"},
        {"t05", Qt::Key_F2, Qt::ShiftModifier, false, "A05"},
        {"Typed", Qt::Key_F2, Qt::ShiftModifier, true, "A05"},
        {"Typed", Qt::Key_Down, Qt::NoModifier, true, "A06"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.leave == Qt::Key_Down ? " down" : " sort"));
        w().sortByArtistEntry->trigger();
        // The text serves as a witness: it is gone afterwards if a post took place and still there
        // if none did. It is set in every round because the edit() at the end of a round posts
        // too.
        w().catalogueTimeIndicator->setText(QStringLiteral("1:00:00"));
        click(4, "Title");
        key(Qt::Key_F2);
        type(QLatin1String(c.typed));
        ASSERT_NE(grid()->indexWidget(cell(4, "Title")), nullptr);
        key(c.leave, c.modifiers);
        EXPECT_EQ(w().catalogue.tMp3->state(), DataSetState::Browse);
        EXPECT_EQ(w().catalogueTimeIndicator->text().isEmpty(), c.posted);
        expectHighlightOnTheCurrentRecord(c.current);
        EXPECT_EQ(stored("A05", "Title"), c.posted ? QLatin1String(c.typed) : QLatin1String("t05"));
        edit("A05", "Title", "t05");
    }
}

TEST_F(GridEditsTest, CommandsThatGiveUpTheRecordDropWhatTheOpenEditorHolds)
{
    const struct
    {
        NavigateBtn button;
        const char* current; // afterwards
    } cases[] = {{NavigateBtn::Cancel, "A05"}, {NavigateBtn::Delete, "A06"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.button));
        w().catalogue.tMp3->first();
        click(4, "Title");
        type(QStringLiteral("Typed"));
        prompts.answers.push_back(mbOK);
        clickButton(c.button);
        EXPECT_EQ(w().catalogue.tMp3->state(), DataSetState::Browse);
        // No editor widget may remain on the current cell, or the Return sent below could still
        // commit its text.
        EXPECT_EQ(grid()->indexWidget(grid()->currentIndex()), nullptr);
        expectHighlightOnTheCurrentRecord(c.current);
        // Nothing of the typing comes back later.
        key(Qt::Key_Return);
        EXPECT_EQ(w().catalogue.tMp3->state(), DataSetState::Browse);
        EXPECT_EQ(cell(4, "Title").data().toString(),
                  c.button == NavigateBtn::Cancel ? QLatin1String("t05") : QLatin1String("t06"));
    }
    EXPECT_EQ(stored("A05", "Title"), QStringLiteral("<no record>"));
    // After the delete A06 has moved up into row 4, where the editor was open. Its stored title
    // shows that the typed text did not end up in the record that took over the row.
    EXPECT_EQ(stored("A06", "Title"), QStringLiteral("t06"));
}

TEST_F(GridEditsTest, TheHighlightFollowsTheRecordAPostMoves)
{
    const struct
    {
        const char* name;
        std::function<void(GridEditsTest&)> leave;
        const char* current; // the record current afterwards
    } cases[] = {
        {"click further down", [](GridEditsTest& t) { t.click(12, "Title"); }, "A13"},
        {"arrow down", [](GridEditsTest& t) { t.key(Qt::Key_Down); }, "A05"},
        {"navigator post", [](GridEditsTest& t) { t.clickButton(NavigateBtn::Post); }, "Z99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        click(3, "Artist");
        type(QStringLiteral("Z99"));
        key(Qt::Key_Return);
        // Return has only handed the new Artist to the record. The post, and with it the move, is
        // left to the action under test.
        ASSERT_EQ(w().catalogue.tMp3->state(), DataSetState::Edit);
        c.leave(*this);
        EXPECT_EQ(w().catalogue.tMp3->state(), DataSetState::Browse);
        expectHighlightOnTheCurrentRecord(c.current);
        // A delete from the navigator takes the highlighted record.
        const QString highlighted = cell(grid()->currentIndex().row(), "Artist").data().toString();
        prompts.answers.push_back(mbOK);
        clickButton(NavigateBtn::Delete);
        EXPECT_EQ(stored(highlighted.toLatin1().constData(), "Artist"),
                  QStringLiteral("<no record>"));
        // The expected name is read from the table itself, so this checks that grid and table
        // agree after the delete, whichever record became current.
        expectHighlightOnTheCurrentRecord(
            w().catalogue.tMp3Artist->asString().toLatin1().constData());
        // The record taken back to its place, the deleted one added back.
        w().catalogue.tMp3->refresh();
        // Two rounds delete a neighbour, A13 or A05, and leave Z99 to be renamed to A04. The
        // navigator round deletes Z99 itself, so A04 is added anew. Either way A04 is back on row
        // 3 for the next round.
        if (highlighted != QLatin1String("Z99")) {
            w().catalogue.tMp3->append();
            w().catalogue.tMp3Artist->setAsString(highlighted);
            w().catalogue.tMp3->post();
            edit("Z99", "Artist", "A04");
        } else {
            w().catalogue.tMp3->append();
            w().catalogue.tMp3Artist->setAsString(QStringLiteral("A04"));
            w().catalogue.tMp3->post();
        }
        w().catalogue.tMp3->first();
    }
}

// A sort that cannot leave the record (its post is refused as a duplicate) keeps the order in
// force: the grid, the checked Sort entry and the field Jump asks for stay on Title.
TEST_F(GridEditsTest, ARefusedPostKeepsTheSortOrderInForceEverywhere)
{
    const struct
    {
        const char* name;
        std::function<void(GridEditsTest&)> sort;
    } cases[] = {
        {"menu entry", [](GridEditsTest& t) { t.w().sortByArtistEntry->trigger(); }},
        {"shortcut", [](GridEditsTest& t) { t.key(Qt::Key_F1, Qt::ShiftModifier); }},
        {"title click",
         [](GridEditsTest& t) {
             QHeaderView* header = t.grid()->horizontalHeader();
             const int artist = t.grid()->columnOfField(QStringLiteral("Artist"));
             QTest::mouseClick(
                 header->viewport(), Qt::LeftButton, {},
                 QPoint(header->sectionViewportPosition(artist) + 5, header->height() / 2));
         }},
    };
    // With the same Title in both records, changing the Artist of A06 to A05 makes two records
    // with equal Artist and Title, and the post is refused.
    edit("A06", "Title", "t05"); // A05 and A06 share the Title t05
    const QString jumpToTitle = QStringLiteral("Jump|Jump to Title (partial characters allowed) :");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        key(Qt::Key_F2, Qt::ShiftModifier);
        ASSERT_EQ(w().catalogue.SortColumn, colTitle);
        // In the Title order: beta, Gold, t03, t04, t05 (A05), t05 (A06), ...
        ASSERT_EQ(cell(5, "Artist").data().toString(), QStringLiteral("A06"));
        click(5, "Artist");
        type(QStringLiteral("A05"));
        key(Qt::Key_Return);
        // Clears what earlier rounds showed, because the checks below compare whole lists and
        // expect exactly one message and one input prompt from this round.
        prompts.shown.clear();

        c.sort(*this);
        EXPECT_EQ(prompts.texts(QStringLiteral("message")),
                  QStringList{QStringLiteral(
                      "Save Error.  Uniqueness violated - check for a possible duplicate")});
        // The refused record stays in edit with its change unposted, so the user can still correct
        // or cancel it.
        EXPECT_EQ(w().catalogue.tMp3->state(), DataSetState::Edit);
        EXPECT_EQ(w().catalogue.SortColumn, colTitle);
        EXPECT_EQ(w().SortGroup->checkedAction(), w().sortByTitleEntry);
        EXPECT_TRUE(w().catalogue.tMp3->indexName().isEmpty());
        EXPECT_EQ(cell(0, "Title").data().toString(), QStringLiteral("beta"));

        clickButton(NavigateBtn::Cancel);
        key(Qt::Key_F4); // Jump, cancelled
        EXPECT_EQ(prompts.texts(QStringLiteral("input")), QStringList{jumpToTitle});
        EXPECT_EQ(stored("A06", "Title"), QStringLiteral("t05"));
        // The next round begins with Shift+F2 sent to the focus widget, so the focus goes back to
        // the grid after the navigator click and the Jump prompt.
        grid()->setFocus();
    }
}

} // namespace
} // namespace vantuna
