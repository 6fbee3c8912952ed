// The memory cache window: its controls, its handlers over the cache, and an import request with
// the cache option through the main window's real dialogs.

#include "app/mp3main.h"
#include "importrename/folderpanel.h"
#include "importrename/forms/renameui.h"
#include "importrename/forms/uCache.h"
#include "importrename/forms/uImpDlg.h"
#include "importrename/forms/uRenProm.h"
#include "importrename/forms/uRename.h"
#include "outputs/outputdialogs.h"
#include "testsupport.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

namespace vantuna {
namespace {

// Keeps the many literals below short; the bytes are read as UTF-8.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// Collects the row texts in display order, so a test can compare the whole list at once and see
// lost, extra or misplaced entries.
QStringList Shown(const QListWidget& list)
{
    QStringList out;
    for (int row = 0; row < list.count(); ++row)
        out << list.item(row)->text();
    return out;
}

// Gives each test an opened catalogue in a temporary program folder and the state that cache
// windows work on. No main window exists here, so the windows are made without a parent and the
// fixture has to release them.
class CacheWindow : public ::testing::Test
{
protected:
    // The files must exist before the tables open, and the template list is read from the program
    // folder last.
    void SetUp() override
    {
        catalogue.CreateMissingFiles();
        catalogue.OpenTables();
        catalogue.StartUpOrder();
        state.LoadTemplateList(catalogue.programFolder());
    }

    // Makes a window without showing it. It deletes itself when closed, so it is tracked through a
    // QPointer, which turns null at that moment.
    Tcache* open()
    {
        auto* w =
            new Tcache(state, catalogue,
                       std::make_unique<FolderPanel>(catalogue, QDir::currentPath(), S("*.mp3")),
                       saveDialog, nullptr);
        windows.push_back(w);
        return w;
    }
    // A window that a test has already closed and released has a null pointer here, and deleting
    // null does nothing. The rest go before the catalogue and state they were built on, since
    // members are destroyed after TearDown.
    void TearDown() override
    {
        for (QPointer<Tcache>& w : windows)
            delete w.data();
    }

