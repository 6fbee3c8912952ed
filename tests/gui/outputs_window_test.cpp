// Print Preview and Decode from the main window, their dialogs answered as a user would.

#include "app/mp3main.h"
#include "outputs/forms/decodewhere.h"
#include "platform/filelisting.h"
#include "platform/shell.h"
#include "platform/widgets/filecontrols.h"
#include "platform/widgets/shellopener.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vantuna {
namespace {

// Runs answer on the next modal dialog of type T once it is shown.
template <class T> void whenModal(std::function<void(T&)> answer)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            answer(*dialog);
        }
    });
    poll->start(20);
}

void copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
}

class OutputsWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        startFolder = QDir::currentPath();
        window = std::make_unique<Tmp3db>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        QDir::setCurrent(startFolder);
    }
    void addSong(const QString& title, const QString& artist, const QString& where)
    {
        window->catalogue.tMp3->append();
        window->catalogue.tMp3Title->setAsString(title);
        window->catalogue.tMp3Artist->setAsString(artist);
        window->catalogue.tMp3Where->setAsString(where);
        window->catalogue.tMp3->post();
    }
    void setSetup(const char* field, const QString& value)
    {
        window->catalogue.tSetup->edit();
        window->catalogue.tSetup->fieldByName(QLatin1String(field))->setAsString(value);
        window->catalogue.tSetup->post();
    }
    // The preview that PrintPreview1Click opens, closed at once: its page count.
    int previewPages(const QString& location)
    {
        prompter.inputs.push_back(location);
        int pages = -1;
        whenModal<QPrintPreviewDialog>([&pages](QPrintPreviewDialog& dialog) {
            auto* widget = dialog.findChild<QPrintPreviewWidget*>();
            QTest::qWait(50);
            pages = widget ? widget->pageCount() : -2;
            dialog.reject();
        });
        window->printPreviewClick();
        return pages;
    }

    test::TempProgramFolder folder;
    test::ScriptedPrompter prompter;
    std::unique_ptr<Tmp3db> window;
    QString startFolder;
};

TEST_F(OutputsWindow, PrintPreviewAsksForALocationAndKeepsTheAnswer)
{
    for (int i = 0; i < 70; ++i)
        addSong(QStringLiteral("Song %1").arg(i), QStringLiteral("Artist"),
                i < 60 ? QStringLiteral("cd1") : QStringLiteral("cd 2"));
    setSetup("PrintF", QStringLiteral("21"));
    // 70 rows: 56 on the first page, 14 and the summary on the second.
    EXPECT_EQ(previewPages(QString()), 2);
    EXPECT_EQ(
        prompter.texts(QStringLiteral("input")),
        QStringList({QStringLiteral("Limit to Location|Location value (leave blank for all):")}));
    EXPECT_EQ(previewPages(QStringLiteral("cd 2")), 1);
    EXPECT_EQ(window->LocationValue, QStringLiteral("cd 2"));

    // Cancel empties the Location and shows nothing.
    bool shown = false;
    whenModal<QPrintPreviewDialog>([&shown](QPrintPreviewDialog& d) {
        shown = true;
        d.reject();
    });
    window->printPreviewClick();
    QTest::qWait(100);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(window->LocationValue.isEmpty());
}

TEST_F(OutputsWindow, DecodeWhereShowsThePanelFolderAndFollowsTheFolderList)
{
    QTemporaryDir dir;
    const QString top = normalizeFolder(dir.path());
    ASSERT_TRUE(QDir(top).mkdir(QStringLiteral("wav out")));
    const QString before = QDir::currentPath();
    struct Case
    {
        bool ok;
        QString expected;
    };
    for (const Case& c : {Case{true, joinPath(top, QStringLiteral("wav out"))}, Case{false, {}}}) {
        whenModal<TDecodeWhere>([&](TDecodeWhere& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Decode to Path?"));
            EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), top);
            d.folderList->setDirectory(joinPath(top, QStringLiteral("wav out")));
            EXPECT_EQ(d.pathEdit->text(), joinPath(top, QStringLiteral("wav out")));
            if (c.ok)
                d.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
            else
                QTest::keyClick(&d, Qt::Key_Escape);
        });
        DecodeWhereDialogAsker asker(window.get());
        EXPECT_EQ(asker.askDecodeTarget(top), c.expected);
        // Browsing in the dialog leaves the current folder alone.
        EXPECT_EQ(QDir::currentPath(), before);
    }
}

