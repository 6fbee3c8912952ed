#include "platform/table.h"

#include "platform/guards.h"
#include "platform/table_p.h"

#include <QFileInfo>
#include <QSqlDriver>

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>

#ifdef VANTUNA_SQLITE_HANDLE
#include <sqlite3.h>
#endif

namespace vantuna {

using namespace tabledetail;

namespace {

// The run's log grows this far before it is copied into the table's file: each copy waits
// for the disk, and a group commit writes the pages it changed again, so the index pages all
// over a large catalogue are in the log many times over; one copy takes the newest of each.
constexpr int RunCheckpointPages = 100000; // 400 MB of log at most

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

// The tables whose runs hold their lock; a prompt lets every held lock go.
std::vector<Table*>& lockingTables()
{
    static std::vector<Table*> tables;
    return tables;
}

void setPageCache(const QSqlDatabase& db, int kib, const QString& table)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA cache_size=-%1").arg(kib)))
        throw engineFailure(q.lastError(), table);
}

} // namespace

bool Table::Impl::runOnEngine(const QString& sql, const QString& table)
{
#ifdef VANTUNA_SQLITE_HANDLE
    sqlite3_stmt* stmt = statement(sql);
    if (!stmt)
        return false;
    const StatementUse use(stmt);
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw engineFailure(table);
    return true;
#else
    (void)sql;
    (void)table;
    return false;
#endif
}

void Table::setCheckpointInterval(int pages)
{
    requireActive();
    QSqlQuery q(d->db);
    if (!q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=%1").arg(pages > 0 ? pages : 1000)))
        throw engineFailure(q.lastError(), m_fileName);
}

void Table::cutBackLog() noexcept
{
    if (QFileInfo(filePath() + QStringLiteral("-wal")).size() <= KeptLogBytes)
        return;
    // A reader elsewhere keeps the log as it is: the run has lost nothing, so it neither waits
    // for the reader nor says so.
    QSqlQuery q(d->db);
    if (!q.exec(QStringLiteral("PRAGMA busy_timeout=0")))
        return;
    q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    q.finish();
    q.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(BusyTimeoutMs));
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
    cutBackLog();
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
    startTransaction();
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
    // Another program may read the file while the user answers; the next write takes the
    // lock again.
    const std::vector<Table*> locking = lockingTables();
    for (Table* t : locking)
        if (t->m_lockHeld && t->m_batchDepth == 0)
            t->setLockMode(false);
}

void Table::holdLock(bool hold)
{
    requireActive();
    auto& tables = lockingTables();
    tables.erase(std::remove(tables.begin(), tables.end(), this), tables.end());
    if (hold)
        tables.push_back(this);
    m_lockWanted = hold;
    setLockMode(hold);
}

