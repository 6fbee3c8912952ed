#pragma once

#include "importrename/renamerun.h"

#include <QPointer>

#include <functional>

class QAction;
class QWidget;

namespace vantuna {

class Tcache;

// The rename run's dialogs over the real forms, owned by the main window.
class RenameDialogs : public RenameUi
{
public:
    RenameDialogs(QWidget* owner, QAction* undoEntry) : m_owner(owner), m_undoEntry(undoEntry) {}

    std::optional<TRenameOptions> askRenameOptions(const RenameDefaults& defaults) override;
    RenamePromptReply askRename(const RenamePromptRequest& request) override;
    void setUndoEnabled(bool enabled) override;

    // Makes the cache window of a request with the cache option; without one nothing is cached.
    void setCacheWindowMaker(std::function<Tcache*()> maker)
    {
        m_makeCacheWindow = std::move(maker);
    }
    void openCacheWindow() override;
    void addCacheEntry(const CacheEntry& entry) override;

private:
    QWidget* m_owner;
    QAction* m_undoEntry;
    std::function<Tcache*()> m_makeCacheWindow;
    QPointer<Tcache> m_cacheWindow; // this request's; each request opens its own
};

} // namespace vantuna
