/*
 * Shows a table's records in a grid that edits in place, and steers a table from a row of buttons.
 * Position runs both ways: a newly selected row moves the table through the model, and the model's
 * currentRowChanged moves the highlight, with m_following stopping the echo. When the table
 * refuses a move, the highlight goes back to the record it still holds. Opening a cell editor puts
 * the table into Edit, and leaving Edit or Insert closes the editor. Table calls that start from
 * user input run inside reportFailures, so that no exception passes through Qt's event code.
 */
#include "platform/widgets/dbgrid.h"

#include "platform/prompter.h"
#include "platform/widgets/application.h"
#include "platform/widgets/editcombo.h"
#include "platform/widgets/typinglimit.h"
#include "platform/tablemodel.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace vantuna {

namespace {

// Picks the editor for a cell: an editable combo box where the column has a pick list, Qt's
// default editor elsewhere. The list is read from the grid each time an editor is created, so a
// change made by setPickList shows from the next editor on.
class PickListDelegate : public QStyledItemDelegate
{
public:
    explicit PickListDelegate(DBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QStringList pickList(int column) const
    {
        const auto& cols = m_grid->columns();
        return column < cols.size() ? cols.at(column).pickList : QStringList();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        const QStringList items = pickList(index.column());
        if (items.isEmpty()) {
            QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
            m_grid->limitCellTyping(editor, index.column());
            return editor;
        }
        // Typed text is kept too: the list only offers names. A completer would change what
        // is typed into the name it completes to ("roc" into "Rock", "pop" into "Pop").
        auto* box = new QComboBox(parent);
        // This has to come before limitCellTyping below, which reaches the typing field through
        // lineEdit(); a combo box that is not editable has none, and the limit would be skipped.
        makeEditableWithoutCompletion(box);
        box->addItems(items);
        box->setMaxVisibleItems(16);
        m_grid->limitCellTyping(box, index.column());
        return box;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            const QString text = index.data(Qt::EditRole).toString();
            const int i = box->findText(text);
            if (i >= 0)
                box->setCurrentIndex(i);
            // Needed for a value that is not in the list: filling the empty box has already
            // selected its first item, so without this line the cell would show that item and a
            // commit would write it into the record.
            box->setEditText(text);
            // As in a text cell, the first key typed replaces the text.
            box->lineEdit()->selectAll();
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        // Qt calls this when an editor commits, so an exception from the model has to be caught
        // here. The combo box hands over its text and not its index, which keeps typed values that
        // are not in the list.
        reportFailures([&] {
            if (auto* box = qobject_cast<QComboBox*>(editor))
                model->setData(index, box->currentText(), Qt::EditRole);
            else
                QStyledItemDelegate::setModelData(editor, model, index);
        });
    }

private:
    DBGrid* m_grid;
};

} // namespace

DBGrid::DBGrid(QWidget* parent) : QTableView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // A double click is not among the triggers: the edit key or typing into the cell opens an
    // editor.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setItemDelegate(new PickListDelegate(this));
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setMinimumSectionSize(fontMetrics().height() + 2);
    verticalHeader()->hide();
    horizontalHeader()->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    horizontalHeader()->setMinimumSectionSize(16);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // columns() is empty while there is no model, so the section is checked before it is
        // looked up; the signal then carries an empty field name.
        const QString field =
            section < columns().size() ? columns().at(section).fieldName : QString();
        emit titleClicked(section, field);
    });
}

DBGrid::~DBGrid() = default;

// The editor opens first and the table follows, so a cell that cannot be edited leaves the table
// in Browse. A table already in Edit or Insert is left as it is, which lets several cells of one
// record be changed in turn.
bool DBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool opened = QTableView::edit(index, trigger, event);
    if (opened && m_table && m_table->state() == DataSetState::Browse)
        reportFailures([this] { m_table->edit(); });
    return opened;
}

// Escape in a cell arrives here as RevertModelCache. If nothing in the record has changed, the
// Edit state that edit() began is given up with the editor. If another cell was changed before,
// modified() holds the record in Edit, and a further Escape, handled in keyPressEvent, cancels it.
void DBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    if (hint == QAbstractItemDelegate::RevertModelCache && m_table &&
        m_table->state() == DataSetState::Edit && !m_table->modified())
        reportFailures([this] { m_table->cancel(); });
}

