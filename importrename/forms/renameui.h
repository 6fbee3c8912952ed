#pragma once

#include "importrename/renamerun.h"

class QAction;
class QWidget;

namespace vantuna {

// The rename run's dialogs over the real forms, owned by the main window.
class RenameDialogs : public RenameUi
{
public:
    RenameDialogs(QWidget* owner, QAction* undoEntry) : m_owner(owner), m_undoEntry(undoEntry) {}

    std::optional<TRenameOptions> askRenameOptions(const RenameDefaults& defaults) override;
    RenamePromptReply askRename(const RenamePromptRequest& request) override;
    void setUndoEnabled(bool enabled) override;

private:
    QWidget* m_owner;
    QAction* m_undoEntry;
};

} // namespace vantuna
