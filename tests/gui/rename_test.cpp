/*
 * Tests renaming from the main window down to its two dialogs. The window tests use three empty
 * files in a temporary folder, select some of them and trigger a button or menu entry; simple
 * questions go to the scripted prompter, while real dialogs are closed by closeNextDialog. The
 * dialog tests build TRenWiz and TRenPrompt on their own, operate their controls and read the
 * outcome from options() or reply().
 */
#include "app/mp3main.h"

#include "importrename/forms/uRenProm.h"
#include "importrename/forms/uRename.h"
#include "platform/filelisting.h"
#include "platform/shell.h"
#include "platform/widgets/filecontrols.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace vantuna {
namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// Answers the next modal dialog by closing it, and notes its name.
void closeNextDialog(QStringList& seen)
{
    // Must be called before the action that opens the dialog, as it fires in that dialog's event
    // loop. With no dialog up it does nothing and leaves seen untouched, so it can also be armed
    // where none is expected.
    QTimer::singleShot(0, [&seen] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            seen << modal->objectName();
            modal->close();
        }
    });
}

// Gives each test a visible main window whose file list shows a.mp3, b.mp3 and c.mp3.
class RenameWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) {
            QFile f(music.path() + QLatin1Char('/') + QLatin1String(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // Set before the window is built, so the override already holds during its construction.
        // TearDown lifts it again for other tests in the same process.
        setCdRomOverride(false);
        window = std::make_unique<Tmp3db>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->folderListBox->setDirectory(normalizeFolder(music.path()));
    }
    void TearDown() override
    {
        window.reset();
        setCdRomOverride(std::nullopt);
        // Restored before the members are destroyed, so the process does not remain in a temporary
        // folder while that folder is deleted.
        QDir::setCurrent(m_startFolder);
    }
    // Selects the first count rows, so select(1) picks a.mp3 alone. The count must not exceed the
    // three files.
    void select(int count)
    {
        FileListBox* list = window->fileListBox;
        list->clearSelection();
        // Sets the current row without selecting it, so the selection comes from the loop alone.
        list->selectionModel()->setCurrentIndex(list->model()->index(0, 0),
                                                QItemSelectionModel::NoUpdate);
        for (int row = 0; row < count; ++row)
            list->selectionModel()->select(list->model()->index(row, 0),
                                           QItemSelectionModel::Select);
    }

    test::TempProgramFolder program;
    test::ScriptedPrompter prompts;
    QTemporaryDir music;
    std::unique_ptr<Tmp3db> window;
    QString m_startFolder = QDir::currentPath();
};

// One way to start a rename, with the number of selected files and which of the two questions must
// follow.
struct DispatchCase
{
    const char* sender; // "button", "F2", "CtrlF2"
    int selected;
    bool inputBox;
    bool optionsDialog;
};

class RenameDispatch : public RenameWindowTest, public ::testing::WithParamInterface<DispatchCase>
{
};

TEST_P(RenameDispatch, ChoosesTheRenameBySenderAndSelection)
{
    const DispatchCase& c = GetParam();
    select(c.selected);
    ASSERT_EQ(window->fileListBox->selectedCount(), c.selected);
    QStringList dialogs;
    closeNextDialog(dialogs);
    const QString sender = S(c.sender);
    if (sender == QLatin1String("button"))
        window->Rename->click();
    else if (sender == QLatin1String("F2"))
        window->renameEntry->trigger();
    else
        window->extendedRenameEntry->trigger();
    // Both outcomes are checked in each case, so a rename that asked in both ways would fail too.
    EXPECT_EQ(!prompts.texts(S("input")).isEmpty(), c.inputBox);
    EXPECT_EQ(dialogs.contains(S("RenWiz")), c.optionsDialog);
}

// Only the button looks at the selection: one file gives the input box, three give the options
// dialog. F2 keeps to the input box and CtrlF2 to the dialog, however many files are selected.
INSTANTIATE_TEST_SUITE_P(Cases, RenameDispatch,
                         ::testing::Values(DispatchCase{"button", 1, true, false},
                                           DispatchCase{"button", 3, false, true},
                                           DispatchCase{"F2", 1, true, false},
                                           DispatchCase{"F2", 3, true, false},
                                           DispatchCase{"CtrlF2", 1, false, true},
                                           DispatchCase{"CtrlF2", 3, false, true}));

TEST_F(RenameWindowTest, SingleRenameAndUndoThroughTheMenus)
{
    EXPECT_FALSE(window->undoRenameEntry->isEnabled());
    select(1);
    // Answers the input box that the menu entry opens; it must be queued before the trigger.
    prompts.inputs = {S("renamed.mp3")};
    window->renameEntry->trigger();
    EXPECT_TRUE(QFileInfo::exists(music.path() + S("/renamed.mp3")));
    EXPECT_TRUE(window->undoRenameEntry->isEnabled());
    // With a.mp3 gone the list reads b.mp3, c.mp3, renamed.mp3, so the new name is at index 2.
    // This also shows that the list was refreshed.
    EXPECT_EQ(window->fileListBox->item(2), S("renamed.mp3"));
    // Confirms the undo. Afterwards the entry is disabled again, as there is nothing left to undo.
    prompts.answers = {mbYes};
    window->undoRenameEntry->trigger();
    EXPECT_TRUE(QFileInfo::exists(music.path() + S("/a.mp3")));
    EXPECT_FALSE(window->undoRenameEntry->isEnabled());
    EXPECT_EQ(prompts.texts(S("message")).last(), S("Undo completed successfully"));
}

TEST_F(RenameWindowTest, GlobalRenameAsksForTheOptionsAndChangesNothingOnCancel)
{
    QStringList dialogs;
    closeNextDialog(dialogs);
    window->globalRenameEntry->trigger();
    EXPECT_EQ(dialogs, QStringList{S("RenWiz")});
    // Closing the options dialog must leave no trace: the active flag is off, nothing can be
    // undone and the file keeps its name.
    EXPECT_FALSE(window->GlobalRenameActive);
    EXPECT_FALSE(window->undoRenameEntry->isEnabled());
    EXPECT_TRUE(QFileInfo::exists(music.path() + S("/a.mp3")));
}

TEST(RenameOptionsDialog, StartsFromTheSettingsAndReadsTheChoices)
{
    RenameDefaults d;
    d.CharactersToRemove = S("_&");
    // The case setting is stored as text and picks the radio button of that number: "2" checks
    // RadioButton2, which is read back as Uppercase.
    d.TextCase = S("2");
    d.TemplateIndex = 1;
    d.Templates = {S("[artist] title"), S("artist - title")};
    TRenWiz dialog(d);
    EXPECT_EQ(dialog.windowTitle(), S("Extended Rename"));
    EXPECT_TRUE(dialog.findChild<QCheckBox*>(S("CheckBox1"))->isChecked());
    EXPECT_FALSE(dialog.findChild<QCheckBox*>(S("CheckBox4"))->isChecked());
    EXPECT_EQ(dialog.findChild<QCheckBox*>(S("CheckBox4"))->text(),
              S("  Prompt before Rename or Tag Update"));
    EXPECT_EQ(dialog.findChild<QLineEdit*>(S("Edit3"))->text(), S("_&"));
    EXPECT_TRUE(dialog.findChild<QRadioButton*>(S("RadioButton2"))->isChecked());
    EXPECT_EQ(dialog.findChild<QComboBox*>(S("ComboBox1"))->currentText(), S("artist - title"));
    dialog.findChild<QPushButton*>(S("BitBtn1"))->click();
    ASSERT_TRUE(dialog.options());
    EXPECT_TRUE(dialog.options()->Uppercase);
    EXPECT_EQ(dialog.options()->TemplateIndex, 1);
    // With the tag choices left as the dialog opens them, TagMode is 255; checking the button with
    // id 1, as done further down, gives 1.
    EXPECT_EQ(dialog.options()->TagMode, 255);

    // No radio button has the number 7, so none is checked.
    d.TextCase = S("7");
    d.TemplateIndex = 5; // beyond the list
    TRenWiz beyond(d);
    EXPECT_FALSE(beyond.findChild<QRadioButton*>(S("RadioButton1"))->isChecked());
    EXPECT_FALSE(beyond.findChild<QRadioButton*>(S("RadioButton2"))->isChecked());
    EXPECT_FALSE(beyond.findChild<QRadioButton*>(S("RadioButton3"))->isChecked());
    beyond.tagModeGroup->button(1)->setChecked(true);
    beyond.findChild<QPushButton*>(S("BitBtn1"))->click();
    // Index 5 lies outside the two templates, so no entry is chosen and the index comes back as
    // 65535. Typed text that is not in the list gives the same value below.
    EXPECT_EQ(beyond.options()->TemplateIndex, 65535);
    EXPECT_EQ(beyond.options()->TagMode, 1);

    d.TemplateIndex = 0;
    TRenWiz typed(d);
    typed.targetTemplateBox->setEditText(S("typed text"));
    typed.findChild<QPushButton*>(S("BitBtn1"))->click();
    EXPECT_EQ(typed.options()->TemplateIndex, 65535);

    // options() is filled only by BitBtn1; closing the window leaves it empty, which is how a
    // caller tells a cancel.
    TRenWiz cancelled(d);
    cancelled.show();
    cancelled.close();
    EXPECT_FALSE(cancelled.options());
}

// A start of a template typed into the chooser stays as typed, and Enter takes it at once.
TEST(RenameOptionsDialog, TypedTemplateTextIsNotCompleted)
{
    RenameDefaults d;
    // This index selects no template, so the field starts empty and the text after typing is
    // exactly "art".
    d.TemplateIndex = 65535;
    d.Templates = {S("[artist] title"), S("artist - title")};
    TRenWiz dialog(d);
    dialog.show();
    // Focus and key handling need an active window, so the test waits for activation before it
    // clicks and types.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QLineEdit* edit = dialog.targetTemplateBox->lineEdit();
    QTest::mouseClick(edit, Qt::LeftButton);
    // "art" begins "artist - title", so a completer would have extended it, and Enter would then
    // have taken the listed template instead.
    QTest::keyClicks(edit, S("art"));
    EXPECT_EQ(edit->text(), S("art"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_TRUE(dialog.options());
    EXPECT_EQ(dialog.options()->TemplateIndex, 65535);
}

TEST(RenamePromptDialog, TwoFacesAndTheCloseBoxCancels)
{
    RenamePromptRequest rename;
    rename.oldText = S("old name.mp3");
    rename.newText = S("New Name.mp3");
    {
        TRenPrompt prompt(rename);
        EXPECT_EQ(prompt.windowTitle(), S("Extended Rename Prompt"));
        EXPECT_EQ(prompt.oldNameEdit->text(), S("old name.mp3"));
        EXPECT_EQ(prompt.newNameBox->currentText(), S("New Name.mp3"));
        // The list offers the proposed name first and the old name second, so the user can go back
        // to the old one.
        ASSERT_EQ(prompt.newNameBox->count(), 2);
        EXPECT_EQ(prompt.newNameBox->itemText(1), S("old name.mp3"));
        prompt.show();
        prompt.newNameBox->setEditText(S("Typed.mp3"));
        prompt.close();
        // An edited name does not count as an answer: closing the window gives PromptCancel, while
        // the abort button has its own result, PromptAbort.
        EXPECT_EQ(prompt.reply().result, PromptCancel);
    }
    {
        TRenPrompt prompt(rename);
        prompt.newNameBox->setEditText(S("Typed.mp3"));
        prompt.renameButton->click();
        EXPECT_EQ(prompt.reply().result, PromptRename);
        EXPECT_EQ(prompt.reply().newText, S("Typed.mp3"));
    }
    {
        TRenPrompt prompt(rename);
        prompt.abortButton->click();
        EXPECT_EQ(prompt.reply().result, PromptAbort);
    }
    // In tag mode the fields change their roles: oldText and newText carry the old artist and old
    // title padded with blanks, and tagArtist and tagTitle carry the new values. The label shows
    // the artist without the padding.
    RenamePromptRequest tags;
    tags.tagMode = true;
    tags.oldText = S("Old Artist                    ");
    tags.newText = S("Old Title                     ");
    tags.tagArtist = S("New Artist");
    tags.tagTitle = S("New Title");
    TRenPrompt prompt(tags);
    // Children of a hidden dialog count as invisible, so without show() the check on oldNameEdit
    // would pass whatever the mode.
    prompt.show();
    EXPECT_EQ(prompt.renameButton->text(), S("&Update"));
    EXPECT_EQ(prompt.oldLabel->text(), S("Tag from:"));
    EXPECT_EQ(prompt.newLabel->text(), S("Tag to:"));
    EXPECT_EQ(prompt.oldArtistLabel->text(), S("Old Artist"));
    EXPECT_FALSE(prompt.oldNameEdit->isVisible());
    EXPECT_EQ(prompt.newArtistEdit->maxLength(), 30);
    EXPECT_EQ(prompt.newTitleEdit->text(), S("New Title"));
}

// Enter in the combo box renames at once, with the text as it stands: nothing completes it.
TEST(RenamePromptDialog, EnterRenamesWithTheTextAsEdited)
{
    RenamePromptRequest rename;
    rename.oldText = S("Old Name.mp3");
    rename.newText = S("Old.mp3");
    // The old name is in the box's list, so "Old N" is text a completer would extend to "Old
    // Name.mp3". The last row takes one character from "Old.mp3" and must give "Old.mp".
    const struct
    {
        const char* what;
        bool retyped; // the proposal cleared first
        int backspaces;
        const char* typed;
        const char* renamed;
    } cases[] = {
        {"the proposal unchanged", false, 0, "", "Old.mp3"},
        {"a start of the old name typed", true, 0, "Old N", "Old N"},
        {"the proposal shortened", false, 1, "", "Old.mp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TRenPrompt prompt(rename);
        prompt.show();
        QApplication::setActiveWindow(&prompt);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&prompt));
        // Keys go to whatever has the focus when the prompt opens, as they would for a user.
        // Either the box or its line edit will do, because an editable combo box passes keys on to
        // its line edit.
        QWidget* edit = QApplication::focusWidget();
        ASSERT_TRUE(edit == prompt.newNameBox || edit == prompt.newNameBox->lineEdit());
        if (c.retyped) {
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Delete);
        }
        // End drops any selection first; otherwise the first Backspace could remove the whole
        // proposal instead of its last character.
        if (c.backspaces > 0)
            QTest::keyClick(edit, Qt::Key_End);
        for (int i = 0; i < c.backspaces; ++i)
            QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, S(c.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_FALSE(prompt.isVisible());
        EXPECT_EQ(prompt.reply().result, PromptRename);
        EXPECT_EQ(prompt.reply().newText, S(c.renamed));
    }
}

} // namespace
} // namespace vantuna
