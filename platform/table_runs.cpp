/*
 * Sets how many pages the write-ahead log may reach before the engine checkpoints it; zero or less
 * means 1000.
 */
#include "platform/table.h"

#include "platform/table_p.h"

namespace vantuna {

using namespace tabledetail;

void Table::setCheckpointInterval(int pages)
{
    requireActive();
    QSqlQuery q(d->db);
    if (!q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=%1").arg(pages > 0 ? pages : 1000)))
        throw TableError(engineMessage(q.lastError(), m_fileName));
}

} // namespace vantuna
