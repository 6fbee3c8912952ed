// The log a long run leaves beside its table's file: however the run ends, no more than the
// kept size, and a reader elsewhere neither fails the run nor loses it anything.

#include "platform/guards.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>

using namespace vantuna;

namespace {

// Few records, each large, so that a run's log passes the kept size quickly.
TableSchema bulkySchema()
{
    TableSchema s;
    s.fields = {{QStringLiteral("Name"), FieldType::String, 0, true},
                {QStringLiteral("Body"), FieldType::String, 0, false}};
    s.indexes = {{QString(), {QStringLiteral("Name")}, true}};
    return s;
}

constexpr int BodyBytes = 1 << 20;
constexpr int RecordsPastKept = int(Table::KeptLogBytes / BodyBytes) + 2;

enum class RunEnd
{
    Normal,
    Abort,
    Error
};

enum class RunKind
{
    Groups,
    Batch
};

class RunLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        table = std::make_unique<Table>(folder.path(), QStringLiteral("bulky.db"), bulkySchema());
        table->createTable();
        table->open();
    }

    void add(const QString& name)
    {
        table->append();
        table->fieldByName(QStringLiteral("Name"))->setAsString(name);
        table->fieldByName(QStringLiteral("Body"))->setAsString(body);
        table->post();
    }

    // Posts enough to pass the kept size, then ends as asked: the Abort and the refused post
    // leave the run through its guard's destructor.
    void run(RunKind kind, RunEnd end)
    {
        const auto posts = [&] {
            for (int i = 0; i < RecordsPastKept; ++i)
                add(QStringLiteral("record %1").arg(next++));
            if (end == RunEnd::Abort)
                throw AbortError();
            if (end == RunEnd::Error)
                add(QStringLiteral("record %1").arg(next - 1));
        };
        try {
            if (kind == RunKind::Groups) {
                PostGroupGuard groups(*table);
                posts();
                groups.finish();
            } else {
                BatchGuard batch(*table);
                posts();
                batch.commit();
            }
        } catch (const AbortError&) {
            EXPECT_EQ(end, RunEnd::Abort);
        } catch (const TableError&) {
            EXPECT_EQ(end, RunEnd::Error);
        }
        if (table->state() != DataSetState::Browse)
            table->cancel();
    }

    qint64 logSize() const { return QFileInfo(table->filePath() + QStringLiteral("-wal")).size(); }

    // What another connection finds in the file.
    qint64 committed() const
    {
        const QString name = QStringLiteral("runlog-count");
        qint64 n = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(table->filePath());
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(QStringLiteral("SELECT count(*) FROM bulky")) && q.next())
                    n = q.value(0).toLongLong();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return n;
    }

    test::TempProgramFolder folder;
    std::unique_ptr<Table> table;
    const QString body = QString(BodyBytes, QLatin1Char('x'));
    int next = 0;
};

TEST_F(RunLogTest, RunLeavesAtMostTheKeptLogHoweverItEnds)
{
    const struct
    {
        const char* name;
        RunKind kind;
        RunEnd end;
    } cases[] = {
        {"groups, normal end", RunKind::Groups, RunEnd::Normal},
        {"groups, Abort", RunKind::Groups, RunEnd::Abort},
        {"groups, refused post", RunKind::Groups, RunEnd::Error},
        {"batch, normal end", RunKind::Batch, RunEnd::Normal},
        {"batch, Abort", RunKind::Batch, RunEnd::Abort},
        {"batch, refused post", RunKind::Batch, RunEnd::Error},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run(c.kind, c.end);
        EXPECT_LE(logSize(), Table::KeptLogBytes);
        EXPECT_EQ(committed(), next);
    }
}

TEST_F(RunLogTest, ReaderElsewhereKeepsTheLogAndTheRunEndsWithoutAWord)
{
    const QString name = QStringLiteral("runlog-reader");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(table->filePath());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // A read left open holds the log's frames from being copied and the log from being cut.
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN")));
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM bulky")) && q.next());
        for (RunKind kind : {RunKind::Groups, RunKind::Batch}) {
            SCOPED_TRACE(kind == RunKind::Groups ? "groups" : "batch");
            EXPECT_NO_THROW(run(kind, RunEnd::Normal));
            EXPECT_EQ(committed(), next);
        }
        EXPECT_GT(logSize(), Table::KeptLogBytes);
        q.finish();
        ASSERT_TRUE(q.exec(QStringLiteral("COMMIT")));
    }
    QSqlDatabase::removeDatabase(name);
    // Once the reader is gone the next run's end cuts the log back.
    run(RunKind::Groups, RunEnd::Normal);
    EXPECT_LE(logSize(), Table::KeptLogBytes);
}

} // namespace
