#include "app/mp3main.h"

#include "catalogue/filecommands.h"
#include "platform/filelisting.h"
#include "platform/prompter.h"
#include "platform/shell.h"
#include "platform/widgets/filecontrols.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace vantuna {

void Tmp3db::ConnectFilePanel()
{
    filterComboBox->setFilter(QStringLiteral("MP3|*.mp3|Playlist|*.pls;*.m3u"));
    // The list's own signal covers every change of selection by the user, by mouse (click,
    // Shift-click, Ctrl-click, drag, a click beside the items) and by keys; the view's clicked
    // signal misses all but clicks on an item.
    connect(fileListBox, &FileListBox::selectionClicked, this, guardedSlot(&Tmp3db::fileListClick));
    connect(fileListBox, &QAbstractItemView::doubleClicked, this, guardedSlot(&Tmp3db::playClick));
    connect(fileListBox, &FileListBox::changed, this, guardedSlot(&Tmp3db::fileListChange));
}

void Tmp3db::RememberFolder()
{
    const bool added = catalogue.RememberFolder(folderListBox->Directory());
    // The refill shows the five entries with none chosen. An import remembers the folder of
    // every file it reads, so a list that already shows just that is left alone.
    constexpr int RetainedFolderCount = 5;
    if (added || ComboBoxDir->currentIndex() != -1 || ComboBoxDir->count() != RetainedFolderCount)
        ShowRetainedFolders();
}

void Tmp3db::ShowRetainedFolders()
{
    ComboBoxDir->clear();
    ComboBoxDir->addItems(catalogue.RetainedFolders());
    // A list to choose from, not a display of the panel's folder: nothing is shown until an
    // entry is chosen.
    ComboBoxDir->setCurrentIndex(-1);
}

void Tmp3db::UpdateFileButtons()
{
    const FileCommandStates s =
        fileCommandRules(fileListBox->selectedCount(), filterComboBox->Mask(), IsCdRomDrive());
    if (s.clearCounter)
        selectedCountIndicator->clear();
    SetEnabledByTag(s.selectionCommands, 1);
    if (s.selectionCommands != s.mp3Commands)
        SetEnabledByTag(s.mp3Commands, 2);
    // Renaming and deleting stay away from read-only media. Global Rename needs no selection,
    // so it comes back as soon as the current drive is writable again.
    const QString globalRename = globalRenameEntry->objectName();
    for (QObject* component : TaggedComponents()) {
        const QString name = component->objectName();
        if (!cdRomLockedCommands().contains(name))
            continue;
        const bool enabled = name == globalRename ? s.globalRename : s.writeCommands;
        if (auto* action = qobject_cast<QAction*>(component))
            action->setEnabled(enabled);
        else if (auto* button = qobject_cast<QPushButton*>(component))
            button->setEnabled(enabled);
    }
}

void Tmp3db::SetEnabledByTag(bool enabled, int level)
{
    for (QObject* component : TaggedComponents()) {
        if (component->property("Tag").toInt() < level)
            continue;
        if (auto* button = qobject_cast<QPushButton*>(component))
            button->setEnabled(enabled);
        else if (auto* action = qobject_cast<QAction*>(component))
            action->setEnabled(enabled);
    }
    selectedTimeIndicator->clear();
    selectedSizeIndicator->clear();
}

void Tmp3db::retainFolderClick()
{
    RememberFolder();
}

void Tmp3db::ComboBoxDirChange()
{
    const QString entry = ComboBoxDir->currentText();
    // Entering the folder re-reads the file list; a folder that cannot be entered raises and
    // nothing is re-read.
    if (!entry.isEmpty())
        folderListBox->setDirectory(entry);
    else
        fileListBox->Reread();
    fileListBox->setFocus();
}

void Tmp3db::selectAllClick()
{
    if (fileListBox->count() == 0)
        return;
    fileListBox->selectAllItems();
    selectedCountIndicator->setText(QString::number(fileListBox->selectedCount()));
    UpdateFileButtons();
}

void Tmp3db::fileListClick()
{
    selectedCountIndicator->setText(QString::number(fileListBox->selectedCount()));
    UpdateFileButtons();
}

void Tmp3db::fileListChange()
{
    UpdateFileButtons();
}

void Tmp3db::fileListKeyPress(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    // A held key would start the player again and again.
    if (event->isAutoRepeat())
        return;
    const int row = fileListBox->currentRow();
    // Without a current item the path would name the folder, which the shell would open.
    if (row < 0)
        return;
    ShellOpen(fileListBox->filePath(row), QString(), QString(), SW_SHOW);
}

void Tmp3db::deleteFilesClick()
{
    if (prompter().messageDlg(QStringLiteral("Delete these file(s)?"), MsgType::Warning,
                              mbYes | mbNo) != mbYes)
        return;
    // In list order; the first file that cannot be erased stops the run with its name, and the
    // list stays as it was so that the user sees what was selected.
    for (int row : fileListBox->selectedRows())
        eraseFile(fileListBox->filePath(row));
    fileListBox->Reread();
    fileListBox->setFocus();
}

void Tmp3db::refreshClick()
{
    fileListBox->Reread();
}

} // namespace vantuna
