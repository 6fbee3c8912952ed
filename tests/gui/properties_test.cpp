/*
 * Drives a real Tmp3db window against a temporary program folder and checks the properties box,
 * the two totals panels, the about box and the upgrade form. Modal dialogs block the code that
 * opens them, so a test first arms whenModal with its checks and then triggers the action; the
 * checks run inside the dialog's event loop. Texts that would go to message or input boxes pass
 * through the scripted prompter instead. Songs are added through the window's own catalogue table,
 * so posting has its usual effect on the panels. The last test needs no window and steps the
 * upgrade form directly.
 */
#include "app/mp3main.h"
#include "app/uProp.h"
#include "catalogue/forms/uUpgrade.h"
#include "platform/programfolder.h"
#include "platform/widgets/filecontrols.h"
#include "settings/forms/uAbout.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vantuna {
namespace {

// Runs check on the modal dialog once ready(dialog) holds, then closes it; the dialog is
// opened by whatever runs after this call.
void whenModal(std::function<bool(QDialog*)> ready, std::function<void(QDialog*)> check)
{
    // The timer has no parent and outlives this call, so it deletes itself after firing its check.
    // The lambda copies both callbacks, but whatever they capture by reference must live until the
    // dialog has closed.
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Without a dialog the poll repeats every 10 ms for up to 5 seconds. After that check
        // receives a null pointer, which lets the test fail instead of hanging.
        if (!dialog && clock->elapsed() < 5000)
            return;
        // A dialog that is not ready gets the same 5 seconds, counted from the call and not from
        // its appearance. After that it is checked as it stands and closed, so the blocked caller
        // can return.
        if (dialog && !ready(dialog) && clock->elapsed() < 5000)
            return;
        // Stopped before check runs, because a check that processes events would otherwise let the
        // timer fire again for the same dialog.
        timer->stop();
        timer->deleteLater();
        check(dialog);
        if (dialog)
            dialog->reject();
    });
    timer->start(10);
}

bool always(QDialog*)
{
    return true;
}

// Holds what each test needs in destruction order: the window is declared last of the public
// members, so it goes before the prompter and the folder even if TearDown did not reset it.
class PropertiesTest : public ::testing::Test
{
protected:
    void SetUp() override { m_startFolder = QDir::currentPath(); }
    // The window goes first, then the static dialog pointer it may have used is cleared for the
    // next test. The current directory is restored here because the temporary folder is destroyed
    // only after TearDown.
    void TearDown() override
    {
        window.reset();
        Tmp3db::upgradeDialog = nullptr;
        QDir::setCurrent(m_startFolder);
    }
    Tmp3db& open()
    {
        window = std::make_unique<Tmp3db>();
        return *window;
    }
    // Needs open() to have been called, since it writes through window. The time is text in an
    // eight-character field, padded on the left, as in "   01:00"; the size is in bytes.
    void addSong(const QString& title, const QString& where, const QString& time, double size)
    {
        Tmp3db& w = *window;
        w.catalogue.tMp3->append();
        w.catalogue.tMp3Title->setAsString(title);
        w.catalogue.tMp3Artist->setAsString(QStringLiteral("someone"));
        w.catalogue.tMp3Where->setAsString(where);
        w.catalogue.tMp3Time->setAsString(time);
        w.catalogue.tMp3Size->setAsFloat(size);
        w.catalogue.tMp3->post();
    }

    test::TempProgramFolder folder;
    test::ScriptedPrompter prompter;
    std::unique_ptr<Tmp3db> window;

private:
    QString m_startFolder;
};

