#include "platform/table.h"

#include "platform/table_p.h"
#include "platform/text.h"

#include <limits>

namespace vantuna {

using namespace tabledetail;

namespace {

QString foldedAtoZ(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return out;
}

// The engine's LIKE folds only A to Z, exactly the comparison wanted, unless it was built to
// fold every alphabet; then the rows are tested here instead.
bool likeFoldsOnlyAtoZ(const QSqlDatabase& db)
{
    static const bool answer = [&db] {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("SELECT 'a' LIKE 'A' AND NOT (char(196) LIKE char(228))")) &&
               q.next() && q.value(0).toInt() == 1;
    }();
    return answer;
}

QString likePattern(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += u'%';
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    escaped += u'%';
    return escaped;
}

// A connection setting changed for one run, set back when the run ends.
class PragmaForRun
{
public:
    PragmaForRun(const QSqlDatabase& db, const char* name, const char* value)
        : m_db(db), m_name(QLatin1String(name))
    {
        QSqlQuery q(m_db);
        if (q.exec(QStringLiteral("PRAGMA %1").arg(m_name)) && q.next())
            m_previous = q.value(0).toString();
        q.finish();
        q.exec(QStringLiteral("PRAGMA %1 = %2").arg(m_name, QLatin1String(value)));
    }
    ~PragmaForRun()
    {
        if (m_previous.isEmpty() || !m_db.isOpen())
            return;
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("PRAGMA %1 = %2").arg(m_name, m_previous));
    }
    PragmaForRun(const PragmaForRun&) = delete;
    PragmaForRun& operator=(const PragmaForRun&) = delete;

private:
    QSqlDatabase m_db;
    QString m_name;
    QString m_previous;
};

// A run that touches pages all over the file keeps them in memory until it commits instead of
// spilling and re-reading them (a third of its time on a large catalogue).
struct LargerPageCache : PragmaForRun
{
    explicit LargerPageCache(const QSqlDatabase& db) : PragmaForRun(db, "cache_size", "-262144") {}
};

// Deleted records are not wiped page by page where that costs extra writes: a catalogue's
// records are no secret, and wiping a hundred thousand of them takes seconds.
struct NoWipingOfFreedPages : PragmaForRun
{
    explicit NoWipingOfFreedPages(const QSqlDatabase& db)
        : PragmaForRun(db, "secure_delete", "FAST")
    {
    }
};

// After a failed run the current record may be gone or changed: read it again (or the one that
// took its place). The run's own error is the one to report.
void refreshAfterFailure(Table& table)
{
    try {
        table.refresh();
    } catch (...) {
    }
}

QString marks(qsizetype n)
{
    return QStringList(n, QStringLiteral("?")).join(QStringLiteral(", "));
}

} // namespace

std::optional<qint64> Table::findFoldedText(const QStringList& textFields, const QString& text,
                                            const Row& from) const
{
    requireActive();
    QList<int> indexes;
    qsizetype widest = 0;
    for (const QString& name : textFields) {
        const int fi = fieldIndex(name);
        if (fi < 0)
            throw TableError(QStringLiteral("%1: Field '%2' not found").arg(m_fileName, name));
        indexes << fi;
        const FieldDef& f = m_schema.fields.at(fi);
        widest = qMax<qsizetype>(widest, f.size > 0 ? f.size : std::numeric_limits<int>::max());
    }
    if (text.isEmpty())
        return from.rowid;
    // A text longer than every field occurs in none (and would only burden the engine).
    if (charCount(text) > widest)
        return std::nullopt;

    const OrderSpec spec =
        orderSpec(m_schema, m_indexName, [this](const QString& f) { return fieldIndex(f); });
    const QVariantList fromKey = keyOf(from);

    if (likeFoldsOnlyAtoZ(d->db)) {
        // One pass over the table without an index: the rows from `from` on sort first, the
        // wrapped ones after them, each part in the order in use.
        QStringList tests;
        for (int fi : indexes)
            tests
                << QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(quoted(m_schema.fields.at(fi).name));
        const QString keys = spec.columns.join(QStringLiteral(", "));
        const QString sql =
            QStringLiteral("SELECT rowid FROM %1 NOT INDEXED WHERE %2 "
                           "ORDER BY (%3) < (%4), %3 LIMIT 1")
                .arg(quoted(baseName(m_fileName)), tests.join(QStringLiteral(" OR ")), keys,
                     marks(spec.columns.size()));
        QSqlQuery& q = d->query(sql);
        int pos = 0;
        const QString pattern = likePattern(text);
        for (qsizetype i = 0; i < indexes.size(); ++i)
            bindValue(q, pos++, pattern);
        for (const QVariant& v : fromKey)
            bindValue(q, pos++, v);
        execOrThrow(q, m_fileName);
        std::optional<qint64> hit;
        if (q.next())
            hit = q.value(0).toLongLong();
        q.finish();
        return hit;
    }

    const QString needle = foldedAtoZ(text);
    std::optional<qint64> hit;
    auto test = [&](const Row& row) {
        for (int fi : indexes)
            if (foldedAtoZ(row.values.at(fi).toString()).contains(needle)) {
                hit = row.rowid;
                return false;
            }
        return true;
    };
    walk(test, from);
    if (!hit)
        walk([&](const Row& row) { return row.rowid != from.rowid && test(row); });
    return hit;
}

