/*
 * Moves a cursor through a table's records in the order of the chosen index, and handles the
 * connection, the transactions and the notices to the views around it. The cursor is one current
 * row between two buffers of neighbours, m_behind and m_ahead, both in table order, which are
 * refilled by queries that start from the current row's key instead of an offset. Record number
 * and record count are cached, with -1 for unknown, and worked out on demand. Whatever breaks the
 * sequence of neighbours, such as a new order or a locate, must drop both buffers and the number.
 * Notices are held back while controls are disabled and sent in one go by enableControls().
 */
#include "platform/table.h"

#include "platform/table_p.h"
#include "platform/text.h"

#include <QSqlDriver>
#include <QSqlRecord>

#ifdef VANTUNA_SQLITE_HANDLE
#include <sqlite3.h>
#endif

namespace vantuna {

using namespace tabledetail;

// ---- Table: open and close ----

void Table::open()
{
    // Opening an open table changes nothing. The state is set before first(), which demands an
    // active table in browse mode, and the count starts as unknown so that it is read from this
    // connection when asked for.
    if (active())
        return;
    if (!exists())
        throw TableError(QStringLiteral("Table does not exist: %1").arg(filePath()));
    openConnection(false);
    m_state = DataSetState::Browse;
    m_count = -1;
    first();
    notifyState();
    // Views that showed the closed table empty show its records again.
    notifyDataSet();
}

void Table::close()
{
    // An edit not yet posted is discarded with its buffer, while posts waiting in a batch or group
    // are committed. The views are told after the connection is gone, and a failed commit is
    // thrown last, so the table is closed even when this throws.
    if (!active())
        return;
    // The connection is given back even when the last batch cannot be committed; the failure
    // is reported after.
    QString failure;
    if (m_batchDepth > 0 || m_groupOpen) {
        // Both marks are cleared whether or not the commit succeeds, so no later commitBatch()
        // tries to end a transaction of a connection already given back.
        m_batchDepth = 0;
        m_groupOpen = false;
        if (!d->db.commit())
            failure = engineMessage(d->db.lastError(), m_fileName);
    }
    m_state = DataSetState::Inactive;
    clearCurrent();
    m_editBuffer.clear();
    m_modified = false;
    m_count = -1;
    m_insertPos = -1;
    releaseConnection();
    notifyDataSet();
    notifyState();
    if (!failure.isEmpty())
        throw TableError(QStringLiteral("Cannot save the last changes to table %1: %2")
                             .arg(m_fileName, failure));
}

void Table::releaseConnection() noexcept
{
    // The order matters: prepared queries go before the connection they belong to is closed, and
    // the member's own handle is replaced by an empty one before removeDatabase(), since Qt
    // complains of a connection still in use while a handle or query refers to it.
    forgetLock();
    d->forgetQueries();
    d->db.close();
    d->db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

void Table::setExclusive(bool exclusive)
{
    requireClosed("change the sharing of");
    m_exclusive = exclusive;
}

QSqlDatabase Table::database() const
{
    // The copy shares the table's connection, so a caller must let go of it before the table is
    // closed.
    return d->db;
}

// ---- Table: order and keys ----

void Table::setIndexName(const QString& name)
{
    // An empty name is accepted for a schema without indexes; otherwise the name must match one of
    // them, and an unknown name throws before anything is changed.
    bool known = m_schema.indexes.isEmpty() && name.isEmpty();
    for (const IndexDef& index : m_schema.indexes)
        known = known || index.name == name;
    if (!known)
        throw TableError(QStringLiteral("Index does not exist. Index: %1").arg(name));
    if (active())
        checkBrowseMode();
    if (name == m_indexName)
        return;
    m_indexName = name;
    if (!active())
        return;
    // The current record stays current, but its neighbours and its number belong to the old order.
    // The number is counted anew when recNo() is next asked.
    m_ahead.clear();
    m_behind.clear();
    m_recNo = -1;
    notifyDataSet();
}

// Builds the values that place a row in the current order: the order's fields, with the row's seq
// where the index is negative, and the rowid at the end to part rows that are otherwise equal.
// Field indexes {2, -1} give the key (values[2], seq, rowid).
QVariantList Table::keyOf(const Row& row) const
{
    const OrderSpec spec =
        orderSpec(m_schema, m_indexName, [this](const QString& f) { return fieldIndex(f); });
    QVariantList key;
    for (int i : spec.fieldIndexes)
        key << (i < 0 ? QVariant(row.seq) : row.values.at(i));
    key << row.rowid;
    return key;
}

// Relies on the column order of selectColumns(): rowid first, the fields in schema order, then
// seq. With three fields these are columns 0, 1 to 3 and 4. Each value is converted to its field's
// type, so a NULL becomes an empty string, zero or false.
Table::Row Table::readRow(const QSqlQuery& query) const
{
    Row row;
    const int n = fieldCount();
    row.rowid = query.value(0).toLongLong();
    row.values.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QVariant v = query.value(i + 1);
        switch (m_schema.fields.at(i).type) {
        case FieldType::String:
            row.values << v.toString();
            break;
        case FieldType::Float:
            row.values << v.toDouble();
            break;
        case FieldType::Integer:
            row.values << v.toInt();
            break;
        case FieldType::Boolean:
            row.values << (v.toInt() != 0);
            break;
        }
    }
    row.seq = query.value(n + 1).toDouble();
    return row;
}

QList<Table::Row> Table::readRows(QSqlQuery& query) const
{
    QList<Row> rows;
    while (query.next())
        rows << readRow(query);
    // The query is kept for reuse; finishing it ends its read, which would otherwise stay open on
    // the database.
    query.finish();
    return rows;
}

// Reads up to count rows next to a given row in either direction, or from the start or end of the
// order when no row is given. The rows come nearest first, so a backward read is in reverse table
// order.
QList<Table::Row> Table::keysetRows(const std::optional<Row>& from, int count, bool backward,
                                    bool inclusive) const
{
    requireActive();
    const OrderSpec spec =
        orderSpec(m_schema, m_indexName, [this](const QString& f) { return fieldIndex(f); });
    const QString table = quoted(baseName(m_fileName));
    const QString select = selectColumns(m_schema);
    if (!from) {
        QSqlQuery& q =
            d->query(orderedSql(select, table, spec, backward) + QStringLiteral(" LIMIT ?"));
        bindValue(q, 0, count);
        execOrThrow(q, m_fileName);
        QList<Row> rows = readRows(q);
        m_windowRowsRead += rows.size();
        return rows;
    }
    const QVariantList key = keyOf(*from);
    QList<Row> rows;
    // One statement per level, from the longest shared key prefix to the shortest, which keeps the
    // rows in order. For a key (artist, title, rowid), level 2 takes rows of the same artist and
    // title, level 1 other titles of that artist, level 0 other artists. Each level lets the
    // engine seek in the index instead of skipping rows.
    for (int level = topLevel(spec); level >= 0 && rows.size() < count; --level) {
        QSqlQuery& q = d->query(keysetSql(select, table, spec, level, backward, inclusive, true) +
                                QStringLiteral(" LIMIT ?"));
        for (int i = 0; i <= level; ++i)
            bindValue(q, i, key.at(i));
        // The limit follows the level + 1 key values and shrinks by what is already found: of 50
        // wanted rows, 10 from the first level leave LIMIT 40 for the next.
        bindValue(q, level + 1, count - int(rows.size()));
        execOrThrow(q, m_fileName);
        rows += readRows(q);
    }
    m_windowRowsRead += rows.size();
    return rows;
}

QList<Table::Row> Table::rowsAfter(const std::optional<Row>& from, int count, bool inclusive) const
{
    return keysetRows(from, count, false, inclusive);
}

QList<Table::Row> Table::rowsBefore(const std::optional<Row>& from, int count) const
{
    // The backward read yields the nearest row first: before position 7 with a count of 3 it gives
    // 6, 5, 4, turned here into 4, 5, 6. Without a row the result is the end of the table.
    QList<Row> rows = keysetRows(from, count, true, false);
    std::reverse(rows.begin(), rows.end());
    return rows;
}

// Returns the key of every stride-th record in the current order: 250 records with a stride of 100
// give those at positions 0, 100 and 200. These rows hold just the order's fields, seq and rowid;
// the other fields have default values, so they serve as starting points for a keyset read and not
// as records to show.
QList<Table::Row> Table::landmarks(int stride) const
{
    requireActive();
    // A stride of zero would divide by zero in the remainder below.
    stride = qMax(1, stride);
    const OrderSpec spec =
        orderSpec(m_schema, m_indexName, [this](const QString& f) { return fieldIndex(f); });
    const QString cols = spec.columns.join(QStringLiteral(", "));
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(cols, quoted(baseName(m_fileName)));
    const int keyCount = int(spec.fieldIndexes.size());
    QList<Row> rows;
    // Shared by both walks: valueAt(i) delivers column i of the record at hand. The rowid is the
    // column after the order's fields, at index keyCount.
    auto take = [&](auto valueAt) {
        Row row;
        row.values = defaultValues();
        for (int i = 0; i < keyCount; ++i) {
            const int fi = spec.fieldIndexes.at(i);
            if (fi < 0)
                row.seq = valueAt(i).toDouble();
            else
                row.values[fi] = valueAt(i);
        }
        row.rowid = valueAt(keyCount).toLongLong();
        rows << row;
    };
    // The walk over the whole index runs in the engine itself, taking only every stride-th key:
    // a million rows through the query layer would cost a row object each.
#ifdef VANTUNA_SQLITE_HANDLE
    const QVariant handle = d->db.driver()->handle();
    // The driver's handle is used only when it really is an SQLite connection; otherwise the query
    // layer does the same walk further down.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
        sqlite3_stmt* stmt = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK)
            throw engineFailure(db, m_fileName);
        qint64 n = 0;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            // Counts each record walked over, not just those kept.
            ++m_windowRowsRead;
            if (n++ % stride != 0)
                continue;
            take([&](int i) -> QVariant {
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER:
                    return qint64(sqlite3_column_int64(stmt, i));
                case SQLITE_FLOAT:
                    return sqlite3_column_double(stmt, i);
                // Also reached for NULL, which has no text and a length of 0 and so gives an empty
                // string.
                default:
                    return QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                        sqlite3_column_bytes(stmt, i));
                }
            });
        }
        // The error is read from the connection before the statement is finalized, and thrown
        // after it, so a failed walk leaves no statement behind.
        const std::optional<TableError> failed =
            rc == SQLITE_DONE ? std::nullopt : std::optional(engineFailure(db, m_fileName));
        sqlite3_finalize(stmt);
        if (failed)
            throw *failed;
        return rows;
    }
