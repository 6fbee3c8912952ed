/*
 * Drives the main window's commands for playing, writing playlists, exporting and importing, then
 * checks the files on disk, the prompts shown and the catalogue. The fixture replaces the shell
 * opener with one that only records file names, and puts the global state back after the window is
 * gone. Tests set the scripted answers before they trigger a button or menu entry, because the
 * command asks while it runs; an input prompt with no answer left counts as cancelled. The save
 * dialog test uses a real QtPrompter instead and steers its dialog from a timer.
 */
#include "app/mp3main.h"

#include "outputs/playlists.h"
#include "outputs/vnt.h"
#include "platform/filelisting.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "platform/widgets/application.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/filecontrols.h"
#include "platform/widgets/qtprompter.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace vantuna {
namespace {

// A file that cannot be opened reads as empty, the same as an empty file. Tests that care whether
// a file is there ask QFileInfo::exists instead.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The main window over a fresh program folder, its file panel on a folder of songs; prompts
// answered by script, the shell recorded.
class OutputsWindowTest : public ::testing::Test
{
protected:
    // The opener and the CD-ROM override are set before the window is built, so the window never
    // runs without them.
    void SetUp() override
    {
        m_startFolder = QDir::currentPath();
        folder = normalizeFolder(music.path());
        // The names cover a space and a non-ASCII letter, which the playlist tests expect back
        // unchanged as UTF-8. Their alphabetical order gives the row numbers used below: a.mp3 is
        // row 0 and d.mp3 is row 3.
        for (const char* name : {"a.mp3", "b b.mp3", "c\u00e9.mp3", "d.mp3"}) {
            QFile f(path(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // The opener is global and captures this fixture, so the previous one is kept and must be
        // put back before the fixture dies.
        m_previousOpener = setShellOpener([this](const QString& file, const QStringList&,
                                                 const QString&, int) { opened << file; });
        setCdRomOverride(false);
        window = std::make_unique<Tmp3db>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        w().folderListBox->setDirectory(folder);
    }
    void TearDown() override
    {
        // The window goes first, while the opener and override it was built under are still in
        // place. The current folder is restored as well, because it belongs to the whole process
        // and would carry over into later tests.
        window.reset();
        setCdRomOverride(std::nullopt);
        setShellOpener(std::move(m_previousOpener));
        QDir::setCurrent(m_startFolder);
    }

    Tmp3db& w() { return *window; }
    QString path(const char* name) const { return joinPath(folder, QString::fromUtf8(name)); }
    // Selects rows with real Ctrl-clicks after clearing the selection. The rows must differ from
    // one another: a second Ctrl-click on a row would deselect it and the final count would not
    // match.
    void select(std::initializer_list<int> rows)
    {
        FileListBox* list = w().fileListBox;
        list->clearSelection();
        for (int row : rows) {
            const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
            // An item view takes its mouse events on the viewport, and visualRect is in viewport
            // coordinates, so the click goes there and not to the list itself.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
        }
        ASSERT_EQ(list->selectedCount(), qsizetype(rows.size()));
    }
    void addSong(const QString& artist, const QString& title, const QString& where)
    {
        w().catalogue.tMp3->append();
        w().catalogue.tMp3Artist->setAsString(artist);
        w().catalogue.tMp3Title->setAsString(title);
        w().catalogue.tMp3Where->setAsString(where);
        w().catalogue.tMp3->post();
    }
    QString outFile(const QString& name) const { return scratch.filePath(name); }

    // These members are built before SetUp runs, so the program folder and the scripted prompter
    // are in place by the time the window is created.
    test::TempProgramFolder program;
    test::ScriptedPrompter prompts;
    QTemporaryDir music;
    QTemporaryDir scratch;
    QString folder;
    QStringList opened;
    std::unique_ptr<Tmp3db> window;

private:
    ShellOpener m_previousOpener;
    QString m_startFolder;
};

TEST_F(OutputsWindowTest, PlayOpensOneFileOrTheTemporaryListErasedAtClose)
{
    const QString temporary = ProgramFolder() + QStringLiteral("$$$PL.m3u");
    // One selected file is handed to the opener directly, and no temporary list is written.
    select({1});
    w().playButton->click();
    EXPECT_EQ(opened, QStringList{path("b b.mp3")});
    EXPECT_FALSE(QFileInfo::exists(temporary));

    // With three files the opener gets a list instead. Row 1 is left out, so the list also shows
    // that the rows are taken from the selection and not from the whole folder.
    select({0, 2, 3});
    w().playEntry->trigger();
    EXPECT_EQ(opened.last(), temporary);
    EXPECT_EQ(QString::fromUtf8(readAll(temporary)),
              path("a.mp3") + QStringLiteral("\r\n") + path("c\u00e9.mp3") +
                  QStringLiteral("\r\n") + path("d.mp3") + QStringLiteral("\r\n"));

    // A double-click plays the item clicked.
    FileListBox* list = w().fileListBox;
    const QPoint at = list->visualRect(list->model()->index(3, 0)).center();
    // A real double-click begins with an ordinary click. Without Ctrl it makes row 3 the clicked
    // item, after three rows were selected above.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(opened.last(), path("d.mp3"));

    // The list has to outlive the play command, since the player reads it later; it was still
    // readable above and goes only when the window closes.
    w().close();
    EXPECT_FALSE(QFileInfo::exists(temporary));
}

TEST_F(OutputsWindowTest, WritePlaylistWritesTheChosenTypeAndKeepsIt)
{
    // Row 2 is skipped on purpose: the pls entries must still be numbered 1, 2, 3, with d.mp3 from
    // row 3 written as File3.
    select({0, 1, 3});
    const QString pls = outFile(QStringLiteral("list.pls"));
    prompts.files = {pls};
    w().writePlaylistButton->click();
    EXPECT_EQ(prompts.texts(QStringLiteral("save")), QStringList{QStringLiteral("Save Playlist")});
    EXPECT_EQ(QString::fromUtf8(readAll(pls)),
              QStringLiteral("[playlist]\r\nFile1=") + path("a.mp3") +
                  QStringLiteral("\r\nFile2=") + path("b b.mp3") + QStringLiteral("\r\nFile3=") +
                  path("d.mp3") + QStringLiteral("\r\nNumberOfEntries=3\r\n"));

    const QString m3u = outFile(QStringLiteral("list.m3u"));
    prompts.files = {m3u};
    // Stands for the user picking another type in the save dialog; the first save above went out
    // as pls without any pick.
    prompts.fileTypes = {int(PlaylistType::M3u)};
    w().writePlaylistEntry->trigger();
    const QByteArray lines = (path("a.mp3") + QStringLiteral("\r\n") + path("b b.mp3") +
                              QStringLiteral("\r\n") + path("d.mp3") + QStringLiteral("\r\n"))
                                 .toUtf8();
    EXPECT_EQ(readAll(m3u), lines);
    // The next use starts on the type chosen last.
    const QString again = outFile(QStringLiteral("again"));
    // The name has no extension, so the m3u lines written to it cannot have been chosen by the
    // file name; they follow the kept type.
    prompts.files = {again};
    w().writePlaylistButton->click();
    EXPECT_EQ(readAll(again), lines);
    EXPECT_EQ(w().SavePL.FilterIndex, int(PlaylistType::M3u));
}

// Picks a file type in the save dialog as a user does, types a bare name and saves.
QString saveWithType(int startType, int pickedType, const QString& folder, int& chosen)
{
    // saveFileOfType blocks until its dialog closes, so the steering code is queued first and runs
    // inside the dialog's own event loop. The lambda copies what it uses.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // These are the object names Qt gives to the widgets of its own file dialog; a native
        // dialog would not have them.
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(types, nullptr);
        ASSERT_NE(name, nullptr);
        // By keys, as a user picks a type.
        while (types->currentIndex() != pickedType)
            QTest::keyClick(types, types->currentIndex() < pickedType ? Qt::Key_Down : Qt::Key_Up);
        name->setText(QStringLiteral("mylist"));
        // accept is protected in QFileDialog, so it is invoked by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QtPrompter prompter;
    // chosen goes in as the type the dialog starts on and comes back as the type the user left it
    // on.
    chosen = startType;
    return prompter.saveFileOfType(QStringLiteral("Save Playlist"), PlaylistFilter,
                                   {PlaylistExtension(0), PlaylistExtension(1)}, chosen, folder);
}

TEST_F(OutputsWindowTest, SaveDialogGivesTheExtensionOfTheChosenType)
{
    // One case moves down, one moves up, and the last leaves the type alone, where the extension
    // must be added although nothing was picked.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 0}, {0, 0}};
    for (auto [start, picked] : cases) {
        // The trace number holds both types: start 1 with pick 0 shows as 10, start 0 with pick 1
        // as 1.
        SCOPED_TRACE(start * 10 + picked);
        int chosen = -1;
        const QString file = saveWithType(start, picked, scratch.path(), chosen);
        EXPECT_EQ(chosen, picked);
        EXPECT_EQ(QFileInfo(file).fileName(),
                  QStringLiteral("mylist.") + PlaylistExtension(picked));
    }
}

TEST_F(OutputsWindowTest, ExportMenuItemsAskAndWrite)
{
    // Both fields hold characters with a meaning in HTML, for the export check below. The two
    // Locations let the limit be tested.
    addSong(QStringLiteral("Tom & Jerry"), QStringLiteral("<b>&"), QStringLiteral("cd1"));
    addSong(QStringLiteral("Other"), QStringLiteral("Song"), QStringLiteral("cd2"));

    const QString txt = outFile(QStringLiteral("out.txt"));
    prompts.files = {txt};
    w().exportAsciiEntry->trigger();
    // Two songs give three line ends, one more than there are records.
    EXPECT_EQ(QString::fromUtf8(readAll(txt)).count(QStringLiteral("\r\n")), 3);

    // Cancel at the Location prompt: nothing written, the shared Location emptied.
    w().LocationValue = QStringLiteral("before");
    w().exportHtmlEntry->trigger();
    EXPECT_TRUE(w().LocationValue.isEmpty());
    const QString html = outFile(QStringLiteral("out.htm"));
    prompts.inputs = {QStringLiteral("cd1")};
    prompts.files = {html};
    w().exportHtmlEntry->trigger();
    EXPECT_EQ(w().LocationValue, QStringLiteral("cd1"));
    // Parsing the page as HTML tests the escaping: a raw <b> would be read as a tag and be missing
    // from the plain text, while an escaped one comes back as typed.
    QTextDocument page;
    page.setHtml(QString::fromUtf8(readAll(html)));
    const QString shown = page.toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("<b>&"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Tom & Jerry")));
    EXPECT_FALSE(shown.contains(QStringLiteral("Other")));

    const QString vnt = outFile(QStringLiteral("out.vnt"));
    prompts.files = {vnt};
    w().exportVntEntry->trigger();
    // Both songs are written although LocationValue is still cd1, so this export is not limited to
    // a Location. The exact size also shows that the file holds records and nothing else.
    EXPECT_EQ(readAll(vnt).size(), 2 * VntRecordSize);
    // Read back under another Location: both are present already.
    prompts.files = {vnt};
    prompts.inputs = {QStringLiteral("friend")};
    w().importVntEntry->trigger();
    EXPECT_EQ(w().catalogue.tMp3->recordCount(), 2);
    // The Location typed for the import does not replace the one shared by the limited outputs.
    EXPECT_EQ(w().LocationValue, QStringLiteral("cd1"));
    // The order is that of the commands: the cancelled HTML export, the finished one, then the
    // import. The ASCII and vnt exports ask for no Location.
    EXPECT_EQ(
        prompts.texts(QStringLiteral("input")),
        (QStringList{QStringLiteral("Limit to Location|Location value (leave blank for all):"),
                     QStringLiteral("Limit to Location|Location value (leave blank for all):"),
                     QStringLiteral("Location|Enter Location (eg. cd 1; volume 3; drive D)?")}));
    // Save HTML appears once, because the cancelled export stopped before it asked for a file
    // name.
    EXPECT_EQ(prompts.texts(QStringLiteral("save")),
              (QStringList{QStringLiteral("Save ASCII"), QStringLiteral("Save HTML"),
                           QStringLiteral("Export vnt")}));
    EXPECT_EQ(prompts.texts(QStringLiteral("open")), QStringList{QStringLiteral("Import vnt")});
    EXPECT_FALSE(w().catalogue.tMp3->controlsDisabled());
}

TEST_F(OutputsWindowTest, ImportedSongsShowInTheGridUnderTheirLocation)
{
    const QString vnt = outFile(QStringLiteral("in.vnt"));
    {
        // The inner block closes the file, so its content is flushed to disk before the import
        // reads it.
        QFile f(vnt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        char record[VntRecordSize];
        EncodeVntRecord(QStringLiteral("Björk"), QStringLiteral("Jóga"), record);
        f.write(record, VntRecordSize);
        // These four bytes are no whole record, so the import fails after one good record.
        f.write("tail");
    }
    prompts.files = {vnt};
    prompts.inputs = {QStringLiteral("from anna")};
    QAbstractItemModel* grid = w().catalogueGrid->model();
    ASSERT_NE(grid, nullptr);
    // The grid reloads once at the end, not at every post.
    QSignalSpy resets(grid, &QAbstractItemModel::modelReset);
    // The broken tail reaches the standard error box; the whole record stays.
    // The handler shows its failure itself; nothing escapes into Qt.
    EXPECT_TRUE(reportFailures([&] { w().importVntEntry->trigger(); }));
    const QStringList errors = prompts.texts(QStringLiteral("error"));
    ASSERT_EQ(errors.size(), 1);
    // The message has to name the file that could not be read to its end.
    EXPECT_TRUE(errors[0].contains(QStringLiteral("in.vnt"))) << errors[0].toStdString();
    EXPECT_EQ(w().catalogue.tMp3->recordCount(), 1);
    w().catalogue.tMp3->first();
    EXPECT_EQ(w().catalogue.tMp3Artist->asString(), QStringLiteral("Björk"));
    EXPECT_EQ(w().catalogue.tMp3Where->asString(), QStringLiteral("from anna"));
    // Even after the failure the table must let its controls update again, or the grid would stay
    // frozen.
    EXPECT_FALSE(w().catalogue.tMp3->controlsDisabled());
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_LE(resets.count(), 1);
}

TEST_F(OutputsWindowTest, LongImportReloadsTheGridOnceAtTheEnd)
{
    const QString vnt = outFile(QStringLiteral("many.vnt"));
    {
        QFile f(vnt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        char record[VntRecordSize];
        // Artists repeat after seven songs but titles run from 0 to 299, so no two records are the
        // same and none can be dropped as already present.
        for (int i = 0; i < 300; ++i) {
            EncodeVntRecord(QStringLiteral("Artist %1").arg(i % 7),
                            QStringLiteral("Title %1").arg(i), record);
            f.write(record, VntRecordSize);
        }
    }
    QAbstractItemModel* grid = w().catalogueGrid->model();
    QSignalSpy resets(grid, &QAbstractItemModel::modelReset);
    prompts.files = {vnt};
    prompts.inputs = {QStringLiteral("lot")};
    w().importVntEntry->trigger();
    EXPECT_EQ(w().catalogue.tMp3->recordCount(), 300);
    EXPECT_EQ(grid->rowCount(), 300);
    // A reload at each post would give about 300 resets; the small bound leaves room for the
    // closing one without fixing its exact number.
    EXPECT_LE(resets.count(), 2);
}

} // namespace
} // namespace vantuna
