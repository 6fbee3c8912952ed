#include "platform/table.h"

#include "platform/table_p.h"

namespace vantuna {

using namespace tabledetail;

void Table::walk(const std::function<bool(const Row&)>& visit, const std::optional<Row>& from) const
{
    requireActive();
    // A query of its own, not one of the cached ones: the visitor may move the cursor, which
    // runs those.
    QSqlQuery q(d->db);
    q.setForwardOnly(true);
    const QString sql =
        orderedSql(selectColumns(m_schema), from ? ">=" : nullptr, false, false) +
        QStringLiteral(" ORDER BY ") +
        orderSpec(m_schema, m_indexName, [this](const QString& f) { return fieldIndex(f); })
            .columns.join(QStringLiteral(", "));
    if (!q.prepare(sql))
        throw TableError(engineMessage(q.lastError(), m_fileName));
    int pos = 0;
    if (from)
        for (const QVariant& v : keyOf(*from))
            q.bindValue(pos++, v);
    execOrThrow(q, m_fileName);
    const int n = fieldCount();
    while (q.next()) {
        Row row;
        row.rowid = q.value(0).toLongLong();
        row.values.reserve(n);
        for (int i = 0; i < n; ++i) {
            const QVariant v = q.value(i + 1);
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
        row.seq = q.value(n + 1).toDouble();
        if (!visit(row))
            break;
    }
}

} // namespace vantuna
