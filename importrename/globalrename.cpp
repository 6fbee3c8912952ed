/*
 * Drives rename runs from the panel's selection or from the importer's folder walk, which calls
 * back through RunRenameSteps.
 */
#include "importrename/globalrename.h"

#include "metadata/mainstate.h"
#include "importrename/importer.h"
#include "importrename/undolog.h"

namespace vantuna {

void RunRenameSteps::ExtendedRename()
{
    QStringList selected;
    for (int row = 0; row < m_panel.count(); ++row)
        if (m_panel.isSelected(row))
            selected << m_panel.item(row);
    m_run.ExtendedRename(m_panel.folder(), selected);
}

void GlobalRename(Catalogue& catalogue, MainState& state, ImportFilePanel& panel,
                  SeparatorPrompt& separator, RenameUi& ui)
{
    // Declared first and so destroyed last: the flag holds while the other locals unwind, and
    // clears even on an exception.
    struct ActiveFlag
    {
        bool& flag;
        ~ActiveFlag() { flag = false; }
    } active{state.GlobalRenameActive = true};
    RenameRun(catalogue, state, ui).ClearUndoRename();
    const UndoRunGuard pairs(catalogue);
    RunRenameSteps steps(catalogue, state, ui, panel);
    // The flag set above makes this walk rename files instead of importing them.
    Importer(state, catalogue, panel, separator, &steps).ImportFolderTree();
}

} // namespace vantuna
