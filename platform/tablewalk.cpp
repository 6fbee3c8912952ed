#include "platform/table.h"

#include "platform/table_p.h"

#include <QSqlDriver>

#ifdef VANTUNA_SQLITE_HANDLE
#include <sqlite3.h>
#endif

namespace vantuna {

using namespace tabledetail;

namespace {

// One part of the walk: a statement and the key values it binds.
struct WalkPart
{
    QString sql;
    QVariantList binds;
};

} // namespace

void Table::walk(const std::function<bool(const Row&)>& visit, const std::optional<Row>& from) const
{
    requireActive();
    const OrderSpec spec =
        orderSpec(m_schema, m_indexName, [this](const QString& f) { return fieldIndex(f); });
    const QString table = quoted(baseName(m_fileName));
    const QString select = selectColumns(m_schema);
    // From a record: the rows tied with it on ever shorter key prefixes, each part seeking on
    // the whole key, one after the other in the order.
    QList<WalkPart> parts;
    if (!from) {
        parts << WalkPart{orderedSql(select, table, spec, false), {}};
    } else {
        const QVariantList key = keyOf(*from);
        for (int level = int(spec.columns.size()) - 1; level >= 0; --level)
            parts << WalkPart{keysetSql(select, table, spec, level, false, true, true),
                              key.mid(0, level + 1)};
    }
    const int n = fieldCount();

#ifdef VANTUNA_SQLITE_HANDLE
    // Straight through the engine: a million rows through the query layer cost a variant
    // conversion per value on top.
    const QVariant handle = d->db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
        for (const WalkPart& part : parts) {
            sqlite3_stmt* stmt = nullptr;
            const QByteArray utf8 = part.sql.toUtf8();
            if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr) !=
                SQLITE_OK)
                throw TableError(QString::fromUtf8(sqlite3_errmsg(db)));
            // The statement is finalized however the walk ends, a throwing visitor included.
            const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owner(stmt,
                                                                              sqlite3_finalize);
            for (int i = 0; i < part.binds.size(); ++i) {
                const QVariant& v = part.binds.at(i);
                switch (v.typeId()) {
                case QMetaType::Double:
                    sqlite3_bind_double(stmt, i + 1, v.toDouble());
                    break;
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::Bool:
                    sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
                    break;
                default: {
                    const QByteArray text = v.toString().toUtf8();
                    sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()),
                                      SQLITE_TRANSIENT);
                }
                }
            }
            int rc;
            Row row;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                row.rowid = sqlite3_column_int64(stmt, 0);
                row.values.clear();
                row.values.reserve(n);
                for (int i = 0; i < n; ++i) {
                    switch (m_schema.fields.at(i).type) {
                    case FieldType::String:
                        row.values << QString::fromUtf8(
                            reinterpret_cast<const char*>(sqlite3_column_text(stmt, i + 1)),
                            sqlite3_column_bytes(stmt, i + 1));
                        break;
                    case FieldType::Float:
                        row.values << sqlite3_column_double(stmt, i + 1);
                        break;
                    case FieldType::Integer:
                        row.values << int(sqlite3_column_int64(stmt, i + 1));
                        break;
                    case FieldType::Boolean:
                        row.values << (sqlite3_column_int64(stmt, i + 1) != 0);
                        break;
                    }
                }
                row.seq = sqlite3_column_double(stmt, n + 1);
                if (!visit(row))
                    return;
            }
            if (rc != SQLITE_DONE)
                throw TableError(engineMessage(
                    QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(db))), m_fileName));
        }
        return;
    }
#endif

    for (const WalkPart& part : parts) {
        // A query of its own, not one of the cached ones: the visitor may move the cursor,
        // which runs those.
        QSqlQuery q(d->db);
        q.setForwardOnly(true);
        if (!q.prepare(part.sql))
            throw TableError(engineMessage(q.lastError(), m_fileName));
        for (int i = 0; i < part.binds.size(); ++i)
            q.bindValue(i, part.binds.at(i));
        execOrThrow(q, m_fileName);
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
                return;
        }
    }
}

} // namespace vantuna