#endif
    QSqlQuery& q = d->query(sql);
    execOrThrow(q, m_fileName);
    for (qint64 n = 0; q.next(); ++n, ++m_windowRowsRead)
        if (n % stride == 0)
            take([&](int i) { return q.value(i); });
    q.finish();
    return rows;
}

// The zero-based position is the number of records that come before the row. It goes by the key
// alone, so the row need not be in the table any more.
qint64 Table::positionOf(const Row& row) const
{
    requireActive();
    const OrderSpec spec =
        orderSpec(m_schema, m_indexName, [this](const QString& f) { return fieldIndex(f); });
    const QString table = quoted(baseName(m_fileName));
    const QVariantList key = keyOf(row);
    ++m_positionCounts;
    qint64 n = 0;
    // The levels do not overlap, so their counts add up: 40 records with a smaller first key part,
    // 3 that share it but have a smaller second, and none at the last level give position 43.
    // Without an ordering or limit the sequence of the levels does not matter.
    for (int level = 0; level <= topLevel(spec); ++level) {
        QSqlQuery& q =
            d->query(keysetSql(QStringLiteral("count(*)"), table, spec, level, true, false, false));
        for (int i = 0; i <= level; ++i)
            bindValue(q, i, key.at(i));
        execOrThrow(q, m_fileName);
        n += q.next() ? q.value(0).toLongLong() : 0;
        q.finish();
    }
    return n;
}

