/*
 * Renames files chosen in the file panel and takes a rename back. One handler serves three
 * controls and tells them apart by sender(), so a direct call finds no sender and renames nothing.
 * Both handlers read the file list again afterwards.
 */
#include "catalogue/forms/mp3main.h"

#include "importrename/forms/renameui.h"
#include "importrename/renamerun.h"
#include "platform/widgets/filecontrols.h"

#include <QAction>
#include <QPushButton>

namespace vantuna {

void Tmp3db::RenameClick()
{
    const QObject* from = sender();
    RenameDialogs dialogs(this, UndoRename1);
    RenameRun run(catalogue, *this, dialogs);
    const QString folder = DirectoryListBox1->Directory();
    // Re-read however the run ends, so that renamed files show their new names.
    struct Reread
    {
        FileListBox* list;
        ~Reread()
        {
            // An exception leaving a destructor would end the program, so a failed re-read is
            // dropped here.
            try {
                list->Reread();
            } catch (...) {
            }
            list->setFocus();
        }
    } reread{FileListBox1};
    // The control Rename goes by the selection: one file is renamed singly, several together, none
    // not at all.
    if ((FileListBox1->selectedCount() == 1 && from == Rename) || from == Rename1) {
        const int row = FileListBox1->currentRow();
        if (row >= 0)
            run.RenameOneFile(folder, FileListBox1->item(row));
    }
    if ((FileListBox1->selectedCount() > 1 && from == Rename) || from == ExtendedRename1)
        run.ExtendedRename(folder, FileListBox1->selectedNames());
}

void Tmp3db::UndoRename1Click()
{
    RenameDialogs dialogs(this, UndoRename1);
    RenameRun(catalogue, *this, dialogs).UndoRename();
    FileListBox1->Reread();
}

} // namespace vantuna
