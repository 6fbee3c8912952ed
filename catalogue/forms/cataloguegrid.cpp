#include "catalogue/forms/cataloguegrid.h"

#include "catalogue/catalogue.h"
#include "platform/widgets/dbgrid.h"

#include <QLocale>

#include <cmath>

namespace vantuna {

QString FormatSizeField(double size)
{
    const double rounded = std::round(size);
    if (rounded == 0 || !std::isfinite(rounded))
        return QString();
    // Beyond a 64-bit integer the stored double itself is shown, digit for digit.
    constexpr double Limit = 9223372036854775808.0; // 2^63
    if (rounded >= -Limit && rounded < Limit)
        return QLocale().toString(qint64(rounded));
    return QLocale().toString(rounded, 'f', 0);
}

void ConfigureCatalogueGrid(DBGrid* grid, Catalogue& catalogue)
{
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    auto col = [](const char* field, const char* title, int width, Qt::Alignment a) {
        GridColumn c;
        c.fieldName = QString::fromLatin1(field);
        c.title = QString::fromUtf8(title);
        c.width = width;
        c.alignment = a;
        return c;
    };
    QList<GridColumn> columns = {
        col("Artist", "Artist", 225, left), col("Title", "Title", 278, left),
        col("Where", "Location", 69, left), col("Album", "Album", 200, left),
        col("Genre", "Genre", 0, left),     col("Year", "Year", 0, left),
        col("Time", "Time", 0, right),      col("Bitrate", "Bitrate", 0, right),
        col("Freq", "Freq", 0, right),      col("Size", "Size", 0, right),
        col("Comment", "Comment", 0, left), col("", ":)", 19, Qt::AlignCenter),
    };
    columns[9].displayText = [](const QVariant& v) { return FormatSizeField(v.toDouble()); };
    grid->setDataSet(catalogue.tMp3, columns);
}

} // namespace vantuna
