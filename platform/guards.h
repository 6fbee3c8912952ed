#pragma once

// The finally steps of the long runs, each a guard whose destructor runs however the run ends.

#include "platform/table.h"

#include <QDir>
#include <QString>

namespace vantuna {

// Suspends the views of a table (the grid does not repaint) until the guard goes.
class ControlsGuard
{
public:
    explicit ControlsGuard(Table& table) : m_table(table) { m_table.disableControls(); }
    ~ControlsGuard() { m_table.enableControls(); }
    ControlsGuard(const ControlsGuard&) = delete;
    ControlsGuard& operator=(const ControlsGuard&) = delete;

private:
    Table& m_table;
};

// Makes the current folder the one it was when the guard was made, when the guard goes.
class CurrentFolderGuard
{
public:
    CurrentFolderGuard() : m_folder(QDir::currentPath()) {}
    ~CurrentFolderGuard() { QDir::setCurrent(m_folder); }
    CurrentFolderGuard(const CurrentFolderGuard&) = delete;
    CurrentFolderGuard& operator=(const CurrentFolderGuard&) = delete;
    const QString& folder() const { return m_folder; }

private:
    QString m_folder;
};

// Groups the posts of a run in one transaction. What was posted stays however the run ends:
// commit() at the normal end reports a failed commit, the destructor commits quietly.
class BatchGuard
{
public:
    explicit BatchGuard(Table& table) : m_table(table) { m_table.beginBatch(); }
    ~BatchGuard()
    {
        if (m_open) {
            try {
                m_table.commitBatch();
            } catch (...) {
            }
        }
    }
    void commit()
    {
        if (!m_open)
            return;
        m_open = false;
        m_table.commitBatch();
    }
    BatchGuard(const BatchGuard&) = delete;
    BatchGuard& operator=(const BatchGuard&) = delete;

private:
    Table& m_table;
    bool m_open = true;
};

// The posts of a batch run (an import, the Vnt import, the upgrade) go in groups of at most a
// quarter second, so that a crash loses no more than that. However the run ends the open
// group is committed: finish() at the normal end reports a failed commit, the destructor
// commits quietly (at an error or Abort).
class PostGroupGuard
{
public:
    explicit PostGroupGuard(Table& table) : m_table(table) { m_table.beginPostGroups(); }
    ~PostGroupGuard()
    {
        if (m_open) {
            try {
                m_table.endPostGroups();
            } catch (...) {
            }
        }
    }
    void finish()
    {
        if (!m_open)
            return;
        m_open = false;
        m_table.endPostGroups();
    }
    // Between the items of a run: a group is due by the clock even when no post comes.
    void between() { m_table.endGroupIfDue(); }
    PostGroupGuard(const PostGroupGuard&) = delete;
    PostGroupGuard& operator=(const PostGroupGuard&) = delete;

private:
    Table& m_table;
    bool m_open = true;
};

} // namespace vantuna