qint64 Table::deleteWhereEqual(const QString& field, const QString& value,
                               const std::function<void()>& between)
{
    requireActive();
    checkBrowseMode();
    const int fi = fieldIndex(field);
    if (fi < 0)
        throw TableError(QStringLiteral("%1: Field '%2' not found").arg(m_fileName, field));
    const QString table = quoted(baseName(m_fileName));
    const QString col = quoted(m_schema.fields.at(fi).name);
    const LargerPageCache cache(d->db);
    const NoWipingOfFreedPages fast(d->db);
    // The case-blind term finds the rows through the field's index, the exact one decides. In
    // parts, so that the caller's window keeps painting, all in one transaction, which costs no
    // more than one statement; what went before an error stays gone.
    constexpr int Part = 4096;
    QSqlQuery& q = d->query(
        QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT rowid FROM %1 WHERE %2 = ? AND "
                       "%2 = ? COLLATE BINARY LIMIT ?)")
            .arg(table, col));
    qint64 deleted = 0;
    auto forgetPositions = [this] {
        m_count = -1;
        m_ahead.clear();
        m_behind.clear();
        m_recNo = -1;
    };
    beginBatch();
    try {
        for (;;) {
            bindValue(q, 0, value);
            bindValue(q, 1, value);
            bindValue(q, 2, Part);
            execOrThrow(q, m_fileName);
            const qint64 n = q.numRowsAffected();
            q.finish();
            deleted += n;
            if (n < Part)
                break;
            if (between)
                between();
        }
    } catch (...) {
        try {
            commitBatch();
        } catch (...) {
        }
        forgetPositions();
        refreshAfterFailure(*this);
        throw;
    }
    commitBatch();
    forgetPositions();
    last();
    notifyDataSet();
    return deleted;
}

