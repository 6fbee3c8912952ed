#include "platform/table.h"

#include "platform/table_p.h"

#include <QFile>
#include <QSqlDriver>

#include <QHash>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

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

#ifdef VANTUNA_SQLITE_HANDLE

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

Statement prepare(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK)
        throw TableError(QString::fromUtf8(sqlite3_errmsg(db)));
    return Statement(stmt, sqlite3_finalize);
}

// Holds one read of the file across several statements, unless the connection is in a
// transaction already; ends at end() or with the scope.
class ReadTransaction
{
public:
    explicit ReadTransaction(sqlite3* db)
        : m_inherited(db && sqlite3_get_autocommit(db) == 0),
          m_db(db && sqlite3_get_autocommit(db) != 0 &&
                       sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK
                   ? db
                   : nullptr)
    {
    }
    ~ReadTransaction() { end(); }
    // The connection was in a transaction of its own already (a batch).
    bool inherited() const { return m_inherited; }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;
    void end()
    {
        if (m_db)
            sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        m_db = nullptr;
    }

private:
    bool m_inherited;
    sqlite3* m_db;
};

// The walk of most of a large table: following the index costs a seek into the file per
// record, so the records are read in the order of the file instead and handed out in the
// order of the keys. The records of one pass are held in a compact form; a larger table takes
// more passes.
class SortedPass
{
public:
    static constexpr qint64 RanksPerPass = 1 << 20;

    SortedPass(const TableSchema& schema, const std::vector<qint64>& ids) : m_schema(schema)
    {
        const auto [lo, hi] = std::minmax_element(ids.begin(), ids.end());
        m_minRowid = *lo;
        m_maxRowid = *hi;
        const qint64 span = *hi - *lo + 1;
        // Rowids of a table are nearly dense; a sparse set goes into a hash.
        if (span <= qint64(ids.size()) * 4 + 1024) {
            m_dense.assign(size_t(span), NoRank);
            for (size_t r = 0; r < ids.size(); ++r)
                m_dense[size_t(ids[r] - m_minRowid)] = quint32(r);
        } else {
            m_sparse.reserve(qsizetype(ids.size()));
            for (size_t r = 0; r < ids.size(); ++r)
                m_sparse.insert(ids[r], quint32(r));
        }
    }

    // Reads the records ranked in [first, first + count) from one scan of the table.
    // reserve: about what the records take; memory set aside but never written costs nothing.
    void read(sqlite3_stmt* scan, qint64 first, qint64 count, qint64 reserve,
              const std::function<void()>& fail)
    {
        start(first, count, 1, reserve);
        if (!scanInto(scan, 0))
            fail();
    }

    // The same, the rowids split among readers on connections of their own, each scanning its
    // part of the file. They see what is committed, which is all there is when the walk's own
    // connection is outside a transaction.
    void readShared(const QString& path, const QString& sql, int readers, qint64 first,
                    qint64 count, qint64 reserve)
    {
        start(first, count, readers, reserve);
        std::vector<QString> errors(static_cast<size_t>(readers));
        std::vector<std::thread> threads;
        const qint64 below = m_minRowid - 1;
        const qint64 span = m_maxRowid - below;
        for (int k = 0; k < readers; ++k)
            threads.emplace_back([&, k] {
                sqlite3* db = nullptr;
                const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                                   SQLITE_OPEN_READONLY, nullptr);
                const std::unique_ptr<sqlite3, int (*)(sqlite3*)> owner(db, sqlite3_close);
                if (opened != SQLITE_OK) {
                    errors[size_t(k)] = QString::fromUtf8(sqlite3_errmsg(db));
                    return;
                }
                sqlite3_busy_timeout(db, 2000);
                sqlite3_stmt* stmt = nullptr;
                const QByteArray utf8 = sql.toUtf8();
                if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr) !=
                    SQLITE_OK) {
                    errors[size_t(k)] = QString::fromUtf8(sqlite3_errmsg(db));
                    return;
                }
                const Statement scan(stmt, sqlite3_finalize);
                sqlite3_bind_int64(stmt, 1, below + span * k / readers);
                sqlite3_bind_int64(stmt, 2, below + span * (k + 1) / readers);
                if (!scanInto(stmt, k))
                    errors[size_t(k)] = QString::fromUtf8(sqlite3_errmsg(db));
            });
        for (std::thread& t : threads)
            t.join();
        for (const QString& e : errors)
            if (!e.isEmpty())
                throw TableError(e);
    }

    // The record ranked rank, if the table still held it when it was read.
    bool take(qint64 rank, Table::Row& row) const
    {
        const qint64 at = m_offsets[size_t(rank - m_first)];
        if (at < 0)
            return false;
        const char* p =
            m_arenas[size_t(at >> ArenaShift)].data() + (at & ((1ll << ArenaShift) - 1));
        row.rowid = get<qint64>(p);
        row.seq = get<double>(p);
        const int n = int(m_schema.fields.size());
        row.values.clear();
        row.values.reserve(n);
        for (int i = 0; i < n; ++i) {
            switch (m_schema.fields.at(i).type) {
            case FieldType::String: {
                const auto size = get<quint32>(p);
                row.values << QString::fromUtf8(p, qsizetype(size));
                p += size;
                break;
            }
            case FieldType::Float:
                row.values << get<double>(p);
                break;
            case FieldType::Integer:
                row.values << int(get<qint64>(p));
                break;
            case FieldType::Boolean:
                row.values << (get<qint64>(p) != 0);
                break;
            }
        }
        return true;
    }

