#pragma once

// Internals shared by the table layer's source files.

#include "platform/table.h"
#include "platform/text.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <functional>

#ifdef VANTUNA_SQLITE_HANDLE
#include <QSqlDriver>
#include <sqlite3.h>
#endif

namespace vantuna::tabledetail {

inline constexpr int ChunkSize = 256;
// How long a statement waits for another program's lock before it fails.
inline constexpr int BusyTimeoutMs = 2000;
inline const QString SeqColumn = QStringLiteral("_seq");

inline QString quoted(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

inline QString baseName(const QString& fileName)
{
    return QFileInfo(fileName).completeBaseName();
}

inline QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("vantuna-table-%1").arg(++counter);
}

// The one reading of the engine's failures, for the query layer and the engine's own statements
// alike: code is the engine's result code (extended where known, 0 where not), text its message.
inline TableError engineFailure(int code, const QString& text, const QString& table)
{
    // The engine's own numbers, which its interface keeps.
    constexpr int Busy = 5, Locked = 6, PrimaryKeyViolation = 1555, UniqueViolation = 2067;
    const int primary = code & 0xff;
    // Where another program holds the file the engine answers "database is locked"; say so
    // plainly.
    if (primary == Busy || primary == Locked || text.contains(QLatin1String("locked")) ||
        text.contains(QLatin1String("busy")))
        return TableError(
            QStringLiteral("Table %1 is in use by another program. Close it there and try again.")
                .arg(table),
            TableError::Kind::InUse);
    if (code == UniqueViolation || code == PrimaryKeyViolation)
        return TableError(text, TableError::Kind::KeyViolation);
    return TableError(text);
}

inline TableError engineFailure(const QSqlError& error, const QString& table)
{
    return engineFailure(error.nativeErrorCode().toInt(),
                         error.databaseText().isEmpty() ? error.text() : error.databaseText(),
                         table);
}

inline QString engineMessage(const QString& text, const QString& table)
{
    return engineFailure(0, text, table).message();
}

inline QString engineMessage(const QSqlError& error, const QString& table)
{
    return engineFailure(error, table).message();
}

// A text left untouched in an input box is a null string, which the engine takes for NULL and
// so matches nothing and is refused by every text field: bound, it is the empty text it is.
inline QVariant boundValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QVariant(QStringLiteral(""));
    return value;
}

// A value as a field of this definition holds it: a text cut to its width, never null.
inline QVariant storedValue(const FieldDef& f, const QVariant& value)
{
    switch (f.type) {
    case FieldType::String: {
        QString text = f.size > 0 ? leftChars(value.toString(), f.size) : value.toString();
        // An empty text is stored as such, never as a null the key would treat as distinct.
        if (text.isNull())
            text = QStringLiteral("");
        return text;
    }
    case FieldType::Float:
        return value.toDouble();
    case FieldType::Integer:
        return value.toInt();
    case FieldType::Boolean:
        return value.toBool();
    }
    return value;
}

inline void bindValue(QSqlQuery& q, int pos, const QVariant& value)
{
    q.bindValue(pos, boundValue(value));
}

struct OrderSpec
{
    QStringList columns;     // quoted, rowid last
    QList<int> fieldIndexes; // -1 stands for the keyless order column
    bool unique = false;     // the fields alone tell the rows apart
};

// The deepest keyset level worth a query: under a unique index no other row ties on all the
// fields.
inline int topLevel(const OrderSpec& spec)
{
    return int(spec.columns.size()) - (spec.unique ? 2 : 1);
}

inline OrderSpec orderSpec(const TableSchema& schema, const QString& indexName,
                           const std::function<int(const QString&)>& fieldIndex)
{
    OrderSpec spec;
    if (schema.indexes.isEmpty()) {
        spec.columns << quoted(SeqColumn);
        spec.fieldIndexes << -1;
    } else {
        for (const IndexDef& index : schema.indexes) {
            if (index.name != indexName)
                continue;
            for (const QString& f : index.fields) {
                spec.columns << quoted(f);
                spec.fieldIndexes << fieldIndex(f);
            }
            spec.unique = index.unique;
            break;
        }
    }
    spec.columns << QStringLiteral("rowid");
    return spec;
}

inline QString selectColumns(const TableSchema& schema)
{
    QStringList cols{QStringLiteral("rowid")};
    for (const FieldDef& f : schema.fields)
        cols << quoted(f.name);
    cols << (schema.indexes.isEmpty() ? quoted(SeqColumn) : QStringLiteral("0"));
    return cols.join(QStringLiteral(", "));
}

// The rows after (or before) a key, one query per tied prefix: level L keeps the first L key
// columns equal to the key's and compares column L. Each part seeks on the whole key, where a
// single row-value comparison seeks on the first column only and reads every tied row.
inline QString keysetSql(const QString& select, const QString& table, const OrderSpec& spec,
                         int level, bool backward, bool inclusive, bool ordered)
{
    QStringList where;
    for (int i = 0; i < level; ++i)
        where << spec.columns.at(i) + QStringLiteral(" = ?");
    const bool last = level == topLevel(spec);
    QString op = backward ? QStringLiteral(" < ?") : QStringLiteral(" > ?");
    if (inclusive && last)
        op.insert(2, QLatin1Char('='));
    where << spec.columns.at(level) + op;
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                      .arg(select, table, where.join(QStringLiteral(" AND ")));
    if (ordered) {
        QStringList order = spec.columns;
        if (backward)
            for (QString& c : order)
                c += QStringLiteral(" DESC");
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    }
    return sql;
}

