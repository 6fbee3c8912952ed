/*
 * Reads chosen fields of a table's rows and hands them one row at a time, with the rowid, to a
 * visitor that can end the scan by returning false. The unordered and the ordered entry both end
 * in one reader, which builds a single SELECT and steps through it, straight on the SQLite handle
 * where the build and the driver allow it and through a Qt query otherwise. Both ways give the
 * visitor the same value types. The current record and the edit state are not touched, so a scan
 * sees what is stored and not what is being edited.
 */
#include "platform/table.h"

#include "platform/table_p.h"

#include <QSqlDriver>

#ifdef VANTUNA_SQLITE_HANDLE
#include <sqlite3.h>
#endif

#include <memory>

namespace vantuna {

using namespace tabledetail;

namespace {

// The engine's value of a column as the field's type gives it; a text stays a text.
QVariant asFieldType(FieldType type, const QVariant& v)
{
    // Gives the Qt path the same types as the engine path below. SQLite has no boolean type, so a
    // boolean is read as a number and any value but 0 is true.
    switch (type) {
    case FieldType::String:
        return v.toString();
    case FieldType::Float:
        return v.toDouble();
    case FieldType::Integer:
        return v.toInt();
    case FieldType::Boolean:
        return v.toInt() != 0;
    }
    return v;
}

} // namespace

void Table::scanStored(const QStringList& fields,
                       const std::function<bool(qint64, const QVariantList&)>& visit) const
{
    // With ordered false the index name is not looked at and no ORDER BY is added, so callers must
    // not count on any row order.
    scanRows(fields, QString(), false, visit);
}

void Table::scanIndexed(const QString& indexName, const QStringList& fields,
                        const std::function<bool(qint64, const QVariantList&)>& visit) const
{
    // The name is compared exactly, case included, unlike field names, which fieldIndex matches
    // without case.
    bool known = false;
    for (const IndexDef& index : m_schema.indexes)
        known = known || index.name == indexName;
    if (!known)
        throw TableError(QStringLiteral("Index does not exist. Index: %1").arg(indexName));
    scanRows(fields, indexName, true, visit);
}

void Table::scanRows(const QStringList& fields, const QString& indexName, bool ordered,
                     const std::function<bool(qint64, const QVariantList&)>& visit) const
{
    requireActive();
    // The rowid takes column 0, so field i of the request is column i + 1 in both reading loops
    // below.
    QStringList columns{QStringLiteral("rowid")};
    QList<FieldType> types;
    for (const QString& name : fields) {
        const int i = fieldIndex(name);
        if (i < 0)
            throw TableError(QStringLiteral("Field '%1' not found").arg(name));
        columns << quoted(name);
        types << m_schema.fields.at(i).type;
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2")
                      .arg(columns.join(QStringLiteral(", ")), quoted(baseName(m_fileName)));
    if (ordered) {
        // Where the fields are those of the index, the engine reads the index alone.
        const OrderSpec spec =
            orderSpec(m_schema, indexName, [this](const QString& f) { return fieldIndex(f); });
        sql += QStringLiteral(" ORDER BY ") + spec.columns.join(QStringLiteral(", "));
    }
    // One list is refilled for every row, so a visitor that keeps values must copy them rather
    // than hold the reference.
    QVariantList values;

#ifdef VANTUNA_SQLITE_HANDLE
    // Straight through the engine: a million rows through the query layer cost a variant
    // conversion per value on top.
    const QVariant handle = d->db.driver()->handle();
    // The handle is cast only when its type name says it is an SQLite one; with another driver the
    // Qt query below does the work.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
        sqlite3_stmt* raw = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &raw, nullptr) != SQLITE_OK)
            throw engineFailure(db, m_fileName);
        // Finalized however the scan ends, a throwing visitor included.
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
        int rc;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            values.clear();
            for (int i = 0; i < types.size(); ++i) {
                switch (types.at(i)) {
                case FieldType::String:
                    values << QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(raw, i + 1)),
                        sqlite3_column_bytes(raw, i + 1));
                    break;
                case FieldType::Float:
                    values << sqlite3_column_double(raw, i + 1);
                    break;
                case FieldType::Integer:
                    values << int(sqlite3_column_int64(raw, i + 1));
                    break;
                case FieldType::Boolean:
                    values << (sqlite3_column_int64(raw, i + 1) != 0);
                    break;
                }
            }
            // A visitor that has seen enough is no error: the scan just returns and the statement
            // is finalized on the way out.
            if (!visit(sqlite3_column_int64(raw, 0), values))
                return;
        }
        // The loop ends on any code but a row. Only SQLITE_DONE means the rows ran out; a failure
        // midway throws, by which time the visitor may already have had some rows.
        if (rc != SQLITE_DONE)
            throw engineFailure(db, m_fileName);
        return;
    }
#endif

    // A query of its own: the visitor may use the cached ones.
    QSqlQuery q(d->db);
    // Forward only, so Qt need not keep the rows already read.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw engineFailure(q.lastError(), m_fileName);
    execOrThrow(q, m_fileName);
    while (q.next()) {
        values.clear();
        for (int i = 0; i < types.size(); ++i)
            values << asFieldType(types.at(i), q.value(i + 1));
        if (!visit(q.value(0).toLongLong(), values))
            break;
    }
}

} // namespace vantuna
