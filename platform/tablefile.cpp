/*
 * Looks after a table's file and the SQLite connection to it: checking, opening, creating,
 * renaming, deleting. Operations that change the file or its name first refuse an active table.
 * createTable and renameTable borrow a connection through openConnection and release it before
 * they remove or rename the file. For an existing file, openConnection goes from the raw header to
 * the structure and only then to settings that may write, so a refused file stays unchanged. Paths
 * and the name of the table inside both derive from m_fileName, which is why renameTable has to
 * switch it at the right moment.
 */
#include "platform/table.h"

#include "platform/table_p.h"
#include "platform/text.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>

#include <algorithm>

namespace vantuna {

using namespace tabledetail;

// ---- Table: files ----

Table::Table(const QString& databaseFolder, const QString& fileName, TableSchema schema,
             QObject* parent)
    : QObject(parent), m_folder(databaseFolder), m_fileName(fileName), m_schema(std::move(schema)),
      m_connection(nextConnectionName()), d(std::make_unique<Impl>())
{
    // One Field per schema entry, in schema order, so that a field index means the same in both
    // lists.
    for (int i = 0; i < int(m_schema.fields.size()); ++i)
        m_fieldObjects.emplace_back(new Field(this, i));
}

Table::~Table()
{
    // Views may already be gone; closing here must not call them.
    blockSignals(true);
    // Open groups are ended one level at a time, and an error in one does not keep the others from
    // being ended. The loop relies on endPostGroups lowering m_groupDepth even when it throws.
    while (m_groupDepth > 0) {
        try {
            endPostGroups();
        } catch (...) {
        }
    }
    // An exception that left a destructor would end the program, so it is logged and dropped.
    try {
        close();
    } catch (const std::exception& e) {
        // Nothing can be asked of the user here; the connection is given back all the same.
        qWarning("%s", e.what());
    }
}

// Changes only the name held here; no file is touched, unlike renameTable. An open table is
// refused because its connection would still belong to the old path.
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
    // The operation is the verb phrase of the message: "change the name of" gives "Cannot change
    // the name of the open table ...". Both arguments go into a single arg call, so a percent sign
    // in the file name is not taken for a placeholder.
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

// What keeps an existing file from being used as a table, found before the engine touches it,
// so that the file is left as it is.
static QString fileProblem(const QString& path, const QString& folder)
{
    // Returns the reason as text, or an empty string when the file may go on to the engine.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("the file cannot be read (%1)").arg(file.errorString());
    // An empty file would be made a database by the first statement.
    const QByteArray head = file.read(16);
    if (head.isEmpty())
        return QStringLiteral("the file is empty");
    // The length is given because the header's sixteenth byte is a zero. Without it the array
    // would end after 15 characters and no database would match. A file shorter than 16 bytes
    // fails here too.
    if (head != QByteArray("SQLite format 3\0", 16))
        return QStringLiteral("the file is not a database");
    if (!QFileInfo(path).isWritable())
        return QStringLiteral("there is no write access to the file");
    // The engine keeps its log beside the file.
    if (!QFileInfo(folder).isWritable())
        return QStringLiteral("there is no write access to the folder %1")
            .arg(QDir::toNativeSeparators(folder));
    return {};
}

// The engine's words for the usual causes, in the user's terms.
static QString openProblem(const QSqlError& error, const QString& table)
{
    // The database's own text is preferred and matched by fragments, so "database is locked"
    // becomes the message about another program. Text that matches none of them goes to
    // engineMessage.
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (text.contains(QLatin1String("not a database")))
        return QStringLiteral("the file is not a database");
    if (text.contains(QLatin1String("readonly")) || text.contains(QLatin1String("read-only")) ||
        text.contains(QLatin1String("unable to open")))
        return QStringLiteral("there is no write access to the file or its folder");
    if (text.contains(QLatin1String("locked")) || text.contains(QLatin1String("busy")))
        return QStringLiteral(
            "the file is in use by another program. Close it there and try again.");
    return engineMessage(error, table);
}

namespace {

// An index as found in the file, for comparison with the schema's IndexDef.
struct FileIndex
{
    QString name;
    QStringList fields;
    bool unique = false;
};

// Order counts, since an index on (a, b) sorts differently from one on (b, a). Case does not, as
// SQLite ignores it in column names.
bool sameFields(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a.at(i).compare(b.at(i), Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

} // namespace

// Read only: a file that is refused is left exactly as it was.
QString Table::structureProblem() const
{
    // Returns the first mismatch found, or an empty string when the file fits the schema.
    // Additional columns and indexes are tolerated, and column types are not compared. It needs
    // d->db to be open.
    const QString table = baseName(m_fileName);
    QSqlQuery q(d->db);
    q.setForwardOnly(true);
    QSqlError error;
    // Collects one result column as text. A failure goes into error, because an empty list is also
    // a valid answer; callers therefore look at error first. It reuses q, so no other listing may
    // be half read when it is called.
    const auto rows = [&](const QString& sql, int column) {
        QStringList out;
        if (!q.exec(sql)) {
            error = q.lastError();
            return out;
        }
        while (q.next())
            out << q.value(column).toString();
        q.finish();
        return out;
    };
    // Column 1 of table_info is the column's name. For an unknown table SQLite returns no rows
    // instead of an error, hence the separate test for an empty list.
    const QStringList columns = rows(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)), 1);
    if (error.isValid())
        return openProblem(error, filePath());
    if (columns.isEmpty())
        return QStringLiteral("the file holds no table %1").arg(table);
    for (const FieldDef& f : m_schema.fields)
        if (!columns.contains(f.name, Qt::CaseInsensitive))
            return QStringLiteral("field '%1' is missing").arg(f.name);
    // Without indexes the records' order rests on SeqColumn, which createTable adds in just this
    // case.
    if (m_schema.indexes.isEmpty())
        return columns.contains(SeqColumn, Qt::CaseInsensitive)
                   ? QString()
                   : QStringLiteral("its order column is missing");

