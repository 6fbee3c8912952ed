#pragma once

#include "platform/errors.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantuna {

enum class FieldType
{
    String,
    Float,
    Integer,
    Boolean
};

struct FieldDef
{
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // characters, for String
    bool required = false;
};

// The primary index has an empty name and is unique; the others order by their fields.
struct IndexDef
{
    QString name;
    QStringList fields;
    bool unique = false;
};

struct TableSchema
{
    QList<FieldDef> fields;
    QList<IndexDef> indexes;
};

enum class DataSetState
{
    Inactive,
    Browse,
    Edit,
    Insert
};
enum class DataAction
{
    Fail,
    Abort,
    Retry
};

enum LocateOption : unsigned
{
    loCaseInsensitive = 1,
    loPartialKey = 2
};
using LocateOptions = unsigned;

class Table;

// Links views to a table; its update event runs when a record is about to be posted.
class DataSource
{
public:
    explicit DataSource(Table* table);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;
    Table* dataSet() const { return m_table; }
    // While the views are suspended it waits, and runs once when they resume if anything was
    // posted meanwhile.
    std::function<void()> onUpdateData;
    // A view hands what its open editors hold to the record, before the table decides whether
    // the record changed: on every post, and on every move, order change or refresh that
    // leaves the record. While the views are suspended, only the first time: nothing can be
    // typed into them meanwhile.
    std::function<void()> onHandOverEdits;

private:
    Table* m_table;
};

// One field of the current record (or of the edit buffer while editing).
class Field
{
public:
    const QString& fieldName() const;
    FieldType dataType() const;
    int size() const;
    bool required() const;
    int index() const { return m_index; }

    QVariant value() const;
    void setValue(const QVariant& value);
    bool isNull() const;
    void clear();

    QString asString() const;
    void setAsString(const QString& value);
    double asFloat() const;
    void setAsFloat(double value);
    int asInteger() const;
    void setAsInteger(int value);
    bool asBoolean() const;
    void setAsBoolean(bool value);

private:
    friend class Table;
    Field(Table* table, int index) : m_table(table), m_index(index) {}
    Table* m_table;
    int m_index;
};

// A dataset over one SQLite file holding one table: a current record in the order of the index
// in use, navigation by key, edit buffer, and the events around a post.
class Table : public QObject
{
    Q_OBJECT
public:
    struct Row
    {
        qint64 rowid = 0;
        QVariantList values;
        double seq = 0; // place in a keyless table's order
    };

    // fileName is the table's file in the database folder ("mp3.db"); the table inside the file
    // has the same base name.
    Table(const QString& databaseFolder, const QString& fileName, TableSchema schema,
          QObject* parent = nullptr);
    ~Table() override;

    QString databaseFolder() const { return m_folder; }
    QString tableName() const { return m_fileName; }
    void setTableName(const QString& fileName); // only while closed
    QString filePath() const;
    const TableSchema& schema() const { return m_schema; }

    // The table's file with its fields and indexes, empty; the file must not exist yet.
    bool exists() const;
    void createTable();
    void deleteTable();                       // closed table only
    void renameTable(const QString& newName); // closed table only
    int fieldDefCount() const;

    void open();
    void close();
    bool active() const { return m_state != DataSetState::Inactive; }
    void setExclusive(bool exclusive); // only while closed
    bool exclusive() const { return m_exclusive; }
    DataSetState state() const { return m_state; }

