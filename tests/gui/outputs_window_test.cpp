// Print Preview and Decode from the main window, their dialogs answered as a user would.

#include "app/mp3main.h"
#include "outputs/forms/decodewhere.h"
#include "outputs/report.h"
#include "platform/filelisting.h"
#include "platform/shell.h"
#include "platform/widgets/filecontrols.h"
#include "platform/widgets/shellopener.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QSqlDriver>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#if __has_include(<sqlite3.h>)
#include <sqlite3.h>
// Where the header is not found the macro stays undefined: CursorAtReportRows then still compiles
// but stays inactive, and the test that needs it is skipped.
#define HAVE_SQLITE_HANDLE 1
#endif

namespace vantuna {
namespace {

// Runs answer on the next modal dialog of type T once it is shown. A test that expects no such
// dialog deletes the returned watch, so that it cannot answer a later test's dialog.
template <class T> QTimer* whenModal(std::function<void(T&)> answer)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        // While no modal widget is up, or one of another type, the cast gives null and the timer
        // tries again at the next tick.
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // The timer stops before the answer runs, because an answer may spin the event loop
            // itself, as previewPages does with qWait, and would otherwise be called again.
            poll->stop();
            poll->deleteLater();
            answer(*dialog);
        }
    });
    poll->start(20);
    return poll;
}

// Cursor shapes count up from 0, so negative values cannot be mistaken for one. NoOverride means
// that no override cursor was set, NotSeen that the moment of looking never came.
constexpr int NoOverride = -1;
constexpr int NotSeen = -2;

int overrideShape()
{
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor ? int(cursor->shape()) : NoOverride;
}

// The override cursor each time the engine starts the report's query or hands it a record; on
// request the engine refuses every statement instead.
class CursorAtReportRows
{
public:
    CursorAtReportRows(QSqlDatabase db, const QString& reportSql) : m_sql(reportSql.toUtf8())
    {
#ifdef HAVE_SQLITE_HANDLE
        // The driver hands out its connection as a QVariant whose data is a sqlite3 pointer, hence
        // the cast to a pointer to a pointer. The type name is checked first, since another driver
        // would hold another type there.
        const QVariant handle = db.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            m_db = *static_cast<sqlite3* const*>(handle.constData());
        if (m_db)
            sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW, &trace, this);
#else
        (void)db;
#endif
    }
    // The engine keeps this object's address for its callbacks, and the connection lives on after
    // the object, so both hooks are taken off here.
    ~CursorAtReportRows()
    {
#ifdef HAVE_SQLITE_HANDLE
        if (m_db) {
            sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
        }
#endif
    }
    // A copy would take off the hooks of the original when destroyed, while the engine knows only
    // the original's address.
    CursorAtReportRows(const CursorAtReportRows&) = delete;
    CursorAtReportRows& operator=(const CursorAtReportRows&) = delete;

    bool active() const
    {
        return m_db != nullptr;
    }
    // A progress handler that returns non-zero makes SQLite interrupt the running statement. With
    // an interval of 1 it is called as often as the engine allows, so even a short query is
    // stopped; passing 0 and null removes it.
    void refuse(bool on)
    {
#ifdef HAVE_SQLITE_HANDLE
        sqlite3_progress_handler(m_db, on ? 1 : 0, on ? &stop : nullptr, nullptr);
#endif
    }

    // runs counts only the starts of the report's query; shapes gets an entry at a start and at a
    // row, so it can be longer than runs.
    int runs = 0;
    std::vector<int> shapes;

private:
#ifdef HAVE_SQLITE_HANDLE
    static int trace(unsigned what, void* self, void* stmt, void*)
    {
        auto* me = static_cast<CursorAtReportRows*>(self);
        // sqlite3_sql gives the statement's text as prepared, without bound values. Other
        // statements on the same connection differ in text and are passed over.
        if (me->m_sql != sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)))
            return 0;
        if (what == SQLITE_TRACE_STMT)
            ++me->runs;
        me->shapes.push_back(overrideShape());
        return 0;
    }
    static int stop(void*)
    {
        return 1;
    }
    sqlite3* m_db = nullptr;
#else
    // The member exists under the same name in both builds, so active() needs no conditional code
    // and simply returns false here.
    void* m_db = nullptr;
#endif
    QByteArray m_sql;
};