TEST_F(PropertiesTest, HelpPropertiesShowsTheSnapshotWithoutStatistics)
{
    Tmp3db& w = open();
    addSong(QStringLiteral("a"), QStringLiteral("CD 1"), QStringLiteral("   01:00"), 1);
    addSong(QStringLiteral("b"), QStringLiteral("CD 2"), QStringLiteral("   01:00"), 1);
    bool seen = false;
    // A failing ASSERT inside the lambda leaves only the lambda, not the test. The seen flag,
    // checked after the trigger, proves that the checks were reached.
    whenModal(always, [&](QDialog* d) {
        auto* prop = qobject_cast<TProp*>(d);
        ASSERT_NE(prop, nullptr);
        seen = true;
        EXPECT_EQ(prop->windowTitle(), QStringLiteral("Properties"));
        EXPECT_EQ(prop->Label1->text(), QStringLiteral("Number of Mp3's : 2"));
        EXPECT_EQ(prop->Label2->text(), QStringLiteral("Sorted by : Artist"));
        // Compared with the live list box, because the number of files depends on the folder the
        // window happens to show.
        EXPECT_EQ(prop->Label3->text(), QStringLiteral("Files : %1").arg(w.fileListBox->count()));
        EXPECT_EQ(prop->Label4->text(), QStringLiteral("Selected : 0"));
        // The version and the free memory vary by build and machine, so only the shape of the text
        // is fixed.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^.+ \\(v\\d+\\.\\d+\\.\\d+\\)  \\(Free "
                                                      "Mem = \\d+%\\)$"))
                        .match(prop->Label8->text())
                        .hasMatch())
            << prop->Label8->text().toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Using SQLite Database Engine v3\\.\\d{3}$"))
                        .match(prop->Label9->text())
                        .hasMatch())
            << prop->Label9->text().toStdString();
        // An empty list and a hidden Label6 show that this route opens the box without calculating
        // anything.
        EXPECT_EQ(prop->ListBox1->count(), 0);
        EXPECT_FALSE(prop->Label6->isVisible());
        EXPECT_FALSE(w.ShowStatsOnOpen);
    });
    w.propertiesEntry->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(w.propertiesEntry->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F1));
}

TEST_F(PropertiesTest, StatsButtonOpensTheBoxWithStatisticsAndFillsThePanels)
{
    Tmp3db& w = open();
    // Each song has its own location, so the statistics give five lines. A size of 40894464 bytes
    // is exactly 39 * 1048576, so each line shows 39 megabytes without rounding.
    for (int i = 0; i < 5; ++i)
        addSong(QStringLiteral("song"), QStringLiteral("CD %1").arg(i), QStringLiteral("   45:00"),
                40894464);
    bool seen = false;
    whenModal(always, [&](QDialog* d) {
        auto* prop = qobject_cast<TProp*>(d);
        ASSERT_NE(prop, nullptr);
        seen = true;
        EXPECT_TRUE(w.ShowStatsOnOpen);
        ASSERT_EQ(prop->ListBox1->count(), 5);
        // The columns are location, songs, time and megabytes.
        EXPECT_EQ(prop->ListBox1->item(0)->text(),
                  QStringLiteral("CD 0           1    0:45:00         39"));
        EXPECT_TRUE(prop->Label6->isVisible());
        // The totals line counts 5 locations and 5 songs; 5 * 45 minutes is 3:45:00 and 5 * 39 is
        // 195.
        EXPECT_EQ(prop->Label6->text(), QStringLiteral("5              5    3:45:00        195"));
        // More than four lines: the list widens.
        EXPECT_EQ(prop->ListBox1->width(), TProp::WideListWidth);
        // Calculating again must rebuild the list: appending would give 10 lines.
        prop->BitBtn2->click();
        EXPECT_EQ(prop->ListBox1->count(), 5);
        EXPECT_EQ(prop->ListBox1->width(), TProp::WideListWidth);
    });
    w.statsButton->click();
    EXPECT_TRUE(seen);
    // The flag is on only while the box is open, so a later opening from the menu shows no
    // statistics.
    EXPECT_FALSE(w.ShowStatsOnOpen);
    EXPECT_EQ(w.catalogueTimeIndicator->text(), QStringLiteral("    3:45:00"));
    EXPECT_EQ(w.catalogueSizeIndicator->text(), QStringLiteral("       195M"));
    // The grid's order is the user's again.
    EXPECT_EQ(w.catalogue.tMp3->indexName(), QStringLiteral("i_Artist"));
}

