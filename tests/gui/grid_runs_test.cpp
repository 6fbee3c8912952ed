// The grid of the main window through the runs that change many records: it stays still while
// they work and is reloaded once at their end, on the run's current record.

#include "app/mp3main.h"
#include "importrename/forms/uImpDlg.h"
#include "outputs/vnt.h"
#include "platform/guards.h"
#include "platform/widgets/dbgrid.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vantuna {
namespace {

constexpr int Songs = 200;

class GridThroughARun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        start = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(tree.path()));
        window = std::make_unique<Tmp3db>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        QDir::setCurrent(start);
    }

    Tmp3db& w() { return *window; }
    Table& table() { return *w().catalogue.tMp3; }
    QAbstractItemModel* model() { return w().catalogueGrid->model(); }

    // Songs songs in ten folders of the tree, each a real MP3 file.
    void makeTree()
    {
        QFile source(QStringLiteral(VANTUNA_TEST_DATA "/lame_cbr128_plain.mp3"));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray audio = source.readAll();
        for (int i = 0; i < Songs; ++i) {
            const QString folder = tree.path() + QStringLiteral("/cd%1").arg(i % 10);
            QDir().mkpath(folder);
            QFile f(folder +
                    QStringLiteral("/Band %1 - Song %2.mp3").arg(i % 7).arg(i, 3, 10, QChar(u'0')));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(audio);
        }
    }

    // Songs records, every other one under the Location "old", the rest under "kept".
    void addSongs()
    {
        for (int i = 0; i < Songs; ++i) {
            table().append();
            w().catalogue.tMp3Artist->setAsString(QStringLiteral("Artist %1").arg(i % 7));
            w().catalogue.tMp3Title->setAsString(QStringLiteral("Title %1").arg(i));
            w().catalogue.tMp3Where->setAsString(i % 2 ? QStringLiteral("old")
                                                       : QStringLiteral("kept"));
            table().post();
        }
    }

    // Runs act, counting the grid's reloads and the positions the table counts meanwhile.
    void countDuring(const std::function<void()>& act)
    {
        QSignalSpy spy(model(), &QAbstractItemModel::modelReset);
        const qint64 before = table().positionCounts();
        act();
        resets = int(spy.count());
        positions = table().positionCounts() - before;
    }

    void expectTheGridOnTheCurrentRecord()
    {
        EXPECT_FALSE(table().controlsDisabled());
        EXPECT_EQ(model()->rowCount(), table().recordCount());
        if (table().isEmpty())
            return;
        const int row = int(table().recNo());
        DBGrid* grid = w().catalogueGrid;
        EXPECT_EQ(grid->currentIndex().row(), row);
        const QModelIndexList selected = grid->selectionModel()->selectedIndexes();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.first().row(), row);
        const int artist = grid->columnOfField(QStringLiteral("Artist"));
        EXPECT_EQ(model()->index(row, artist).data().toString(),
                  w().catalogue.tMp3Artist->asString());
    }

    test::TempProgramFolder folder;
    test::ScriptedPrompter prompts;
    QTemporaryDir tree;
    QString start;
    std::unique_ptr<Tmp3db> window;
    int resets = 0;
    qint64 positions = 0;
};

TEST_F(GridThroughARun, AFolderTreeImportReloadsTheGridOnceAndCountsNoPositionPerFile)
{
    makeTree();
    // Some records before the run, so that the imported ones land among them.
    addSongs();
    table().first();
    w().catalogueTimeIndicator->setText(QStringLiteral("1:00:00"));
    prompts.inputs = {QStringLiteral("GUI")};
    // Every file remembers its folder; the retained-folder list changes only with a new folder.
    QSignalSpy folderLists(w().ComboBoxDir->model(), &QAbstractItemModel::rowsInserted);
    countDuring([&] {
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<TimportDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QTest::mouseClick(dialog->importTree, Qt::LeftButton);
            QTest::mouseClick(dialog->importButton, Qt::LeftButton);
        });
        QTest::mouseClick(w().import, Qt::LeftButton);
    });
    ASSERT_EQ(table().recordCount(), 2 * Songs);
    EXPECT_EQ(resets, 1);
    EXPECT_LE(positions, 1);
    EXPECT_LE(folderLists.count(), 11); // the tree's root and its ten folders at most
    expectTheGridOnTheCurrentRecord();
    // The posts made the totals stale.
    EXPECT_TRUE(w().catalogueTimeIndicator->text().isEmpty());
}

TEST_F(GridThroughARun, EachRunOverManyRecordsReloadsTheGridOnce)
{
    const QString vnt = tree.path() + QStringLiteral("/in.vnt");
    {
        QFile f(vnt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        char record[VntRecordSize];
        for (int i = 0; i < Songs; ++i) {
            EncodeVntRecord(QStringLiteral("Vnt %1").arg(i % 7), QStringLiteral("Song %1").arg(i),
                            record);
            f.write(record, VntRecordSize);
        }
    }
    const struct
    {
        const char* name;
        std::function<void()> run;
        qint64 records; // afterwards
    } cases[] = {
        {"Import Vnt",
         [&] {
             prompts.files = {vnt};
             prompts.inputs = {QStringLiteral("friend")};
             w().importVntEntry->trigger();
         },
         2 * Songs},
        {"Replace Location",
         [&] {
             prompts.inputs = {QStringLiteral("old"), QStringLiteral("new")};
             w().replaceLocationEntry->trigger();
         },
         Songs},
        {"Delete Location",
         [&] {
             prompts.inputs = {QStringLiteral("old")};
             QTest::mouseClick(w().deleteLocationButton, Qt::LeftButton);
         },
         Songs / 2},
        {"KILL",
         [&] {
             prompts.inputs = {QStringLiteral("KILL")};
             QTest::mouseClick(w().emptyCatalogueButton, Qt::LeftButton);
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        addSongs();
        table().first();
        countDuring(c.run);
        EXPECT_TRUE(prompts.texts(QStringLiteral("error")).isEmpty());
        EXPECT_EQ(table().recordCount(), c.records);
        EXPECT_EQ(resets, 1);
        EXPECT_LE(positions, 1);
        expectTheGridOnTheCurrentRecord();
        // The next case starts from an empty catalogue.
        prompts.inputs = {QStringLiteral("KILL")};
        QTest::mouseClick(w().emptyCatalogueButton, Qt::LeftButton);
        ASSERT_EQ(table().recordCount(), 0);
    }
}

// The window system may ask for a repaint while a run works: the grid paints what it showed
// before, and the table counts no position for it.
TEST_F(GridThroughARun, ARepaintWhileARunWorksAsksTheTableNothing)
{
    addSongs();
    table().first();
    const QString firstArtist = model()->index(0, 0).data().toString();
    {
        ControlsGuard suspended(table());
        // A run that looked a record up and inserts before it, as an import does.
        ASSERT_TRUE(table().locate({QStringLiteral("Title")}, {QStringLiteral("Title 150")}, 0));
        table().insert();
        w().catalogue.tMp3Artist->setAsString(QStringLiteral("Run"));
        const qint64 before = table().positionCounts();
        w().catalogueGrid->viewport()->repaint();
        EXPECT_EQ(table().positionCounts(), before);
        EXPECT_EQ(model()->rowCount(), Songs);
        EXPECT_EQ(model()->index(0, 0).data().toString(), firstArtist);
        table().cancel();
    }
    expectTheGridOnTheCurrentRecord();
    EXPECT_EQ(w().catalogue.tMp3Title->asString(), QStringLiteral("Title 150"));
}

} // namespace
} // namespace vantuna
