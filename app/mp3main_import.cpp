/*
 * Starts an import or a global rename from the main window. MainFilePanel presents the window's
 * file list, mask and folder through the ImportFilePanel interface, so the drivers work on the
 * live list without knowing its widgets.
 */
#include "app/mp3main.h"

#include "importrename/forms/renameui.h"
#include "importrename/forms/uCache.h"
#include "importrename/forms/uImpDlg.h"
#include "importrename/forms/uSep.h"
#include "importrename/globalrename.h"
#include "importrename/importer.h"
#include "platform/filelisting.h"
#include "platform/widgets/filecontrols.h"

#include <QComboBox>

namespace vantuna {

namespace {

// The file panel of the main window as the import drivers see it.
class MainFilePanel final : public ImportFilePanel
{
public:
    // Holds just a reference, so the window must outlive the panel.
    explicit MainFilePanel(Tmp3db& window) : w(window) {}
    QString folder() const override { return w.folderListBox->Directory(); }
    QString mask() const override { return w.filterComboBox->Mask(); }
    int count() const override { return w.fileListBox->count(); }
    QString item(int row) const override { return w.fileListBox->item(row); }
    bool isSelected(int row) const override { return w.fileListBox->isSelected(row); }
    qsizetype selectedCount() const override { return w.fileListBox->selectedCount(); }
    void deselect(int row) override { w.fileListBox->deselectItem(row); }
    void reread() override { w.fileListBox->Reread(); }
    void rememberFolder() override { w.RememberFolder(); }
    int passedOver() const override { return w.fileListBox->fileModel()->passedOver(); }

private:
    Tmp3db& w;
};

} // namespace

void Tmp3db::importClick()
{
    // These locals refer to one another and are destroyed in reverse order, so the importer goes
    // before the panel, prompts and rename steps it uses. Keep that order.
    MainFilePanel panel(*this);
    QtSeparatorPrompt separator(this);
    QtImportDialog dialog(this);
    RenameDialogs renameDialogs(this, undoRenameEntry);
    // The cache window receives a panel of its own on the heap, not the local one, which ends with
    // this function.
    renameDialogs.setCacheWindowMaker([this] {
        return new Tcache(*this, catalogue, std::make_unique<MainFilePanel>(*this), SaveASCII,
                          this);
    });
    RunRenameSteps renameSteps(catalogue, *this, renameDialogs, panel);
    Importer importer(*this, catalogue, panel, separator, &renameSteps);
    importer.importClick(dialog);
}

void Tmp3db::globalRenameClick()
{
    MainFilePanel panel(*this);
    QtSeparatorPrompt separator(this);
    RenameDialogs renameDialogs(this, undoRenameEntry);
    GlobalRename(catalogue, *this, panel, separator, renameDialogs);
    // Renaming changes names on disk, so the list is read anew.
    fileListBox->Reread();
}

} // namespace vantuna
