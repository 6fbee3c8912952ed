// The Import command of the main window: the dialog, the Location prompt and the run, with the
// records in the catalogue afterwards.

#include "app/mp3main.h"
#include "importrename/folderwalk.h"
#include "importrename/forms/uImpDlg.h"
#include "platform/filelisting.h"
#include "platform/widgets/filecontrols.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

#include <gtest/gtest.h>

#include <memory>

namespace vantuna {
namespace {

// Puts the same audio under three names, two in the root of a temporary tree and one in a
// subfolder. The list box therefore shows two files, while an import of the tree reaches three.
class ImportCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        start = QDir::currentPath();
        QFile source(QStringLiteral(VANTUNA_TEST_DATA "/lame_cbr128_plain.mp3"));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray audio = source.readAll();
        for (const char* name : {"Band - One.mp3", "Band - Two.mp3", "sub/Band - Three.mp3"}) {
            const QString p = tree.path() + u'/' + QLatin1String(name);
            QDir().mkpath(QFileInfo(p).path());
            QFile f(p);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(audio);
        }
        // The current folder has to change before the window is made: the test expects the two
        // root files in the list without choosing a folder.
        ASSERT_TRUE(QDir::setCurrent(tree.path()));
        window = std::make_unique<Tmp3db>();
        window->show();
    }
    void TearDown() override
    {
        // The window goes first, then the current folder moves out of the tree, which is deleted
        // later with the fixture's members.
        window.reset();
        QDir::setCurrent(start);
    }

    // Clicks Import; the dialog is answered by act.
    void runImport(std::function<void(TimportDlg&)> act)
    {
        // Queued before the click, because the click does not return until the dialog is closed.
        QTimer::singleShot(0, [act] {
            auto* dialog = qobject_cast<TimportDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
        });
        window->import->click();
    }

    test::TempProgramFolder folder;
    test::ScriptedPrompter prompts;
    QTemporaryDir tree;
    QString start;
    std::unique_ptr<Tmp3db> window;
};

TEST_F(ImportCommand, ImportsTheSelectionThenTheWholeTree)
{
    Tmp3db& w = *window;
    ASSERT_EQ(w.fileListBox->count(), 2);
    w.fileListBox->selectionModel()->select(w.fileListBox->fileModel()->index(1),
                                             QItemSelectionModel::Select);
    prompts.inputs = {QStringLiteral("GUI")};
    runImport([](TimportDlg& dlg) {
        EXPECT_TRUE(dlg.importSelection->isChecked());
        dlg.importButton->click();
    });
    EXPECT_EQ(w.catalogue.tMp3->recordCount(), 1);
    ASSERT_TRUE(w.catalogue.tMp3->locate({QStringLiteral("Title")}, {QStringLiteral("Two")}, 0));
    EXPECT_EQ(w.catalogue.tMp3Where->asString(), QStringLiteral("GUI"));
    EXPECT_EQ(w.fileListBox->selectedCount(), 0);
    EXPECT_FALSE(w.catalogue.tMp3->controlsDisabled());

    // Nothing selected: the dialog offers only the tree, which brings in the rest.
    prompts.inputs = {QStringLiteral("GUI")};
    runImport([](TimportDlg& dlg) {
        EXPECT_TRUE(dlg.importTree->isChecked());
        dlg.importButton->click();
    });
    EXPECT_EQ(w.catalogue.tMp3->recordCount(), 3);
    EXPECT_EQ(QDir::currentPath(), QDir(tree.path()).canonicalPath());
    EXPECT_EQ(w.ComboBoxDir->itemText(0), w.folderListBox->Directory());

    // Cancel starts nothing: no Location is asked.
    const size_t asked = prompts.shown.size();
    runImport([](TimportDlg& dlg) { dlg.cancelButton->click(); });
    EXPECT_EQ(prompts.shown.size(), asked);
}

