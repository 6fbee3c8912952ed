/*
 * Runs the catalogue's start-up on real files in a temporary program folder: creating what is
 * missing, opening the tables, then the start-up order with its five retained folders. Each test
 * takes these steps in that order and goes only as far as it needs. A second Catalogue on the same
 * folder stands for the next run of the program, so what it reads has been through the disk. The
 * fixture also supplies three folders that exist, to set against names that lead nowhere.
 */
#include "catalogue/catalogue.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace vantuna;

namespace {

class CatalogueStartUp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The current folder belongs to the whole process, so it is kept here and put back in
        // TearDown; otherwise a move made during start-up would reach the tests that follow.
        startFolder = QDir::currentPath();
        for (int i = 0; i < 3; ++i) {
            const QString f = scratch.path() + QStringLiteral("/music%1").arg(i);
            QDir().mkpath(f);
            folders << f;
        }
    }
    void TearDown() override { QDir::setCurrent(startFolder); }

    // A first run, the settings record as given, then a restart through start-up.
    QStringList restartWith(const QStringList& ld)
    {
        {
            // The inner block ends the first catalogue before the second one opens the same files.
            Catalogue first(folder.path());
            first.CreateMissingFiles();
            first.OpenTables();
            // No StartUpOrder has run, so the table is still empty; edit() and post() here must
            // yield the one record that the restart counts.
            first.tSetup->edit();
            // value(i) gives an empty string past the end of the list, so a list shorter than five
            // leaves the last folders empty.
            for (int i = 0; i < 5; ++i)
                first.retainedFolderFields()[i]->setAsString(ld.value(i));
            first.tSetup->post();
        }
        Catalogue again(folder.path());
        again.CreateMissingFiles();
        again.OpenTables();
        again.StartUpOrder();
        // Start-up has to change the record that is there, not add a second, and must leave no
        // edit unposted.
        EXPECT_EQ(again.tSetup->recordCount(), 1);
        EXPECT_EQ(again.tSetup->state(), DataSetState::Browse);
        return again.RetainedFolders();
    }

    test::TempProgramFolder folder;
    QTemporaryDir scratch;
    QStringList folders;
    QString startFolder;
};

TEST_F(CatalogueStartUp, FirstRunCreatesTheFolderTablesAndTemplate)
{
    Catalogue c(folder.path());
    c.CreateMissingFiles();
    for (const char* name : {"mp3.db", "setup.db", "undoRen.db"})
        EXPECT_TRUE(QFileInfo::exists(folder.path() + QLatin1String(name))) << name;
    QFile t(folder.path() + QStringLiteral("template"));
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), QByteArray("artist - title\r\n"));
    c.OpenTables();
    EXPECT_TRUE(c.tMp3->isEmpty());
    // CreateMissingFiles makes the table without a record; that comes with StartUpOrder.
    EXPECT_TRUE(c.tSetup->isEmpty());
    EXPECT_FALSE(c.tUndoRen->active());
    EXPECT_EQ(c.tMp3->fieldDefCount(), 12);
    EXPECT_EQ(c.tSetup->fieldDefCount(), 16);
}

TEST_F(CatalogueStartUp, ExistingFilesAreLeftAsTheyAre)
{
    {
        Catalogue c(folder.path());
        c.CreateMissingFiles();
        c.OpenTables();
        c.tMp3->insert();
        c.tMp3Artist->setAsString(QStringLiteral("Kept"));
        c.tMp3->post();
    }
    QFile t(folder.path() + QStringLiteral("template"));
    // WriteOnly empties the file first, so the default line is gone and only the new one remains.
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("title by artist\r\n");
    t.close();
    Catalogue c(folder.path());
    c.CreateMissingFiles();
    c.OpenTables();
    EXPECT_EQ(c.tMp3->recordCount(), 1);
    EXPECT_EQ(c.tMp3Artist->asString(), QStringLiteral("Kept"));
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), QByteArray("title by artist\r\n"));
}

TEST_F(CatalogueStartUp, ATableThatIsNoTableIsReportedAndLeftAsItIs)
{
    QDir().mkpath(folder.path());
    // The file exists, so CreateMissingFiles passes over it and the refusal has to come from
    // OpenTables.
    const QByteArray junk(3000, 'x');
    QFile file(folder.path() + QStringLiteral("mp3.db"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(junk);
    file.close();
    Catalogue c(folder.path());
    c.CreateMissingFiles();
    EXPECT_THROW(c.OpenTables(), TableError);
    EXPECT_FALSE(c.tMp3->active());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), junk);
}

TEST_F(CatalogueStartUp, EmptySettingsTableGainsItsOneRecord)
{
    Catalogue c(folder.path());
    c.CreateMissingFiles();
    c.OpenTables();
    c.StartUpOrder();
    EXPECT_EQ(c.tSetup->recordCount(), 1);
    EXPECT_EQ(c.RetainedFolders(), QStringList(5, QString()));
    EXPECT_EQ(c.SortColumn, colArtist);
    EXPECT_EQ(c.tMp3->indexName(), QStringLiteral("i_Artist"));
    EXPECT_TRUE(c.SearchText.isEmpty());
}

TEST_F(CatalogueStartUp, RetainedFoldersThatCannotBeEnteredAreBlankedInPlace)
{
    const QString gone = scratch.path() + QStringLiteral("/gone");
    const QString a = folders[0], b = folders[1], c = folders[2];
    struct Case
    {
        // In the second case only place 1 goes blank: the later folders do not move up, and the
        // folder listed twice stays twice.
        QStringList before;
        QStringList after;
    } cases[] = {
        {{gone, gone, gone, gone, gone}, QStringList(5, QString())},
        {{a, gone, b, c, a}, {a, QString(), b, c, a}},
        {{QString(), a, QString(), b, gone}, {QString(), a, QString(), b, QString()}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(restartWith(k.before), k.after);
}

TEST_F(CatalogueStartUp, RememberFolderShiftsNewestFirstAndKeepsListedOnes)
{
    Catalogue cat(folder.path());
    cat.CreateMissingFiles();
    cat.OpenTables();
    cat.StartUpOrder();
    const QStringList names = {QStringLiteral("/m/1"), QStringLiteral("/m/2"),
                               QStringLiteral("/m/3"), QStringLiteral("/m/4"),
                               QStringLiteral("/m/5")};
    for (const QString& n : names)
        cat.RememberFolder(n);
    EXPECT_EQ(cat.RetainedFolders(),
              (QStringList{names[4], names[3], names[2], names[1], names[0]}));
    // Already listed anywhere: nothing moves.
    cat.RememberFolder(names[0]);
    // This name stands second in the list, and using it again does not bring it to the front.
    cat.RememberFolder(names[3]);
    EXPECT_EQ(cat.RetainedFolders(),
              (QStringList{names[4], names[3], names[2], names[1], names[0]}));
    // Letter case counts: a new entry, and the oldest drops out.
    cat.RememberFolder(QStringLiteral("/M/1"));
    EXPECT_EQ(cat.RetainedFolders(),
              (QStringList{QStringLiteral("/M/1"), names[4], names[3], names[2], names[1]}));
    // What was posted is on disk for the next run.
    Catalogue next(folder.path());
    // StartUpOrder is left out because it blanks folders that cannot be entered, and these names
    // are not folders the test made.
    next.OpenTables();
    EXPECT_EQ(next.RetainedFolders().first(), QStringLiteral("/M/1"));
}

} // namespace
