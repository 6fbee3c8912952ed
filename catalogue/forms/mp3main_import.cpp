/*
 * Starts an import from the main window's file panel. The importer knows the panel as an
 * ImportFilePanel, and the adapter here passes each question on to the live widgets, so a
 * selection changed or a folder re-read during the run shows in the next answer. The click handler
 * puts adapter, prompts and importer on the stack, in the order in which they depend on each
 * other.
 */
#include "catalogue/forms/mp3main.h"

#include "importrename/forms/uImpDlg.h"
#include "importrename/forms/uSep.h"
#include "importrename/importer.h"
#include "platform/filelisting.h"
#include "platform/widgets/filecontrols.h"

#include <QComboBox>
#include <QItemSelectionModel>

namespace vantuna {

namespace {

// The file panel of the main window as the import drivers see it.
class MainFilePanel final : public ImportFilePanel
{
public:
    explicit MainFilePanel(Tmp3db& window) : w(window) {}
    QString folder() const override { return w.DirectoryListBox1->Directory(); }
    QString mask() const override { return w.FilterComboBox1->Mask(); }
    int count() const override { return w.FileListBox1->count(); }
    QString item(int row) const override { return w.FileListBox1->item(row); }
    bool isSelected(int row) const override { return w.FileListBox1->isSelected(row); }
    qsizetype selectedCount() const override { return w.FileListBox1->selectedCount(); }
    void deselect(int row) override
    {
        // Takes just this row out of the selection; the flag Deselect without Clear leaves the
        // other selected rows as they are.
        w.FileListBox1->selectionModel()->select(w.FileListBox1->fileModel()->index(row),
                                                 QItemSelectionModel::Deselect);
    }
    void reread() override { w.FileListBox1->Reread(); }
    void rememberFolder() override { w.RememberFolder(); }

private:
    Tmp3db& w;
};

} // namespace

void Tmp3db::importClick()
{
    MainFilePanel panel(*this);
    QtSeparatorPrompt separator(this);
    QtImportDialog dialog(this);
    Importer importer(*this, catalogue, panel, separator, ImportRenameSteps);
    importer.importClick(dialog);
}

} // namespace vantuna
