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
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

#include <gtest/gtest.h>

#include <memory>

namespace vantuna {
namespace {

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
        ASSERT_TRUE(QDir::setCurrent(tree.path()));
        window = std::make_unique<Tmp3db>();
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        QDir::setCurrent(start);
    }

    // Clicks Import; the dialog is answered by act.
    void runImport(std::function<void(TimportDlg&)> act)
    {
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