// Every row in the order in use.
inline QString orderedSql(const QString& select, const QString& table, const OrderSpec& spec,
                          bool backward)
{
    QStringList order = spec.columns;
    if (backward)
        for (QString& c : order)
            c += QStringLiteral(" DESC");
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
        .arg(select, table, order.join(QStringLiteral(", ")));
}

// Gives a connection name back to Qt however the scope ends; the database object must be gone
// first, so it is held here too.
class ScopedConnection
{
public:
    explicit ScopedConnection(const QString& name) : m_name(name) {}
    ~ScopedConnection()
    {
        if (db.isValid()) {
            db.close();
            db = QSqlDatabase();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    const QString& name() const { return m_name; }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    QSqlDatabase db;

private:
    QString m_name;
};

#ifdef VANTUNA_SQLITE_HANDLE

inline TableError engineFailure(sqlite3* handle, const QString& table)
{
    if (!handle)
        return TableError(QStringLiteral("Table %1: the engine is not at hand").arg(table));
    return engineFailure(sqlite3_extended_errcode(handle),
                         QString::fromUtf8(sqlite3_errmsg(handle)), table);
}

// Texts go in as the file keeps them, UTF-8: bound as UTF-16 the engine would convert each
// one itself on every step.
inline void bindEngineValues(sqlite3_stmt* stmt, const QVariantList& values, int first = 1)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        const int pos = first + i;
        switch (v.typeId()) {
        case QMetaType::Double:
            sqlite3_bind_double(stmt, pos, v.toDouble());
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            sqlite3_bind_int64(stmt, pos, v.toLongLong());
            break;
        default: {
            // A null text is the empty text, never the engine's NULL.
            const QByteArray text = v.typeId() == QMetaType::QString
                                        ? static_cast<const QString*>(v.constData())->toUtf8()
                                        : v.toString().toUtf8();
            sqlite3_bind_text(stmt, pos, text.isNull() ? "" : text.constData(), int(text.size()),
                              SQLITE_TRANSIENT);
        }
        }
    }
}

// A row of selectColumns() as the table layer holds it.
inline void readEngineRow(sqlite3_stmt* stmt, const TableSchema& schema, Table::Row& row)
{
    const int n = int(schema.fields.size());
    row.rowid = sqlite3_column_int64(stmt, 0);
    row.values.clear();
    row.values.reserve(n);
    for (int i = 0; i < n; ++i) {
        switch (schema.fields.at(i).type) {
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
}

// A statement is reset however its use ends: one left stepping would hold a read of the file
// open, and a commit or a copy of the log would wait for it. Every use binds every value.
class StatementUse
{
public:
    explicit StatementUse(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    ~StatementUse() { sqlite3_reset(m_stmt); }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* m_stmt;
};

#endif

inline void execOrThrow(QSqlQuery& q, const QString& table)
{
    if (!q.exec())
        throw engineFailure(q.lastError(), table);
}

} // namespace vantuna::tabledetail

namespace vantuna {

struct Table::Impl
{
    QSqlDatabase db;
    QHash<QString, QSqlQuery> queries;
    // The text of the statements a post or a locate runs, built once per connection: a run
    // posts thousands of records with the same few.
    QString insertSql;
    QHash<quint64, QString> updateSql; // by the fields written, one bit each
    QHash<QString, QString> locateSql;
    QHash<int, QString> insertManySql; // by the number of records
    // Runs a statement without rows on the engine's own handle; false, having done nothing,
    // where that is not reachable. A failure raises TableError. (table_runs.cpp)
    bool runOnEngine(const QString& sql, const QString& table);

#ifdef VANTUNA_SQLITE_HANDLE
    // The same statements straight on the engine, where its handle is at hand: through the
    // query layer every bound value and every read column costs objects of its own.
    QHash<QString, sqlite3_stmt*> statements;
    mutable sqlite3* handle = nullptr; // of the open connection, once asked for

    sqlite3* engine() const
    {
        if (handle)
            return handle;
        const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
        if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
            return nullptr;
        handle = *static_cast<sqlite3* const*>(h.constData());
        return handle;
    }

    // nullptr where the engine is not at hand: the caller goes through the query layer.
    sqlite3_stmt* statement(const QString& sql)
    {
        auto it = statements.find(sql);
        if (it != statements.end())
            return *it;
        sqlite3* engineHandle = engine();
        if (!engineHandle)
            return nullptr;
        sqlite3_stmt* stmt = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v3(engineHandle, utf8.constData(), int(utf8.size()),
                               SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            throw TableError(QStringLiteral("Cannot prepare a query: %1")
                                 .arg(QString::fromUtf8(sqlite3_errmsg(engineHandle))));
        statements.insert(sql, stmt);
        return stmt;
    }

    // The failure of the engine's last call, read before the statement is reset.
    TableError engineFailure(const QString& table) const
    {
        return tabledetail::engineFailure(engine(), table);
    }
#endif

    void forgetQueries()
    {
#ifdef VANTUNA_SQLITE_HANDLE
        for (sqlite3_stmt* stmt : std::as_const(statements))
            sqlite3_finalize(stmt);
        statements.clear();
        handle = nullptr;
#endif
        queries.clear();
        insertSql.clear();
        updateSql.clear();
        locateSql.clear();
        insertManySql.clear();
    }

    QSqlQuery& query(const QString& sql)
    {
        auto it = queries.find(sql);
        if (it == queries.end()) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!q.prepare(sql))
                throw TableError(
                    QStringLiteral("Cannot prepare a query: %1").arg(q.lastError().text()));
            it = queries.insert(sql, q);
        }
        return *it;
    }
};

} // namespace vantuna
