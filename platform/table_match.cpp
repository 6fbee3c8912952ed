/*
 * Tells whether at least one row holds the given values in the given fields. One pass over the
 * fields builds the cache key and the values to bind, and a second pass writes the WHERE text,
 * only when that key has no statement yet. Both passes must branch alike, since values meet
 * placeholders purely by position. The statement runs on the engine's handle where that is
 * reachable, otherwise through the query layer.
 */
#include "platform/table.h"

#include "platform/table_p.h"

namespace vantuna {

using namespace tabledetail;

bool Table::hasMatch(const QStringList& fields, const QVariantList& values,
                     LocateOptions options) const
{
    requireActive();
    // Both helpers index values by field position, so unequal lengths would read past the end.
    if (fields.size() != values.size() || fields.isEmpty())
        throw TableError(QStringLiteral("A match needs one value per field"));
    // The statement depends only on the fields, the options and which partial values are
    // empty: the Vnt import asks once per record, so it is built once.
    QString key = QStringLiteral("match") + QChar(0x1f) + QString::number(int(options));
    QVariantList binds;
    // Must run before the lookup, as it completes the key. It also throws on an unknown field,
    // which lets keyConditions use fieldIndex unchecked.
    keyValues(fields, values, options, key, binds);
    auto cached = d->locateSql.find(key);
    if (cached == d->locateSql.end()) {
        cached = d->locateSql.insert(key, QStringLiteral("SELECT 1 FROM ") +
                                              quoted(baseName(m_fileName)) +
                                              keyConditions(fields, values, options) +
                                              QStringLiteral(" LIMIT 1"));
    }
    const QString sql = *cached;
#ifdef VANTUNA_SQLITE_HANDLE
    if (sqlite3_stmt* stmt = d->statement(sql)) {
        // Declared before binding and stepping so that the reset also follows a throw, after the
        // error has been read.
        const StatementUse use(stmt);
        bindEngineValues(stmt, binds);
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw d->engineFailure(m_fileName);
        return rc == SQLITE_ROW;
    }
#endif
    QSqlQuery& q = d->query(sql);
    for (qsizetype i = 0; i < binds.size(); ++i)
        bindValue(q, int(i), binds.at(i));
    execOrThrow(q, m_fileName);
    const bool found = q.next();
    // The query stays prepared in the cache, so its cursor is released here.
    q.finish();
    return found;
}

void Table::keyValues(const QStringList& fields, const QVariantList& values, LocateOptions options,
                      QString& key, QVariantList& binds) const
{
    const bool caseInsensitive = options & loCaseInsensitive;
    const bool partial = options & loPartialKey;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const int fi = fieldIndex(fields.at(i));
        if (fi < 0)
            throw TableError(QStringLiteral("Field '%1' not found").arg(fields.at(i)));
        key += QChar(0x1f) + fields.at(i);
        if (m_schema.fields.at(fi).type != FieldType::String) {
            binds << values.at(i);
            continue;
        }
        const QString v = values.at(i).toString();
        if (partial) {
            if (v.isEmpty()) {
                // An empty prefix adds no condition and no value; the mark keeps this shorter
                // statement apart from the one for a filled prefix.
                key += QChar(0x1e);
                continue;
            }
            // Case-sensitive "Ab" binds "Ab", "Ab" plus the highest code point, 2 and "Ab". The
            // length counts code points, as substr does, not UTF-16 units.
            binds << v << v + QString::fromUcs4(U"\U0010FFFF");
            if (!caseInsensitive)
                binds << qsizetype(v.toUcs4().size()) << v;
        } else {
            binds << v;
            if (!caseInsensitive)
                binds << v;
        }
    }
}

QString Table::keyConditions(const QStringList& fields, const QVariantList& values,
                             LocateOptions options) const
{
    const bool caseInsensitive = options & loCaseInsensitive;
    const bool partial = options & loPartialKey;
    QStringList conditions;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString col = quoted(fields.at(i));
        if (m_schema.fields.at(fieldIndex(fields.at(i))).type != FieldType::String) {
            conditions << col + QStringLiteral(" = ?");
        } else if (partial) {
            if (values.at(i).toString().isEmpty())
                continue;
            // A prefix range keeps the case-blind search on the field's index.
            conditions << QStringLiteral("%1 >= ? AND %1 < ?").arg(col);
            if (!caseInsensitive)
                conditions << QStringLiteral("substr(%1, 1, ?) = ? COLLATE BINARY").arg(col);
        } else {
            // This comparison follows the column's own collation; the binary one below then
            // demands exact case.
            conditions << col + QStringLiteral(" = ?");
            if (!caseInsensitive)
                conditions << col + QStringLiteral(" = ? COLLATE BINARY");
        }
    }
    // With every prefix empty there is no WHERE, so any row at all counts as a match.
    return conditions.isEmpty() ? QString()
                                : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

} // namespace vantuna