    test::TempProgramFolder folder;
    // Built from the path of the folder member, which therefore has to be declared first.
    Catalogue catalogue{folder.path()};
    MainState state;
    test::ScriptedPrompter prompts;
    FileDialog saveDialog = SaveASCIIDialog();
    std::vector<QPointer<Tcache>> windows;
};

TEST_F(CacheWindow, ControlsAndAnEmptyCacheThatDoesNothing)
{
    Tcache& w = *open();
    EXPECT_EQ(w.windowTitle(), S("Cache"));
    EXPECT_FALSE(w.isModal());
    EXPECT_TRUE(w.testAttribute(Qt::WA_DeleteOnClose));
    const std::vector<std::pair<const char*, const char*>> buttons{
        {"Rename", "&Rename"},      {"BitBtn2", "&Delete"}, {"BitBtn4", "&Export List"},
        {"BitBtn3", "&Select All"}, {"import", "Import"},   {"BitBtn1", "&Close"}};
    for (const auto& [name, text] : buttons) {
        auto* b = w.findChild<QPushButton*>(S(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->text(), S(text));
    }
    ASSERT_NE(w.findChild<QListWidget*>(S("ListBox1")), nullptr);
    EXPECT_EQ(w.findChild<QCheckBox*>(S("CheckBox2"))->text(),
              S("Get Artist and Title from ID3 Tag"));
    EXPECT_FALSE(w.tagNames->isChecked());
    EXPECT_FALSE(w.refreshDuplicates->isChecked());
    ASSERT_NE(w.findChild<QLabel*>(S("Panel4")), nullptr);

    // None of these commands may ask anything when the cache is empty: a rename, save or import
    // prompt would be recorded and fail the check on the shown prompts.
    for (QPushButton* b :
         {w.renameButton, w.deleteButton, w.exportButton, w.selectAllButton, w.importButton})
        b->click();
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(w.selectedCount->text(), S("0"));
}

// Rename and Delete choose their target differently: Rename takes the entry with the focus even
// when five are selected, Delete takes the selection.
TEST_F(CacheWindow, ActivationSelectsAllRenameTakesTheFocusedEntryDeleteTheSelection)
{
    Tcache& w = *open();
    for (const char* n : {"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3"})
        w.addEntry(CacheEntry{S(n), S("/cd/") + S(n), 1, S("/cd/")});
    // Called directly because the window is never shown here and so gets no activation event.
    w.FormActivate();
    EXPECT_EQ(w.entryList->selectedItems().size(), 5);
    EXPECT_EQ(w.selectedCount->text(), S("5"));

    // The first entry is the focused one until the user moves the focus.
    prompts.inputs = {S("Band - A.mp3")};
    w.renameButton->click();
    EXPECT_EQ(prompts.texts(S("input")), QStringList{S("Rename|Rename a.mp3 to:")});
    // NoUpdate moves the focus to d.mp3 and leaves the selection as it was. The script has no
    // second answer, so this rename counts as cancelled.
    w.entryList->setCurrentRow(3, QItemSelectionModel::NoUpdate);
    w.renameButton->click(); // cancelled: nothing changes
    EXPECT_EQ(Shown(*w.entryList),
              (QStringList{S("Band - A.mp3"), S("b.mp3"), S("c.mp3"), S("d.mp3"), S("e.mp3")}));

    w.entryList->clearSelection();
    for (int row : {0, 2, 4})
        w.entryList->item(row)->setSelected(true);
    EXPECT_EQ(w.selectedCount->text(), S("3"));
    // Removing rows 0, 2 and 4 must leave the old rows 1 and 3, b.mp3 and d.mp3. Deleting by row
    // numbers that have already shifted would take the wrong ones.
    w.deleteButton->click();
    EXPECT_EQ(Shown(*w.entryList), (QStringList{S("b.mp3"), S("d.mp3")}));
    ASSERT_EQ(w.entries().count(), 2);
    // The stored entries have to stay in step with the visible rows: row 1 is now d.mp3 in both.
    EXPECT_EQ(w.entries().at(1).file.path, S("/cd/d.mp3"));
    EXPECT_EQ(w.selectedCount->text(), S("0"));
    w.selectAllButton->click();
    EXPECT_EQ(w.selectedCount->text(), S("2"));
}

// Two requests run one after the other, each with its own RenameDialogs that is gone when the
// request ends. The windows outlive them, and the second request must not add to the first one's
// window.
TEST_F(CacheWindow, EachRequestsEntriesReachTheWindowItOpened)
{
    std::vector<QPointer<Tcache>> made;
    auto request = [&](const QStringList& names) {
        RenameDialogs dialogs(nullptr, nullptr);
        dialogs.setCacheWindowMaker([&] {
            made.push_back(open());
            return made.back().data();
        });
        // An entry that arrives before openCacheWindow is dropped, so lost.mp3 appears in neither
        // list.
        dialogs.addCacheEntry(CacheEntry{S("lost.mp3"), S("/x"), 0, S("/")}); // no window yet
        dialogs.openCacheWindow();
        for (const QString& n : names)
            dialogs.addCacheEntry(CacheEntry{n, S("/cd/") + n, 0, S("/cd/")});
    };
    request({S("one.mp3")});
    request({S("two.mp3"), S("three.mp3")});
    ASSERT_EQ(made.size(), 2u);
    EXPECT_TRUE(made[0]->isVisible());
    EXPECT_EQ(Shown(*made[0]->entryList), QStringList{S("one.mp3")});
    EXPECT_EQ(Shown(*made[1]->entryList), (QStringList{S("two.mp3"), S("three.mp3")}));

    made[0]->closeButton->click();
    QTest::keyClick(made[1], Qt::Key_Escape); // Esc closes as "&Close" does
    EXPECT_FALSE(made[0]->isVisible());
    EXPECT_FALSE(made[1]->isVisible());
    // Closing only schedules the deletion. No event loop runs here, so the deferred deletes are
    // sent by hand before the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(made[0].isNull()); // released with its entries
    EXPECT_TRUE(made[1].isNull());
}

// Answers the modal dialogs of a run one after the other, each by its own action.
class ModalScript
{
public:
    using Action = std::function<void(QWidget&)>;
    // The timer keeps firing inside the nested event loop of a modal dialog, where the test's own
    // code is blocked. The script must therefore be set up before the call that opens the first
    // dialog.
    explicit ModalScript(std::deque<Action> actions) : m_actions(std::move(actions))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == m_last || m_actions.empty())
                return;
            // Remembered so that a dialog still on screen at the next tick is not answered a
            // second time with the following action.
            m_last = modal;
            // Taken off the queue before it runs, because an action may start another event loop
            // in which this timer fires again.
            Action act = std::move(m_actions.front());
            m_actions.pop_front();
            act(*modal);
        });
        m_timer.start();
    }
    // True once every action has been handed a dialog; a dialog that never appeared leaves its
    // action in the queue.
    bool done() const { return m_actions.empty(); }

