/*
 * Shows the cached entries in a list and runs renaming, deleting, export and import on them. Row n
 * of entryList is entry n of m_cache, and each change to one has to be made to the other. The
 * user's selection lives in the list widget; takeSelection() copies it into the cache before a
 * deletion or a run, and showSelection() copies it back after a run. While m_running is set, a
 * change of activation leaves the selection alone.
 */
#include "importrename/forms/uCache.h"

#include "importrename/forms/uSep.h"
#include "importrename/importprompts.h"
#include "platform/prompter.h"
#include "platform/text.h"
#include "platform/widgets/onelinerows.h"
#include "platform/widgets/application.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelection>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vantuna {

// The window owns the panel, but holds the state, the catalogue and the save dialog by reference,
// so these must outlive it.
Tcache::Tcache(MainState& state, Catalogue& catalogue, std::unique_ptr<ImportFilePanel> panel,
               FileDialog& saveDialog, QWidget* owner)
    : QDialog(owner), m_state(state), m_catalogue(catalogue), m_panel(std::move(panel)),
      m_separator(std::make_unique<QtSeparatorPrompt>(this)), m_saveDialog(saveDialog)
{
    setObjectName(QStringLiteral("cache"));
    setWindowTitle(QStringLiteral("Cache"));
    setModal(false);
    // Closing deletes the window together with its entries, so it must be created with new, and a
    // pointer kept elsewhere has to notice the deletion, as a QPointer does.
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);
    auto* main = new QHBoxLayout;
    entryList = new QListWidget(this);
    entryList->setObjectName(QStringLiteral("ListBox1"));
    entryList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A walk adds entries between paints: each layout must not measure them all again.
    keepOneLineRows(entryList);
    main->addWidget(entryList, 1);

    auto* strip = new QVBoxLayout;
    auto button = [this, strip](const QString& text, const QString& name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Push buttons in a QDialog are auto-default, so without this Enter could press one of
        // them while the list has the focus.
        b->setAutoDefault(false);
        strip->addWidget(b);
        return b;
    };
    renameButton = button(QStringLiteral("&Rename"), QStringLiteral("Rename"));
    deleteButton = button(QStringLiteral("&Delete"), QStringLiteral("BitBtn2"));
    exportButton = button(QStringLiteral("&Export List"), QStringLiteral("BitBtn4"));
    selectAllButton = button(QStringLiteral("&Select All"), QStringLiteral("BitBtn3"));
    strip->addStretch();
    selectedCount = new QLabel(QStringLiteral("0"), this);
    selectedCount->setObjectName(QStringLiteral("Panel4"));
    selectedCount->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    selectedCount->setAlignment(Qt::AlignCenter);
    strip->addWidget(selectedCount);
    main->addLayout(strip);
    layout->addLayout(main, 1);

    auto* bottom = new QHBoxLayout;
    importOptions = new QGroupBox(QStringLiteral("Import Options"), this);
    importOptions->setObjectName(QStringLiteral("GroupBox1"));
    auto* options = new QVBoxLayout(importOptions);
    tagNames = new QCheckBox(QStringLiteral("Get Artist and Title from ID3 Tag"));
    tagNames->setObjectName(QStringLiteral("CheckBox2"));
    refreshDuplicates = new QCheckBox(QStringLiteral("Refresh Mp3 (If Duplicate Found)"));
    refreshDuplicates->setObjectName(QStringLiteral("CheckBox3"));
    options->addWidget(tagNames);
    options->addWidget(refreshDuplicates);
    bottom->addWidget(importOptions, 1);
    importButton = new QPushButton(QStringLiteral("Import"), this);
    importButton->setObjectName(QStringLiteral("import"));
    importButton->setAutoDefault(false);
    closeButton = new QPushButton(QStringLiteral("&Close"), this);
    closeButton->setObjectName(QStringLiteral("BitBtn1"));
    closeButton->setAutoDefault(false);
    bottom->addWidget(importButton, 0, Qt::AlignBottom);
    bottom->addWidget(closeButton, 0, Qt::AlignBottom);
    layout->addLayout(bottom);
    resize(560, 400);

    connect(selectAllButton, &QPushButton::clicked, this, guarded([this] { BitBtn3Click(); }));
    connect(entryList, &QListWidget::itemSelectionChanged, this,
            guarded([this] { ListBox1Click(); }));
    connect(renameButton, &QPushButton::clicked, this, guarded([this] { RenameClick(); }));
    connect(deleteButton, &QPushButton::clicked, this, guarded([this] { BitBtn2Click(); }));
    connect(importButton, &QPushButton::clicked, this, guarded([this] { importClick(); }));
    connect(exportButton, &QPushButton::clicked, this, guarded([this] { BitBtn4Click(); }));
    connect(closeButton, &QPushButton::clicked, this, guarded([this] { BitBtn1Click(); }));
}

