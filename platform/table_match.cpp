#include "platform/table.h"

#include "platform/table_p.h"

namespace vantuna {

using namespace tabledetail;

bool Table::hasMatch(const QStringList& fields, const QVariantList& values,
                     LocateOptions options) const
{
    requireActive();
    if (fields.size() != values.size() || fields.isEmpty())
        throw TableError(QStringLiteral("A match needs one value per field"));
    const bool caseInsensitive = options & loCaseInsensitive;
    const bool partial = options & loPartialKey;
    QString sql = QStringLiteral("SELECT 1 FROM ") + quoted(baseName(m_fileName));
    QVariantList binds;
    const auto where = [&](const QString& condition) {
        sql += binds.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
        sql += condition;
    };
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const int fi = fieldIndex(fields.at(i));
        if (fi < 0)
            throw TableError(QStringLiteral("Field '%1' not found").arg(fields.at(i)));
        const QString col = quoted(fields.at(i));
        if (m_schema.fields.at(fi).type != FieldType::String) {
            where(col + QStringLiteral(" = ?"));
            binds << values.at(i);
            continue;
        }
        const QString v = storedText(values.at(i).toString());
        if (partial) {
            if (v.isEmpty())
                continue;
            // The same prefix range as locate: the engine can answer it from an index.
            where(QStringLiteral("%1 >= ? AND %1 < ?").arg(col));
            binds << v << v + QString::fromUcs4(U"\U0010FFFF");
            if (!caseInsensitive) {
                where(QStringLiteral("substr(%1, 1, ?) = ? COLLATE BINARY").arg(col));
                binds << qsizetype(v.toUcs4().size()) << v;
            }
        } else {
            where(col + QStringLiteral(" = ?"));
            binds << v;
            if (!caseInsensitive) {
                where(col + QStringLiteral(" = ? COLLATE BINARY"));
                binds << v;
            }
        }
    }
    sql += QStringLiteral(" LIMIT 1");
    QSqlQuery& q = d->query(sql);
    for (qsizetype i = 0; i < binds.size(); ++i)
        q.bindValue(int(i), binds.at(i));
    execOrThrow(q, m_fileName);
    const bool found = q.next();
    q.finish();
    return found;
}

} // namespace vantuna