private:
    static constexpr quint32 NoRank = 0xffffffffu;
    static constexpr int ArenaShift = 56; // an offset's top bits name its reader's arena

    void start(qint64 first, qint64 count, int readers, qint64 reserve)
    {
        m_first = first;
        m_offsets.assign(size_t(count), -1);
        m_arenas.assign(size_t(readers), {});
        for (std::vector<char>& arena : m_arenas)
            arena.reserve(size_t(reserve / readers));
    }

    // Each reader writes its own arena and the offsets of its own records only.
    bool scanInto(sqlite3_stmt* scan, int reader)
    {
        std::vector<char>& arena = m_arenas[size_t(reader)];
        const qint64 count = qint64(m_offsets.size());
        int rc;
        while ((rc = sqlite3_step(scan)) == SQLITE_ROW) {
            const qint64 rank = rankOf(sqlite3_column_int64(scan, 0));
            if (rank < m_first || rank >= m_first + count)
                continue;
            m_offsets[size_t(rank - m_first)] =
                (qint64(reader) << ArenaShift) | qint64(arena.size());
            store(scan, arena);
        }
        return rc == SQLITE_DONE;
    }

    template <typename T> static T get(const char*& p)
    {
        T v;
        std::memcpy(&v, p, sizeof v);
        p += sizeof v;
        return v;
    }

    template <typename T> static void put(std::vector<char>& arena, T v)
    {
        const char* b = reinterpret_cast<const char*>(&v);
        arena.insert(arena.end(), b, b + sizeof v);
    }

    qint64 rankOf(qint64 rowid) const
    {
        if (!m_dense.empty()) {
            const qint64 i = rowid - m_minRowid;
            if (i < 0 || i >= qint64(m_dense.size()) || m_dense[size_t(i)] == NoRank)
                return -1;
            return m_dense[size_t(i)];
        }
        const auto it = m_sparse.constFind(rowid);
        return it == m_sparse.constEnd() ? -1 : qint64(*it);
    }

    void store(sqlite3_stmt* scan, std::vector<char>& arena) const
    {
        const int n = int(m_schema.fields.size());
        put<qint64>(arena, sqlite3_column_int64(scan, 0));
        put<double>(arena, sqlite3_column_double(scan, n + 1));
        for (int i = 0; i < n; ++i) {
            switch (m_schema.fields.at(i).type) {
            case FieldType::String: {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(scan, i + 1));
                const auto size = quint32(sqlite3_column_bytes(scan, i + 1));
                put<quint32>(arena, size);
                arena.insert(arena.end(), text, text + size);
                break;
            }
            case FieldType::Float:
                put<double>(arena, sqlite3_column_double(scan, i + 1));
                break;
            case FieldType::Integer:
            case FieldType::Boolean:
                put<qint64>(arena, sqlite3_column_int64(scan, i + 1));
                break;
            }
        }
    }

    const TableSchema& m_schema;
    qint64 m_minRowid = 0;
    qint64 m_maxRowid = 0;
    std::vector<quint32> m_dense;
    QHash<qint64, quint32> m_sparse;
    qint64 m_first = 0;
    std::vector<qint64> m_offsets;
    std::vector<std::vector<char>> m_arenas;
};

