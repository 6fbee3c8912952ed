/*
 * Puts the rename run's questions to modal forms, each built on the stack for one question, and
 * passes cache entries on to the latest cache window while that window exists.
 */
#include "importrename/forms/renameui.h"

#include "importrename/forms/uCache.h"
#include "importrename/forms/uRenProm.h"
#include "importrename/forms/uRename.h"
#include "platform/progress.h"

#include <QAction>

namespace vantuna {

std::optional<TRenameOptions> RenameDialogs::askRenameOptions(const RenameDefaults& defaults)
{
    TRenWiz dialog(defaults, m_owner);
    dialog.exec();
    return dialog.options();
}

RenamePromptReply RenameDialogs::askRename(const RenamePromptRequest& request)
{
    TRenPrompt dialog(request, m_owner);
    dialog.exec();
    return dialog.reply();
}

void RenameDialogs::setUndoEnabled(bool enabled)
{
    if (m_undoEntry)
        m_undoEntry->setEnabled(enabled);
}

void RenameDialogs::openCacheWindow()
{
    if (!m_makeCacheWindow)
        return;
    // The window deletes itself on closing, which clears this QPointer; addCacheEntry then drops
    // later entries.
    m_cacheWindow = m_makeCacheWindow();
    if (m_cacheWindow)
        m_cacheWindow->show();
}

void RenameDialogs::addCacheEntry(const CacheEntry& entry)
{
    if (m_cacheWindow)
        m_cacheWindow->addEntry(entry);
}

} // namespace vantuna
