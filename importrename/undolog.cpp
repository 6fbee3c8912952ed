#include "importrename/undolog.h"

#include "catalogue/catalogue.h"
#include "platform/filemove.h"
#include "platform/guards.h"

namespace vantuna {

void UndoLog::Clear()
{
    Table& t = *m_catalogue.tUndoRen;
    t.close();
    t.setExclusive(true);
    try {
        t.emptyTable();
    } catch (...) {
        t.setExclusive(false);
        t.open();
        throw;
    }
    t.setExclusive(false);
    t.open();
    t.flushBuffers();
}

void UndoLog::WritePair(const QString& oldPath, const QString& newPath)
{
    Table& t = *m_catalogue.tUndoRen;
    if (!t.active())
        t.open();
    // Inserted before the current record, the new path ahead of the old one, and the pair
    // ahead of the pairs written before it, in one commit: a pair is never left half written.
    t.insertCommitted({{newPath}, {oldPath}});
}

bool UndoLog::MoveLogged(const QString& oldPath, const QString& newPath)
{
    WritePair(oldPath, newPath);
    if (MoveFileNoReplace(oldPath, newPath))
        return true;
    DropNewestPair();
    return false;
}

void UndoLog::DropNewestPair()
{
    Table& t = *m_catalogue.tUndoRen;
    // The pair just written is current, its old path next; the pair before it becomes current,
    // so the next pair goes ahead of it again.
    BatchGuard drop(t);
    t.remove();
    t.remove();
    drop.commit();
}

UndoLog::UndoResult UndoLog::Undo()
{
    Table& t = *m_catalogue.tUndoRen;
    if (!t.active())
        t.open();
    UndoResult result;
    t.first();
    while (!t.eof()) {
        const QString newPath = m_catalogue.tUndoRenF->asString();
        t.next();
        if (t.eof()) {
            // A pair cut in half cannot be undone.
            ++result.failed;
            break;
        }
        const QString oldPath = m_catalogue.tUndoRenF->asString();
        t.next();
        ++result.pairs;
        if (!MoveFileNoReplace(newPath, oldPath))
            ++result.failed;
    }
    return result;
}

UndoRunGuard::UndoRunGuard(Catalogue& catalogue) : m_catalogue(catalogue)
{
    Table& t = *m_catalogue.tUndoRen;
    if (!t.active())
        t.open();
    t.setCheckpointInterval(RunCheckpointPages);
    t.holdLock(true);
}

UndoRunGuard::~UndoRunGuard()
{
    try {
        if (m_catalogue.tUndoRen->active()) {
            m_catalogue.tUndoRen->holdLock(false);
            m_catalogue.tUndoRen->setCheckpointInterval(0);
        }
    } catch (...) {
    }
}

} // namespace vantuna
