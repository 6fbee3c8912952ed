/*
 * Streams the stored rows of a table to a callback, with the requested fields converted to their
 * schema types. It reads the database directly, so an edit not yet posted does not show.
 */
#include "platform/table.h"

#include "platform/table_p.h"

namespace vantuna {

using namespace tabledetail;

void Table::scanStored(const QStringList& fields,
                       const std::function<bool(qint64, const QVariantList&)>& visit) const
{
    requireActive();
    // The rowid takes column 0, so requested field i is found in result column i + 1.
    QStringList columns{QStringLiteral("rowid")};
    QList<FieldType> types;
    for (const QString& name : fields) {
        const int i = fieldIndex(name);
        if (i < 0)
            throw TableError(QStringLiteral("Field '%1' not found").arg(name));
        columns << quoted(name);
        types << m_schema.fields.at(i).type;
    }
    // A query of its own: the visitor may use the cached ones.
    QSqlQuery q(d->db);
    // Forward-only keeps the driver from caching rows already visited, which matters on a long
    // scan.
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT %1 FROM %2")
                       .arg(columns.join(QStringLiteral(", ")), quoted(baseName(m_fileName)))))
        throw TableError(engineMessage(q.lastError(), m_fileName));
    execOrThrow(q, m_fileName);
    QVariantList values;
    while (q.next()) {
        // One list serves the whole scan, so a visitor that needs the values later must keep a
        // copy.
        values.clear();
        for (int i = 0; i < types.size(); ++i) {
            const QVariant v = q.value(i + 1);
            switch (types.at(i)) {
            case FieldType::String:
                values << v.toString();
                break;
            case FieldType::Float:
                values << v.toDouble();
                break;
            case FieldType::Integer:
                values << v.toInt();
                break;
            case FieldType::Boolean:
                values << (v.toInt() != 0);
                break;
            }
        }
        // A visitor returning false ends the scan early, without an error.
        if (!visit(q.value(0).toLongLong(), values))
            break;
    }
}

} // namespace vantuna