// ---- Table: navigation ----

void Table::setCurrent(const Row& row)
{
    // Clears both end marks, so first() and last() set theirs after this call. The record number
    // is left alone and is the caller's to keep right.
    m_current = row;
    m_eof = false;
    m_bof = false;
}

void Table::clearCurrent()
{
    m_current.reset();
    m_ahead.clear();
    m_behind.clear();
    // With no current record the cursor is at both ends at once, which is how an empty table looks
    // to a loop that runs until the end.
    m_eof = true;
    m_bof = true;
    m_recNo = -1;
}

void Table::first()
{
    requireActive();
    checkBrowseMode();
    clearCurrent();
    // One read fills the cursor: the first row becomes current and up to ChunkSize - 1 others wait
    // in m_ahead.
    QList<Row> rows = rowsAfter(std::nullopt, ChunkSize);
    if (!rows.isEmpty()) {
        setCurrent(rows.takeFirst());
        m_ahead.assign(rows.begin(), rows.end());
        m_recNo = 0;
    }
    m_bof = true;
    notifyCurrent();
}

void Table::last()
{
    requireActive();
    checkBrowseMode();
    clearCurrent();
    QList<Row> rows = rowsBefore(std::nullopt, ChunkSize);
    if (!rows.isEmpty()) {
        setCurrent(rows.takeLast());
        // The rest stays in table order, with the nearest record at the back, where prior() takes
        // it.
        m_behind.assign(rows.begin(), rows.end());
        // Needs the record count, which costs a query when it is not cached.
        m_recNo = recordCount() - 1;
    }
    m_eof = true;
    notifyCurrent();
}

