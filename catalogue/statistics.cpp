/*
 * Builds the statistics of the catalogue: a line for each location with its records, playing time
 * and megabytes, and the totals. CalculateStats reads the table twice, first in file order to
 * collect each record's time and size in RecordSums, then along the location index to form the
 * runs, joining the two by rowid. Lines go to the caller as each run ends, so some may have been
 * delivered before an error ends the calculation.
 */
#include "catalogue/statistics.h"

#include "catalogue/catalogue.h"
#include "platform/errors.h"
#include "platform/guards.h"
#include "platform/text.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vantuna {

namespace {

const QString Blank = QStringLiteral(" ");

// A whole number as the old run-time read it: leading blanks, an optional sign, digits.
qint64 wholeNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // Nothing after the blanks and sign is an error, and so is a blank after the digits: "  12"
    // gives 12, while "12 " and "-" throw.
    if (i == text.size())
        throw ConvertError(
            QStringLiteral("'%1' is not a valid integer value").arg(text.toString()));
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            throw ConvertError(
                QStringLiteral("'%1' is not a valid integer value").arg(text.toString()));
        value = value * 10 + (text[i].unicode() - u'0');
    }
    return negative ? -value : value;
}

} // namespace

// Hours, minutes and seconds, of which only the seconds are filled with zeros: 3725 gives "   1:
// 2:05", and without its leading blanks "1: 2:05".
QString StatsTimeText(qint64 seconds)
{
    const QString text = PadText(QString::number(seconds / 3600), 0, 4, Blank) + QLatin1Char(':') +
                         PadText(QString::number(seconds / 60 % 60), 0, 2, Blank) +
                         QLatin1Char(':') +
                         PadText(QString::number(seconds % 60), 0, 2, QStringLiteral("0"));
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    return text.mid(i);
}

QString StatsMegabytes(double bytes)
{
    // Half away from zero, as "#,##0" rounds.
    return FormatThousands(std::llround(bytes * (1.0 / 1048576.0)));
}

// Columns of 10, 6, 11 and 11 characters, the first cut to fit. A full column gets an extra blank
// before it, which moves the rest of the line: a location of 10 letters with 123456 records is one
// character longer.
QString StatsLine(const QString& first, qint64 records, qint64 seconds, double bytes)
{
    QString line = PadText(first, 1, 10, Blank);
    // A value that fills its column would run into the one before it.
    const auto append = [&line](const QString& column) {
        if (!line.endsWith(u' ') && !column.startsWith(u' '))
            line += Blank;
        line += column;
    };
    append(PadText(QString::number(records), 0, 6, Blank));
    append(PadText(StatsTimeText(seconds), 0, 11, Blank));
    append(PadText(StatsMegabytes(bytes), 0, 11, Blank));
    return line;
}

// Expects five characters of minutes, a separator that isn't checked, and two of seconds: "
// 123:45" gives 123 * 60 + 45 = 7425. A text of another length, an empty one included, counts as 0
// instead of failing.
qint64 StatsSeconds(const QString& time)
{
    if (time.size() != 8)
        return 0;
    const QStringView t(time);
    return wholeNumber(t.mid(0, 5)) * 60 + wholeNumber(t.mid(6, 2));
}

namespace {

// What each record adds, from one pass over the file in its own order, looked up by rowid.
class RecordSums
{
public:
    struct Sums
    {
        qint64 seconds = 0;
        double bytes = 0;
        const QString* failure = nullptr; // the Time is no number
    };

    void add(qint64 rowid, const QString& time, double bytes)
    {
        qint32 seconds = 0;
        try {
            // Five and two characters give at most 99999 * 60 + 99 = 6000039, which fits 32 bits
            // and can't be mistaken for Failed.
            seconds = qint32(StatsSeconds(time));
        } catch (const ConvertError& e) {
            // Kept, not thrown: the error belongs to the moment the index pass reaches this
            // record, after the lines of the locations before it.
            m_failures.insert(rowid, e.message());
            seconds = Failed;
        }
        m_sorted = m_sorted && (m_rowids.empty() || rowid > m_rowids.back());
        m_rowids.push_back(rowid);
        m_seconds.push_back(seconds);
        m_bytes.push_back(bytes);
    }