    QString indexName() const { return m_indexName; }
    // Completes a pending edit, then switches order keeping the current record.
    void setIndexName(const QString& name);

    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const;
    qint64 recordCount() const;
    // Position of the current record in the order in use, from 0; -1 on an empty table.
    qint64 recNo() const;
    bool locate(const QStringList& fields, const QVariantList& values, LocateOptions options);
    // --- table_match.cpp (the outputs' Vnt import) ---
    // Whether locate would find a record, answered without moving the cursor or reading the
    // record, in whatever order the engine finds fastest.
    bool hasMatch(const QStringList& fields, const QVariantList& values,
                  LocateOptions options) const;
    // --- end table_match.cpp ---
    // --- table_prefix.cpp (Jump) ---
    // Goes to the first record, in the order in use, whose text field begins with prefix, the
    // case of every letter ignored (not only of A to Z); false, the cursor unmoved, when none
    // does. Other fields are matched as locate matches them.
    bool locateFoldedPrefix(const QString& field, const QString& prefix);
    // --- end table_prefix.cpp ---
    // Makes the record with this rowid current; false when it is gone.
    bool gotoRowId(qint64 rowid);
    // The same for a caller that knows the record's position in the order (a view's row), so
    // that it need not be counted again; -1 when unknown.
    bool gotoRowId(qint64 rowid, qint64 position);
    qint64 currentRowId() const;

    void edit();
    void insert(); // before the current record (keyless tables keep that place)
    void append(); // after the last record
    void post();
    void cancel();
    void remove();
    bool modified() const { return m_modified; }
    // Posts a changed edit, cancels an unchanged one.
    void checkBrowseMode();
    void refresh();

    Field* fieldByName(const QString& name) const; // raises TableError when missing
    Field* findField(const QString& name) const;   // nullptr when missing
    Field* field(int index) const { return m_fieldObjects.at(index).get(); }
    int fieldCount() const { return int(m_schema.fields.size()); }
    int fieldIndex(const QString& name) const; // -1 when missing

    // Suspends the views; nested calls need as many resumes. Meanwhile the views hear nothing,
    // not even of a post or a change of state: the last resume tells them once that the data
    // set changed, if anything happened.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    void flushBuffers();
    void emptyTable(); // needs exclusive use

    // Runs writes in one transaction until commitBatch; what was posted stays even if a later
    // step of the run fails, because each post is committed when the batch ends or fails.
    void beginBatch();
    void commitBatch();

    // ---- Long runs of single posts (platform/table_runs.cpp) ----
    // Pages the write-ahead log may grow to before it is copied into the table's file; each
    // copy waits for the disk, so a run of many posts copies less often. 0 restores the
    // engine's default.
    void setCheckpointInterval(int pages);
    // Keeps the lock on the file that its next use takes, sparing every commit its lock calls:
    // from the first write on, no other program can read or write the table until false
    // releases it, at once. endOpenGroups lets it go while a prompt is shown; the next
    // transaction takes it again.
    void holdLock(bool hold);
    // Inserts the records before the current record in the order given, committed together
    // (with the batch when one is running), as inserts and posts of the last one first would;
    // the first record is current afterwards, and afterPost runs once for each. Ahead of the
    // first record of a keyless table, with no view, beforePost or onPostError attached, it is
    // one statement: a log written for every file of a run.
    void insertCommitted(const QList<QVariantList>& records);

    // Groups of posts for a batch run (PostGroupGuard owns them): while on, a post opens a
    // transaction that later posts join, committed at the latest GroupSpan after its first
    // post (looked at on every post and in endGroupIfDue), by endGroup, by flushBuffers,
    // beginBatch and close, and by endOpenGroups. A refused post undoes only itself. Nested
    // calls need as many ends; the last one commits.
    static constexpr int GroupSpanMs = 200; // under a quarter second, with room for the commit
    // The page cache of a connection, and while its groups are on: a run's posts touch pages
    // of every index all over the file.
    static constexpr int PageCacheKiB = 65536;
    static constexpr int RunPageCacheKiB = 262144;
    // The most of its log a run leaves beside the file, however it ends: once copied, the rest
    // is cut off rather than left at its largest.
    static constexpr qint64 KeptLogBytes = 64 << 20;
    void beginPostGroups();
    void endPostGroups();
    bool postGroupsOn() const { return m_groupDepth > 0; }
    bool groupOpen() const { return m_groupOpen; }
    void endGroup();
    void endGroupIfDue();
    // Commits the open group of every table: nothing may be shown to the user while posts
    // wait uncommitted.
    static void endOpenGroups();

