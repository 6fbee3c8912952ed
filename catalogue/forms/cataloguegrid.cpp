#include "catalogue/forms/cataloguegrid.h"

#include "catalogue/catalogue.h"
#include "platform/widgets/dbgrid.h"

#include <QHeaderView>
#include <QLocale>
#include <QStyle>

#include <cmath>

namespace vantuna {

QString FormatSizeField(double size)
{
    const double rounded = std::round(size);
    if (rounded == 0 || !std::isfinite(rounded))
        return QString();
    return QLocale().toString(qint64(rounded));
}

namespace {

// Wide enough for any four digits with the cell's text margins and grid line, and for the
// title in the header's font.
int yearColumnWidth(const DBGrid* grid)
{
    const QStyle* style = grid->style();
    int digit = 0;
    for (char d = '0'; d <= '9'; ++d)
        digit = qMax(digit, grid->fontMetrics().horizontalAdvance(QLatin1Char(d)));
    const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    const int cell = 4 * digit + 2 * textMargin + 1;
    const QHeaderView* header = grid->horizontalHeader();
    const int headerMargin = style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int title =
        header->fontMetrics().horizontalAdvance(QStringLiteral("Year")) + 2 * headerMargin + 2;
    return qMax(cell, title);
}

} // namespace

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
        col("Genre", "Genre", 0, left),     col("Year", "Year", yearColumnWidth(grid), left),
        col("Time", "Time", 0, right),      col("Bitrate", "Bitrate", 0, right),
        col("Freq", "Freq", 0, right),      col("Size", "Size", 0, right),
        col("Comment", "Comment", 0, left), col("", ":)", 19, Qt::AlignCenter),
    };
    columns[9].displayText = [](const QVariant& v) { return FormatSizeField(v.toDouble()); };
    grid->setDataSet(catalogue.tMp3, columns);
}

} // namespace vantuna