// Another program stores the very record the run is about to post, before the run holds the
// file: the run stops there with the program's word on a refused post, not the engine's.
TEST_F(ImportCommand, RecordStoredElsewhereMeanwhileEndsTheRunWithTheSaveError)
{
    Tmp3db& w = *window;
    Table& t = *w.catalogue.tMp3;
    int posts = 0;
    t.beforePost = [&](Table& table) {
        if (++posts != 1)
            return;
        const QString name = QStringLiteral("import-race-other");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(table.filePath());
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            q.prepare(
                QStringLiteral("INSERT INTO mp3 (Title, Artist, \"Where\") VALUES (?, ?, ?)"));
            for (Field* f : {w.catalogue.tMp3Title, w.catalogue.tMp3Artist, w.catalogue.tMp3Where})
                q.addBindValue(f->asString());
            ASSERT_TRUE(q.exec());
        }
        QSqlDatabase::removeDatabase(name);
    };
    prompts.inputs = {QStringLiteral("GUI")};
    runImport([](TimportDlg& dlg) {
        EXPECT_TRUE(dlg.importTree->isChecked());
        QTest::mouseClick(dlg.importButton, Qt::LeftButton);
    });
    t.beforePost = nullptr;
    EXPECT_EQ(prompts.texts(QStringLiteral("message")),
              QStringList{QStringLiteral(
                  "Save Error.  Uniqueness violated - check for a possible duplicate")});
    EXPECT_EQ(prompts.texts(QStringLiteral("error")), QStringList());
    EXPECT_EQ(posts, 1);
    t.refresh();
    EXPECT_EQ(t.recordCount(), 1);
    EXPECT_FALSE(t.controlsDisabled());
}

// The run takes each file out of the selection as it goes; that is no click, so the counter and
// the buttons are not worked out again for every file, only once the list is read again.
TEST_F(ImportCommand, TheSelectionEmptiesWithoutAClickPerFile)
{
    Tmp3db& w = *window;
    QTest::mouseClick(w.selectAllButton, Qt::LeftButton);
    ASSERT_EQ(w.fileListBox->selectedCount(), 2);
    ASSERT_EQ(w.selectedCountIndicator->text(), QStringLiteral("2"));
    QSignalSpy clicks(w.fileListBox, &FileListBox::selectionClicked);
    prompts.inputs = {QStringLiteral("GUI")};
    runImport([](TimportDlg& dlg) {
        EXPECT_TRUE(dlg.importSelection->isChecked());
        QTest::mouseClick(dlg.importButton, Qt::LeftButton);
    });
    EXPECT_EQ(w.catalogue.tMp3->recordCount(), 2);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(w.fileListBox->selectedCount(), 0);
    EXPECT_TRUE(w.selectedCountIndicator->text().isEmpty());
    EXPECT_FALSE(w.infoButton->isEnabled()); // nothing selected
}

#ifdef Q_OS_UNIX
// A song whose name is no valid UTF-8 cannot be shown in the file list; importing from that
// folder says so at the end instead of losing it unseen.
TEST_F(ImportCommand, SelectionFromAFolderWithUnlistableNamesSaysSo)
{
    const QByteArray bad = QFile::encodeName(tree.path()) + "/Caf\xe9 - Old.mp3";
    FILE* f = std::fopen(bad.constData(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    Tmp3db& w = *window;
    w.fileListBox->Reread();
    ASSERT_EQ(w.fileListBox->count(), 2);
    QTest::mouseClick(w.fileListBox->viewport(), Qt::LeftButton, {},
                      w.fileListBox->visualRect(w.fileListBox->fileModel()->index(0)).center());
    ASSERT_EQ(w.fileListBox->selectedCount(), 1);
    prompts.inputs = {QStringLiteral("GUI")};
    runImport([](TimportDlg& dlg) {
        EXPECT_TRUE(dlg.importSelection->isChecked());
        QTest::mouseClick(dlg.importButton, Qt::LeftButton);
    });
    EXPECT_EQ(w.catalogue.tMp3->recordCount(), 1);
    EXPECT_EQ(prompts.texts(QStringLiteral("message")),
              QStringList{QStringLiteral("1 name that is not valid UTF-8 was passed over, in %1")
                              .arg(WithClosingSeparator(w.folderListBox->Directory()))});
}
#endif

} // namespace
} // namespace vantuna