    std::function<void(Table&)> beforePost;
    std::function<void(Table&)> afterPost;
    std::function<DataAction(Table&, const TableError&)> onPostError;

    // For the grid model: windows of rows in the order in use, by key, never by offset.
    // from first when empty; inclusive takes the row itself too
    QList<Row> rowsAfter(const std::optional<Row>& from, int count, bool inclusive = false) const;
    QList<Row> rowsBefore(const std::optional<Row>& from, int count) const; // from last when empty
    // Every stride-th row's key from the first on (landmarks for far jumps).
    QList<Row> landmarks(int stride) const;
    qint64 positionOf(const Row& row) const;
    // How many positions positionOf has counted: each reads the order up to the record.
    qint64 positionCounts() const { return m_positionCounts; }
    // How many rows rowsAfter, rowsBefore and landmarks have read: landmarks read the whole
    // order.
    qint64 windowRowsRead() const { return m_windowRowsRead; }
    std::optional<Row> currentRow() const { return m_current; }
    // Where a record being inserted shows among the others: -1 when not inserting.
    qint64 insertPosition() const;

    // One ordered walk for the runs that read every record: a forward-only stream in the order
    // in use, from the first record (or from `from`, which is visited first) to the last. The
    // cursor does not move. visit returns false to stop the walk. Over most of a large table
    // the records are read before they are visited, so a visitor's changes to records further
    // on are not seen by the walk.
    void walk(const std::function<bool(const Row&)>& visit,
              const std::optional<Row>& from = std::nullopt) const;

    // ---- Set-based runs over the whole table (table_bulk.cpp) ----
    // Each gives the result of its record-by-record walk in the order in use, in one statement
    // where it can.
    // The rowid of the first record, from `from` itself on and going on with the first after
    // the last, where one of textFields contains text, only the letters A to Z taken as a to z;
    // nullopt when none does. The cursor does not move.
    std::optional<qint64> findFoldedText(const QStringList& textFields, const QString& text,
                                         const Row& from) const;
    // Deletes every record whose field equals value exactly (letter case counts) and returns
    // how many went; the last record is current afterwards. Freed pages are not wiped.
    // between runs now and then while it works.
    qint64 deleteWhereEqual(const QString& field, const QString& value,
                            const std::function<void()>& between = {});
    // Gives field the value newValue (cut to the field's width) in every record where it equals
    // oldValue exactly, in the order in use, and returns how many changed; the last record is
    // current afterwards. A record whose post would be refused is posted as one edit, so its
    // error (and onPostError) ends the run there, those before it changed, it left in editing.
    qint64 replaceWhereEqual(const QString& field, const QString& oldValue,
                             const QString& newValue);
    // emptyTable (exclusive use needed, the table open or closed) without overwriting each freed
    // page: a catalogue's records are no secret, and wiping a million of them takes seconds.
    void emptyTableQuickly();
    // ---- end of the set-based runs ----

    QSqlDatabase database() const;