    // index_list: seq, name, unique, origin, partial. A partial index orders and guards only
    // some records, so it counts as none.
    QList<FileIndex> indexes;
    if (!q.exec(QStringLiteral("PRAGMA index_list(%1)").arg(quoted(table))))
        return openProblem(q.lastError(), filePath());
    while (q.next())
        if (q.value(4).toInt() == 0)
            indexes << FileIndex{q.value(1).toString(), {}, q.value(2).toInt() != 0};
    q.finish();
    // A second pass, since rows uses the same query that has just listed the indexes. Column 2 of
    // index_info is the column's name.
    for (FileIndex& index : indexes) {
        index.fields = rows(QStringLiteral("PRAGMA index_info(%1)").arg(quoted(index.name)), 2);
        if (error.isValid())
            return openProblem(error, filePath());
    }
    for (const IndexDef& wanted : m_schema.indexes) {
        if (wanted.name.isEmpty()) {
            // Known by what it does rather than by its name, which a renamed table keeps.
            // Without uniqueness it is only an order, which the engine keeps without an index.
            if (!wanted.unique)
                continue;
            // Uniqueness and field order must both match: a unique index on (b, a) does not stand
            // in for one on (a, b).
            const bool found = std::any_of(indexes.begin(), indexes.end(), [&](const FileIndex& i) {
                return i.unique && sameFields(i.fields, wanted.fields);
            });
            if (!found)
                return QStringLiteral("its unique index on %1 is missing")
                    .arg(wanted.fields.join(QStringLiteral(", ")));
            continue;
        }
        const auto it = std::find_if(indexes.begin(), indexes.end(), [&](const FileIndex& i) {
            return i.name.compare(wanted.name, Qt::CaseInsensitive) == 0;
        });
        if (it == indexes.end())
            return QStringLiteral("index '%1' is missing").arg(wanted.name);
        // A mismatch in uniqueness is refused both ways: a unique index where the schema wants a
        // plain one would reject records that the schema allows.
        if (!sameFields(it->fields, wanted.fields) || it->unique != wanted.unique)
            return QStringLiteral("index '%1' is not the index on %2 it should be")
                .arg(wanted.name, wanted.fields.join(QStringLiteral(", ")));
    }
    return {};
}

// On success d->db is open and set up; the failures handled below release the connection before
// they throw. With forCreate the file and structure checks are skipped and the engine may make the
// file. With checked false only the structure check is skipped, which renameTable needs while file
// and table names differ.
void Table::openConnection(bool forCreate, bool checked)
{
    if (!forCreate)
        if (const QString problem = fileProblem(filePath(), m_folder); !problem.isEmpty())
            throw TableError(QStringLiteral("Cannot open table %1: %2").arg(filePath(), problem));
    d->forgetQueries();
    d->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    d->db.setDatabaseName(filePath());
    // Options must be set before open, which is when the driver reads them. For an existing table
    // the driver is asked not to create the file, in case it disappears after the check above.
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs);
    if (!forCreate)
        options += QStringLiteral(";QSQLITE_OPEN_READWRITE_NO_CREATE");
    d->db.setConnectOptions(options);
    if (!d->db.open()) {
        // The error is read before the connection that holds it is released.
        const QString message = openProblem(d->db.lastError(), filePath());
        releaseConnection();
        throw TableError(QStringLiteral("Cannot open table %1: %2").arg(filePath(), message));
    }
    // Before the settings below, which would write a new header into a foreign file.
    if (!forCreate && checked) {
        QString problem;
        try {
            problem = structureProblem();
        } catch (...) {
            releaseConnection();
            throw;
        }
        if (!problem.isEmpty()) {
            releaseConnection();
            throw TableError(QStringLiteral("Cannot open table %1: %2").arg(filePath(), problem));
        }
    }
    QSqlQuery q(d->db);
    // Always throws, so code after a call to it is not reached. The query is emptied before the
    // release because a live query keeps the connection in use.
    const auto fail = [&](const char* what) {
        const QString message = openProblem(q.lastError(), filePath());
        q = QSqlQuery();
        releaseConnection();
        throw TableError(QStringLiteral("Cannot open table %1%2: %3")
                             .arg(filePath(), QLatin1String(what), message));
    };
    // Returns the first value of the answer, or an empty string if there is none. For journal_mode
    // that is the mode in effect, which may differ from the one asked for.
    const auto pragma = [&](const QString& sql) {
        if (!q.exec(sql))
            fail("");
        const QString result = q.next() ? q.value(0).toString() : QString();
        q.finish();
        return result;
    };
    if (m_exclusive)
        pragma(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
    const QString mode = pragma(QStringLiteral("PRAGMA journal_mode=WAL"));
    // Where the folder does not allow the log, the engine keeps its own journal, which is still
    // atomic: go on, and say so once.
    if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0 && !m_journalWarned) {
        m_journalWarned = true;
        qWarning("Table %s keeps journal mode '%s': its folder does not allow write-ahead logging",
                 qPrintable(filePath()), qPrintable(mode));
    }
    // With write-ahead logging, NORMAL syncs at checkpoints rather than at each commit: a power
    // failure may cost the latest commits but does not corrupt the file.
    pragma(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // Whenever the log starts over, it is cut back rather than kept at its largest.
    pragma(QStringLiteral("PRAGMA journal_size_limit=%1").arg(KeptLogBytes));
    // Each post touches a page of every index; a large catalogue's indexes stay in memory
    // instead of being read back from the file on every miss.
    pragma(QStringLiteral("PRAGMA cache_size=-%1").arg(PageCacheKiB));
    // The locking mode only keeps locks once they are taken. This empty transaction takes them
    // now, so another user of the file shows up as a failure to open rather than in the middle of
    // later work.
    if (m_exclusive) {
        if (!q.exec(QStringLiteral("BEGIN EXCLUSIVE")))
            fail(" for exclusive use");
        if (!q.exec(QStringLiteral("COMMIT")))
            fail(" for exclusive use");
    }
}

// Builds the layout that structureProblem later expects, in one transaction, and leaves the table
// closed.
void Table::createTable()
{
    requireClosed("create");
    if (exists())
        throw TableError(QStringLiteral("Table %1 already exists").arg(filePath()));
    // The result is not looked at: if the folder cannot be made, the open below fails.
    QDir().mkpath(m_folder);
    openConnection(true);
    const QString table = quoted(baseName(m_fileName));
    QStringList columns;
    for (const FieldDef& f : m_schema.fields) {
        // With NOT NULL and a default in each column, a value left out is stored as empty or zero
        // rather than null. NOCASE also applies to indexes on the column, so "Oak" and "OAK"
        // collide in a unique one.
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
        // An unnamed index is named after the table, such as parts_primary for a table parts. Only
        // one index may go unnamed, as a second would get the same name and make the creation
        // fail.
        const QString name =
            index.name.isEmpty() ? baseName(m_fileName) + QStringLiteral("_primary") : index.name;
        statements << QStringLiteral("CREATE %1INDEX %2 ON %3(%4)")
                          .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), quoted(name),
                               table, fields.join(QStringLiteral(", ")));
    }
    QSqlQuery q(d->db);
    bool ok = q.exec(QStringLiteral("BEGIN"));
    // After the first failure nothing more runs, so q still holds that statement's error when it
    // is read below.
    for (const QString& sql : statements)
        ok = ok && q.exec(sql);
    const QString error = q.lastError().text();
    ok = ok && q.exec(QStringLiteral("COMMIT"));
    q = QSqlQuery();
    releaseConnection();
    if (!ok) {
        // Closing the connection has already dropped the unfinished transaction. The file itself
        // must go as well, or the next attempt would be refused because the table exists.
        QFile::remove(filePath());
        throw TableError(QStringLiteral("Cannot create table %1: %2").arg(filePath(), error));
    }
}

