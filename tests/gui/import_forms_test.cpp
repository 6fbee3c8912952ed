/*
 * Drives the separator prompt and the import dialog as a user would and checks the answers they
 * hand back. Both are modal, so whenShown queues the test's actions first, then askSeparator or
 * askImport makes the blocking call, and the dialog's own event loop runs those actions. The call
 * returns once an action closes the dialog, so each action has to end by pressing a button or key
 * or by closing the window. Checks inside an action look at the live controls, those after it at
 * the returned answer.
 */
#include "importrename/forms/uImpDlg.h"
#include "importrename/forms/uSep.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace vantuna {
namespace {

// Acts on the modal dialog once it is up, from inside its own event loop.
template <class Dialog> void whenShown(std::function<void(Dialog&)> act)
{
    // A zero timer fires once an event loop runs, which here is the one inside the modal call, so
    // this must be queued before ask(). act is captured by copy because whenShown returns before
    // the timer fires.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

// The defaults suit tests that do not care about the folder button; scope and folder matter to
// what that button puts in the artist edit.
SeparatorAnswer askSeparator(std::function<void(TSep&)> act, std::uint8_t scope = 2,
                             const QString& folder = QStringLiteral("/music/Pop/"))
{
    whenShown<TSep>(std::move(act));
    QtSeparatorPrompt prompt(nullptr);
    return prompt.ask(QStringLiteral("Unmatched.mp3"), folder, scope);
}

TEST(SeparatorPrompt, ShowsTheNameAndStartsOnIgnoreWhichEnterPresses)
{
    const SeparatorAnswer a = askSeparator([](TSep& sep) {
        EXPECT_EQ(sep.windowTitle(), QStringLiteral("Templates do not match"));
        EXPECT_EQ(sep.findChild<QLabel*>(QStringLiteral("Panel1"))->text(),
                  QStringLiteral("Unmatched.mp3"));
        EXPECT_EQ(sep.focusWidget(), sep.findChild<QPushButton*>("Button2"));
        EXPECT_EQ(sep.artistEdit->text(), QStringLiteral("[None]"));
        QTest::keyClick(&sep, Qt::Key_Escape); // does nothing
        EXPECT_TRUE(sep.isVisible());
        // The key goes to whatever holds the focus, not to a named button, so choice 2 below
        // proves where the focus started.
        QTest::keyClick(sep.focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(a.choice, 2);
    EXPECT_EQ(a.always, 0);
    EXPECT_EQ(a.artist, QStringLiteral("[None]"));
}

TEST(SeparatorPrompt, EnterInTheArtistEditPressesNoButton)
{
    const SeparatorAnswer a = askSeparator([](TSep& sep) {
        // In a QDialog, Enter in a line edit presses the default button. With no button marked
        // default, Enter in the artist edit leaves the prompt open.
        for (QPushButton* b : sep.findChildren<QPushButton*>())
            EXPECT_FALSE(b->isDefault()) << b->objectName().toStdString();
        sep.artistEdit->setFocus();
        QTest::keyClick(sep.artistEdit, Qt::Key_Return);
        EXPECT_TRUE(sep.isVisible());
        sep.acceptButton->setFocus();
        QTest::keyClick(sep.acceptButton, Qt::Key_Enter);
    });
    EXPECT_EQ(a.choice, 1);
}

TEST(SeparatorPrompt, TabOrderFollowsTheRows)
{
    askSeparator([](TSep& sep) {
        QStringList order;
        QWidget* w = sep.focusWidget();
        for (int i = 0; i < 8; ++i) {
            order << w->objectName();
            w = w->nextInFocusChain();
            // The focus chain is a ring that also holds widgets Tab does not stop at, so those are
            // stepped over.
            while (!(w->focusPolicy() & Qt::TabFocus))
                w = w->nextInFocusChain();
        }
        EXPECT_EQ(order.mid(0, 2), (QStringList{"Button2", "Button3"}))
            << order.join(u' ').toStdString();
        EXPECT_TRUE(order.indexOf("Button1") < order.indexOf("Edit1"));
        EXPECT_TRUE(order.indexOf("Edit1") < order.indexOf("Button4"));
        EXPECT_TRUE(order.indexOf("Button4") < order.indexOf("BitBtn1"))
            << order.join(u' ').toStdString();
        sep.abortButton->click();
    });
}

TEST(SeparatorPrompt, EachButtonGivesItsAnswerWithTheArtistAndAlwaysItem)
{
    // always picks the item to click: 0 accept, 1 rename. The answer counts one higher, so -1
    // comes back as 0 for none and Button3's 1 comes back as 2.
    const struct
    {
        const char* button;
        int always; // -1 none
        std::uint8_t choice;
    } cases[] = {{"Button1", 0, 1}, {"Button2", -1, 2}, {"Button3", 1, 3}, {"Button4", 1, 4}};
    for (const auto& c : cases) {
        const SeparatorAnswer a = askSeparator([&c](TSep& sep) {
            sep.artistEdit->setText(QStringLiteral("Band"));
            if (c.always == 0)
                sep.alwaysAccept->click();
            if (c.always == 1)
                sep.alwaysRename->click();
            sep.findChild<QPushButton*>(QLatin1String(c.button))->click();
        });
        EXPECT_EQ(a.choice, c.choice) << c.button;
        EXPECT_EQ(a.artist, QStringLiteral("Band")) << c.button;
        EXPECT_EQ(a.always, c.always + 1) << c.button;
    }
}

TEST(SeparatorPrompt, ClosingWithoutAButtonGivesNoChoice)
{
    // A ticked item is reported even when no button was pressed, so always can be 1 while choice
    // is 0.
    const SeparatorAnswer a = askSeparator([](TSep& sep) {
        sep.alwaysAccept->click();
        sep.close();
    });
    EXPECT_EQ(a.choice, 0);
    EXPECT_EQ(a.always, 1);
}

TEST(SeparatorPrompt, EmptiedArtistShowsNoneAgain)
{
    const SeparatorAnswer a = askSeparator([](TSep& sep) {
        // The marker is back as soon as the text is deleted, before any button is pressed.
        sep.artistEdit->selectAll();
        QTest::keyClick(sep.artistEdit, Qt::Key_Delete);
        EXPECT_EQ(sep.artistEdit->text(), QStringLiteral("[None]"));
        sep.acceptButton->click();
    });
    EXPECT_EQ(a.artist, QStringLiteral("[None]"));
}

TEST(SeparatorPrompt, FolderButtonOffersTheFolderOrTheMarker)
{
    const auto folderAnswer = [](std::uint8_t scope, const QString& folder) {
        return askSeparator(
                   [](TSep& sep) {
                       sep.folderButton->click();
                       sep.acceptButton->click();
                   },
                   scope, folder)
            .artist;
    };
    // Scope 1 offers the last part of the path, so "/music/Pop/" gives "Pop", while "/" has no
    // such part and stays as it is. Scope 2 gives the marker instead of the name.
    EXPECT_EQ(folderAnswer(1, QStringLiteral("/music/Pop/")), QStringLiteral("Pop"));
    EXPECT_EQ(folderAnswer(1, QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(folderAnswer(2, QStringLiteral("/music/Pop/")), QStringLiteral("<Parent Folder>"));
}

std::optional<ImportDialogAnswer> askImport(bool selectionAllowed,
                                            std::function<void(TimportDlg&)> act)
{
    whenShown<TimportDlg>(std::move(act));
    QtImportDialog dialog(nullptr);
    return dialog.ask(QStringLiteral("/music"), selectionAllowed);
}

TEST(ImportDialog, SnapsToTheFolderTreeWithoutASelection)
{
    const auto a = askImport(false, [](TimportDlg& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Import Dialog"));
        EXPECT_EQ(dlg.findChild<QLabel*>(QStringLiteral("Panel1"))->text(),
                  QStringLiteral("/music"));
        EXPECT_TRUE(dlg.importTree->isChecked());
        // Without a selection this click does not stick: the tree stays checked and the answer has
        // mode 1.
        dlg.importSelection->click();
        EXPECT_TRUE(dlg.importTree->isChecked());
        dlg.findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->click();
        dlg.importButton->click();
    });
    ASSERT_TRUE(a);
    EXPECT_EQ(a->mode, 1);
    EXPECT_TRUE(a->refreshDuplicates);
    EXPECT_FALSE(a->tagNames);
    EXPECT_FALSE(a->intoCache);
}

TEST(ImportDialog, StartsOnTheSelectionWhenThereIsOne)
{
    const auto a = askImport(true, [](TimportDlg& dlg) {
        EXPECT_TRUE(dlg.importSelection->isChecked());
        for (const char* box : {"CheckBox1", "CheckBox2", "CheckBox3"})
            EXPECT_FALSE(dlg.findChild<QCheckBox*>(QLatin1String(box))->isChecked());
        dlg.tagNames->click();
        dlg.intoCache->click();
        dlg.importButton->click();
    });
    ASSERT_TRUE(a);
    EXPECT_EQ(a->mode, 0);
    EXPECT_TRUE(a->tagNames);
    EXPECT_TRUE(a->intoCache);
}

TEST(ImportDialog, CancelEscAndTheCloseBoxStartNothing)
{
    // Each way out gives an empty optional, which converts to false.
    EXPECT_FALSE(askImport(true, [](TimportDlg& dlg) { dlg.cancelButton->click(); }));
    EXPECT_FALSE(askImport(true, [](TimportDlg& dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); }));
    EXPECT_FALSE(askImport(true, [](TimportDlg& dlg) { dlg.close(); }));
}

} // namespace
} // namespace vantuna
