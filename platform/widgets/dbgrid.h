#pragma once

// The data-aware grid and record navigator over a Table: the grid's current row is the table's
// current record.

#include "platform/table.h"

#include <QTableView>
#include <QWidget>

#include <array>
#include <memory>
#include <functional>

class QToolButton;

namespace vantuna {

class TableModel;

struct GridColumn
{
    QString fieldName; // empty: a column without a field (read-only, drawn by the owner)
    QString title;
    int width = 0; // pixels; 0 takes the width the field's size gives
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QStringList pickList;
    // How a value is shown and edited; the plain text of the value when empty.
    std::function<QString(const QVariant&)> displayText;
};

class DBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);
    ~DBGrid() override;

    void setDataSet(Table* table, const QList<GridColumn>& columns);
    Table* dataSet() const { return m_table; }
    TableModel* tableModel() const { return m_model; }
    const QList<GridColumn>& columns() const;
    // The grid column (0-based) of the given field, -1 when none shows it.
    int columnOfField(const QString& fieldName) const;
    void setPickList(int column, const QStringList& items);
    // Lets a cell editor of the column take at most as many characters as its field holds, so
    // that nothing typed is cut off on post.
    void limitCellTyping(QWidget* editor, int column) const;
    using QTableView::edit;

signals:
    // A click on a column title: the grid column and its field name (empty for no field).
    void titleClicked(int column, const QString& fieldName);

protected:
    // An editor opened in a cell starts the edit of its record at once, as the navigator shows.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    // Esc in a cell that changed nothing ends the edit it started.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void followTable(int row);
    void restoreAfterRefusal();
    // A click or key selects the cell under it after the table has moved there; a post on the
    // way may have moved the rows, so the highlight goes back to the table's current record.
    void keepHighlightOnCurrent();
    // Hands an open cell editor's text to the record before the table posts or leaves it.
    void commitOpenEditor();
    // A record given up (cancelled, deleted, closed) takes the typing in its open editor with it.
    void dropEditorOutsideEdit();
    Table* m_table = nullptr;
    TableModel* m_model = nullptr;
    std::unique_ptr<DataSource> m_source;
    QList<GridColumn> m_columns;
    bool m_following = false;
    bool m_refused = false;
    int m_keptColumn = 0;
    int m_keptScroll = 0;
};

enum class NavigateBtn
{
    First,
    Prior,
    Next,
    Last,
    Insert,
    Delete,
    Edit,
    Post,
    Cancel,
    Refresh
};

class DBNavigator : public QWidget
{
    Q_OBJECT
public:
    explicit DBNavigator(QWidget* parent = nullptr);
    void setDataSet(Table* table);
    QToolButton* button(NavigateBtn which) const;

signals:
    // After the button has done its work on the table.
    void clicked(NavigateBtn which);

private:
    void act(NavigateBtn which);
    void updateButtons();
    Table* m_table = nullptr;
    std::array<QToolButton*, 10> m_buttons{};
};

} // namespace vantuna