qint64 Table::replaceWhereEqual(const QString& field, const QString& oldValue,
                                const QString& newValue)
{
    requireActive();
    checkBrowseMode();
    const int fi = fieldIndex(field);
    if (fi < 0)
        throw TableError(QStringLiteral("%1: Field '%2' not found").arg(m_fileName, field));
    const FieldDef& def = m_schema.fields.at(fi);
    const QString stored =
        def.type == FieldType::String && def.size > 0 ? leftChars(newValue, def.size) : newValue;
    const QString table = quoted(baseName(m_fileName));
    const QString col = quoted(def.name);
    const OrderSpec spec =
        orderSpec(m_schema, m_indexName, [this](const QString& f) { return fieldIndex(f); });
    const QString keys = spec.columns.join(QStringLiteral(", "));
    const QString keyMarks = marks(spec.columns.size());

    // What the post of one record would refuse: a required text left empty, or the key of a
    // unique index that another record holds already.
    QStringList refusals;
    QVariantList refusalBinds;
    for (const FieldDef& f : m_schema.fields) {
        if (!f.required || f.type != FieldType::String)
            continue;
        if (&f == &def) {
            if (stored.isEmpty())
                refusals << QStringLiteral("1");
        } else {
            refusals << QStringLiteral("m.%1 = ''").arg(quoted(f.name));
        }
    }
    for (const IndexDef& index : m_schema.indexes) {
        if (!index.unique || !index.fields.contains(def.name, Qt::CaseInsensitive))
            continue;
        QStringList same;
        for (const QString& f : index.fields) {
            if (f.compare(def.name, Qt::CaseInsensitive) == 0) {
                same << QStringLiteral("o.%1 = ?").arg(quoted(f));
                refusalBinds << stored;
            } else {
                same << QStringLiteral("o.%1 = m.%1").arg(quoted(f));
            }
        }
        refusals << QStringLiteral("EXISTS (SELECT 1 FROM %1 AS o WHERE %2 AND o.rowid <> m.rowid)")
                        .arg(table, same.join(QStringLiteral(" AND ")));
    }

    // Usually no record can be refused at all: no other record holds the new value, no required
    // text is empty. Then the search for the first refused one is spared.
    if (!refusals.isEmpty()) {
        QStringList possible;
        QVariantList possibleBinds;
        for (const FieldDef& f : m_schema.fields)
            if (f.required && f.type == FieldType::String && &f != &def)
                possible << QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2 = '')")
                                .arg(table, quoted(f.name));
        if (!refusalBinds.isEmpty()) {
            possible << QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2 = ?)").arg(table, col);
            possibleBinds << stored;
        }
        if (def.required && stored.isEmpty())
            possible << QStringLiteral("1");
        QSqlQuery& q =
            d->query(QStringLiteral("SELECT %1").arg(possible.join(QStringLiteral(" OR "))));
        for (int i = 0; i < possibleBinds.size(); ++i)
            bindValue(q, i, possibleBinds.at(i));
        execOrThrow(q, m_fileName);
        const bool canRefuse = q.next() && q.value(0).toInt() != 0;
        q.finish();
        if (!canRefuse)
            refusals.clear();
    }

    const LargerPageCache cache(d->db);
    const QString match = QStringLiteral("%1 = ? AND %1 = ? COLLATE BINARY").arg(col);
    // Changing records at once is posting them, for the views too: they hear of it before.
    {
        QSqlQuery& q =
            d->query(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2)").arg(table, match));
        bindValue(q, 0, oldValue);
        bindValue(q, 1, oldValue);
        execOrThrow(q, m_fileName);
        const bool any = q.next() && q.value(0).toInt() != 0;
        q.finish();
        if (any)
            updateViewsData();
    }
    qint64 changed = 0;
    std::optional<QVariantList> done; // the key of the last record dealt with
    try {
        for (;;) {
            std::optional<Row> refused;
            if (!refusals.isEmpty()) {
                QString sql = QStringLiteral("SELECT %1 FROM %2 AS m WHERE %3")
                                  .arg(selectColumns(m_schema), table, match);
                if (done)
                    sql += QStringLiteral(" AND (%1) > (%2)").arg(keys, keyMarks);
                sql += QStringLiteral(" AND (%1) ORDER BY %2 LIMIT 1")
                           .arg(refusals.join(QStringLiteral(" OR ")), keys);
                QSqlQuery& q = d->query(sql);
                int pos = 0;
                bindValue(q, pos++, oldValue);
                bindValue(q, pos++, oldValue);
                if (done)
                    for (const QVariant& v : *done)
                        bindValue(q, pos++, v);
                for (const QVariant& v : refusalBinds)
                    bindValue(q, pos++, v);
                execOrThrow(q, m_fileName);
                const QList<Row> rows = readRows(q);
                if (!rows.isEmpty())
                    refused = rows.first();
            }

            QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3").arg(table, col, match);
            if (done)
                sql += QStringLiteral(" AND (%1) > (%2)").arg(keys, keyMarks);
            if (refused)
                sql += QStringLiteral(" AND (%1) < (%2)").arg(keys, keyMarks);
            QSqlQuery& q = d->query(sql);
            int pos = 0;
            bindValue(q, pos++, stored);
            bindValue(q, pos++, oldValue);
            bindValue(q, pos++, oldValue);
            if (done)
                for (const QVariant& v : *done)
                    bindValue(q, pos++, v);
            if (refused)
                for (const QVariant& v : keyOf(*refused))
                    bindValue(q, pos++, v);
            execOrThrow(q, m_fileName);
            changed += q.numRowsAffected();
            q.finish();
            if (!refused)
                break;

            // The record the post refuses goes through the post itself, so that the error is
            // the one a post gives.
            m_count = -1;
            if (!gotoRowId(refused->rowid))
                throw TableError(QStringLiteral("%1: a record went away").arg(m_fileName));
            edit();
            this->field(fi)->setAsString(newValue);
            post();
            ++changed;
            done = keyOf(*refused);
        }
    } catch (...) {
        m_ahead.clear();
        m_behind.clear();
        m_recNo = -1;
        // The refused record stays in editing; otherwise the current one is read again.
        if (m_state == DataSetState::Browse)
            refreshAfterFailure(*this);
        else
            notifyDataSet();
        throw;
    }
    m_ahead.clear();
    m_behind.clear();
    m_recNo = -1;
    last();
    notifyDataSet();
    return changed;
}

void Table::emptyTableQuickly()
{
    const bool wasActive = active();
    if (!wasActive) {
        if (!m_exclusive)
            throw TableError(QStringLiteral("Table %1 must be set to exclusive use to be emptied")
                                 .arg(m_fileName));
        open();
    }
    try {
        const NoWipingOfFreedPages fast(d->db);
        emptyTable();
    } catch (...) {
        if (!wasActive)
            close();
        throw;
    }
    if (!wasActive)
        close();
}

} // namespace vantuna