// Called by the data source through onHandOverEdits. indexWidget() also returns an editor opened
// by the delegate. The commit must come before the close, which discards the widget and its text;
// NoHint keeps closeEditor from cancelling the record.
void DBGrid::commitOpenEditor()
{
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// Runs on each stateChanged of the table. The text in the editor is dropped without a commit,
// since the record it was meant for is no longer being edited. The table is used unchecked:
// setDataSet stores it before making the connection.
void DBGrid::dropEditorOutsideEdit()
{
    if (m_table->state() == DataSetState::Edit || m_table->state() == DataSetState::Insert)
        return;
    if (QWidget* editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// columns() returns a reference, so the empty list it gives without a model has to outlive the
// call.
static QList<GridColumn> g_noColumns;

const QList<GridColumn>& DBGrid::columns() const
{
    return m_model ? m_columns : g_noColumns;
}

// Binds the grid to a table: new data source, new model, column widths, then the connections that
// keep both positions together. The table must not be null, as its fields are looked up at once.
void DBGrid::setDataSet(Table* table, const QList<GridColumn>& columns)
{
    m_table = table;
    m_source = std::make_unique<DataSource>(table);
    m_source->onHandOverEdits = [this] { commitOpenEditor(); };
    connect(table, &Table::stateChanged, this, &DBGrid::dropEditorOutsideEdit);
    m_columns = columns;
    QList<ModelColumn> modelColumns;
    // A column without a field name gets index -1 in the model.
    for (const GridColumn& c : columns)
        modelColumns << ModelColumn{c.fieldName.isEmpty() ? -1 : table->fieldIndex(c.fieldName),
                                    c.title, c.alignment, c.displayText};
    // The old model is deleted only after the view has let go of it in setModel().
    auto* old = m_model;
    m_model = new TableModel(table, modelColumns, this);
    setModel(m_model);
    delete old;
    const int charWidth = fontMetrics().averageCharWidth();
    for (int i = 0; i < columns.size(); ++i) {
        const GridColumn& c = columns.at(i);
        int width = c.width;
        if (width <= 0) {
            const Field* f = c.fieldName.isEmpty() ? nullptr : table->findField(c.fieldName);
            const int chars = f && f->dataType() == FieldType::String ? f->size() : 15;
            // A width of zero or less is worked out from the longer of field size and title. With
            // characters 7 pixels wide, a text field of size 30 titled "Artist" gets 30 * 7 + 12 =
            // 222; a field that is not text counts as 15 characters and gets 117.
            width = qMax(chars, int(c.title.size())) * charWidth + 12;
        }
        setColumnWidth(i, width);
    }
    connect(m_model, &TableModel::currentRowChanged, this, &DBGrid::followTable);
    // setModel() gives the view a new selection model, so this connection has to be made after it
    // and again for each new model.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (m_following || !current.isValid())
                    return;
                const bool ok = reportFailures([&] { m_model->moveTableTo(current.row()); });
                if (!ok) {
                    // The view selects the row it was moving to after this returns: the
                    // highlight is put back on the record being edited then.
                    m_refused = true;
                    followTable(m_model->currentRow());
                    QMetaObject::invokeMethod(this, &DBGrid::restoreAfterRefusal,
                                              Qt::QueuedConnection);
                }
            });
    // A reload (after a post, say) keeps the user's column and horizontal scroll.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // The reset clears the current index, so the column is saved beforehand; with no current
        // cell column() is -1 and becomes 0.
        m_keptColumn = qMax(0, currentIndex().column());
        m_keptScroll = horizontalScrollBar()->value();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // The scroll bar's range must be brought up to date first, or the saved value could be
        // clamped to an old range. followTable() may scroll sideways to show the cell, hence the
        // second setValue().
        updateGeometries();
        horizontalScrollBar()->setValue(m_keptScroll);
        followTable(m_model->currentRow());
        horizontalScrollBar()->setValue(m_keptScroll);
    });
    followTable(m_model->currentRow());
}

