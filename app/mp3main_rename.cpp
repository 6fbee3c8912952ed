/*
 * Runs the rename commands of the main window: both slots build a RenameRun over the catalogue,
 * this window and stack-held dialogs, and afterwards the file list reads its folder again.
 */
#include "app/mp3main.h"

#include "importrename/forms/renameui.h"
#include "importrename/renamerun.h"
#include "platform/widgets/filecontrols.h"

#include <QAction>
#include <QPushButton>

namespace vantuna {

void Tmp3db::RenameClick()
{
    const QObject* from = sender();
    RenameDialogs dialogs(this, undoRenameEntry);
    RenameRun run(catalogue, *this, dialogs);
    const QString folder = folderListBox->Directory();
    // Re-read however the run ends, so that renamed files show their new names.
    struct Reread
    {
        FileListBox* list;
        ~Reread()
        {
            // Destructors are noexcept by default, so an exception leaving this one would end the
            // program; focus still returns to the list after a failed re-read.
            try {
                list->Reread();
            } catch (...) {
            }
            list->setFocus();
        }
    } reread{fileListBox};
    // The button goes by the selection: one file here, two or more below, none does nothing. The
    // menu entries force their form whatever the count.
    if ((fileListBox->selectedCount() == 1 && from == Rename) || from == renameEntry) {
        const int row = fileListBox->currentRow();
        if (row >= 0)
            run.RenameOneFile(folder, fileListBox->item(row));
    }
    if ((fileListBox->selectedCount() > 1 && from == Rename) || from == extendedRenameEntry)
        run.ExtendedRename(folder, fileListBox->selectedNames());
}

void Tmp3db::undoRenameClick()
{
    RenameDialogs dialogs(this, undoRenameEntry);
    RenameRun(catalogue, *this, dialogs).UndoRename();
    fileListBox->Reread();
}

} // namespace vantuna
