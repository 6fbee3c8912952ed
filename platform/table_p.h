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

struct sqlite3;
struct sqlite3_stmt;

namespace vantuna::tabledetail {

inline constexpr int ChunkSize = 256;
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

// Where another program holds the file the engine answers "database is locked"; say so plainly.
inline QString engineMessage(const QSqlError& error, const QString& table)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (text.contains(QLatin1String("locked")) || text.contains(QLatin1String("busy")))
        return QStringLiteral(
                   "Table %1 is in use by another program. Close it there and try again.")
            .arg(table);
    return text;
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

inline void execOrThrow(QSqlQuery& q, const QString& table)
{
    if (!q.exec())
        throw TableError(engineMessage(q.lastError(), table));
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
    QHash<int, QByteArray> insertManySql; // by the number of records
    // The engine's own statements for the commits and the log's inserts, where its handle is
    // reachable: Qt's layer costs more than the statement itself on a run of small commits.
    sqlite3* engine = nullptr;
    bool engineLooked = false;
    QHash<QByteArray, sqlite3_stmt*> engineStatements;

    // table_runs.cpp: nullptr where the handle is not the system engine's.
    sqlite3_stmt* engineStatement(const QByteArray& sql);
    // Runs a statement without rows on the engine's own handle; false, having done nothing,
    // where that is not reachable. A failure raises TableError.
    bool runOnEngine(const QByteArray& sql, const QString& table);
    void finalizeEngineStatements() noexcept;

    void forgetQueries()
    {
        finalizeEngineStatements();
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
