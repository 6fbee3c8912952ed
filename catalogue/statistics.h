#pragma once

#include <QString>

#include <functional>

namespace vantuna {

class Catalogue;

// "h:m:ss" with the minutes padded by a blank and the seconds by a zero: 3907 gives "1: 5:07".
QString StatsTimeText(qint64 seconds);
// Bytes as whole megabytes, "#,##0".
QString StatsMegabytes(double bytes);
// One 38-character line: Location (or the count of Locations) in 10, records in 6, time in 11,
// megabytes in 11. A value that fills or outgrows its column keeps a blank before it, so the
// line grows rather than running two values together.
QString StatsLine(const QString& first, qint64 records, qint64 seconds, double bytes);

// The seconds of a Time text: exactly 8 characters, minutes in 1 to 5 and seconds in 7 and 8;
// any other length adds nothing. ConvertError when either part is no whole number.
qint64 StatsSeconds(const QString& time);

struct StatsTotals
{
    QString totalLine; // the total line under the list
    QString totalTime; // for the main window's time panel, right-aligned in 11
    QString totalSize; // for its size panel: megabytes and "M", right-aligned in 11
};

// The statistics along the Location index's order: a line for each run of records whose
// Where is the same text exactly, so that Locations equal but for letter case whose records
// interleave in that order give a line per run. Sizes add up in double and seconds in 64 bits,
// so catalogues of terabytes and years sum right. A Time that is no number ends the run with
// ConvertError at that record, after the lines of the runs before its own; the grid's updates
// resume whatever happens and the order in use does not change.
StatsTotals CalculateStats(Catalogue& catalogue,
                           const std::function<void(const QString&)>& addLine);

} // namespace vantuna
