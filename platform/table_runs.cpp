#include "platform/table.h"

#include "platform/table_p.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace vantuna {

using namespace tabledetail;

namespace {

// The run's log grows this far before it is copied into the table's file: each copy waits
// for the disk, and a group commit writes the pages it changed again, so the index pages all
// over a large catalogue are in the log many times over; one copy takes the newest of each.
constexpr int RunCheckpointPages = 100000; // 400 MB of log at most
// Once copied, a run's log is cut back to this size rather than left at its largest.
constexpr qint64 KeptLogBytes = 64 << 20;

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The tables with groups on; the runs and the prompts share the one GUI thread.
std::vector<Table*>& groupedTables()
{
    static std::vector<Table*> tables;
    return tables;
}

void setPageCache(const QSqlDatabase& db, int kib, const QString& table)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA cache_size=-%1").arg(kib)))
        throw TableError(engineMessage(q.lastError(), table));
}

} // namespace

void Table::setCheckpointInterval(int pages)
{
    requireActive();
    QSqlQuery q(d->db);
    if (!q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=%1").arg(pages > 0 ? pages : 1000)))
        throw TableError(engineMessage(q.lastError(), m_fileName));
}

void Table::beginPostGroups()
{
    requireActive();
    if (m_groupDepth++ > 0)
        return;
    groupedTables().push_back(this);
    try {
        setCheckpointInterval(RunCheckpointPages);
        setPageCache(d->db, RunPageCacheKiB, m_fileName);
        QSqlQuery q(d->db);
        if (!q.exec(QStringLiteral("PRAGMA journal_size_limit=%1").arg(KeptLogBytes)))
            throw TableError(engineMessage(q.lastError(), m_fileName));
    } catch (...) {
        endPostGroups();
        throw;
    }
}

void Table::endPostGroups()
{
    if (m_groupDepth == 0 || --m_groupDepth > 0)
        return;
    auto& tables = groupedTables();
    tables.erase(std::remove(tables.begin(), tables.end(), this), tables.end());
    if (!active())
        return;
    // The connection's settings come back even when the last commit fails.
    std::exception_ptr failed;
    try {
        endGroup();
    } catch (...) {
        failed = std::current_exception();
    }
    setCheckpointInterval(0);
    setPageCache(d->db, PageCacheKiB, m_fileName);
    if (failed)
        std::rethrow_exception(failed);
}

void Table::openGroupForPost()
{
    if (m_groupDepth == 0 || m_batchDepth > 0)
        return;
    endGroupIfDue();
    if (m_groupOpen)
        return;
    if (!d->db.transaction())
        throw TableError(engineMessage(d->db.lastError(), m_fileName));
    m_groupOpen = true;
    m_groupStart = nowMs();
}

void Table::endGroupIfDue()
{
    if (m_groupOpen && nowMs() - m_groupStart >= GroupSpanMs)
        endGroup();
}

void Table::endGroup()
{
    if (!m_groupOpen)
        return;
    m_groupOpen = false;
    commitOrGiveUp();
}

void Table::endOpenGroups()
{
    // A copy: a failed commit may lead its table's owner to end its groups.
    const std::vector<Table*> tables = groupedTables();
    for (Table* t : tables)
        t->endGroup();
}

} // namespace vantuna
