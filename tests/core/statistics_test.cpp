/*
 * Checks the statistics that list records, playing time and size for each Location, with a total
 * line at the end. The text helpers are tested on plain values; the rest fill a catalogue in a
 * temporary folder, run CalculateStats and compare the lines it hands to a callback. indexWalk
 * works out the same lines in a plain way and serves as the yardstick for mixed data. A line
 * belongs to a run of equal Locations along the index, so a Location can have more than one line.
 */
#include "catalogue/catalogue.h"
#include "catalogue/statistics.h"
#include "platform/guards.h"
#include "platform/text.h"
#include "testsupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

using namespace vantuna;

namespace {

class StatisticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tables can be opened just when their files exist, and a new folder has none yet.
        catalogue.CreateMissingFiles();
        catalogue.OpenTables();
        catalogue.StartUpOrder();
    }

    void add(const QString& where, const QString& time, double size, int count = 1)
    {
        BatchGuard batch(*catalogue.tMp3);
        for (int i = 0; i < count; ++i) {
            catalogue.tMp3->append();
            // The serial number runs on over several calls, so each record of a test gets its own
            // title.
            catalogue.tMp3Title->setAsString(QStringLiteral("song %1").arg(++m_serial));
            catalogue.tMp3Artist->setAsString(QStringLiteral("someone"));
            catalogue.tMp3Where->setAsString(where);
            catalogue.tMp3Time->setAsString(time);
            catalogue.tMp3Size->setAsFloat(size);
            catalogue.tMp3->post();
        }
        batch.commit();
    }

    StatsTotals run()
    {
        // Cleared here and filled by the callback, so the lines made before an exception are still
        // there for the test to look at.
        lines.clear();
        return CalculateStats(catalogue, [this](const QString& l) { lines << l; });
    }

    // Declared before the catalogue, so it is built first and destroyed last; the catalogue's
    // files need the folder for as long as the catalogue lives.
    test::TempProgramFolder folder;
    Catalogue catalogue{folder.path()};
    QStringList lines;
    int m_serial = 0;
};

TEST(StatisticsText, TimeAndLineColumns)
{
    // Minutes below ten are padded with a blank and seconds with a zero: 3907 seconds are 1 hour,
    // 5 minutes and 7 seconds, written "1: 5:07". The last case is 2,399,999,600 seconds, above
    // the signed 32-bit limit of 2,147,483,647.
    const struct
    {
        qint64 seconds;
        const char* text;
    } times[] = {{0, "0: 0:00"},
                 {45, "0: 0:45"},
                 {2700, "0:45:00"},
                 {3907, "1: 5:07"},
                 // Ten years of play: more than a 32-bit count of seconds holds.
                 {400LL * (99999 * 60 + 59), "666666:33:20"}};
    for (const auto& t : times)
        EXPECT_EQ(StatsTimeText(t.seconds), QString::fromLatin1(t.text)) << t.seconds;

    // 40894464 bytes are exactly 39 times 1048576. The columns are 10, 6, 11 and 11 characters
    // wide, 38 together.
    const QString line = StatsLine(QStringLiteral("CD 1"), 12, 2700, 40894464);
    EXPECT_EQ(line, QStringLiteral("CD 1          12    0:45:00         39"));
    EXPECT_EQ(line.size(), 38);
    // A Location longer than its column is cut; megabytes round to the nearest.
    EXPECT_EQ(StatsLine(QStringLiteral("ABCDEFGHIJKL"), 1, 0, 1.5 * 1048576).left(10),
              QStringLiteral("ABCDEFGHIJ"));
    EXPECT_TRUE(StatsLine(QStringLiteral("x"), 1, 0, 1.5 * 1048576).endsWith(u'2'));
}