// Finds a button by the text of its default action and returns null if there is none, which the
// caller has to check.
QToolButton* toolButton(QWidget& dialog, const QString& text)
{
    for (QToolButton* button : dialog.findChildren<QToolButton*>())
        if (button->defaultAction() && button->defaultAction()->text() == text)
            return button;
    return nullptr;
}

void copyFile(const QString& from, const QString& to)
{
    // QFile::copy does not overwrite, so an old target goes first. If there is none, remove just
    // returns false, which does not matter here.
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
    // The title comes first here, before the artist; with three strings in a row the compiler will
    // not notice a mix-up.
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
        // The answer is armed before the click because printPreviewClick returns only after the
        // preview has closed. The result tells failures apart: -1 means no preview came, -2 that
        // it had no preview widget.
        whenModal<QPrintPreviewDialog>([&pages](QPrintPreviewDialog& dialog) {
            auto* widget = dialog.findChild<QPrintPreviewWidget*>();
            // Gives the preview time to lay out its pages before they are counted.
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
    // Songs 0 to 59 go to cd1 and 60 to 69 to cd 2, so a limit to cd 2 leaves ten rows, which fit
    // on one page.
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
    // The watch deletes itself if it fires. The QPointer then turns null, so the delete below is
    // right in both cases.
    QPointer<QTimer> watch = whenModal<QPrintPreviewDialog>([&shown](QPrintPreviewDialog& d) {
        shown = true;
        d.reject();
    });
    window->printPreviewClick();
    // At one look in 20 ms, this wait leaves room for several looks, enough to catch a preview
    // that opens late.
    QTest::qWait(100);
    EXPECT_FALSE(shown);
    delete watch;
    EXPECT_TRUE(window->LocationValue.isEmpty());
}

// Laying out a large catalogue takes seconds with no window to show it: the hourglass is up for
// the query and for each layout of the preview, whether it succeeds or fails, and down while
// the user looks at the preview.
TEST_F(OutputsWindow, PrintPreviewShowsTheHourglassWhileItLaysOutTheReport)
{
    for (int i = 0; i < 30; ++i)
        addSong(QStringLiteral("Song %1").arg(i), QStringLiteral("Artist"), QStringLiteral("cd1"));
    QAction* previewEntry = window->findChild<QAction*>(QStringLiteral("PrintPreview1"));
    ASSERT_NE(previewEntry, nullptr);
    const struct
    {
        const char* what;
        bool fails;
    } cases[] = {{"laid out again in landscape", false}, {"the new layout fails", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompter.shown.clear();
        // The watched text must match the window's own query to the letter, so it is built by the
        // same ReportQuery from the same sort column, with no Location, which fits the empty
        // answer given below.
        CursorAtReportRows cursors(
            window->catalogue.tMp3->database(),
            ReportQuery(window->catalogue.tMp3->database(), window->catalogue.SortColumn, {})
                .sql());
        if (!cursors.active())
            GTEST_SKIP() << "no engine handle to watch the report's query through";
        int atError = NotSeen;
        // The hook holds references to locals of this pass, so it is cleared right after the
        // trigger, before they go out of scope.
        prompter.onShown = [&](const test::ScriptedPrompter::Shown& shown) {
            if (shown.kind == QLatin1String("error"))
                atError = overrideShape();
        };
        int whileLooking = NotSeen;
        // An empty answer means all Locations. That differs from having no answer queued, which
        // cancels the prompt.
        prompter.inputs.push_back(QString());
        whenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog& dialog) {
            // Read inside the preview's event loop, at the moment when the user would be looking
            // at it.
            whileLooking = overrideShape();
            QToolButton* landscape = toolButton(dialog, QStringLiteral("Landscape"));
            EXPECT_NE(landscape, nullptr);
            if (landscape) {
                // Refusal is limited to this click: the check and the first layout have to
                // succeed, or there would be no preview in which to choose landscape.
                cursors.refuse(c.fails);
                QTest::mouseClick(landscape, Qt::LeftButton);
                cursors.refuse(false);
            }
            dialog.reject();
        });
        previewEntry->trigger();
        prompter.onShown = nullptr;

        if (!c.fails)
            EXPECT_EQ(cursors.runs, 3) << "the query's check, the first layout, the landscape one";
        // With no shapes recorded the comparison below would pass as 0 equal to 0, so an empty
        // list has to fail first.
        ASSERT_FALSE(cursors.shapes.empty());
        EXPECT_EQ(std::count(cursors.shapes.begin(), cursors.shapes.end(), int(Qt::WaitCursor)),
                  qsizetype(cursors.shapes.size()))
            << "records laid out without the hourglass";
        EXPECT_EQ(whileLooking, NoOverride);
        // In the good case NotSeen also proves that no error box came up at all.
        EXPECT_EQ(atError, c.fails ? NoOverride : NotSeen) << "the error box under the hourglass";
        // The override cursor is a stack in Qt, so one set too many would still show here after
        // the preview has closed.
        EXPECT_EQ(overrideShape(), NoOverride);
    }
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
    // The first case accepts and expects the folder chosen in the dialog. The second presses
    // Escape after the same choice and expects an empty string, so the change must not leak out.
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
    // The decoder's folder, the source folder and the target folder have odd names too, since all
    // of these paths take part in the start. If a shell expanded them, the touch commands would
    // leave files named X or Y.
    const QString decoderFolder = joinPath(top, QStringLiteral("dec $(id)"));
    const QString music = joinPath(top, QStringLiteral("music; `touch Y`"));
    const QString out = joinPath(top, QStringLiteral("wav 'out'"));
    for (const QString& f : {decoderFolder, music, out})
        ASSERT_TRUE(QDir().mkpath(f));
    const QString decoder = joinPath(decoderFolder, QStringLiteral("l3dec"));
    // The copy keeps the permissions of the original, so it can be started from its new folder.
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
    // Rows 0 and 2 stand for the first and last name only if exactly these three files are listed.
    ASSERT_EQ(model->rowCount(), 3);
    selection->select(model->index(0, 0), QItemSelectionModel::Select);
    selection->select(model->index(2, 0), QItemSelectionModel::Select);

    // The desktop opener is put in explicitly, as this test needs the decoder to start and a
    // recorded call would not do.
    const ShellOpener previous = setShellOpener(&DesktopShellOpen);
    whenModal<TDecodeWhere>([&](TDecodeWhere& d) {
        d.folderList->setDirectory(out);
        d.okButton->click();
    });
    window->decodeClick();
    // The output keeps the song's base name, takes the ending wav and lands in the folder chosen
    // in the dialog.
    const QString first = joinPath(out, QStringLiteral("a; touch X $(id).wav"));
    const QString last = joinPath(out, QStringLiteral("c plain.wav"));
    // The decoder may still be writing after decodeClick returns, so this waits until both files
    // have passed 44 bytes, for at most about 20 seconds. A file not yet there has size 0 and
    // keeps the loop going.
    for (int waited = 0;
         waited < 20000 && !(QFileInfo(first).size() > 44 && QFileInfo(last).size() > 44);
         waited += 50)
        QTest::qWait(50);
    setShellOpener(previous);

    EXPECT_GT(QFileInfo(first).size(), 1000);
    EXPECT_GT(QFileInfo(last).size(), 1000);
    EXPECT_FALSE(QFileInfo::exists(joinPath(out, QStringLiteral("b \"quoted\" & more.wav"))));
    EXPECT_EQ(window->DecodeTargetFolder, out);
    // Unlike browsing in the dialog, decoding does move the current folder, to the decoder's own;
    // TearDown moves it back.
    EXPECT_EQ(QDir::currentPath(), decoderFolder);
    // No command hidden in a name ran anywhere.
    for (const QString& f : {top, decoderFolder, music, out, startFolder})
        for (const char* made : {"X", "Y"})
            EXPECT_FALSE(QFileInfo::exists(joinPath(f, QLatin1String(made)))) << f.toStdString();
    // Hidden files are counted as well, so a stray output under any other name in this folder
    // would show.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(OutputsWindow, DecodeWithoutADecoderSaysSo)
{
    setSetup("Decoder", QStringLiteral("/nowhere/l3dec"));
    bool asked = false;
    // The decoder is looked for before the user is asked for a folder, so this dialog must not
    // open; the watch only records and closes it if it does.
    QPointer<QTimer> watch = whenModal<TDecodeWhere>([&asked](TDecodeWhere& d) {
        asked = true;
        d.reject();
    });
    window->decodeClick();
    QTest::qWait(100);
    EXPECT_FALSE(asked);
    delete watch;
    EXPECT_EQ(
        prompter.texts(QStringLiteral("message")),
        QStringList({QStringLiteral("L3Dec not found, or not setup.  Check the Setup again")}));
}

} // namespace
} // namespace vantuna