// Moves the highlight to the table's row. m_following is set meanwhile because setCurrentIndex()
// emits currentRowChanged, whose handler would otherwise ask the table to move again. A negative
// row leaves the highlight alone.
void DBGrid::followTable(int row)
{
    if (row < 0 || !m_model)
        return;
    m_following = true;
    // After a reset there is no current cell, and the column saved before it is used.
    const int column = currentIndex().isValid() ? currentIndex().column() : m_keptColumn;
    const QModelIndex index = m_model->index(row, column);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
    m_following = false;
}

// The match is exact and the first one wins. A result of -1 can be passed straight to setPickList,
// which ignores it.
int DBGrid::columnOfField(const QString& fieldName) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).fieldName == fieldName)
            return i;
    return -1;
}

void DBGrid::setPickList(int column, const QStringList& items)
{
    if (column >= 0 && column < m_columns.size())
        m_columns[column].pickList = items;
}

// Keeps typed text within the size of the column's field. Only text fields are limited; a column
// without a field, or an editor without a line edit, is left as it is.
void DBGrid::limitCellTyping(QWidget* editor, int column) const
{
    if (!m_table || column < 0 || column >= m_columns.size())
        return;
    const QString& name = m_columns.at(column).fieldName;
    const Field* field = name.isEmpty() ? nullptr : m_table->findField(name);
    if (!field || field->dataType() != FieldType::String)
        return;
    auto* box = qobject_cast<QComboBox*>(editor);
    QLineEdit* edit = box ? box->lineEdit() : qobject_cast<QLineEdit*>(editor);
    if (edit)
        limitTyping(edit, field->size());
}

// Runs from the event queue after a refused move. If a mouse press or key has finished in the
// meantime, it has cleared m_refused and checked the highlight itself, and nothing is left to do
// here.
void DBGrid::restoreAfterRefusal()
{
    if (!m_refused)
        return;
    m_refused = false;
    keepHighlightOnCurrent();
}

// Puts the highlight back on the table's record if the view has drifted from it, and does nothing
// while the table is closed or its controls are disabled.
void DBGrid::keepHighlightOnCurrent()
{
    if (!m_model || !m_table || !m_table->active() || m_table->controlsDisabled())
        return;
    const int row = m_model->currentRow();
    if (row < 0)
        return;
    const QModelIndex current = currentIndex();
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    // Both current cell and selection are compared, as a drag can select another cell while the
    // current one stays. Returning early when they agree also avoids the scrolling in
    // followTable().
    if (current.isValid() && current.row() == row && selected.size() == 1 &&
        selected.first() == current)
        return;
    followTable(row);
}

void DBGrid::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first: it changes the selection and so may set m_refused. Only
    // afterwards can the highlight be checked.
    QTableView::mousePressEvent(event);
    m_refused = false;
    keepHighlightOnCurrent();
}

void DBGrid::mouseMoveEvent(QMouseEvent* event)
{
    QTableView::mouseMoveEvent(event);
    // Without a button held, moving the mouse does not drag the selection, so the check is
    // skipped.
    if (event->buttons() != Qt::NoButton)
        keepHighlightOnCurrent();
}

void DBGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    keepHighlightOnCurrent();
}

void DBGrid::keyPressEvent(QKeyEvent* event)
{
    // Escape outside a cell editor gives up the record's pending changes.
    if (event->key() == Qt::Key_Escape && m_table && m_table->active() &&
        m_table->state() != DataSetState::Browse && state() != EditingState) {
        reportFailures([&] { m_table->cancel(); });
        return;
    }
    QTableView::keyPressEvent(event);
    m_refused = false;
    keepHighlightOnCurrent();
}

