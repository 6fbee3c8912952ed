#include "platform/table.h"

#include "platform/table_p.h"
#include "platform/text.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>

namespace vantuna {

using namespace tabledetail;

// ---- Table: files ----

Table::Table(const QString& databaseFolder, const QString& fileName, TableSchema schema,
             QObject* parent)
    : QObject(parent), m_folder(databaseFolder), m_fileName(fileName), m_schema(std::move(schema)),
      m_connection(nextConnectionName()), d(std::make_unique<Impl>())
{
    for (int i = 0; i < int(m_schema.fields.size()); ++i)
        m_fieldObjects.emplace_back(new Field(this, i));
}

Table::~Table()
{
    // Views may already be gone; closing here must not call them.
    blockSignals(true);
    close();
}

void Table::setTableName(const QString& fileName)
{
    requireClosed("change the name of");
    m_fileName = fileName;
}

QString Table::filePath() const
{
    return QDir(m_folder).filePath(m_fileName);
}

bool Table::exists() const
{
    return QFileInfo::exists(filePath());
}

void Table::requireClosed(const char* operation) const
{
    if (active())
        throw TableError(QStringLiteral("Cannot %1 the open table %2")
                             .arg(QLatin1String(operation), m_fileName));
}

void Table::requireActive() const
{
    if (!active())
        throw TableError(QStringLiteral("Cannot perform this operation on a closed dataset (%1)")
                             .arg(m_fileName));
}

void Table::requireEditing() const
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw TableError(QStringLiteral("Dataset not in edit or insert mode"));
}

void Table::openConnection(bool forCreate)
{
    d->queries.clear();
    d->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    d->db.setDatabaseName(filePath());
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000");
    if (!forCreate)
        options += QStringLiteral(";QSQLITE_OPEN_READWRITE_NO_CREATE");
    d->db.setConnectOptions(options);
    if (!d->db.open()) {
        const QString message = engineMessage(d->db.lastError(), m_fileName);
        d->db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        throw TableError(QStringLiteral("Cannot open table %1: %2").arg(filePath(), message));
    }
    QSqlQuery q(d->db);
    if (m_exclusive)
        q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    if (m_exclusive && !q.exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
        const QString message = engineMessage(q.lastError(), m_fileName);
        q = QSqlQuery();
        d->db.close();
        d->db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        throw TableError(
            QStringLiteral("Cannot open table %1 for exclusive use: %2").arg(m_fileName, message));
    }
    if (m_exclusive)
        q.exec(QStringLiteral("COMMIT"));
}

void Table::createTable()
{
    requireClosed("create");
    if (exists())
        throw TableError(QStringLiteral("Table %1 already exists").arg(filePath()));
    QDir().mkpath(m_folder);
    openConnection(true);
    const QString table = quoted(baseName(m_fileName));
    QStringList columns;
    for (const FieldDef& f : m_schema.fields) {
        switch (f.type) {
        case FieldType::String:
            columns << quoted(f.name) + QStringLiteral(" TEXT NOT NULL DEFAULT '' COLLATE NOCASE");
            break;
        case FieldType::Float:
            columns << quoted(f.name) + QStringLiteral(" REAL NOT NULL DEFAULT 0");
            break;
        case FieldType::Integer:
        case FieldType::Boolean:
            columns << quoted(f.name) + QStringLiteral(" INTEGER NOT NULL DEFAULT 0");
            break;
        }
    }
    if (m_schema.indexes.isEmpty())
        columns << quoted(SeqColumn) + QStringLiteral(" REAL NOT NULL DEFAULT 0");
    QStringList statements;
    statements
        << QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns.join(QStringLiteral(", ")));
    if (m_schema.indexes.isEmpty())
        statements << QStringLiteral("CREATE INDEX %1 ON %2(%3)")
                          .arg(quoted(baseName(m_fileName) + QStringLiteral("_seq")), table,
                               quoted(SeqColumn));
    for (const IndexDef& index : m_schema.indexes) {
        QStringList fields;
        for (const QString& f : index.fields)
            fields << quoted(f);
        const QString name =
            index.name.isEmpty() ? baseName(m_fileName) + QStringLiteral("_primary") : index.name;
        statements << QStringLiteral("CREATE %1INDEX %2 ON %3(%4)")
                          .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), quoted(name),
                               table, fields.join(QStringLiteral(", ")));
    }
    QSqlQuery q(d->db);
    bool ok = q.exec(QStringLiteral("BEGIN"));
    for (const QString& sql : statements)
        ok = ok && q.exec(sql);
    const QString error = q.lastError().text();
    ok = ok && q.exec(QStringLiteral("COMMIT"));
    q = QSqlQuery();
    d->queries.clear();
    d->db.close();
    d->db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
    if (!ok) {
        QFile::remove(filePath());
        throw TableError(QStringLiteral("Cannot create table %1: %2").arg(filePath(), error));
    }
}

static void removeTableFiles(const QString& path)
{
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
}

void Table::deleteTable()
{
    requireClosed("delete");
    if (!exists())
        throw TableError(QStringLiteral("Table %1 does not exist").arg(filePath()));
    if (!QFile::remove(filePath()))
        throw TableError(QStringLiteral("Cannot delete table %1").arg(filePath()));
    removeTableFiles(filePath());
}

void Table::renameTable(const QString& newName)
{
    requireClosed("rename");
    const QString target = QDir(m_folder).filePath(newName);
    if (QFileInfo::exists(target))
        throw TableError(
            QStringLiteral("Cannot rename table %1: %2 already exists").arg(m_fileName, newName));
    // The table inside the file carries the file's base name; rename it first, so that a
    // failure leaves the old file as it was.
    openConnection(false);
    {
        QSqlQuery q(d->db);
        q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        if (baseName(newName) != baseName(m_fileName) &&
            !q.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                        .arg(quoted(baseName(m_fileName)), quoted(baseName(newName))))) {
            const QString error = q.lastError().text();
            q = QSqlQuery();
            d->db.close();
            d->db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connection);
            throw TableError(QStringLiteral("Cannot rename table %1: %2").arg(m_fileName, error));
        }
    }
    d->queries.clear();
    d->db.close();
    d->db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
    if (!QFile::rename(filePath(), target))
        throw TableError(QStringLiteral("Cannot rename table %1 to %2").arg(m_fileName, newName));
    removeTableFiles(filePath());
    m_fileName = newName;
}

int Table::fieldDefCount() const
{
    if (active()) {
        QSqlRecord r = d->db.record(baseName(m_fileName));
        return r.count() - (r.contains(SeqColumn) ? 1 : 0);
    }
    if (!exists())
        throw TableError(QStringLiteral("Table %1 does not exist").arg(filePath()));
    const QString name = nextConnectionName();
    int count = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(filePath());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            throw TableError(QStringLiteral("Cannot open table %1").arg(filePath()));
        QSqlRecord r = db.record(baseName(m_fileName));
        count = r.count() - (r.contains(SeqColumn) ? 1 : 0);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return count;
}

} // namespace vantuna
