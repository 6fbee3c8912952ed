/*
 * Asks how a folder is to be imported and returns the choices, or nothing if the user backs out.
 * QtImportDialog::ask builds the form for one question and runs it modally; the first show fills
 * in the folder and settles the import mode. The Import button gathers the widgets' states into
 * m_answer before it accepts, and ask reads that answer while the form still exists.
 */
#include "importrename/forms/uImpDlg.h"

#include "platform/widgets/application.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vantuna {

TimportDlg::TimportDlg(QWidget* owner, const QString& folder, bool selectionAllowed)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_folder(folder),
      m_selectionAllowed(selectionAllowed)
{
    setObjectName(QStringLiteral("importDlg"));
    setWindowTitle(QStringLiteral("Import Dialog"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* folderRow = new QHBoxLayout;
    auto* folderLabel = new QLabel(QStringLiteral("Folder:"), this);
    folderLabel->setObjectName(QStringLiteral("Label2"));
    folderShown = new QLabel(this);
    folderShown->setObjectName(QStringLiteral("Panel1"));
    folderShown->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    folderShown->setMinimumWidth(300);
    folderRow->addWidget(folderLabel);
    folderRow->addWidget(folderShown, 1);
    layout->addLayout(folderRow);

    importChoice = new QGroupBox(QStringLiteral("Import"), this);
    importChoice->setObjectName(QStringLiteral("RadioGroup1"));
    auto* choiceLayout = new QVBoxLayout(importChoice);
    // Both buttons end up as children of the group box, which makes them exclusive: checking one
    // clears the other.
    importSelection = new QRadioButton(QStringLiteral("Import Selection(s) from Folder"));
    importTree = new QRadioButton(QStringLiteral("Import Folder and all Sub-Folders"));
    choiceLayout->addWidget(importSelection);
    choiceLayout->addWidget(importTree);
    // The starting choice; the first show moves it to the whole tree when no selection is allowed.
    importSelection->setChecked(true);
    layout->addWidget(importChoice);

    auto* cache = new QGroupBox(QStringLiteral("Cache"), this);
    cache->setObjectName(QStringLiteral("GroupBox1"));
    auto* cacheLayout = new QVBoxLayout(cache);
    intoCache = new QCheckBox(QStringLiteral("Extended Rename (before Import) into Cache"));
    intoCache->setObjectName(QStringLiteral("CheckBox1"));
    auto* note = new QLabel(QStringLiteral(
        "(brings up a Memory Cache with edit options, used for read-only drives such as "
        "CD-Roms where physical renames cannot be done)"));
    note->setObjectName(QStringLiteral("Label1"));
    note->setWordWrap(true);
    cacheLayout->addWidget(intoCache);
    cacheLayout->addWidget(note);
    layout->addWidget(cache);

    auto* options = new QGroupBox(QStringLiteral("Import Options"), this);
    options->setObjectName(QStringLiteral("GroupBox2"));
    auto* optionsLayout = new QVBoxLayout(options);
    tagNames = new QCheckBox(QStringLiteral("Get Artist and Title from ID3 Tag"));
    tagNames->setObjectName(QStringLiteral("CheckBox2"));
    refreshDuplicates = new QCheckBox(QStringLiteral("Refresh Mp3 (If Duplicate Found)"));
    refreshDuplicates->setObjectName(QStringLiteral("CheckBox3"));
    optionsLayout->addWidget(tagNames);
    optionsLayout->addWidget(refreshDuplicates);
    layout->addWidget(options);

    auto* buttons = new QHBoxLayout;
    importButton = new QPushButton(QStringLiteral("Import"), this);
    importButton->setObjectName(QStringLiteral("BitBtn1"));
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addStretch();
    buttons->addWidget(importButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // clicked comes from the user's clicks and not from setChecked, so CheckImportMode can switch
    // the buttons without calling its handler again.
    connect(importSelection, &QRadioButton::clicked, this,
            guarded([this](bool) { RadioGroup1Click(); }));
    connect(importTree, &QRadioButton::clicked, this,
            guarded([this](bool) { RadioGroup1Click(); }));
    connect(importButton, &QPushButton::clicked, this, guarded([this](bool) { BitBtn1Click(); }));
    connect(cancelButton, &QPushButton::clicked, this, guarded([this](bool) { BitBtn2Click(); }));
}

void TimportDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Later shows of the same dialog neither fill it again nor move it.
    if (!m_activated) {
        m_activated = true;
        FormActivate();
        centreOnScreen(this);
    }
}

void TimportDlg::FormActivate()
{
    folderShown->setText(m_folder);
    CheckImportMode();
}

// Without an allowed selection, a click on the selection button is undone at once: the button goes
// on, this checks the tree button, and exclusivity clears the first. With one allowed, the user's
// choice stands.
void TimportDlg::CheckImportMode()
{
    if (!m_selectionAllowed)
        importTree->setChecked(true);
}

void TimportDlg::RadioGroup1Click()
{
    CheckImportMode();
}

void TimportDlg::BitBtn1Click()
{
    // The mode is 1 for the whole tree and 0 for the selection. The tree with just the cache box
    // ticked gives {1, true, false, false}.
    m_answer =
        ImportDialogAnswer{std::uint8_t(importTree->isChecked() ? 1 : 0), intoCache->isChecked(),
                           tagNames->isChecked(), refreshDuplicates->isChecked()};
    accept();
}

// Esc and the close box go to QDialog's own reject without passing here; m_answer is empty then
// too, since BitBtn1Click alone fills it.
void TimportDlg::BitBtn2Click()
{
    m_answer.reset();
    reject();
}

std::optional<ImportDialogAnswer> QtImportDialog::ask(const QString& folder, bool selectionAllowed)
{
    TimportDlg dialog(m_owner, folder, selectionAllowed);
    dialog.exec();
    // answer() refers to a member of the local dialog; the conditional copies it into the returned
    // value before the dialog is destroyed.
    return dialog.result() == QDialog::Accepted ? dialog.answer() : std::nullopt;
}

} // namespace vantuna