// Below this many records a stream in the order is as fast as a scan of the file; a walk
// over less than a quarter of the table streams too.
constexpr qint64 SortedFrom = 20000;

#endif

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
        for (int level = topLevel(spec); level >= 0; --level)
            parts << WalkPart{keysetSql(select, table, spec, level, false, true, true),
                              key.mid(0, level + 1)};
    }

#ifdef VANTUNA_SQLITE_HANDLE
    // Straight through the engine: a million rows through the query layer cost a variant
    // conversion per value on top.
    const QVariant handle = d->db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
        const auto fail = [&] { throw engineFailure(db, m_fileName); };
        if (recordCount() >= SortedFrom) {
            // The keys alone come from the index, without reading a record.
            std::vector<qint64> ids;
            {
                ReadTransaction snapshot(db);
                for (const WalkPart& part : parts) {
                    QString sql = part.sql;
                    sql.replace(0, sql.indexOf(QLatin1String(" FROM ")),
                                QStringLiteral("SELECT rowid"));
                    const Statement keys = prepare(db, sql);
                    bindEngineValues(keys.get(), part.binds);
                    int rc;
                    while ((rc = sqlite3_step(keys.get())) == SQLITE_ROW)
                        ids.push_back(sqlite3_column_int64(keys.get(), 0));
                    if (rc != SQLITE_DONE)
                        fail();
                }
                if (ids.empty())
                    return;
                // Over most of the table, reading the file in its own order wins in every
                // order, ties or not.
                if (qint64(ids.size()) * 4 >= recordCount()) {
                    SortedPass pass(m_schema, ids);
                    // The file's size bounds what a pass holds.
                    const qint64 reserve =
                        qMin(QFileInfo(filePath()).size(), SortedPass::RanksPerPass * 2 *
                                                               QFileInfo(filePath()).size() /
                                                               qMax<qint64>(1, recordCount()));
                    const QString scanSql = QStringLiteral("SELECT %1 FROM %2").arg(select, table);
                    const QString sharedSql =
                        scanSql + QStringLiteral(" WHERE rowid > ? AND rowid <= ?");
                    // Readers of their own see neither a batch not committed yet nor a table
                    // held for exclusive use.
                    const bool shareable = !m_exclusive && !snapshot.inherited();
                    const int readers =
                        shareable ? int(qBound(1u, std::thread::hardware_concurrency() / 2, 4u))
                                  : 1;
                    for (qint64 first = 0; first < qint64(ids.size());
                         first += SortedPass::RanksPerPass) {
                        const qint64 count =
                            qMin<qint64>(SortedPass::RanksPerPass, qint64(ids.size()) - first);
                        if (readers > 1) {
                            snapshot.end();
                            pass.readShared(filePath(), sharedSql, readers, first, count, reserve);
                        } else {
                            // The first pass reads the table as the keys saw it; the visitor
                            // runs outside any transaction of the walk's.
                            ReadTransaction again(first == 0 ? nullptr : db);
                            const Statement scan = prepare(db, scanSql);
                            pass.read(scan.get(), first, count, reserve, fail);
                        }
                        snapshot.end();
                        Row row;
                        for (qint64 r = first; r < first + count; ++r)
                            if (pass.take(r, row) && !visit(row))
                                return;
                    }
                    return;
                }
            }
        }
        for (const WalkPart& part : parts) {
            // Finalized however the walk ends, a throwing visitor included.
            const Statement stmt = prepare(db, part.sql);
            bindEngineValues(stmt.get(), part.binds);
            int rc;
            Row row;
            while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
                readEngineRow(stmt.get(), m_schema, row);
                if (!visit(row))
                    return;
            }
            if (rc != SQLITE_DONE)
                fail();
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
            throw engineFailure(q.lastError(), m_fileName);
        for (int i = 0; i < part.binds.size(); ++i)
            bindValue(q, i, part.binds.at(i));
        execOrThrow(q, m_fileName);
        while (q.next())
            if (!visit(readRow(q)))
                return;
    }
}

} // namespace vantuna