// SQLite names these files by adding a suffix to the database's path. Call this only when the log
// has been written into the file or the table is being discarded, since a log can hold committed
// records that the file does not have yet.
static void removeLogFiles(const QString& path)
{
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
}

static void removeTableFiles(const QString& path)
{
    QFile::remove(path);
    removeLogFiles(path);
}

void Table::deleteTable()
{
    requireClosed("delete");
    if (!exists())
        throw TableError(QStringLiteral("Table %1 does not exist").arg(filePath()));
    // The main file goes first and is checked: if it cannot be removed, its log stays beside it
    // with whatever records it holds.
    if (!QFile::remove(filePath()))
        throw TableError(QStringLiteral("Cannot delete table %1").arg(filePath()));
    removeTableFiles(filePath());
}

// Runs in three steps: write the log into the file, rename the file, rename the table inside. It
// starts and ends with the table closed.
void Table::renameTable(const QString& newName)
{
    requireClosed("rename");
    const QString source = filePath();
    const QString target = QDir(m_folder).filePath(newName);
    if (QFileInfo::exists(target))
        throw TableError(
            QStringLiteral("Cannot rename table %1: %2 already exists").arg(m_fileName, newName));
    // Builds the error without throwing it. m_fileName is read at the time of the call, so it has
    // to hold the old name then.
    const auto failed = [&](const QString& why) {
        return TableError(
            QStringLiteral("Cannot rename table %1 to %2: %3").arg(m_fileName, newName, why));
    };
    // The log is written into the file first, so that the file alone holds the table.
    openConnection(false);
    {
        QSqlQuery q(d->db);
        const bool ok = q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        const QString error = engineMessage(q.lastError(), m_fileName);
        // A checkpoint blocked by another connection still succeeds as a statement; the first
        // column of its row is 1 in that case.
        const bool busy = ok && q.next() && q.value(0).toInt() != 0;
        // Query and connection are gone before the rename, as some platforms refuse to rename an
        // open file.
        q = QSqlQuery();
        releaseConnection();
        if (!ok)
            throw failed(error);
        if (busy)
            throw failed(QStringLiteral("it is in use by another program"));
    }
    removeLogFiles(source);
    // The file first, then the table inside it; when the second step fails the file is named
    // back, so either both names change or neither does.
    if (!QFile::rename(source, target))
        throw failed(QStringLiteral("the file cannot be renamed"));
    // The table inside already has the right name, so only the file's name had to change.
    if (baseName(newName) == baseName(m_fileName)) {
        m_fileName = newName;
        return;
    }
    const QString oldName = m_fileName;
    // Switched before the open, because openConnection finds the file through m_fileName.
    m_fileName = newName;
    QString error;
    try {
        // The table inside still has its old name.
        openConnection(false, false);
        QSqlQuery q(d->db);
        if (!q.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                        .arg(quoted(baseName(oldName)), quoted(baseName(newName)))))
            error = q.lastError().text();
        // The open above asks for write-ahead logging, so the new table name may be only in the
        // log. It has to reach the file before the log files are removed.
        if (error.isEmpty() && !q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")))
            error = q.lastError().text();
        q = QSqlQuery();
        releaseConnection();
    } catch (const TableError& e) {
        // Kept rather than passed on, so that the file can be named back below. openConnection has
        // already released its connection when it throws.
        error = e.message();
    }
    if (error.isEmpty()) {
        removeLogFiles(target);
        return;
    }
    // The old name returns first, so that failed reports the rename as old to new.
    m_fileName = oldName;
    removeLogFiles(target);
    // If naming back fails too, the file stays under the new name while this object keeps the old
    // one, and the message says where it is.
    if (!QFile::rename(target, source))
        throw failed(QStringLiteral("%1; the file is left as %2").arg(error, newName));
    throw failed(error);
}

// Counts the columns in the file, not the schema's fields, and leaves out SeqColumn: five fields
// plus the order column give 5.
int Table::fieldDefCount() const
{
    if (active()) {
        QSqlRecord r = d->db.record(baseName(m_fileName));
        return r.count() - (r.contains(SeqColumn) ? 1 : 0);
    }
    if (!exists())
        throw TableError(QStringLiteral("Table %1 does not exist").arg(filePath()));
    // A closed table is read through a separate, read-only connection under a name of its own, so
    // neither d->db nor the file's settings change.
    ScopedConnection connection(nextConnectionName());
    int count = 0;
    connection.db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection.name());
    connection.db.setDatabaseName(filePath());
    connection.db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!connection.db.open())
        throw TableError(QStringLiteral("Cannot open table %1: %2")
                             .arg(filePath(), openProblem(connection.db.lastError(), m_fileName)));
    const QSqlRecord r = connection.db.record(baseName(m_fileName));
    count = r.count() - (r.contains(SeqColumn) ? 1 : 0);
    return count;
}

} // namespace vantuna
