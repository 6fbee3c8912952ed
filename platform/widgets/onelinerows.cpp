/*
 * Sizes all rows of a list alike by keeping a running maximum over the rows measured so far.
 * Layouts reach it through sizeHint(), which measures only rows added since the last call, while
 * the model's signals tell it when to start over.
 */
#include "platform/widgets/onelinerows.h"

#include <QListView>
#include <QStyledItemDelegate>

#include <algorithm>

namespace vantuna {

namespace {

class OneLineRows final : public QStyledItemDelegate
{
public:
    explicit OneLineRows(QListView* list) : QStyledItemDelegate(list) {}

    void watch(const QAbstractItemModel* model)
    {
        auto forget = [this] { m_measured = 0; };
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int) {
                    // Rows appended at the end keep the maximum: with 100 rows measured, an insert
                    // at 100 changes nothing, one at 40 starts over.
                    if (first < m_measured)
                        m_measured = 0;
                });
        connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
        connect(model, &QAbstractItemModel::rowsMoved, this, forget);
        connect(model, &QAbstractItemModel::dataChanged, this, forget);
        connect(model, &QAbstractItemModel::layoutChanged, this, forget);
        connect(model, &QAbstractItemModel::modelReset, this, forget);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QAbstractItemModel* model = index.model();
        if (!model)
            return QStyledItemDelegate::sizeHint(option, index);
        if (option.font != m_font || option.decorationSize != m_decorationSize) {
            m_font = option.font;
            m_decorationSize = option.decorationSize;
            m_measured = 0;
        }
        // Dropping the old size as well lets the rows shrink again.
        if (m_measured == 0)
            m_size = QSize();
        const int rows = model->rowCount(index.parent());
        for (; m_measured < rows; ++m_measured) {
            const QSize row = QStyledItemDelegate::sizeHint(
                option, model->index(m_measured, index.column(), index.parent()));
            m_size = m_size.expandedTo(row);
        }
        return m_size;
    }

private:
    // Rows 0 to m_measured - 1 are covered by m_size; mutable because sizeHint() is const.
    mutable int m_measured = 0;
    mutable QSize m_size;
    mutable QFont m_font;
    mutable QSize m_decorationSize;
};

} // namespace

void keepOneLineRows(QListView* list)
{
    auto* rows = new OneLineRows(list);
    // The list must already have its model, since only that one is watched.
    rows->watch(list->model());
    list->setItemDelegate(rows);
    list->setUniformItemSizes(true);
}

} // namespace vantuna