    // After the last add: a table without many gaps in its rowids is looked up directly.
    void finish()
    {
        // Both ways of looking up need ascending rowids. Sorting positions instead of values lets
        // the three parallel vectors be put in the same order.
        if (!m_sorted) {
            std::vector<std::size_t> order(m_rowids.size());
            for (std::size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            std::sort(order.begin(), order.end(),
                      [this](std::size_t a, std::size_t b) { return m_rowids[a] < m_rowids[b]; });
            std::vector<qint64> rowids(order.size());
            std::vector<qint32> seconds(order.size());
            std::vector<double> bytes(order.size());
            for (std::size_t i = 0; i < order.size(); ++i) {
                rowids[i] = m_rowids[order[i]];
                seconds[i] = m_seconds[order[i]];
                bytes[i] = m_bytes[order[i]];
            }
            m_rowids.swap(rowids);
            m_seconds.swap(seconds);
            m_bytes.swap(bytes);
        }
        if (m_rowids.empty())
            return;
        m_first = m_rowids.front();
        const qint64 span = m_rowids.back() - m_first + 1;
        // The direct table may have about four places per record plus 1024: 1000 records allow a
        // span of 5024 rowids. Beyond that the memory isn't worth it, and of() searches by halves.
        if (span > qint64(m_rowids.size()) * 4 + 1024)
            return;
        // A gap in the rowids keeps -1, which of() takes as a record not seen.
        m_slot.assign(std::size_t(span), -1);
        for (std::size_t i = 0; i < m_rowids.size(); ++i)
            m_slot[std::size_t(m_rowids[i] - m_first)] = qint32(i);
        m_direct = true;
    }

    // A record the pass did not see (added meanwhile elsewhere) adds nothing.
    Sums of(qint64 rowid) const
    {
        qint64 i = -1;
        if (m_direct) {
            const qint64 at = rowid - m_first;
            if (at >= 0 && at < qint64(m_slot.size()))
                i = m_slot[std::size_t(at)];
        } else {
            const auto it = std::lower_bound(m_rowids.begin(), m_rowids.end(), rowid);
            if (it != m_rowids.end() && *it == rowid)
                i = it - m_rowids.begin();
        }
        if (i < 0)
            return {};
        const std::size_t k = std::size_t(i);
        // The pointer leads into m_failures, so it holds while this object lives and nothing more
        // is added.
        if (m_seconds[k] == Failed)
            return {0, m_bytes[k], &*m_failures.constFind(rowid)};
        return {m_seconds[k], m_bytes[k], nullptr};
    }

private:
    static constexpr qint32 Failed = std::numeric_limits<qint32>::min();
    std::vector<qint64> m_rowids;
    std::vector<qint32> m_seconds;
    std::vector<double> m_bytes;
    QHash<qint64, QString> m_failures;
    bool m_sorted = true;
    bool m_direct = false;
    qint64 m_first = 0;
    std::vector<qint32> m_slot;
};

} // namespace

StatsTotals CalculateStats(Catalogue& catalogue, const std::function<void(const QString&)>& addLine)
{
    Table& table = *catalogue.tMp3;
    ControlsGuard controls(table);

    // The walk along the Location index, a line for each run of records with the same Where,
    // costs a seek into the file per record. So what each record adds comes from a pass in
    // the file's own order, and the runs from a pass over the index alone.
    RecordSums sums;
    table.scanStored({QStringLiteral("Time"), QStringLiteral("Size")},
                     [&](qint64 rowid, const QVariantList& v) {
                         sums.add(rowid, v.at(0).toString(), v.at(1).toDouble());
                         return true;
                     });
    sums.finish();

    qint64 lines = 0, totalRecords = 0, totalSeconds = 0;
    double totalBytes = 0;
    QString where;
    qint64 records = 0, seconds = 0;
    double bytes = 0;
    // Closes the current run: hands out its line, adds it to the totals and clears the sums. With
    // records back at 0, the next record starts a new run.
    const auto endRun = [&] {
        addLine(StatsLine(where, records, seconds, bytes));
        ++lines;
        totalRecords += records;
        totalSeconds += seconds;
        totalBytes += bytes;
        records = seconds = 0;
        bytes = 0;
    };
    table.scanIndexed(QStringLiteral("i_Where"), {QStringLiteral("Where")},
                      [&](qint64 rowid, const QVariantList& v) {
                          const QString next = v.at(0).toString();
                          // Testing records first keeps the very first record from closing a run
                          // that never began, even if its location equals the initial empty text.
                          if (records > 0 && next != where)
                              endRun();
                          if (records == 0)
                              where = next;
                          ++records;
                          const RecordSums::Sums s = sums.of(rowid);
                          if (s.failure)
                              throw ConvertError(*s.failure);
                          seconds += s.seconds;
                          bytes += s.bytes;
                          return true;
                      });
    // The last run has no following record to end it. An empty catalogue has no run and gives no
    // line, just totals of zero.
    if (records > 0)
        endRun();

    StatsTotals totals;
    // The totals are rounded from the summed bytes, not from the printed lines: two locations of
    // half a megabyte each show 1, and the total is 1 too.
    totals.totalLine = StatsLine(QString::number(lines), totalRecords, totalSeconds, totalBytes);
    totals.totalTime = PadText(StatsTimeText(totalSeconds), 0, 11, Blank);
    totals.totalSize = PadText(StatsMegabytes(totalBytes) + QLatin1Char('M'), 0, 11, Blank);
    return totals;
}

} // namespace vantuna