    // ---- Storage-order scan (platform/table_scan.cpp) ----
    // Every record once, in the order the file stores them rather than an index's: the
    // cheapest pass over a large table for a run whose result does not depend on the order.
    // Only the named fields are read; values[i] belongs to fields[i]. visit returns false to
    // stop.
    void scanStored(const QStringList& fields,
                    const std::function<bool(qint64 rowid, const QVariantList& values)>& visit)
        const;
    // The same in the order of a named index, whatever the order in use: with only the
    // index's own fields named, the index alone is read, not the records.
    void
    scanIndexed(const QString& indexName, const QStringList& fields,
                const std::function<bool(qint64 rowid, const QVariantList& values)>& visit) const;

signals:
    // The set of records or their order changed: views reload.
    void dataSetChanged();
    // The current record moved, or its shown values changed.
    void currentChanged();
    void stateChanged();

private:
    friend class Field;
    friend class DataSource;
    struct Impl;
    // The views hand over what is still in their editors.
    void handOverEdits();
    void notifyDataSet();
    void notifyCurrent();
    void notifyState();
    // The views' onUpdateData before a post.
    void updateViewsData();
    void startInsert(bool appending);
    QList<Row> keysetRows(const std::optional<Row>& from, int count, bool backward,
                          bool inclusive) const;
    bool moveWithinBuffers(qint64 rowid);
    std::optional<Row> readRow(qint64 rowid) const;
    void releaseConnection() noexcept;
    void requireActive() const;
    void requireClosed(const char* operation) const;
    void requireEditing() const;
    void setFieldValue(int index, const QVariant& value);
    QVariant fieldValue(int index) const;
    const QVariantList& defaultValues() const;
    mutable QVariantList m_defaults;
    QVariantList keyOf(const Row& row) const;
    Row readRow(const class QSqlQuery& query) const;
    QList<Row> readRows(class QSqlQuery& query) const;
    void setCurrent(const Row& row);
    void clearCurrent();
    void postRecord();
    // insertCommitted's statement on the engine's own handle; false where that is not reachable.
    bool insertOnEngine(const QString& sql, const QList<QVariantList>& records, double lastSeq,
                        qint64& rowid);
    double seqForInsert();
    // checked: the file must hold this table with its fields and indexes, found before
    // anything is written to it.
    void openConnection(bool forCreate, bool checked = true);
    void startTransaction();
    // --- table_match.cpp: the key of a locate or a match ---
    // Checks the fields, adds them and the options' shape to the statement's cache key, and
    // gives the values to bind.
    void keyValues(const QStringList& fields, const QVariantList& values, LocateOptions options,
                   QString& key, QVariantList& binds) const;
    // " WHERE ..." for those values, or nothing when no field takes part.
    QString keyConditions(const QStringList& fields, const QVariantList& values,
                          LocateOptions options) const;
    void setLockMode(bool hold);
    void forgetLock() noexcept;
    // A log past KeptLogBytes is copied into the file and cut off, where no reader elsewhere
    // holds it. (table_runs.cpp)
    void cutBackLog() noexcept;
    // Commits the open transaction; a failed commit rolls back, reloads the views and raises.
    void commitOrGiveUp();
    void scanRows(const QStringList& fields, const QString& indexName, bool ordered,
                  const std::function<bool(qint64, const QVariantList&)>& visit) const;
    QString structureProblem() const;

    QString m_folder;
    QString m_fileName;
    TableSchema m_schema;
    std::vector<std::unique_ptr<Field>> m_fieldObjects;
    QString m_connection;
    QString m_indexName;
    DataSetState m_state = DataSetState::Inactive;
    bool m_exclusive = false;
    bool m_eof = true;
    bool m_bof = true;
    bool m_modified = false;
    int m_disableCount = 0;
    bool m_pendingDataSet = false;
    bool m_pendingCurrent = false;
    bool m_pendingState = false;
    bool m_pendingUpdateData = false;
    bool m_editsHandedOver = false;
    mutable qint64 m_positionCounts = 0;
    mutable qint64 m_windowRowsRead = 0;
    std::optional<Row> m_current;
    QVariantList m_editBuffer;
    std::optional<Row> m_beforeInsert;
    bool m_appending = false;
    static constexpr qint64 UnknownPosition = -2;
    mutable qint64 m_insertPos = -1;
    bool m_journalWarned = false;
    bool m_checkpointWarned = false;
    mutable qint64 m_recNo = -1;
    mutable qint64 m_count = -1;
    std::deque<Row> m_ahead;
    std::deque<Row> m_behind;
    int m_batchDepth = 0;
    int m_groupDepth = 0;
    bool m_groupOpen = false;
    bool m_lockWanted = false;
    bool m_lockHeld = false;
    qint64 m_groupStart = 0; // steady clock, ms
    void openGroupForPost();
    std::vector<DataSource*> m_sources;
    std::unique_ptr<Impl> d;
};

} // namespace vantuna
