#include "catalogue/statistics.h"

#include "catalogue/catalogue.h"
#include "platform/errors.h"
#include "platform/guards.h"
#include "platform/text.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <optional>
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

// Where a Location stands in the Location index's order.
QByteArray LocationOrderKey(const QString& where)
{
    // The index compares UTF-8 bytes with A to Z taken as a to z.
    QByteArray key = where.toUtf8();
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return key;
}

} // namespace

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

QString StatsLine(const QString& first, qint64 records, qint64 seconds, double bytes)
{
    return PadText(first, 1, 10, Blank) + PadText(QString::number(records), 0, 6, Blank) +
           PadText(StatsTimeText(seconds), 0, 11, Blank) +
           PadText(StatsMegabytes(bytes), 0, 11, Blank);
}

qint64 StatsSeconds(const QString& time)
{
    if (time.size() != 8)
        return 0;
    const QStringView t(time);
    return wholeNumber(t.mid(0, 5)) * 60 + wholeNumber(t.mid(6, 2));
}

StatsTotals CalculateStats(Catalogue& catalogue, const std::function<void(const QString&)>& addLine)
{
    Table& table = *catalogue.tMp3;
    ControlsGuard controls(table);

    // One pass in storage order, summed per Location; the lines then come in the Location
    // index's order. A walk along that index costs a random read per record, many times this
    // pass on a large catalogue, and only the Locations, never the records, are held here.
    struct Group
    {
        QString where;
        qint64 records = 0;
        qint64 seconds = 0;
        double bytes = 0;
    };
    std::vector<Group> groups; // in order of first sight, which is rowid order
    QHash<QString, qsizetype> groupOf;
    // The first record, in index order, whose Time is no number: the walk along the index
    // would have stopped there, after the Locations before its own.
    std::optional<std::pair<QByteArray, qint64>> failedAt;
    QString failure;

    table.scanStored({QStringLiteral("Where"), QStringLiteral("Time"), QStringLiteral("Size")},
                     [&](qint64 rowid, const QVariantList& v) {
                         const QString& where = v.at(0).toString();
                         auto it = groupOf.constFind(where);
                         if (it == groupOf.constEnd()) {
                             it = groupOf.insert(where, qsizetype(groups.size()));
                             groups.push_back(Group{where});
                         }
                         Group& g = groups[*it];
                         ++g.records;
                         try {
                             g.seconds += StatsSeconds(v.at(1).toString());
                         } catch (const ConvertError& e) {
                             std::pair<QByteArray, qint64> at{LocationOrderKey(where), rowid};
                             if (!failedAt || at < *failedAt) {
                                 failedAt = std::move(at);
                                 failure = e.message();
                             }
                         }
                         g.bytes += v.at(2).toDouble();
                         return true;
                     });

    // Locations equal but for letter case share a place in the index, mixed by rowid; each
    // still has its own line, in order of first sight.
    std::vector<std::pair<QByteArray, qsizetype>> order;
    order.reserve(groups.size());
    for (qsizetype i = 0; i < qsizetype(groups.size()); ++i)
        order.emplace_back(LocationOrderKey(groups[i].where), i);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    qint64 lines = 0, totalRecords = 0, totalSeconds = 0;
    double totalBytes = 0;
    for (const auto& [key, i] : order) {
        if (failedAt && !(key < failedAt->first))
            throw ConvertError(failure);
        const Group& g = groups[i];
        addLine(StatsLine(g.where, g.records, g.seconds, g.bytes));
        ++lines;
        totalRecords += g.records;
        totalSeconds += g.seconds;
        totalBytes += g.bytes;
    }
    if (failedAt)
        throw ConvertError(failure);

    StatsTotals totals;
    totals.totalLine = StatsLine(QString::number(lines), totalRecords, totalSeconds, totalBytes);
    totals.totalTime = PadText(StatsTimeText(totalSeconds), 0, 11, Blank);
    totals.totalSize = PadText(StatsMegabytes(totalBytes) + QLatin1Char('M'), 0, 11, Blank);
    return totals;
}

} // namespace vantuna