// A catalogue of 91,527 hours and 95 million megabytes: both panels show their whole texts.
TEST_F(PropertiesTest, ThePanelsShowTheWholeTotals)
{
    Tmp3db& w = open();
    // The window must be on screen, since the panel widths measured at the end come from a
    // finished layout.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // 54 songs of 99999 minutes and one of 91721:40 make 5491667 minutes and 40 seconds, which is
    // 91527:47:40. The last song alone carries the size: 1e14 / 1048576 is about 95367431.6, shown
    // rounded as 95,367,432.
    for (int i = 0; i < 54; ++i)
        addSong(QStringLiteral("long %1").arg(i), QStringLiteral("CD"), QStringLiteral("99999:00"),
                0);
    addSong(QStringLiteral("last"), QStringLiteral("CD"), QStringLiteral("91721:40"), 1e14);
    // Nothing to check in the box here; it only has to be closed so that click() returns.
    whenModal(always, [](QDialog*) {});
    w.statsButton->click();
    // New label texts only post a layout request. It is delivered now, or the widths below would
    // still be those of the old texts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(w.catalogueTimeIndicator->text(), QStringLiteral("91527:47:40"));
    EXPECT_EQ(w.catalogueSizeIndicator->text(), QStringLiteral("95,367,432M"));
    for (QLabel* panel : {w.catalogueTimeIndicator, w.catalogueSizeIndicator}) {
        SCOPED_TRACE(panel->objectName().toStdString());
        EXPECT_LE(panel->fontMetrics().horizontalAdvance(panel->text()),
                  panel->contentsRect().width());
    }
}

TEST_F(PropertiesTest, PostingARecordEmptiesThePanelsDeletingDoesNot)
{
    Tmp3db& w = open();
    addSong(QStringLiteral("a"), QStringLiteral("CD 1"), QStringLiteral("   01:00"), 1);
    // Built directly and never shown, so no modal handling is needed; CalculateStats still writes
    // to the panels of w.
    TProp prop(w);
    prop.CalculateStats();
    EXPECT_FALSE(w.catalogueTimeIndicator->text().isEmpty());
    // This post empties the panels, so the totals are calculated again before the deletion is
    // tried.
    addSong(QStringLiteral("b"), QStringLiteral("CD 1"), QStringLiteral("   01:00"), 1);
    prop.CalculateStats();
    w.catalogue.tMp3->remove();
    EXPECT_FALSE(w.catalogueSizeIndicator->text().isEmpty());
    w.catalogue.tMp3->first();
    w.catalogue.tMp3->edit();
    w.catalogue.tMp3Comment->setAsString(QStringLiteral("changed"));
    w.catalogue.tMp3->post();
    EXPECT_EQ(w.catalogueTimeIndicator->text(), QString());
    EXPECT_EQ(w.catalogueSizeIndicator->text(), QString());
}

TEST_F(PropertiesTest, ReplaceLocationEmptiesThePanelsWhenItChangesARecord)
{
    // "nowhere" matches no record and leaves the totals alone. It runs first, so the song is still
    // at "CD 1" when the second case moves it.
    const struct
    {
        const char* from;
        bool emptied;
    } cases[] = {{"nowhere", false}, {"CD 1", true}};
    Tmp3db& w = open();
    addSong(QStringLiteral("a"), QStringLiteral("CD 1"), QStringLiteral("   01:00"), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        TProp prop(w);
        prop.CalculateStats();
        ASSERT_FALSE(w.catalogueTimeIndicator->text().isEmpty());
        // The first answer is the location to look for, the second its replacement.
        prompter.inputs = {QString::fromLatin1(c.from), QStringLiteral("CD 2")};
        w.replaceLocationEntry->trigger();
        EXPECT_EQ(w.catalogueTimeIndicator->text().isEmpty(), c.emptied);
        EXPECT_EQ(w.catalogueSizeIndicator->text().isEmpty(), c.emptied);
    }
}

TEST_F(PropertiesTest, BadTimeStopsTheStatisticsWithTheErrorAndKeepsTheLines)
{
    Tmp3db& w = open();
    addSong(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("   01:00"), 1);
    // The letter in "1x" makes the time unreadable. Location A is finished by then, so its line
    // stays in the list while the totals line and the panels stay empty.
    addSong(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("  1x:00 "), 1);
    TProp prop(w);
    prop.BitBtn2->click();
    ASSERT_EQ(prompter.texts(QStringLiteral("error")).size(), 1);
    EXPECT_EQ(prop.ListBox1->count(), 1);
    EXPECT_EQ(prop.Label6->text(), QString());
    EXPECT_EQ(w.catalogueTimeIndicator->text(), QString());
    // The error path must also enable the table's controls again, or the grid would stay frozen.
    EXPECT_FALSE(w.catalogue.tMp3->controlsDisabled());
}