void Table::setLockMode(bool hold)
{
    QSqlQuery q(d->db);
    if (!q.exec(hold ? QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")
                     : QStringLiteral("PRAGMA locking_mode=NORMAL")))
        throw engineFailure(q.lastError(), m_fileName);
    q.finish();
    m_lockHeld = hold;
    // The engine lets a held lock go only when it next reads the file.
    if (!hold && m_batchDepth == 0 && !q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        throw engineFailure(q.lastError(), m_fileName);
}

void Table::forgetLock() noexcept
{
    auto& tables = lockingTables();
    tables.erase(std::remove(tables.begin(), tables.end(), this), tables.end());
    m_lockWanted = false;
    m_lockHeld = false;
}

bool Table::insertOnEngine(const QString& sql, const QList<QVariantList>& records,
                           double lastSeq, qint64& rowid)
{
#ifdef VANTUNA_SQLITE_HANDLE
    sqlite3_stmt* stmt = d->statement(sql);
    if (!stmt)
        return false;
    const int n = int(records.size());
    int pos = 0;
    for (int r = n - 1; r >= 0; --r) {
        for (const QVariant& v : records.at(r)) {
            ++pos;
            switch (v.typeId()) {
            case QMetaType::QString: {
                const QString& text = *static_cast<const QString*>(v.constData());
                // Lives in records until the statement is done.
                sqlite3_bind_text16(stmt, pos, text.utf16(), int(text.size() * 2), SQLITE_STATIC);
                break;
            }
            case QMetaType::Double:
                sqlite3_bind_double(stmt, pos, v.toDouble());
                break;
            default:
                sqlite3_bind_int64(stmt, pos, v.toLongLong());
                break;
            }
        }
        sqlite3_bind_double(stmt, ++pos, lastSeq - (n - 1 - r));
    }
    const int rc = sqlite3_step(stmt);
    std::optional<TableError> failed;
    if (rc != SQLITE_DONE)
        failed = d->engineFailure(m_fileName);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (failed)
        throw *failed;
    rowid = sqlite3_last_insert_rowid(d->engine());
    return true;
#else
    (void)sql;
    (void)records;
    (void)lastSeq;
    (void)rowid;
    return false;
#endif
}

void Table::insertCommitted(const QList<QVariantList>& records)
{
    requireActive();
    checkBrowseMode();
    if (records.isEmpty())
        return;
    // A view that takes part in a post gets the posts.
    const bool viewsTakePart = std::any_of(m_sources.begin(), m_sources.end(), [](DataSource* s) {
        return s->onUpdateData || s->onHandOverEdits;
    });
    const bool direct = m_schema.indexes.isEmpty() && !viewsTakePart && !beforePost &&
                        !onPostError && (m_current ? m_recNo == 0 : recordCount() == 0);
    if (!direct) {
        BatchGuard batch(*this);
        for (auto record = records.crbegin(); record != records.crend(); ++record) {
            insert();
            for (int f = 0; f < fieldCount() && f < record->size(); ++f)
                setFieldValue(f, record->at(f));
            post();
        }
        batch.commit();
        return;
    }

    const int width = fieldCount();
    QList<QVariantList> stored;
    stored.reserve(records.size());
    for (const QVariantList& record : records) {
        QVariantList values = defaultValues();
        for (int f = 0; f < width && f < record.size(); ++f)
            values[f] = storedValue(m_schema.fields.at(f), record.at(f));
        for (int f = 0; f < width; ++f) {
            const FieldDef& def = m_schema.fields.at(f);
            if (def.required && def.type == FieldType::String && values.at(f).toString().isEmpty())
                throw TableError(QStringLiteral("Field '%1' must have a value").arg(def.name));
        }
        stored << values;
    }
    const int n = int(stored.size());
    QString& sql = d->insertManySql[n];
    if (sql.isEmpty()) {
        QStringList cols;
        for (const FieldDef& f : m_schema.fields)
            cols << quoted(f.name);
        cols << quoted(SeqColumn);
        const QString row =
            QLatin1Char('(') +
            QStringList(cols.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
            QLatin1Char(')');
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                  .arg(quoted(baseName(m_fileName)), cols.join(QStringLiteral(", ")),
                       QStringList(n, row).join(QStringLiteral(", ")));
    }
    // Each record stands just before the one after it, the last just before the current one.
    const double lastSeq = m_current ? m_current->seq - 1 : 1.0;
    BatchGuard batch(*this);
    // Bound last first, so that the first record is the one inserted last, whose rowid the
    // engine reports.
    qint64 rowid = 0;
    if (!insertOnEngine(sql, stored, lastSeq, rowid)) {
        QSqlQuery& q = d->query(sql);
        int pos = 0;
        for (int r = n - 1; r >= 0; --r) {
            for (const QVariant& v : stored.at(r))
                bindValue(q, pos++, v);
            bindValue(q, pos++, lastSeq - (n - 1 - r));
        }
        if (!q.exec()) {
            const QSqlError e = q.lastError();
            q.finish();
            throw engineFailure(e, m_fileName);
        }
        rowid = q.lastInsertId().toLongLong();
        q.finish();
    }
    if (m_count >= 0)
        m_count += n;
    Row first;
    first.rowid = rowid;
    first.values = stored.first();
    first.seq = lastSeq - (n - 1);
    // Nothing stands before the first record; what was read ahead misses the new ones.
    m_ahead.clear();
    m_behind.clear();
    setCurrent(first);
    m_recNo = 0;
    notifyDataSet();
    // Within the transaction, as each post's would be.
    if (afterPost)
        for (int r = 0; r < n; ++r)
            afterPost(*this);
    batch.commit();
}

} // namespace vantuna