// The bundled decoder started for real on a name full of shell characters: the file is decoded
// and nothing in its name runs.
TEST_F(OutputsWindow, DecodeRunsTheBundledDecoderOnAnyName)
{
    QTemporaryDir dir;
    const QString top = normalizeFolder(dir.path());
    const QString decoderFolder = joinPath(top, QStringLiteral("dec $(id)"));
    const QString music = joinPath(top, QStringLiteral("music; `touch Y`"));
    const QString out = joinPath(top, QStringLiteral("wav 'out'"));
    for (const QString& f : {decoderFolder, music, out})
        ASSERT_TRUE(QDir().mkpath(f));
    const QString decoder = joinPath(decoderFolder, QStringLiteral("l3dec"));
    copyFile(QStringLiteral(VANTUNA_L3DEC), decoder);
    const QStringList names = {QStringLiteral("a; touch X $(id).mp3"),
                               QStringLiteral("b \"quoted\" & more.mp3"),
                               QStringLiteral("c plain.mp3")};
    for (const QString& name : names)
        copyFile(QStringLiteral(VANTUNA_TEST_DATA "/lame_cbr128_plain.mp3"), joinPath(music, name));
    setSetup("Decoder", decoder);
    setSetup("DecSw", QString());
    window->folderListBox->setDirectory(music);
    window->fileListBox->Reread();
    // The first and the last: the one between is left alone.
    QItemSelectionModel* selection = window->fileListBox->selectionModel();
    QAbstractItemModel* model = window->fileListBox->model();
    ASSERT_EQ(model->rowCount(), 3);
    selection->select(model->index(0, 0), QItemSelectionModel::Select);
    selection->select(model->index(2, 0), QItemSelectionModel::Select);

    const ShellOpener previous = setShellOpener(&DesktopShellOpen);
    whenModal<TDecodeWhere>([&](TDecodeWhere& d) {
        d.folderList->setDirectory(out);
        d.okButton->click();
    });
    window->decodeClick();
    const QString first = joinPath(out, QStringLiteral("a; touch X $(id).wav"));
    const QString last = joinPath(out, QStringLiteral("c plain.wav"));
    for (int waited = 0;
         waited < 20000 && !(QFileInfo(first).size() > 44 && QFileInfo(last).size() > 44);
         waited += 50)
        QTest::qWait(50);
    setShellOpener(previous);

    EXPECT_GT(QFileInfo(first).size(), 1000);
    EXPECT_GT(QFileInfo(last).size(), 1000);
    EXPECT_FALSE(QFileInfo::exists(joinPath(out, QStringLiteral("b \"quoted\" & more.wav"))));
    EXPECT_EQ(window->DecodeTargetFolder, out);
    EXPECT_EQ(QDir::currentPath(), decoderFolder);
    // No command hidden in a name ran anywhere.
    for (const QString& f : {top, decoderFolder, music, out, startFolder})
        for (const char* made : {"X", "Y"})
            EXPECT_FALSE(QFileInfo::exists(joinPath(f, QLatin1String(made)))) << f.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(OutputsWindow, DecodeWithoutADecoderSaysSo)
{
    setSetup("Decoder", QStringLiteral("/nowhere/l3dec"));
    bool asked = false;
    whenModal<TDecodeWhere>([&asked](TDecodeWhere& d) {
        asked = true;
        d.reject();
    });
    window->decodeClick();
    QTest::qWait(100);
    EXPECT_FALSE(asked);
    EXPECT_EQ(
        prompter.texts(QStringLiteral("message")),
        QStringList({QStringLiteral("L3Dec not found, or not setup.  Check the Setup again")}));
}

} // namespace
} // namespace vantuna