TEST_F(PropertiesTest, AboutBoxShowsTheVersionAndBanner)
{
    Tmp3db& w = open();
    bool seen = false;
    whenModal(always, [&](QDialog* d) {
        auto* about = qobject_cast<TAboutBox*>(d);
        ASSERT_NE(about, nullptr);
        seen = true;
        EXPECT_EQ(about->windowTitle(), QStringLiteral("About"));
        EXPECT_EQ(about->Version->text(), QStringLiteral("Version 1.50"));
        EXPECT_TRUE(about->Version->font().bold());
        EXPECT_EQ(about->Image1->pixmap().size(), QSize(300, 60));
        EXPECT_TRUE(about->BitBtn1->isDefault());
    });
    w.aboutEntry->trigger();
    EXPECT_TRUE(seen);
}

TEST_F(PropertiesTest, StartUpRunsTheUpgradeFormOnAnOldCatalogue)
{
    {
        // The block ends the lives of db and q before removeDatabase, as Qt requires that no
        // object still uses a connection being removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "old");
        db.setDatabaseName(ProgramFolder() + QStringLiteral("mp3.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        q.exec(QStringLiteral(
            "CREATE TABLE mp3 (Title TEXT, Artist TEXT, \"Where\" TEXT, Path TEXT)"));
        q.exec(QStringLiteral("INSERT INTO mp3 VALUES ('One', 'A', 'CD', '/one.mp3')"));
        q.exec(QStringLiteral("INSERT INTO mp3 VALUES ('Two', 'B', 'CD', '/two.mp3')"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
    // A new-format file already lies in the folder when the upgrade starts; the last check expects
    // it to be gone afterwards.
    Table(ProgramFolder(), QStringLiteral("mp3new.db"), Catalogue::mp3Schema()).createTable();

    bool seen = false;
    // The form is modal while it still converts. Waiting for the title to change keeps the checks
    // from running halfway and from rejecting the form too early.
    whenModal([](QDialog* d) { return d->windowTitle() != QStringLiteral("Please wait..."); },
              [&](QDialog* d) {
                  auto* form = qobject_cast<Tupgrade*>(d);
                  ASSERT_NE(form, nullptr);
                  seen = true;
                  EXPECT_EQ(form->windowTitle(), QStringLiteral("Upgrade Successful"));
                  EXPECT_TRUE(form->BitBtn1->isVisible());
                  EXPECT_FALSE(form->ProgressBar1->isVisible());
                  EXPECT_EQ(form->ProgressBar1->maximum(), 2);
                  EXPECT_EQ(form->ProgressBar1->value(), 2);
              });
    // The upgrade runs inside the window's constructor, so the modal handler had to be armed
    // before this call.
    Tmp3db& w = open();
    EXPECT_TRUE(seen);
    EXPECT_EQ(prompter.texts(QStringLiteral("message")).size(), 1);
    EXPECT_TRUE(prompter.texts(QStringLiteral("error")).isEmpty());
    ASSERT_TRUE(w.catalogue.tMp3->active());
    EXPECT_EQ(w.catalogue.tMp3->recordCount(), 2);
    // The old table had 4 columns; the upgraded one has 12 and keeps both records.
    EXPECT_EQ(w.catalogue.tMp3->fieldDefCount(), 12);
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + QStringLiteral("mp3new.db")));
}

// The upgrade steps its form once per old record, far faster than a screen can show them.
TEST(UpgradeForm, TheBarMovesAtTheScreensPaceAndEndsFull)
{
    constexpr int records = 20000;
    Tupgrade form{QString()};
    form.setProgressMax(records);
    QSignalSpy moves(form.ProgressBar1, &QProgressBar::valueChanged);
    for (int i = 0; i < records; ++i)
        form.step();
    // 20000 steps may change the bar at most 60 times, yet the final value must be exact, so the
    // last step cannot be one that is skipped.
    EXPECT_LE(moves.count(), 60);
    EXPECT_EQ(form.ProgressBar1->value(), records);
}

} // namespace
} // namespace vantuna
