#pragma once

#include "importrename/importprompts.h"
#include "importrename/renamerun.h"

namespace vantuna {

class Catalogue;
struct MainState;

// The rename steps that the import's cache option and Global Rename run instead of importing,
// over a rename run and the file panel.
class RunRenameSteps final : public RenameSteps
{
public:
    RunRenameSteps(Catalogue& catalogue, MainState& state, RenameUi& ui, ImportFilePanel& panel)
        : m_run(catalogue, state, ui), m_ui(ui), m_panel(panel)
    {
    }

    void ShowRenameOptions() override { m_run.AskOptions(); }
    void ExtendedRename() override;
    void ExtendedRenameFile(const QString& name) override { m_run.ExtendedRenameFile(name); }
    void OpenCacheWindow() override { m_ui.openCacheWindow(); }

private:
    RenameRun m_run;
    RenameUi& m_ui;
    ImportFilePanel& m_panel;
};

// "Global Rename": the undo log emptied before any dialog, then the rename options and the
// walk over the panel's folder tree; GlobalRenameActive holds for the run only.
void GlobalRename(Catalogue& catalogue, MainState& state, ImportFilePanel& panel,
                  SeparatorPrompt& separator, RenameUi& ui);

} // namespace vantuna