private:
    std::deque<Action> m_actions;
    QTimer m_timer;
    // Turns null when the dialog is destroyed, so a new dialog at the same address is not mistaken
    // for the one already answered.
    QPointer<QWidget> m_last;
};

// The import dialog's answer for the whole tree into the cache.
void treeIntoCache(QWidget& d)
{
    auto& dlg = dynamic_cast<TimportDlg&>(d);
    dlg.importTree->setChecked(true);
    dlg.intoCache->setChecked(true);
    dlg.importButton->click();
}

// The rename options that take "_" out of the names, with or without the per-file prompt.
ModalScript::Action renameOptions(bool prompt)
{
    return [prompt](QWidget& d) {
        auto& wiz = dynamic_cast<TRenWiz&>(d);
        wiz.removeCharactersCheck->setChecked(true);
        wiz.charactersEdit->setText(S("_"));
        wiz.promptCheck->setChecked(prompt);
        wiz.okButton->click();
    };
}

// Writes a real MP3 file at each path below root, making the folders on the way.
bool writeSongs(const QString& root, const QStringList& paths)
{
    QFile source(QStringLiteral(VANTUNA_TEST_DATA "/lame_cbr128_plain.mp3"));
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray audio = source.readAll();
    for (const QString& path : paths) {
        QFile f(root + u'/' + path);
        if (!QDir().mkpath(QFileInfo(f.fileName()).path()) || !f.open(QIODevice::WriteOnly) ||
            f.write(audio) != audio.size())
            return false;
    }
    return true;
}

QStringList TreeFiles(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    // QDirIterator promises no order, so two listings can be compared only after sorting.
    out.sort();
    return out;
}

TEST(CacheRequest, ATreeIntoTheCacheIsCorrectedExportedAndImported)
{
    test::TempProgramFolder folder;
    test::ScriptedPrompter prompts;
    QTemporaryDir tree;
    const QString start = QDir::currentPath();
    const QString root = QDir(tree.path()).canonicalPath();
    ASSERT_TRUE(writeSongs(root, {S("Band_-_One.mp3"), S("sub/Band_-_Two.mp3"),
                                  S("sub/Band_-_Three.mp3")}));
    const QStringList before = TreeFiles(root);
    ASSERT_TRUE(QDir::setCurrent(root));
    {
        Tmp3db w;
        w.show();
        ModalScript script({
            treeIntoCache,
            renameOptions(true),
            // The first file's prompt is closed by its close box: the file stays out.
            [](QWidget& d) { d.close(); },
            [](QWidget& d) { dynamic_cast<TRenPrompt&>(d).renameButton->click(); },
            [](QWidget& d) { dynamic_cast<TRenPrompt&>(d).renameButton->click(); },
        });
        w.import->click();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(w.catalogue.tMp3->recordCount(), 0);
        const QList<Tcache*> caches = w.findChildren<Tcache*>();
        ASSERT_EQ(caches.size(), 1);
        Tcache& cache = *caches.front();
        EXPECT_TRUE(cache.isVisible());
        QStringList names = Shown(*cache.entryList);
        names.sort();
        EXPECT_EQ(names, (QStringList{S("Band - Three.mp3"), S("Band - Two.mp3")}));
        EXPECT_EQ(TreeFiles(root), before);

        const int row = Shown(*cache.entryList).indexOf(S("Band - Two.mp3"));
        cache.entryList->setCurrentRow(row, QItemSelectionModel::NoUpdate);
        prompts.inputs = {S("Corrected - Song.mp3")};
        cache.renameButton->click();

        QTemporaryDir out;
        const QString list = out.path() + S("/list.txt");
        prompts.files = {list};
        cache.selectAllButton->click();
        cache.exportButton->click();
        QFile exported(list);
        ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
        const QByteArray text = exported.readAll();
        EXPECT_TRUE(text.contains("Corrected")) << text.toStdString();
        EXPECT_EQ(cache.entryList->selectedItems().size(), 0);

        cache.selectAllButton->click();
        prompts.inputs = {S("CD 1")};
        cache.importButton->click();
        EXPECT_EQ(w.catalogue.tMp3->recordCount(), 2);
        ASSERT_TRUE(
            w.catalogue.tMp3->locate({S("Title"), S("Artist")}, {S("Song"), S("Corrected")}, 0));
        EXPECT_EQ(w.catalogue.tMp3Where->asString(), S("CD 1"));
        EXPECT_EQ(w.catalogue.tMp3Path->asString(), root + S("/sub/Band_-_Two.mp3"));
        EXPECT_EQ(cache.entryList->selectedItems().size(), 0);
        EXPECT_EQ(TreeFiles(root), before);
        EXPECT_EQ(QDir::currentPath(), root);
    }
    QDir::setCurrent(start);
}