// Widths hold while every value leaves a blank in its column; a value that fills or outgrows
// its column moves the rest of the line on by the one blank that keeps it apart.
TEST(StatisticsText, ValuesThatFillTheirColumnsStayApart)
{
    const auto hms = [](qint64 h, qint64 m, qint64 s) { return (h * 60 + m) * 60 + s; };
    // "91653:42:57" has 11 characters and fills the time column, so it gets one more blank in
    // front and the line grows by one. "ABCDEFGHIJ" fills its own column and pushes the count on
    // in the same way.
    const struct
    {
        const char* first;
        qint64 records;
        qint64 seconds;
        double megabytes;
        QString line;
    } cases[] = {
        {"200", 1000000, hms(91653, 42, 57), 0,
         QStringLiteral("200       1000000 91653:42:57          0")},
        {"", 28571, hms(47614, 6, 20), 0,
         QStringLiteral("           28571 47614: 6:20          0")},
        {"ABCDEFGHIJKL", 123456, hms(1, 5, 7), 3,
         QStringLiteral("ABCDEFGHIJ 123456    1: 5:07          3")},
        {"CD 1", 99999, hms(9999, 59, 59), 999,
         QStringLiteral("CD 1       99999 9999:59:59        999")},
        {"CD 2", 1, hms(99999, 59, 59), 999999999,
         QStringLiteral("CD 2           1 99999:59:59 ") + FormatThousands(999999999)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(
            StatsLine(QString::fromLatin1(c.first), c.records, c.seconds, c.megabytes * 1048576),
            c.line);
    }
}

TEST(StatisticsText, TimeTextsThatCountAndThatFail)
{
    // Just a text of 8 characters is read as a time, here 3 * 60 + 10 = 190. Any other length
    // counts as zero without an error.
    EXPECT_EQ(StatsSeconds(QStringLiteral("   03:10")), 190);
    EXPECT_EQ(StatsSeconds(QStringLiteral("99999:59")), 99999 * 60 + 59);
    EXPECT_EQ(StatsSeconds(QStringLiteral("   0: 5")), 0); // 7 characters: no time
    EXPECT_EQ(StatsSeconds(QString()), 0);
    EXPECT_EQ(StatsSeconds(QStringLiteral("  3:10")), 0);
    // These have the right length, so they are read as times, and a part that is no number throws.
    // Eight blanks fail as well, unlike an empty text.
    for (const char* bad : {"   ab:10", "   03:1x", "        ", "   03:  ", " 3 00:10"})
        EXPECT_THROW(StatsSeconds(QString::fromLatin1(bad)), ConvertError) << bad;
}

// The walk along the Location index, line by line as the lines were first made.
QStringList indexWalk(Catalogue& c, QString& totalLine)
{
    // The caller's index is put back at the end, so the walk leaves the sort order as it found it.
    const QString before = c.tMp3->indexName();
    c.tMp3->setIndexName(QStringLiteral("i_Where"));
    QStringList out;
    QString group;
    qint64 records = 0, seconds = 0, lines = 0, allRecords = 0, allSeconds = 0;
    double bytes = 0, allBytes = 0;
    // Closes the current group: writes its line, adds its sums to the totals and sets them back to
    // zero for the next one.
    auto end = [&] {
        out << StatsLine(group, records, seconds, bytes);
        ++lines;
        allRecords += records;
        allSeconds += seconds;
        allBytes += bytes;
        records = seconds = 0;
        bytes = 0;
    };
    c.tMp3->walk([&](const Table::Row& row) {
        const QString where = row.values.at(c.tMp3Where->index()).toString();
        // An empty Location is a valid group, so the record count and not the name tells whether a
        // group is open. The comparison heeds case while the index does not, so "CD1" and "cd1"
        // can alternate and give a line each time.
        if (records > 0 && where != group)
            end();
        group = where;
        ++records;
        seconds += StatsSeconds(row.values.at(c.tMp3Time->index()).toString());
        bytes += row.values.at(c.tMp3Size->index()).toDouble();
        return true;
    });
    // No further row follows to close the last group, so it is closed here. An empty table has no
    // group to close.
    if (records > 0)
        end();
    // The first column of the total line holds the number of lines, not a Location.
    totalLine = StatsLine(QString::number(lines), allRecords, allSeconds, allBytes);
    c.tMp3->setIndexName(before);
    return out;
}

TEST_F(StatisticsTest, SameLinesAsTheWalkAlongTheLocationIndex)
{
    const QStringList wheres = {QString(),
                                QStringLiteral("CD 1"),
                                QStringLiteral("cd 2"),
                                QStringLiteral("Zz"),
                                QStringLiteral("\u00e4 b"),
                                QStringLiteral("a b"),
                                QStringLiteral("_x"),
                                QStringLiteral("10")};
    // Three of these have 8 characters and count as times; the others add zero. None of them
    // throws, so the walk reaches the end.
    const QStringList times = {QString(),
                               QStringLiteral("3:10"),
                               QStringLiteral("   03:10"),
                               QStringLiteral("  120:00"),
                               QStringLiteral("99999:59"),
                               QStringLiteral("  1:5")};
    // A fixed seed gives the same sequence of numbers on each run, so a failure can be repeated.
    std::uint32_t seed = 7;
    auto next = [&](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a few steps, so they are dropped before
        // the remainder is taken.
        return (seed >> 8) % n;
    };
    // About a third of the sizes lie above 5e9 bytes, more than 32 bits hold. The expected lines
    // are worked out from the stored records, so the order in which the arguments are evaluated
    // does not matter.
    for (int i = 0; i < 300; ++i)
        add(wheres[next(wheres.size())], times[next(times.size())],
            next(3) == 0 ? 5e9 + next(1000) : double(next(10000000)));
    QString expectedTotal;
    const QStringList expected = indexWalk(catalogue, expectedTotal);
    const StatsTotals t = run();
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(t.totalLine, expectedTotal);
    // No two of these Locations differ in case alone, so each forms a single run and gives one
    // line.
    EXPECT_EQ(lines.size(), wheres.size());
}

TEST_F(StatisticsTest, ALineForEachRunOfOneWhereAlongTheIndex)
{
    // Where in the order stored; equal but for case, they keep that order in the index.
    const struct
    {
        // In the last case b, x, B, B, b stand in the index as b, B, B, b, x. That makes four
        // runs: b with 1, B with 2, b with 1 and x with 1.
        QStringList stored;
        QStringList lines; // Where and count of each line
    } cases[] = {
        {{"CD1", "cd1", "CD1", "Cd1", "x"}, {"CD1 1", "cd1 1", "CD1 1", "Cd1 1", "x 1"}},
        {{"a", "A", "a", "a"}, {"a 1", "A 1", "a 2"}},
        {{"b", "x", "B", "B", "b"}, {"b 1", "B 2", "b 1", "x 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.join(u',').toStdString());
        // Emptying the table needs exclusive use, which is switched while it is closed. Each case
        // starts without the records of the one before.
        catalogue.tMp3->close();
        catalogue.tMp3->setExclusive(true);
        catalogue.tMp3->emptyTable();
        catalogue.tMp3->setExclusive(false);
        catalogue.tMp3->open();
        for (const QString& where : c.stored)
            add(where, QStringLiteral("   01:00"), 1048576);
        const StatsTotals t = run();
        QStringList shown;
        // The first 10 characters are the Location and the next 6 the count.
        for (const QString& line : lines)
            shown << line.left(10).trimmed() + u' ' + line.mid(10, 6).trimmed();
        EXPECT_EQ(shown, c.lines);
        // Just the columns for lines and records are compared, so the time and size passed as zero
        // play no part.
        EXPECT_EQ(t.totalLine.left(16),
                  StatsLine(QString::number(c.lines.size()), c.stored.size(), 0, 0).left(16));
        QString walked;
        EXPECT_EQ(indexWalk(catalogue, walked), lines);
        EXPECT_EQ(t.totalLine, walked);
    }
}

TEST_F(StatisticsTest, EmptyCatalogueGivesTheZeroTotalLine)
{
    const StatsTotals t = run();
    EXPECT_TRUE(lines.isEmpty());
    // With no records the callback is not called, but the total line is still made, with zero
    // lines in its first column.
    EXPECT_EQ(t.totalLine, QStringLiteral("0              0    0: 0:00          0"));
    EXPECT_EQ(t.totalTime, QStringLiteral("    0: 0:00"));
    EXPECT_EQ(t.totalSize, QStringLiteral("         0M"));
}

TEST_F(StatisticsTest, OneLinePerLocationWithEmptyAndOddTimesAndHugeSizes)
{
    // Three thirds of 40894464 bytes add up to exactly 39 MB, and three times 45 minutes to
    // 2:15:00.
    add(QStringLiteral("CD 1"), QStringLiteral("   45:00"), 40894464.0 / 3, 3);
    add(QStringLiteral("CD 1"), QString(), 0);                      // counts, adds no time
    add(QStringLiteral("CD 1"), QStringLiteral("3:10"), 0);         // not 8 characters: no time
    add(QStringLiteral("Big"), QStringLiteral("   01:05"), 5e9, 3); // above 4 GB each
    add(QStringLiteral("zz"), QStringLiteral("  120:00"), 1048576);
    // Two Locations that differ only in case, their records mixed in the index order.
    add(QStringLiteral("cd 1"), QStringLiteral("   00:07"), 0);

    const StatsTotals t = run();
    // CD 1 has 3 + 1 + 1 = 5 records, though two of them add no time. Big has 15e9 bytes, about
    // 14,305.1 MB, and three times 65 seconds, which is 3:15.
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("Big            3    0: 3:15     14,305"),
                         QStringLiteral("CD 1           5    2:15:00         39"),
                         QStringLiteral("cd 1           1    0: 0:07          0"),
                         QStringLiteral("zz             1    2: 0:00          1"),
                     }));
    // The total is rounded from the sum of the bytes, not added up from the rounded lines.
    EXPECT_EQ(t.totalLine, QStringLiteral("4             10    4:18:22     14,345"));
    EXPECT_EQ(t.totalTime, QStringLiteral("    4:18:22"));
    EXPECT_EQ(t.totalSize, QStringLiteral("    14,345M"));
}

