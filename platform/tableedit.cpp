/*
 * Carries a record through its editing cycle and writes it to the table. Starting an edit or an
 * insert fills an edit buffer, field writes change only that buffer, and posting stores it or
 * cancelling drops it. Operations that need a settled record first call checkBrowseMode, which
 * posts a changed record and cancels an untouched one. Each write must also keep the cached state
 * in step: the current row, the rows read ahead and behind, the record number and the row count,
 * where a negative number or count means unknown. A table without indexes is ordered by a hidden
 * sequence number, which inserts have to choose.
 */
#include "platform/table.h"

#include "platform/table_p.h"
#include "platform/text.h"

namespace vantuna {

using namespace tabledetail;

// ---- Table: editing ----

int Table::fieldIndex(const QString& name) const
{
    // Names match without regard to case; a name that is not there gives -1, which callers test
    // before using the index.
    for (int i = 0; i < int(m_schema.fields.size()); ++i)
        if (m_schema.fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field* Table::findField(const QString& name) const
{
    const int i = fieldIndex(name);
    // The field objects stand in the same order as the schema's fields, so one index serves both.
    return i < 0 ? nullptr : m_fieldObjects.at(i).get();
}

Field* Table::fieldByName(const QString& name) const
{
    Field* f = findField(name);
    if (!f)
        throw TableError(QStringLiteral("%1: Field '%2' not found").arg(m_fileName, name));
    return f;
}

// Built once: every insert starts from them, and a copy shares them until it is written to.
const QVariantList& Table::defaultValues() const
{
    // An equal number of values means the list is already built; until then it is empty.
    if (m_defaults.size() == m_schema.fields.size())
        return m_defaults;
    QVariantList values;
    values.reserve(m_schema.fields.size());
    for (const FieldDef& f : m_schema.fields) {
        switch (f.type) {
        case FieldType::String:
            values << QStringLiteral("");
            break;
        case FieldType::Float:
            values << 0.0;
            break;
        case FieldType::Integer:
            values << 0;
            break;
        case FieldType::Boolean:
            values << false;
            break;
        }
    }
    m_defaults = values;
    return m_defaults;
}

QVariant Table::fieldValue(int index) const
{
    // During an edit or insert the buffer is read, so callers see values not yet posted. Otherwise
    // the current row answers, and with no current row the defaults do, so reading a field of an
    // empty table still gives a value of the right type.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return m_editBuffer.at(index);
    if (m_current)
        return m_current->values.at(index);
    return defaultValues().at(index);
}

void Table::setFieldValue(int index, const QVariant& value)
{
    requireActive();
    requireEditing();
    // Converted before the buffer is touched, so a value that makes the conversion throw leaves
    // the record as it was. Setting a field to the value it already has still counts as a
    // modification.
    const QVariant v = storedValue(m_schema.fields.at(index), value);
    m_editBuffer[index] = v;
    m_modified = true;
    notifyCurrent();
}

void Table::edit()
{
    requireActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    // With no record to edit, editing starts a new one instead.
    if (!m_current) {
        append();
        return;
    }
    // The edit works on a copy; the current row stays as stored, which is what cancel falls back
    // on and what postRecord compares with.
    m_editBuffer = m_current->values;
    m_modified = false;
    m_state = DataSetState::Edit;
    notifyState();
    notifyCurrent();
}

void Table::insert()
{
    startInsert(false);
}

void Table::append()
{
    startInsert(true);
}

void Table::startInsert(bool appending)
{
    requireActive();
    // Must come before the position is worked out: posting or cancelling an earlier edit can
    // change the current record, its number and the count.
    checkBrowseMode();
    // Every cell of a view asks where the new record shows: it is found once, when first asked;
    // a run that inserts with its views suspended never asks.
    const qint64 insertAt =
        appending || !m_current ? recordCount() : (m_recNo >= 0 ? m_recNo : UnknownPosition);
    // Kept for appends too, since cancel returns to this record. For a plain insert it is also the
    // record the new one goes in front of.
    m_beforeInsert = m_current;
    m_appending = appending;
    m_insertPos = insertAt;
    m_editBuffer = defaultValues();
    m_modified = false;
    m_state = DataSetState::Insert;
    notifyState();
    notifyCurrent();
}

// Picks the sequence number that puts a new record in its place in a table without indexes.
// Between neighbours it takes the midpoint: before 5 with 4 ahead of it gives 4.5, and another
// insert before 5 gives 4.75. An append takes the highest number plus one, so the first record of
// an empty table gets 1.
double Table::seqForInsert()
{
    auto maxSeq = [this]() {
        QSqlQuery& q = d->query(QStringLiteral("SELECT max(%1) FROM %2")
                                    .arg(quoted(SeqColumn), quoted(baseName(m_fileName))));
        execOrThrow(q, m_fileName);
        const double m = q.next() ? q.value(0).toDouble() : 0.0;
        q.finish();
        return m;
    };
    if (m_appending || !m_beforeInsert)
        return maxSeq() + 1;
    const Row& cur = *m_beforeInsert;
    // Nothing stands before the first record: a log that writes ahead of its newest entry
    // asks no query.
    if (m_insertPos == 0)
        return cur.seq - 1;
    const QList<Row> before = rowsBefore(cur, 1);
    if (before.isEmpty())
        return cur.seq - 1;
    // Repeated halving runs out of double precision in the end, and the midpoint then equals one
    // of its neighbours. The strict comparisons catch this, as two rows with one number would no
    // longer be ordered by it.
    const double mid = (before.first().seq + cur.seq) / 2;
    if (mid > before.first().seq && mid < cur.seq)
        return mid;
    // The gap is used up: number the rows afresh, keeping their order.
    QSqlQuery renumber(d->db);
    // The new numbers are computed before any is written, in one statement.
    if (!renumber.exec(QStringLiteral("UPDATE %1 SET %2 = m.n FROM (SELECT rowid AS r, "
                                      "row_number() OVER (ORDER BY %2, rowid) * 2 AS n FROM %1) "
                                      "AS m WHERE m.r = %1.rowid")
                           .arg(quoted(baseName(m_fileName)), quoted(SeqColumn))))
        throw engineFailure(renumber.lastError(), m_fileName);
    // Rows read ahead or behind still carry their old numbers and would be compared wrongly with
    // the new ones.
    m_ahead.clear();
    m_behind.clear();
    const qint64 rowid = cur.rowid;
    QSqlQuery& q = d->query(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                .arg(quoted(SeqColumn), quoted(baseName(m_fileName))));
    bindValue(q, 0, rowid);
    execOrThrow(q, m_fileName);
    const double seq = q.next() ? q.value(0).toDouble() : 0.0;
    q.finish();
    // Renumbering goes in steps of two, so a record now third has 6, the one before it 4, and the
    // new one gets 5. The remembered record needs its new number because postRecord may put it at
    // the front of the rows read ahead.
    m_beforeInsert->seq = seq;
    return seq - 1;
}

// Writes the edit buffer as a new row or over the current one, then makes the result the current
// row. State and buffer are reset only after the statement has succeeded, so when it throws the
// edit is still there and post can call this again.
void Table::postRecord()
{
    Row posted;
    posted.values = m_editBuffer;
    const bool keyless = m_schema.indexes.isEmpty();
    const auto columns = [this, keyless](bool withSeq) {
        QStringList cols;
        for (const FieldDef& f : m_schema.fields)
            cols << quoted(f.name);
        if (withSeq && keyless)
            cols << quoted(SeqColumn);
        return cols;
    };
    // Where the posted record stands in the order, when that is known without a count.
    qint64 postedAt = -1;
    if (m_state == DataSetState::Insert) {
        // The column list and its order depend only on the schema, so the text is built once and
        // used for every later insert.
        if (d->insertSql.isEmpty()) {
            const QStringList cols = columns(true);
            d->insertSql =
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(quoted(baseName(m_fileName)), cols.join(QStringLiteral(", ")),
                         QStringList(cols.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        }
        if (keyless)
            posted.seq = seqForInsert();
#ifdef VANTUNA_SQLITE_HANDLE
        if (sqlite3_stmt* stmt = d->statement(d->insertSql)) {
            const StatementUse use(stmt);
            bindEngineValues(stmt, m_editBuffer);
            if (keyless)
                sqlite3_bind_double(stmt, int(m_editBuffer.size()) + 1, posted.seq);
            if (sqlite3_step(stmt) != SQLITE_DONE)
                throw d->engineFailure(m_fileName);
            posted.rowid = sqlite3_last_insert_rowid(d->engine());
        } else
#endif
        {
            QSqlQuery& q = d->query(d->insertSql);
            int i = 0;
            for (const QVariant& v : m_editBuffer)
                bindValue(q, i++, v);
            if (keyless)
                bindValue(q, i++, posted.seq);
            if (!q.exec()) {
                const QSqlError e = q.lastError();
                q.finish();
                throw engineFailure(e, m_fileName);
            }
            posted.rowid = q.lastInsertId().toLongLong();
            q.finish();
        }
        // A count not yet known stays unknown rather than becoming a wrong number.
        if (m_count >= 0)
            ++m_count;
        // Only a table without indexes puts the record where it was asked for. With an index the
        // place depends on the values, so it is left unknown.
        if (keyless && m_insertPos >= 0)
            postedAt = m_insertPos;
    } else {
        // Only the fields that changed are written: the index of a field left alone keeps its
        // entry, where writing every field would rewrite an entry in each index.
        quint64 changed = 0;
        // One bit per field: if fields 0 and 2 changed, the mask is 5. The types are compared too,
        // because QVariant can find values of different numeric types equal.
        for (int f = 0; f < m_editBuffer.size() && f < m_current->values.size(); ++f) {
            const QVariant& now = m_editBuffer.at(f);
            const QVariant& was = m_current->values.at(f);
            if (f >= 64 || now.metaType() != was.metaType() || now != was)
                changed |= quint64(1) << qMin(f, 63);
        }
        // A mask of 64 bits cannot tell more fields apart, so a wider table has every column
        // written.
        if (m_editBuffer.size() != m_current->values.size() || m_editBuffer.size() > 63)
            changed = ~quint64(0);
        if (changed == 0)
            changed = 1; // still written, so a post fails where the table cannot be written
        // The mask is the key of the cached statement, so edits that touch the same fields share
        // one UPDATE text.
        auto sql = d->updateSql.find(changed);
        if (sql == d->updateSql.end()) {
            const QStringList cols = columns(false);
            QStringList sets;
            for (int f = 0; f < cols.size(); ++f)
                if (changed & (quint64(1) << qMin(f, 63)))
                    sets << cols.at(f) + QStringLiteral(" = ?");
            sql = d->updateSql.insert(
                changed, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                             .arg(quoted(baseName(m_fileName)), sets.join(QStringLiteral(", "))));
        }
        // Values are gathered by the same test and in the same order as the SET list above; the
        // two must stay alike or values land in the wrong columns. The rowid comes last, for the
        // WHERE clause.
        QVariantList binds;
        for (int f = 0; f < m_editBuffer.size(); ++f)
            if (changed & (quint64(1) << qMin(f, 63)))
                binds << m_editBuffer.at(f);
        binds << m_current->rowid;
#ifdef VANTUNA_SQLITE_HANDLE
        if (sqlite3_stmt* stmt = d->statement(*sql)) {
            const StatementUse use(stmt);
            bindEngineValues(stmt, binds);
            if (sqlite3_step(stmt) != SQLITE_DONE)
                throw d->engineFailure(m_fileName);
        } else
#endif
        {
            QSqlQuery& q = d->query(*sql);
            for (int i = 0; i < binds.size(); ++i)
                bindValue(q, i, binds.at(i));
            if (!q.exec()) {
                const QSqlError e = q.lastError();
                q.finish();
                throw engineFailure(e, m_fileName);
            }
            q.finish();
        }
        posted.rowid = m_current->rowid;
        posted.seq = m_current->seq;
        // An unchanged key means the row has not moved, so its record number and the rows around
        // it still hold.
        if (keyOf(posted) == keyOf(*m_current))
            postedAt = m_recNo;
    }
    // Taken now because the members they come from are reset just below. An append yields no
    // following record even though one was remembered for cancel.
    const bool inserted = m_state == DataSetState::Insert;
    const std::optional<Row> before = m_appending ? std::nullopt : m_beforeInsert;
    m_state = DataSetState::Browse;
    m_modified = false;
    m_editBuffer.clear();
    m_beforeInsert.reset();
    m_insertPos = -1;
    // Records read ahead and behind stay where they are when the posted record kept its place;
    // one inserted before a record has that record next, and one appended has all behind it.
    if (postedAt < 0 || (inserted && !before)) {
        m_ahead.clear();
        m_behind.clear();
    } else if (inserted) {
        // If X goes in before B while C and D were read ahead, the list becomes B, C, D. When it
        // grows past a chunk the farthest row is dropped, which leaves no gap.
        m_ahead.push_front(*before);
        if (m_ahead.size() > size_t(ChunkSize))
            m_ahead.pop_back();
    }
    m_recNo = postedAt;
    setCurrent(posted);
}

void Table::post()
{
    requireActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    // Views hand over what they hold before the required fields are checked, so the check sees the
    // final values.
    handOverEdits();
    updateViewsData();
    for (int i = 0; i < fieldCount(); ++i) {
        const FieldDef& f = m_schema.fields.at(i);
        if (f.required && f.type == FieldType::String && m_editBuffer.at(i).toString().isEmpty())
            throw TableError(QStringLiteral("Field '%1' must have a value").arg(f.name));
    }
    if (beforePost)
        beforePost(*this);
    // Outside the loop below, so a failure to open the group goes straight to the caller and not
    // to onPostError.
    openGroupForPost();
    // On Retry the same buffer is posted again, as a failed postRecord leaves it in place. Abort
    // replaces the error with AbortError, and any other answer passes the original on; in both
    // cases the record is still being edited.
    for (;;) {
        try {
            postRecord();
            break;
        } catch (const TableError& error) {
            const DataAction action = onPostError ? onPostError(*this, error) : DataAction::Fail;
            if (action == DataAction::Retry)
                continue;
            if (action == DataAction::Abort)
                throw AbortError();
            throw;
        }
    }
    endGroupIfDue();
    notifyState();
    notifyDataSet();
    if (afterPost)
        afterPost(*this);
}

void Table::cancel()
{
    requireActive();
    // A dropped insert goes back to the record that was current before it. A dropped edit has
    // nothing to restore, since only the buffer was changed.
    if (m_state == DataSetState::Insert) {
        m_state = DataSetState::Browse;
        if (m_beforeInsert)
            setCurrent(*m_beforeInsert);
    } else if (m_state == DataSetState::Edit) {
        m_state = DataSetState::Browse;
    } else {
        return;
    }
    m_beforeInsert.reset();
    m_insertPos = -1;
    m_editBuffer.clear();
    m_modified = false;
    notifyState();
    notifyCurrent();
}

void Table::handOverEdits()
{
    // A suspended view takes no input, so what it holds is handed over once.
    if (m_disableCount > 0) {
        if (m_editsHandedOver)
            return;
        m_editsHandedOver = true;
    }
    for (DataSource* source : m_sources)
        if (source->onHandOverEdits)
            source->onHandOverEdits();
}

void Table::checkBrowseMode()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    // Whether the record changed is known only once the views have handed over their editors.
    handOverEdits();
    // An insert nobody filled in vanishes here without being stored. A post that fails throws,
    // which stops the operation that asked for a settled record.
    if (m_modified)
        post();
    else
        cancel();
}

void Table::remove()
{
    requireActive();
    // A record still being inserted is not in the table yet, so dropping the buffer is all there
    // is to remove.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_state == DataSetState::Edit)
        cancel();
    if (!m_current)
        throw TableError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    // A copy, because clearCurrent follows and the neighbours are then looked up from the removed
    // row's place in the order.
    const Row old = *m_current;
    QSqlQuery& q = d->query(
        QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(baseName(m_fileName))));
    bindValue(q, 0, old.rowid);
    execOrThrow(q, m_fileName);
    q.finish();
    if (m_count > 0)
        --m_count;
    const qint64 oldRecNo = m_recNo;
    clearCurrent();
    QList<Row> rows = rowsAfter(old, ChunkSize);
    // The following row moves up into the gap and takes over the record number: after removing
    // number 4, the former number 5 is number 4. The rest of the chunk becomes the rows read
    // ahead.
    if (!rows.isEmpty()) {
        setCurrent(rows.takeFirst());
        m_ahead.assign(rows.begin(), rows.end());
        m_recNo = oldRecNo;
    } else {
        // The last row was removed, so the one before it becomes current, one number lower, and
        // the end is flagged. If there is none either, the table is empty and no row is current.
        rows = rowsBefore(old, 1);
        if (!rows.isEmpty()) {
            setCurrent(rows.first());
            m_recNo = oldRecNo > 0 ? oldRecNo - 1 : -1;
            m_eof = true;
        }
    }
    notifyDataSet();
}

void Table::refresh()
{
    requireActive();
    checkBrowseMode();
    // Another connection may have changed anything: the record, its neighbours, the count.
    const std::optional<Row> old = m_current;
    clearCurrent();
    m_count = -1;
    // Looked up by rowid, so the same record is found again even if its key values have changed.
    std::optional<Row> fresh = old ? readRow(old->rowid) : std::nullopt;
    if (!fresh && old) {
        // The record went away meanwhile: the next one in order takes its place, else the one
        // before it.
        QList<Row> rows = rowsAfter(old, 1);
        if (rows.isEmpty())
            rows = rowsBefore(old, 1);
        if (!rows.isEmpty())
            fresh = rows.first();
    }
    // With no earlier record, or no neighbour of it left, the first row in order is taken; an
    // empty table stays without a current row.
    if (!fresh) {
        const QList<Row> rows = rowsAfter(std::nullopt, 1);
        if (!rows.isEmpty())
            fresh = rows.first();
    }
    if (fresh) {
        setCurrent(*fresh);
        m_bof = false;
        m_eof = false;
    }
    notifyDataSet();
}

} // namespace vantuna