void Table::next()
{
    requireActive();
    checkBrowseMode();
    if (!m_current) {
        m_eof = true;
        return;
    }
    // The database is asked only when the buffer has run out, once for up to ChunkSize records.
    if (m_ahead.empty()) {
        const QList<Row> rows = rowsAfter(m_current, ChunkSize);
        m_ahead.assign(rows.begin(), rows.end());
    }
    // Past the last record the cursor stays on it and only the end mark changes; the views are not
    // notified, as the current record is the same.
    if (m_ahead.empty()) {
        m_eof = true;
        m_bof = false;
        return;
    }
    // The old record must be saved before setCurrent() overwrites it. The farthest one is dropped
    // when the buffer is full, so what remains still adjoins the current record.
    m_behind.push_back(*m_current);
    if (m_behind.size() > size_t(ChunkSize))
        m_behind.pop_front();
    setCurrent(m_ahead.front());
    m_ahead.pop_front();
    if (m_recNo >= 0)
        ++m_recNo;
    notifyCurrent();
}

void Table::prior()
{
    requireActive();
    checkBrowseMode();
    if (!m_current) {
        m_bof = true;
        return;
    }
    if (m_behind.empty()) {
        const QList<Row> rows = rowsBefore(m_current, ChunkSize);
        m_behind.assign(rows.begin(), rows.end());
    }
    if (m_behind.empty()) {
        m_bof = true;
        m_eof = false;
        return;
    }
    m_ahead.push_front(*m_current);
    if (m_ahead.size() > size_t(ChunkSize))
        m_ahead.pop_back();
    setCurrent(m_behind.back());
    m_behind.pop_back();
    // An unknown number (-1) stays unknown, and 0 is not taken below the first record.
    if (m_recNo > 0)
        --m_recNo;
    notifyCurrent();
}

bool Table::isEmpty() const
{
    requireActive();
    // A record being inserted counts, though the file does not hold it yet.
    return !m_current && m_state != DataSetState::Insert;
}

qint64 Table::recordCount() const
{
    requireActive();
    // Counted once and kept until something sets m_count back to -1.
    if (m_count < 0) {
        QSqlQuery& q =
            d->query(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(baseName(m_fileName))));
        execOrThrow(q, m_fileName);
        m_count = q.next() ? q.value(0).toLongLong() : 0;
        q.finish();
    }
    return m_count;
}

qint64 Table::recNo() const
{
    requireActive();
    if (!m_current)
        return -1;
    // After a jump the number is unknown and has to be counted; from then on next() and prior()
    // keep it in step without a query.
    if (m_recNo < 0)
        m_recNo = positionOf(*m_current);
    return m_recNo;
}

