#include "catalogue/statistics.h"

#include "catalogue/catalogue.h"
#include "catalogue/helpers.h"
#include "platform/errors.h"
#include "platform/guards.h"

#include <cmath>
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

bool sameIgnoringAsciiCase(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= u'a' && x <= u'z')
            x -= 32;
        if (y >= u'a' && y <= u'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

// Brings back the user's sort order however the walk ends.
class SortOrderGuard
{
public:
    explicit SortOrderGuard(Catalogue& catalogue) : m_catalogue(catalogue) {}
    ~SortOrderGuard()
    {
        try {
            m_catalogue.ApplySortOrder();
        } catch (...) {
        }
    }
    SortOrderGuard(const SortOrderGuard&) = delete;
    SortOrderGuard& operator=(const SortOrderGuard&) = delete;

private:
    Catalogue& m_catalogue;
};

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
    SortOrderGuard order(catalogue);
    table.setIndexName(QStringLiteral("i_Where"));

    const int whereIndex = catalogue.tMp3Where->index();
    const int timeIndex = catalogue.tMp3Time->index();
    const int sizeIndex = catalogue.tMp3Size->index();

    qint64 lines = 0, totalRecords = 0, totalSeconds = 0;
    double totalBytes = 0;
    struct Group
    {
        QString where;
        qint64 records = 0;
        qint64 seconds = 0;
        double bytes = 0;
    };
    // The index compares Locations without regard to ASCII case, so "CD 1" and "cd 1" arrive
    // mixed in one run; each exact Location still gets its own line, in order of first sight.
    std::vector<Group> run;
    auto endRun = [&] {
        for (const Group& g : run) {
            addLine(StatsLine(g.where, g.records, g.seconds, g.bytes));
            ++lines;
            totalRecords += g.records;
            totalSeconds += g.seconds;
            totalBytes += g.bytes;
        }
        run.clear();
    };
    table.walk([&](const Table::Row& row) {
        const QString where = row.values.at(whereIndex).toString();
        if (!run.empty() && !sameIgnoringAsciiCase(where, run.front().where))
            endRun();
        Group* group = nullptr;
        for (Group& g : run)
            if (g.where == where)
                group = &g;
        if (!group) {
            run.push_back(Group{where});
            group = &run.back();
        }
        ++group->records;
        group->seconds += StatsSeconds(row.values.at(timeIndex).toString());
        group->bytes += row.values.at(sizeIndex).toDouble();
        return true;
    });
    endRun();

    StatsTotals totals;
    totals.totalLine = StatsLine(QString::number(lines), totalRecords, totalSeconds, totalBytes);
    totals.totalTime = PadText(StatsTimeText(totalSeconds), 0, 11, Blank);
    totals.totalSize = PadText(StatsMegabytes(totalBytes) + QLatin1Char('M'), 0, 11, Blank);
    return totals;
}

} // namespace vantuna