// Counts the list's row size queries, answered by the list's own delegate.
class CountingDelegate final : public QAbstractItemDelegate
{
public:
    explicit CountingDelegate(QAbstractItemDelegate* own) : m_own(own) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        m_own->paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ++queries;
        return m_own->sizeHint(option, index);
    }
    mutable int queries = 0;

private:
    QAbstractItemDelegate* m_own;
};

// Puts the counter on the cache window's list when the window first shows.
class CountOnShow final : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !counter)
            if (auto* cache = qobject_cast<Tcache*>(watched)) {
                counter = new CountingDelegate(cache->entryList->itemDelegate());
                counter->setParent(cache->entryList);
                cache->entryList->setItemDelegate(counter);
            }
        return false;
    }
    CountingDelegate* counter = nullptr;
};

TEST(CacheRequest, ALargeTreeFillsTheListAtAFewRowSizeQueriesPerFolder)
{
    test::TempProgramFolder folder;
    test::ScriptedPrompter prompts;
    QTemporaryDir tree;
    const QString start = QDir::currentPath();
    const QString root = QDir(tree.path()).canonicalPath();
    constexpr int folders = 20;
    constexpr int perFolder = 100;
    QStringList songs;
    for (int f = 0; f < folders; ++f)
        for (int n = 0; n < perFolder; ++n)
            songs << QStringLiteral("Disc %1/Band_%2_-_Song_%3.mp3")
                         .arg(f, 2, 10, QLatin1Char('0'))
                         .arg(f)
                         .arg(n);
    ASSERT_TRUE(writeSongs(root, songs));
    ASSERT_TRUE(QDir::setCurrent(root));
    {
        Tmp3db w;
        w.show();
        CountOnShow count;
        qApp->installEventFilter(&count);
        ModalScript script({
            treeIntoCache,
            renameOptions(false),
        });
        QTest::mouseClick(w.import, Qt::LeftButton);
        qApp->removeEventFilter(&count);
        EXPECT_TRUE(script.done());
        const QList<Tcache*> caches = w.findChildren<Tcache*>();
        ASSERT_EQ(caches.size(), 1);
        Tcache& cache = *caches.front();
        ASSERT_NE(count.counter, nullptr);
        QApplication::processEvents(); // the layout after the last entry
        ASSERT_EQ(cache.entries().count(), folders * perFolder);
        QStringList kept;
        for (int row = 0; row < cache.entries().count(); ++row)
            kept << cache.entries().at(row).file.name;
        EXPECT_EQ(Shown(*cache.entryList), kept);
        EXPECT_EQ(
            cache.entryList->visualItemRect(cache.entryList->item(folders * perFolder - 1)).top(),
            cache.entryList->visualItemRect(cache.entryList->item(0)).height() *
                (folders * perFolder - 1));
        EXPECT_LE(count.counter->queries, 5 * folders);
    }
    QDir::setCurrent(start);
}

} // namespace
} // namespace vantuna
