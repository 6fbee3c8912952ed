#pragma once

#include "platform/table.h"

#include <QAbstractTableModel>

#include <functional>

namespace vantuna {

struct ModelColumn
{
    int fieldIndex = -1; // -1: a column without a field
    QString title;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    std::function<QString(const QVariant&)> displayText;
};

// The rows of a table in the order in use, for a view. Only windows of rows around what the
// view shows are held; they are fetched by key, so a jump far down does not read the rows
// before it.
class TableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    TableModel(Table* table, QList<ModelColumn> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const QList<ModelColumn>& columns() const { return m_columns; }
    // The row of the table's current record (or of the record being inserted); -1 when none.
    int currentRow() const;
    // Makes the record shown in row the table's current one.
    void moveTableTo(int row);
    // The record shown in row, fetching its window when needed.
    std::optional<Table::Row> rowAt(int row) const;

signals:
    void currentRowChanged(int row);

private:
    void reload();
    void currentMoved();
    void stateMoved();
    // Announces the cells of the current record whose shown value changed.
    void announceCurrent(int row);
    // What the current record's cells show: the edit buffer while editing.
    QVariantList currentValues() const;
    // The stored record at position pos (not counting a record being inserted).
    const Table::Row* stored(qint64 pos) const;
    bool withinReach(qint64 pos) const;
    void loadAround(const Table::Row& row, qint64 pos) const;
    void loadAt(qint64 pos) const;
    // While the table's views are suspended: the row as last loaded, nothing asked of the table.
    const Table::Row* held(int row) const;

    Table* m_table;
    QList<ModelColumn> m_columns;
    mutable qint64 m_count = 0;
    mutable qint64 m_windowStart = 0;
    mutable std::vector<Table::Row> m_window;
    mutable QList<Table::Row> m_landmarks;
    mutable bool m_haveLandmarks = false;
    int m_lastCurrentRow = -1;
    // The current record's values as last announced to the views.
    int m_shownRow = -1;
    qint64 m_shownRowId = -1;
    QVariantList m_shownValues;
    bool m_inserting = false;
    qint64 m_insertRow = -1; // where the record being inserted showed at the last reload
};

} // namespace vantuna
