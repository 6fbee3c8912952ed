/*
 * Presents a table's records as rows while holding one contiguous window of them, m_window, whose
 * first record is at position m_windowStart. The table's signals drive it: reload starts afresh,
 * while currentMoved announces only what differs. Views read through data, which reaches the
 * window by way of rowAt and stored, and stored extends or replaces the window when a position
 * lies outside it. During an insertion the new record takes a row of its own, so rows below it are
 * one more than their stored positions. While the table's controls are disabled, cells are drawn
 * from what was last loaded or announced.
 */
#include "platform/tablemodel.h"

#include <QLocale>

namespace vantuna {

namespace {
// Rows fetched at a time when the window grows by scrolling.
constexpr int Chunk = 256;
// Rows read on each side of a record the view moves to: more than a screen, so that the first
// paint there needs no second read, and few enough that a jump costs little beyond its search.
constexpr int Around = 64;
// The limit applied when the window grows; rows at the far end are dropped beyond it.
constexpr qint64 MaxWindow = 4096;
// The distance between remembered records. A larger one needs fewer landmarks but more rows per
// jump: at 1024, up to 1023 + 256 rows are read.
constexpr int LandmarkStride = 1024;
} // namespace

TableModel::TableModel(Table* table, QList<ModelColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_columns(std::move(columns))
{
    connect(m_table, &Table::dataSetChanged, this, &TableModel::reload);
    connect(m_table, &Table::currentChanged, this, &TableModel::currentMoved);
    connect(m_table, &Table::stateChanged, this, &TableModel::stateMoved);
    // The table may already be open, in which case no signal would announce it.
    reload();
}

// Discards all that is cached and takes count, insertion row and window from the table, within a
// model reset. The m_shown values are set before currentRowChanged is emitted, so receivers find
// them up to date.
void TableModel::reload()
{
    beginResetModel();
    m_inserting = m_table->state() == DataSetState::Insert;
    m_window.clear();
    m_windowStart = 0;
    m_landmarks.clear();
    m_haveLandmarks = false;
    m_count = m_table->active() ? m_table->recordCount() : 0;
    m_insertRow = -1;
    if (m_table->active()) {
        // While a record is inserted before the current one, that one shows just below it.
        const auto cur = m_table->currentRow();
        const qint64 insertAt = m_table->insertPosition();
        // Negative when nothing is being inserted. With an insertion at 3, the current record
        // keeps stored position 3 but shows in row 4. At the very end no record lies below the new
        // one, and no window is loaded yet.
        m_insertRow = insertAt;
        if (cur && insertAt < 0)
            loadAround(*cur, m_table->recNo());
        else if (cur && insertAt < m_count)
            loadAround(*cur, insertAt);
    }
    endResetModel();
    m_lastCurrentRow = currentRow();
    m_shownRow = m_lastCurrentRow;
    m_shownRowId = m_table->state() == DataSetState::Insert || !m_table->active()
                       ? -1
                       : m_table->currentRowId();
    m_shownValues = m_table->active() ? currentValues() : QVariantList();
    emit currentRowChanged(m_lastCurrentRow);
}

void TableModel::stateMoved()
{
    // Only a record being inserted adds or removes a row; an edit changes the current row alone.
    const bool inserting = m_table->state() == DataSetState::Insert;
    // m_inserting still holds what the last reload saw, so both the start and the end of an
    // insertion are noticed here.
    if (inserting != m_inserting || !m_table->active())
        reload();
    else
        currentMoved();
}

void TableModel::currentMoved()
{
    if (m_table->controlsDisabled())
        return;
    // The window is moved first, then the cells are announced, so that views find the rows around
    // the new position when they repaint. A row within reach is left to stored, which extends the
    // window on demand.
    const int row = currentRow();
    if (row >= 0 && m_table->insertPosition() < 0 && !withinReach(row))
        if (const auto cur = m_table->currentRow())
            loadAround(*cur, row); // the views will show the rows around it
    if (row >= 0)
        announceCurrent(row);
    if (row != m_lastCurrentRow) {
        m_lastCurrentRow = row;
        emit currentRowChanged(row);
    }
}

// Values are in field order, not in the order of the model's columns. The list is empty when there
// is no current record.
QVariantList TableModel::currentValues() const
{
    if (m_table->state() != DataSetState::Browse) {
        QVariantList values;
        values.reserve(m_table->fieldCount());
        for (int i = 0; i < m_table->fieldCount(); ++i)
            values << m_table->field(i)->value(); // the edit buffer
        return values;
    }
    const auto cur = m_table->currentRow();
    return cur ? cur->values : QVariantList();
}

void TableModel::announceCurrent(int row)
{
    // Only the cells whose value changed are announced: a view reloads an open cell editor
    // from every cell announced, and would throw away what is being typed there.
    const qint64 rowid = m_table->state() == DataSetState::Insert ? -1 : m_table->currentRowId();
    const QVariantList now = currentValues();
    QVariantList before;
    // The values shown before come from the last announcement if it was for this same record and
    // row, otherwise from the window. The row id is compared because another record may have taken
    // that place. If neither fits, before stays empty and each cell is announced.
    if (m_shownRow == row && m_shownRowId == rowid) {
        before = m_shownValues;
    } else if (rowid >= 0 && row >= m_windowStart &&
               row < m_windowStart + qint64(m_window.size())) {
        const Table::Row& held = m_window[size_t(row - m_windowStart)];
        if (held.rowid == rowid)
            before = held.values;
    }
    // The window's copy is brought up to date only after the old values were taken from it; in the
    // other order no difference would be found.
    if (m_table->state() == DataSetState::Browse)
        if (const auto cur = m_table->currentRow())
            if (row >= m_windowStart && row < m_windowStart + qint64(m_window.size()))
                m_window[size_t(row - m_windowStart)] = *cur;
    m_shownRow = row;
    m_shownRowId = rowid;
    m_shownValues = now;
    const bool known = before.size() == now.size();
    for (int c = 0; c < m_columns.size(); ++c) {
        // Types are compared as well, because QVariant treats an integer 1 and a double 1.0 as
        // equal although they may be displayed differently.
        const int f = m_columns.at(c).fieldIndex;
        // A column without a field is drawn from the record as a whole.
        const bool changed = !known || (f < 0 ? before != now
                                              : before.at(f).metaType() != now.at(f).metaType() ||
                                                    before.at(f) != now.at(f));
        if (changed)
            emit dataChanged(index(row, c), index(row, c));
    }
}

int TableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // The rows the views were last told of: a suspended table moves on unheard.
    return int(m_count + (m_inserting ? 1 : 0));
}

int TableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

int TableModel::currentRow() const
{
    // While controls are disabled the table may move without the views knowing, so the row they
    // were last told of is returned.
    if (m_table->controlsDisabled())
        return m_lastCurrentRow;
    if (!m_table->active())
        return -1;
    const qint64 insertAt = m_table->insertPosition();
    if (insertAt >= 0)
        return int(insertAt);
    return int(m_table->recNo());
}

// The row itself is the key for both fetches, so nothing before it is counted. For pos 500 with 64
// rows on each side the window covers 436 to 564; for pos 10 only ten rows precede it and the
// window starts at 0.
void TableModel::loadAround(const Table::Row& row, qint64 pos) const
{
    const QList<Table::Row> before = m_table->rowsBefore(row, Around);
    const QList<Table::Row> after = m_table->rowsAfter(row, Around);
    m_window.clear();
    m_window.reserve(size_t(before.size() + after.size() + 1));
    m_window.insert(m_window.end(), before.begin(), before.end());
    m_window.push_back(row);
    m_window.insert(m_window.end(), after.begin(), after.end());
    m_windowStart = pos - before.size();
}

// Replaces the window with one around pos. Positions near either end are read from that end;
// others start from the nearest landmark at or before pos. If that yields nothing, the window
// stays empty and stored returns null.
void TableModel::loadAt(qint64 pos) const
{
    m_window.clear();
    if (pos < Chunk) {
        const QList<Table::Row> rows = m_table->rowsAfter(std::nullopt, Chunk * 2);
        m_window.assign(rows.begin(), rows.end());
        m_windowStart = 0;
        return;
    }
    if (pos >= m_count - Chunk) {
        const QList<Table::Row> rows = m_table->rowsBefore(std::nullopt, Chunk * 2);
        m_window.assign(rows.begin(), rows.end());
        m_windowStart = m_count - rows.size();
        return;
    }
    // Gathered at the first jump into the middle and kept until the next reload.
    if (!m_haveLandmarks) {
        m_landmarks = m_table->landmarks(LandmarkStride);
        m_haveLandmarks = true;
    }
    const qint64 k = pos / LandmarkStride;
    if (k >= m_landmarks.size())
        return;
    // For pos 5000, k is 4 and start 4096, so 904 + 256 = 1160 rows are read from the landmark on,
    // itself included. The first 648 are skipped, leaving positions 4744 to 5255.
    const qint64 start = k * LandmarkStride;
    const int need = int(pos - start) + Chunk;
    const QList<Table::Row> rows = m_table->rowsAfter(m_landmarks.at(k), need, true);
    // Keep only the tail around pos.
    const int skip = qMax(0, int(pos - start) - Chunk);
    m_window.assign(rows.begin() + qMin<qsizetype>(skip, rows.size()), rows.end());
    m_windowStart = start + skip;
}

bool TableModel::withinReach(qint64 pos) const
{
    // The window grows by one fetch to a position this close; further off, it is read anew.
    return !m_window.empty() && pos >= m_windowStart - Chunk &&
           pos < m_windowStart + qint64(m_window.size()) + Chunk;
}

// May change the window although it is const, so the pointer holds only until the next fetch;
// rowAt therefore hands out a copy.
const Table::Row* TableModel::stored(qint64 pos) const
{
    if (pos < 0 || pos >= m_count)
        return nullptr;
    const qint64 end = m_windowStart + qint64(m_window.size());
    if (pos >= m_windowStart && pos < end)
        return &m_window[size_t(pos - m_windowStart)];
    // withinReach is false for an empty window, so back and front are valid in these branches. A
    // window over 1000 to 1511 reaches from 744 to 1767, which one chunk covers.
    if (withinReach(pos) && pos >= end) {
        const QList<Table::Row> rows = m_table->rowsAfter(m_window.back(), Chunk);
        m_window.insert(m_window.end(), rows.begin(), rows.end());
        if (qint64(m_window.size()) > MaxWindow) {
            // Growing downwards drops rows at the front, so the start moves along: 4096 rows from
            // 0 plus 256 more become a window starting at 256. Growing upwards drops the tail, and
            // the start is already right.
            const qint64 drop = qint64(m_window.size()) - MaxWindow;
            m_window.erase(m_window.begin(), m_window.begin() + drop);
            m_windowStart += drop;
        }
    } else if (withinReach(pos) && pos < m_windowStart) {
        const QList<Table::Row> rows = m_table->rowsBefore(m_window.front(), Chunk);
        m_window.insert(m_window.begin(), rows.begin(), rows.end());
        m_windowStart -= rows.size();
        if (qint64(m_window.size()) > MaxWindow)
            m_window.resize(size_t(MaxWindow));
    } else {
        loadAt(pos);
    }
    // Checked again, because a fetch may bring fewer rows than m_count promises.
    const qint64 e = m_windowStart + qint64(m_window.size());
    if (pos >= m_windowStart && pos < e)
        return &m_window[size_t(pos - m_windowStart)];
    return nullptr;
}

const Table::Row* TableModel::held(int row) const
{
    // The mapping rowAt makes, but with the insertion row of the last reload: for an insertion at
    // 3, row 3 has no stored record and row 4 is position 3.
    if (m_inserting && row >= m_insertRow) {
        if (row == m_insertRow)
            return nullptr;
        --row;
    }
    const qint64 at = row - m_windowStart;
    return row >= 0 && at >= 0 && at < qint64(m_window.size()) ? &m_window[size_t(at)] : nullptr;
}

std::optional<Table::Row> TableModel::rowAt(int row) const
{
    if (m_table->controlsDisabled()) {
        const Table::Row* r = held(row);
        return r ? std::optional<Table::Row>(*r) : std::nullopt;
    }
    if (!m_table->active() || row < 0)
        return std::nullopt;
    // The row being inserted has no stored record; data reads it from the edit buffer instead.
    const qint64 insertAt = m_table->insertPosition();
    if (insertAt >= 0) {
        if (row == insertAt)
            return std::nullopt;
        if (row > insertAt)
            --row;
    }
    const Table::Row* r = stored(row);
    return r ? std::optional<Table::Row>(*r) : std::nullopt;
}

QVariant TableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return {};
    const ModelColumn& col = m_columns.at(index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(col.alignment);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (col.fieldIndex < 0)
        return {};
    QVariant value;
    // The order of the cases matters: a suspended table must be ruled out before its fields or
    // current row are used.
    const bool editing = m_table->state() != DataSetState::Browse;
    if (m_table->controlsDisabled()) {
        // A repaint while suspended shows the rows as last announced.
        if (index.row() == m_shownRow && col.fieldIndex < m_shownValues.size()) {
            value = m_shownValues.at(col.fieldIndex);
        } else {
            const Table::Row* row = held(index.row());
            if (!row)
                return {};
            value = row->values.at(col.fieldIndex);
        }
    } else if (editing && index.row() == currentRow()) {
        value = m_table->field(col.fieldIndex)->value(); // the edit buffer
    } else {
        const auto row = rowAt(index.row());
        if (!row)
            return {};
        value = row->values.at(col.fieldIndex);
    }
    // Display and edit roles give the same text, which is what setData compares new input with.
    if (col.displayText)
        return col.displayText(value);
    return value.toString();
}

bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    const ModelColumn& col = m_columns.at(index.column());
    if (col.fieldIndex < 0)
        return false;
    // Fields write to the table's current record, so the table has to stand on this row before the
    // edit starts.
    if (index.row() != currentRow())
        moveTableTo(index.row());
    Field* field = m_table->field(col.fieldIndex);
    // Unchanged text starts no edit and does not make the record count as changed, so leaving
    // it cancels rather than posts.
    if (data(index, Qt::EditRole).toString() == value.toString())
        return false;
    if (m_table->state() == DataSetState::Browse)
        m_table->edit();
    // Digits may be typed with group separators: where that is a comma, "1,234" is passed on as
    // "1234". In a text field the character is part of the value and stays.
    if (field->dataType() == FieldType::String)
        field->setAsString(value.toString());
    else
        field->setAsString(value.toString().remove(QLocale().groupSeparator()));
    return true;
}

void TableModel::moveTableTo(int row)
{
    if (row == currentRow())
        return;
    const auto target = rowAt(row);
    if (!target)
        return;
    // The view knows where the record stands, so the table need not count it again.
    const qint64 insertAt = m_table->insertPosition();
    // Rows below an insertion are shifted back to stored positions: with the insertion at 3, row 5
    // is position 4.
    m_table->gotoRowId(target->rowid, insertAt >= 0 && row > insertAt ? row - 1 : row);
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Matches setData, which refuses columns without a field.
    if (index.isValid() && m_columns.at(index.column()).fieldIndex >= 0)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_columns.at(section).title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace vantuna