// ---- DBNavigator ----

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent)
{
    struct Spec
    {
        NavigateBtn which;
        QStyle::StandardPixmap icon;
        const char* name;
        const char* hint;
    };
    // The order here is the order of the buttons from left to right. updateButtons() uses all ten
    // without a null check, so each needs its entry.
    const Spec specs[] = {
        {NavigateBtn::First, QStyle::SP_MediaSkipBackward, "First", "First mp3"},
        {NavigateBtn::Prior, QStyle::SP_MediaSeekBackward, "Prior", "Prior mp3"},
        {NavigateBtn::Next, QStyle::SP_MediaSeekForward, "Next", "Next mp3"},
        {NavigateBtn::Last, QStyle::SP_MediaSkipForward, "Last", "Last mp3"},
        {NavigateBtn::Insert, QStyle::SP_FileDialogNewFolder, "Insert", "Add a New mp3"},
        {NavigateBtn::Delete, QStyle::SP_TrashIcon, "Delete", "Delete the mp3"},
        {NavigateBtn::Edit, QStyle::SP_FileDialogContentsView, "Edit", "Edit Current mp3"},
        {NavigateBtn::Post, QStyle::SP_DialogApplyButton, "Post", "Save All Changes"},
        {NavigateBtn::Cancel, QStyle::SP_DialogCancelButton, "Cancel", "Cancel Edit"},
        {NavigateBtn::Refresh, QStyle::SP_BrowserReload, "Refresh", "Refresh Screen"},
    };
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const Spec& s : specs) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("DBNavigator1%1").arg(QLatin1String(s.name)));
        b->setIcon(style()->standardIcon(s.icon));
        b->setToolTip(QString::fromLatin1(s.hint));
        b->setStatusTip(QString::fromLatin1(s.hint));
        b->setProperty("Hint", QString::fromLatin1(s.hint));
        b->setAutoRaise(false);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
        // Stored by enum value, so the order of the table above need not match that of
        // NavigateBtn.
        m_buttons[size_t(s.which)] = b;
        const NavigateBtn which = s.which;
        connect(b, &QToolButton::clicked, this, [this, which] { act(which); });
    }
    updateButtons();
}

QToolButton* DBNavigator::button(NavigateBtn which) const
{
    return m_buttons[size_t(which)];
}

void DBNavigator::setDataSet(Table* table)
{
    m_table = table;
    // The list compiles only while the three signals share one signature.
    for (auto signal : {&Table::dataSetChanged, &Table::currentChanged, &Table::stateChanged})
        connect(table, signal, this, &DBNavigator::updateButtons);
    updateButtons();
}

void DBNavigator::act(NavigateBtn which)
{
    if (!m_table)
        return;
    reportFailures([&] {
        switch (which) {
        case NavigateBtn::First:
            m_table->first();
            break;
        case NavigateBtn::Prior:
            m_table->prior();
            break;
        case NavigateBtn::Next:
            m_table->next();
            break;
        case NavigateBtn::Last:
            m_table->last();
            break;
        case NavigateBtn::Insert:
            m_table->insert();
            break;
        case NavigateBtn::Delete:
            // Any answer other than OK leaves the record in place.
            if (prompter().messageDlg(QStringLiteral("Delete record?"), MsgType::Confirmation,
                                      mbOK | mbCancel) == mbOK)
                m_table->remove();
            break;
        case NavigateBtn::Edit:
            m_table->edit();
            break;
        case NavigateBtn::Post:
            m_table->post();
            break;
        case NavigateBtn::Cancel:
            m_table->cancel();
            break;
        case NavigateBtn::Refresh:
            m_table->refresh();
            break;
        }
    });
    // Reached after a failure or a declined deletion too, so clicked() says that a button was
    // pressed and not that its action succeeded.
    updateButtons();
    emit clicked(which);
}

// Each test builds on active, so a missing or closed table is not asked for its state or position.
// While a record is edited or inserted, the four moves, Edit and the like give way to Post and
// Cancel, but Insert stays enabled.
void DBNavigator::updateButtons()
{
    const bool active = m_table && m_table->active();
    const bool editing = active && m_table->state() != DataSetState::Browse;
    const bool empty = !active || m_table->isEmpty();
    const bool upOk = active && !editing && !empty && !m_table->bof();
    const bool downOk = active && !editing && !empty && !m_table->eof();
    button(NavigateBtn::First)->setEnabled(upOk);
    button(NavigateBtn::Prior)->setEnabled(upOk);
    button(NavigateBtn::Next)->setEnabled(downOk);
    button(NavigateBtn::Last)->setEnabled(downOk);
    button(NavigateBtn::Insert)->setEnabled(active);
    button(NavigateBtn::Delete)->setEnabled(active && !empty);
    button(NavigateBtn::Edit)->setEnabled(active && !editing && !empty);
    button(NavigateBtn::Post)->setEnabled(editing);
    button(NavigateBtn::Cancel)->setEnabled(editing);
    button(NavigateBtn::Refresh)->setEnabled(active);
}

} // namespace vantuna