// Defined here and not in the header, which only forward-declares ImportFilePanel and
// SeparatorPrompt: unique_ptr needs the complete types to delete them.
Tcache::~Tcache() = default;

void Tcache::addEntry(const CacheEntry& entry)
{
    // Appended to both sides, so the new entry has the same row in the cache and in the list.
    m_cache.append(entry);
    entryList->addItem(entry.name);
}

void Tcache::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_centred)
        return;
    // Centred at the first show only; a later one keeps the place the user moved the window to.
    m_centred = true;
    if (const QScreen* s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

void Tcache::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // A run's prompts and busy window take the activation away and give it back: the selection
    // the run works through must stay as it is meanwhile.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_running)
        FormActivate();
}

// Each activation outside a run selects all entries again, so a selection made by hand does not
// outlast a switch to another window and back.
void Tcache::FormActivate()
{
    update();
    BitBtn3Click();
}

void Tcache::BitBtn3Click()
{
    if (m_cache.isEmpty())
        return;
    entryList->selectAll();
    // selectAll() sends no change signal when everything was selected already, so the count is
    // refreshed directly.
    ListBox1Click();
}

void Tcache::ListBox1Click()
{
    selectedCount->setText(QString::number(entryList->selectedItems().size()));
}

void Tcache::RenameClick()
{
    if (m_cache.isEmpty())
        return;
    // Works on the current row, not on the selection: with four rows selected and row 2 current,
    // only entry 2 is renamed. Without a current row currentRow() is -1, and the first entry is
    // taken.
    const int row = std::max(entryList->currentRow(), 0);
    QString name = m_cache.at(row).file.name;
    // name goes in as the proposal and holds the user's text afterwards; the caption shows at most
    // its first 30 characters.
    if (prompter().inputQuery(
            QStringLiteral("Rename"),
            QStringLiteral("Rename ") + leftChars(name, 30) + QStringLiteral(" to:"), name)) {
        m_cache.rename(row, name);
        entryList->item(row)->setText(name);
    }
    entryList->setFocus();
}

void Tcache::BitBtn2Click()
{
    if (m_cache.isEmpty())
        return;
    // The cache does not follow clicks in the list, so its flags must be brought up to date before
    // deleteSelected() goes by them.
    takeSelection();
    m_cache.deleteSelected();
    // Filled afresh in one go: taking items out one by one costs a shift of the list each.
    QStringList names;
    names.reserve(m_cache.count());
    for (int row = 0; row < m_cache.count(); ++row)
        names << m_cache.at(row).file.name;
    entryList->clear();
    entryList->addItems(names);
    entryList->setFocus();
    // clear() resets the list's selection without a change signal, so the count has to be set
    // here.
    ListBox1Click();
}

void Tcache::importClick()
{
    if (m_cache.isEmpty())
        return;
    runOnSelection([this] {
        ImportFromCache(m_cache, {tagNames->isChecked(), refreshDuplicates->isChecked()}, m_state,
                        m_catalogue, *m_panel, *m_separator);
    });
}

void Tcache::BitBtn4Click()
{
    if (m_cache.isEmpty())
        return;
    runOnSelection([this] { ExportCacheList(m_cache, m_state, m_catalogue, m_saveDialog); });
}

void Tcache::BitBtn1Click()
{
    close();
}

// Relies on the list having an item for each cache row; item() returns null for a missing one.
void Tcache::takeSelection()
{
    for (int row = 0; row < m_cache.count(); ++row)
        m_cache.select(row, entryList->item(row)->isSelected());
}

void Tcache::showSelection()
{
    // Collected first and applied in one step, so the change signal comes at most once and not for
    // each row. With no entry selected, ClearAndSelect leaves the list without a selection.
    QItemSelection selection;
    for (int row = 0; row < m_cache.count(); ++row)
        if (m_cache.at(row).selected) {
            const QModelIndex index = entryList->model()->index(row, 0);
            selection.select(index, index);
        }
    entryList->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    ListBox1Click();
}

void Tcache::runOnSelection(const std::function<void()>& work)
{
    takeSelection();
    // The destructor also runs when work() throws, so m_running cannot stay set and block the
    // selection on later activations.
    struct Finally
    {
        Tcache& window;
        ~Finally()
        {
            window.m_running = false;
            window.showSelection();
        }
    } finally{*this};
    m_running = true;
    // Paints at once, since work() runs inside this call and a mere update() would wait for the
    // event loop.
    repaint();
    work();
}

} // namespace vantuna
