/*
 * Sets up the catalogue grid: its columns, the Size text and the drawing of two special columns.
 * ConfigureCatalogueGrid ties the columns to tMp3, and InstallCellDrawing gives a delegate to
 * those titled ":)" and "Freq", so it needs the columns in place. While painting, the delegate
 * goes back to the grid for column titles, table and model, and tests the file behind the row's
 * path.
 */
#include "catalogue/forms/cataloguegrid.h"

#include "catalogue/catalogue.h"
#include "catalogue/gridcells.h"
#include "platform/tablemodel.h"
#include "platform/widgets/application.h"
#include "platform/widgets/dbgrid.h"

#include <QHeaderView>
#include <QLocale>
#include <QStyle>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <cmath>

namespace vantuna {

// Rounds to whole units, halves away from zero: 0.4 gives an empty string, 0.5 gives 1, and
// 1234567.6 gives 1,234,568 in an English locale. Infinity and NaN are shown empty too.
QString FormatSizeField(double size)
{
    const double rounded = std::round(size);
    if (rounded == 0 || !std::isfinite(rounded))
        return QString();
    // Beyond a 64-bit integer the stored double itself is shown, digit for digit.
    constexpr double Limit = 9223372036854775808.0; // 2^63
    // The upper bound is exclusive because 2^63 itself does not fit in a qint64, while -2^63 does;
    // converting a double outside that range is undefined.
    if (rounded >= -Limit && rounded < Limit)
        return QLocale().toString(qint64(rounded));
    return QLocale().toString(rounded, 'f', 0);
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
    // With digits 7 wide and a text margin of 3 the cell needs 28 + 6 + 1 = 35; a title 28 wide
    // with a header margin of 4 needs 28 + 8 + 2 = 38, so the column gets 38.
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
    // The titles ":)" and "Freq" are also the keys by which the delegate finds its columns;
    // renaming one here ends its special drawing.
    QList<GridColumn> columns = {
        col("Artist", "Artist", 225, left), col("Title", "Title", 278, left),
        col("Where", "Location", 69, left), col("Album", "Album", 200, left),
        col("Genre", "Genre", 0, left),     col("Year", "Year", yearColumnWidth(grid), left),
        col("Time", "Time", 0, right),      col("Bitrate", "Bitrate", 0, right),
        col("Freq", "Freq", 0, right),      col("Size", "Size", 0, right),
        col("Comment", "Comment", 0, left), col("", ":)", 19, Qt::AlignCenter),
    };
    // Index 9 is the Size column, counted from 0 in the list above; a column put in before it
    // moves this index.
    columns[9].displayText = [](const QVariant& v) { return FormatSizeField(v.toDouble()); };
    grid->setDataSet(catalogue.tMp3, columns);
}

namespace {

// Draws the ":)" and "Freq" cells. Only the rows on screen are painted, so the file test runs
// for those alone.
class CatalogueCellDelegate final : public QStyledItemDelegate
{
public:
    CatalogueCellDelegate(DBGrid* grid, const QPixmap& smiley)
        : QStyledItemDelegate(grid), m_grid(grid), m_smiley(smiley)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const QString title = m_grid->columns().value(index.column()).title;
        if (title == QLatin1String("Freq") && IsLowFrequency(index.data(Qt::EditRole).toString())) {
            const QColor red(255, 0, 0);
            QStyleOptionViewItem opt = option;
            // The style fills a selected cell with the highlight colour, over anything painted
            // earlier, so red has to go into the palette there.
            if (opt.state & QStyle::State_Selected)
                opt.palette.setColor(QPalette::Highlight, red);
            else
                painter->fillRect(opt.rect, red);
            QStyledItemDelegate::paint(painter, opt, index);
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
        if (title == QLatin1String(":)") && FileExistsAtPath(pathOf(index.row()))) {
            // Drawn after the base cell, which would cover it, and clipped so that a picture
            // taller than the row does not spill into the next one.
            painter->save();
            painter->setClipRect(option.rect);
            painter->drawPixmap(option.rect.left() + 1, option.rect.top(), m_smiley);
            painter->restore();
        }
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        m_grid->limitCellTyping(editor, index.column());
        return editor;
    }

    // Editing the Freq cell: a refused value reaches the error box, as in the other cells.
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        reportFailures([&] { QStyledItemDelegate::setModelData(editor, model, index); });
    }

private:
    // Takes the path from the record of the given view row, not from the table's current record;
    // empty when there is no Path field or no such row.
    QString pathOf(int row) const
    {
        Table* table = m_grid->dataSet();
        TableModel* model = m_grid->tableModel();
        const int path = table->fieldIndex(QStringLiteral("Path"));
        if (path < 0)
            return QString();
        // The row being edited shows its edit buffer.
        if (table->state() != DataSetState::Browse && row == model->currentRow())
            return table->field(path)->asString();
        const std::optional<Table::Row> record = model->rowAt(row);
        return record ? record->values.at(path).toString() : QString();
    }

    DBGrid* m_grid;
    const QPixmap& m_smiley;
};

} // namespace

void InstallCellDrawing(DBGrid* grid, const QPixmap& smiley)
{
    // The grid owns the delegate as its parent, since Qt views do not take ownership. Delegates
    // are bound to column positions, so this must be repeated if the columns are rearranged.
    auto* delegate = new CatalogueCellDelegate(grid, smiley);
    const QList<GridColumn>& columns = grid->columns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).title == QLatin1String(":)") ||
            columns.at(i).title == QLatin1String("Freq"))
            grid->setItemDelegateForColumn(i, delegate);
}

} // namespace vantuna