qint64 Table::insertPosition() const
{
    if (m_state != DataSetState::Insert)
        return -1;
    // The new record stands in front of the one noted in m_beforeInsert, or at the end when none
    // is noted: in a table of 12 records that is position 12. The result is kept, so repainting
    // does not count again.
    if (m_insertPos == UnknownPosition)
        m_insertPos = m_beforeInsert ? positionOf(*m_beforeInsert) : recordCount();
    return m_insertPos;
}

qint64 Table::currentRowId() const
{
    return m_current ? m_current->rowid : -1;
}

std::optional<Table::Row> Table::readRow(qint64 rowid) const
{
    QSqlQuery& q = d->query(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                .arg(selectColumns(m_schema), quoted(baseName(m_fileName))));
    bindValue(q, 0, rowid);
    execOrThrow(q, m_fileName);
    const QList<Row> rows = readRows(q);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

// A move to a record already read ahead or behind keeps the position known.
bool Table::moveWithinBuffers(qint64 rowid)
{
    // Walks the cursor step by step, so both buffers still adjoin the current record. With A
    // current and B, C, D ahead, going to C leaves A, B behind and D ahead, and a known number
    // grows by 2. It sends no notice; that is left to the caller.
    if (!m_current)
        return false;
    for (size_t i = 0; i < m_ahead.size(); ++i) {
        if (m_ahead[i].rowid != rowid)
            continue;
        for (size_t k = 0; k <= i; ++k) {
            m_behind.push_back(*m_current);
            setCurrent(m_ahead.front());
            m_ahead.pop_front();
            if (m_recNo >= 0)
                ++m_recNo;
        }
        // Trimmed after the walk, from the far end, as a walk can add several records to a full
        // buffer.
        while (m_behind.size() > size_t(ChunkSize))
            m_behind.pop_front();
        return true;
    }
    // Searched from the back, where the nearest records are. The loop below takes records off
    // until the one at index i has become current.
    for (size_t i = m_behind.size(); i-- > 0;) {
        if (m_behind[i].rowid != rowid)
            continue;
        while (m_behind.size() > i) {
            m_ahead.push_front(*m_current);
            setCurrent(m_behind.back());
            m_behind.pop_back();
            if (m_recNo >= 0)
                --m_recNo;
        }
        while (m_ahead.size() > size_t(ChunkSize))
            m_ahead.pop_back();
        return true;
    }
    return false;
}

bool Table::gotoRowId(qint64 rowid)
{
    return gotoRowId(rowid, -1);
}

// Position is the record's number when the caller knows it, or -1; after a jump outside the
// buffers it is taken over as the record number without a check. False means there is no such
// rowid, and the cursor then stays where it was.
bool Table::gotoRowId(qint64 rowid, qint64 position)
{
    requireActive();
    // A post on the way may move records, and with them the position given.
    if (m_state != DataSetState::Browse)
        position = -1;
    checkBrowseMode();
    if (m_current && m_current->rowid == rowid)
        return true;
    if (moveWithinBuffers(rowid)) {
        notifyCurrent();
        return true;
    }
    const std::optional<Row> row = readRow(rowid);
    if (!row)
        return false;
    m_ahead.clear();
    m_behind.clear();
    m_recNo = position;
    setCurrent(*row);
    notifyCurrent();
    return true;
}

// Goes to the first match in the current order. Without a match it returns false and leaves the
// cursor and its buffers as they were.
bool Table::locate(const QStringList& fields, const QVariantList& values, LocateOptions options)
{
    requireActive();
    checkBrowseMode();
    if (fields.size() != values.size() || fields.isEmpty())
        throw TableError(QStringLiteral("Locate needs one value per field"));
    // The statement depends on the fields, the options, the order and which partial values are
    // empty; the duplicate lookup of every imported file builds it once.
    QString key = m_indexName + QChar(0x1f) + QString::number(int(options));
    QVariantList binds;
    keyValues(fields, values, options, key, binds);
    auto cached = d->locateSql.find(key);
    if (cached == d->locateSql.end()) {
        const OrderSpec spec =
            orderSpec(m_schema, m_indexName, [this](const QString& f) { return fieldIndex(f); });
        QString text = QStringLiteral("SELECT %1 FROM %2")
                           .arg(selectColumns(m_schema), quoted(baseName(m_fileName)));
        text += keyConditions(fields, values, options);
        text += QStringLiteral(" ORDER BY %1 LIMIT 1").arg(spec.columns.join(QStringLiteral(", ")));
        cached = d->locateSql.insert(key, text);
    }
    const QString sql = *cached;
    Row row;
#ifdef VANTUNA_SQLITE_HANDLE
    if (sqlite3_stmt* stmt = d->statement(sql)) {
        const StatementUse use(stmt);
        bindEngineValues(stmt, binds);
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            return false;
        if (rc != SQLITE_ROW)
            throw d->engineFailure(m_fileName);
        readEngineRow(stmt, m_schema, row);
    } else
#endif
    {
        QSqlQuery& q = d->query(sql);
        for (int i = 0; i < binds.size(); ++i)
            bindValue(q, i, binds.at(i));
        execOrThrow(q, m_fileName);
        const QList<Row> rows = readRows(q);
        if (rows.isEmpty())
            return false;
        row = rows.first();
    }
    // The match may lie anywhere, so the old neighbours and number no longer apply; they are read
    // again when needed.
    m_ahead.clear();
    m_behind.clear();
    m_recNo = -1;
    setCurrent(row);
    notifyCurrent();
    return true;
}

// ---- Table: views, batches, disk ----

void Table::notifyDataSet()
{
    // While controls are disabled the notice is only noted, and however many come, one flag stands
    // for them until enableControls().
    if (m_disableCount > 0) {
        m_pendingDataSet = true;
        return;
    }
    emit dataSetChanged();
}

void Table::notifyCurrent()
{
    if (m_disableCount > 0) {
        m_pendingCurrent = true;
        return;
    }
    emit currentChanged();
}

void Table::notifyState()
{
    if (m_disableCount > 0) {
        m_pendingState = true;
        return;
    }
    emit stateChanged();
}

void Table::updateViewsData()
{
    if (m_disableCount > 0) {
        m_pendingUpdateData = true;
        return;
    }
    // A source without a handler is passed over.
    for (DataSource* source : m_sources)
        if (source->onUpdateData)
            source->onUpdateData();
}

void Table::disableControls()
{
    // Calls nest: each needs its own enableControls(), and the views wake with the last one.
    ++m_disableCount;
}

void Table::enableControls()
{
    // A surplus call is ignored, so the count cannot go below zero and silence a later pair.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    // A run that only moved to another record (a find) needs the views to follow the move, not
    // to be reloaded.
    const bool moved = m_pendingCurrent && !m_pendingDataSet && !m_pendingState;
    // A held-back change of state is also delivered as dataSetChanged; stateChanged is not sent
    // here.
    const bool changed = m_pendingDataSet || m_pendingState;
    const bool posted = m_pendingUpdateData;
    // The marks are copied and cleared before any view is called, so a handler that disables and
    // enables the controls again does not send the same notices twice.
    m_pendingDataSet = false;
    m_pendingCurrent = false;
    m_pendingState = false;
    m_pendingUpdateData = false;
    m_editsHandedOver = false;
    if (posted)
        updateViewsData();
    // One reload shows whatever the run did; a run that changed nothing costs the views nothing.
    if (changed)
        emit dataSetChanged();
    else if (moved)
        emit currentChanged();
}

void Table::flushBuffers()
{
    requireActive();
    // Posts of an open group are committed first. With a batch still open the method stops there,
    // since a checkpoint cannot run inside the connection's own write transaction.
    endGroup();
    if (m_batchDepth > 0)
        return;
    QSqlQuery q(d->db);
    if (!q.exec(QStringLiteral("PRAGMA wal_checkpoint(FULL)")))
        throw engineFailure(q.lastError(), m_fileName);
    // Busy: a reader elsewhere holds the log. What was posted is committed there and stays.
    if (q.next() && q.value(0).toInt() != 0 && !m_checkpointWarned) {
        m_checkpointWarned = true;
        qWarning("Table %s: another connection holds its log, so it is written to the file later",
                 qPrintable(m_fileName));
    }
}

void Table::beginBatch()
{
    requireActive();
    // A batch is committed when it ends, which a group open around it would defer.
    endGroup();
    // Only the outermost batch starts a transaction. The depth is raised afterwards, so a failed
    // start leaves no batch to be ended.
    if (m_batchDepth == 0)
        startTransaction();
    ++m_batchDepth;
}

void Table::commitBatch()
{
    if (m_batchDepth == 0)
        return;
    // An inner batch only lowers the depth: with two batches open, the first call takes it from 2
    // to 1 and the second one commits.
    if (--m_batchDepth > 0)
        return;
    // Within a run's groups the log is left to the run's end.
    if (m_groupDepth > 0) {
        commitOrGiveUp();
        return;
    }
    // The log is cut back after a failed commit too, and the caller still gets the error.
    try {
        commitOrGiveUp();
    } catch (...) {
        cutBackLog();
        throw;
    }
    cutBackLog();
}

void Table::startTransaction()
{
    if (m_lockWanted && !m_lockHeld)
        setLockMode(true);
    // Prepared once: a log commits a transaction for each of thousands of renames.
    if (d->runOnEngine(QStringLiteral("BEGIN"), m_fileName))
        return;
    QSqlQuery& q = d->query(QStringLiteral("BEGIN"));
    const bool ok = q.exec();
    // Copied before finish(), which can clear the query's error.
    const QSqlError error = q.lastError();
    q.finish();
    if (!ok)
        throw engineFailure(error, m_fileName);
}

// Commits the open transaction or, when that fails by either route, rolls it back and throws.
void Table::commitOrGiveUp()
{
    QString message;
    try {
        if (d->runOnEngine(QStringLiteral("COMMIT"), m_fileName))
            return;
        QSqlQuery& q = d->query(QStringLiteral("COMMIT"));
        const bool ok = q.exec();
        const QSqlError error = q.lastError();
        q.finish();
        if (ok)
            return;
        message = engineMessage(error, m_fileName);
    } catch (const TableError& e) {
        message = e.message();
    }
    // What the engine kept of the transaction is given up, so the next post starts afresh, and
    // the views show what the file holds.
    d->db.rollback();
    // Count, number and neighbours may include records that the rollback has just removed.
    m_count = -1;
    m_recNo = -1;
    m_ahead.clear();
    m_behind.clear();
    notifyDataSet();
    throw TableError(
        QStringLiteral("Cannot save the changes to table %1: %2").arg(m_fileName, message));
}

// Deletes the records but keeps the table. Exclusive use is required whether the table is open or
// closed; a closed one is opened just for this and closed again, without a change of state or a
// notice.
void Table::emptyTable()
{
    const bool wasActive = active();
    if (wasActive && !m_exclusive)
        throw TableError(QStringLiteral("Table %1 must be opened for exclusive use to be emptied")
                             .arg(m_fileName));
    if (!wasActive) {
        if (!m_exclusive)
            throw TableError(QStringLiteral("Table %1 must be set to exclusive use to be emptied")
                                 .arg(m_fileName));
        if (!exists())
            throw TableError(QStringLiteral("Table does not exist: %1").arg(filePath()));
        openConnection(false);
    } else {
        checkBrowseMode();
    }
    QSqlQuery q(d->db);
    const bool ok = q.exec(QStringLiteral("DELETE FROM %1").arg(quoted(baseName(m_fileName))));
    // The message is made while the query still exists. The query is then dropped, because
    // releaseConnection() must not find one in use, and an error is thrown only after the
    // connection has been given back.
    const QString error = engineMessage(q.lastError(), m_fileName);
    q = QSqlQuery();
    if (!wasActive)
        releaseConnection();
    if (!ok)
        throw TableError(QStringLiteral("Cannot empty table %1: %2").arg(m_fileName, error));
    if (wasActive) {
        // The count is known without a query, and the cursor is cleared because its rows no longer
        // exist.
        m_count = 0;
        clearCurrent();
        notifyDataSet();
    }
}

} // namespace vantuna