TEST_F(StatisticsTest, SumsHoldAtTerabytesAndYears)
{
    // 400 records of 99999:59 and 3 TB each: a 32-bit count of seconds and a single-precision
    // byte count would both come out wrong.
    add(QStringLiteral("Archive"), QStringLiteral("99999:59"), 3e12 + 1, 400);
    run();
    // Stops the test here if there is no line, since the checks below read lines[0].
    ASSERT_EQ(lines.size(), 1);
    // Columns too narrow for such numbers take them whole, each a blank apart.
    EXPECT_EQ(lines[0].mid(10, 6), QStringLiteral("   400"));
    // The time has 12 characters in a column of 11. With its separating blank it takes 13, so the
    // size starts at position 30.
    EXPECT_EQ(lines[0].mid(16, 13), QStringLiteral(" 666666:33:20"));
    EXPECT_EQ(lines[0].at(29), u' ');
    const qint64 mb = std::llround((3e12 + 1) * 400 / 1048576.0);
    QString digits = lines[0].mid(30);
    // Drops the thousands separators, so the check does not depend on which character is used for
    // them.
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    EXPECT_EQ(digits, QString::number(mb));
}

TEST_F(StatisticsTest, NoNumberTimeStopsTheWalkKeepingLinesAndRestoringTheOrder)
{
    // Stored first but last in Location order: the failure reported is the one the walk along
    // the Location index meets first.
    add(QStringLiteral("C"), QStringLiteral("   0y:00"), 10);
    add(QStringLiteral("A"), QStringLiteral("   01:00"), 10);
    add(QStringLiteral("B"), QStringLiteral("   0x:00"), 10);
    add(QStringLiteral("B"), QStringLiteral("   01:00"), 10);
    // Sorting by title sets an order other than the Location index, so the test can tell whether
    // it comes back after the exception.
    catalogue.SortColumn = colTitle;
    catalogue.ApplySortOrder();
    QString message;
    try {
        run();
    } catch (const ConvertError& e) {
        message = e.message();
    }
    // The record of C was stored first, but the index reaches B before it, so the message names
    // the text from B.
    EXPECT_EQ(message, QStringLiteral("'   0x' is not a valid integer value"));
    // A was finished before the failure and keeps its line. B failed part of the way through and
    // gets none.
    EXPECT_EQ(lines, QStringList{QStringLiteral("A              1    0: 1:00          0")});
    EXPECT_EQ(catalogue.tMp3->indexName(), QString());
    // Controls that are switched off during the run have to be on again even when it ends with an
    // exception.
    EXPECT_FALSE(catalogue.tMp3->controlsDisabled());
}

TEST_F(StatisticsTest, RunTwiceGivesTheSameAndKeepsTheSortOrder)
{
    add(QStringLiteral("A"), QStringLiteral("   01:00"), 10, 2);
    catalogue.SortColumn = colSize;
    catalogue.ApplySortOrder();
    const StatsTotals first = run();
    // Copied, because the second run clears the member.
    const QStringList firstLines = lines;
    const StatsTotals second = run();
    EXPECT_EQ(lines, firstLines);
    EXPECT_EQ(first.totalLine, second.totalLine);
    // The sort order chosen before the two runs must still be in force after both.
    EXPECT_EQ(catalogue.tMp3->indexName(), QStringLiteral("i_Size"));
}

} // namespace
