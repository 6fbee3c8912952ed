/*
 * Asks for one decision on a proposed file name or tag and hands it back as a value. The
 * constructor builds the widgets of both modes into the same grid cells, and FormActivate() then
 * hides the set that the request does not need. A button stores its answer in m_result and closes
 * the dialog, after which the caller fetches answer and edits through reply().
 */
#include "importrename/forms/uRenProm.h"

#include "metadata/id3tag.h"
#include "platform/widgets/application.h"
#include "platform/widgets/editcombo.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vantuna {

TRenPrompt::TRenPrompt(const RenamePromptRequest& request, QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("RenPrompt"));
    setWindowTitle(QStringLiteral("Extended Rename Prompt"));

    auto* grid = new QGridLayout;
    oldLabel = named(new QLabel(QStringLiteral("Old:")), "Label1");
    oldNameEdit = named(new QLineEdit, "Edit1");
    oldNameEdit->setReadOnly(true);
    oldNameEdit->setMinimumWidth(360);
    oldArtistLabel = named(new QLabel, "Label3");
    oldTitleLabel = named(new QLabel, "Label4");
    newLabel = named(new QLabel(QStringLiteral("New:")), "Label2");
    newNameBox = named(new QComboBox, "Edit2");
    makeEditableWithoutCompletion(newNameBox);
    newArtistEdit = named(new QLineEdit, "Edit3");
    // The limit also cuts text set by the program, so a longer proposal appears shortened and
    // comes back that way.
    newArtistEdit->setMaxLength(30);
    newTitleEdit = named(new QLineEdit, "Edit4");
    newTitleEdit->setMaxLength(30);
    grid->addWidget(oldLabel, 0, 0);
    grid->addWidget(oldNameEdit, 0, 1, 1, 2);
    // Shares its cells with oldNameEdit, which spans columns 1 and 2; the edits for the new values
    // overlap in row 1 likewise. This works because one set is always hidden.
    grid->addWidget(oldArtistLabel, 0, 1);
    grid->addWidget(oldTitleLabel, 0, 2);
    grid->addWidget(newLabel, 1, 0);
    grid->addWidget(newNameBox, 1, 1, 1, 2);
    grid->addWidget(newArtistEdit, 1, 1);
    grid->addWidget(newTitleEdit, 1, 2);

    renameButton = named(new QPushButton(QStringLiteral("&Rename")), "BitBtn1");
    renameButton->setDefault(true);
    cancelButton = named(new QPushButton(QStringLiteral("&Cancel")), "BitBtn2");
    abortButton = named(new QPushButton(QStringLiteral("&Abort")), "BitBtn3");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {renameButton, cancelButton, abortButton})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The dialog follows its size hint, so it fits the widgets that FormActivate() leaves visible.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // All three buttons accept, "&Cancel" and "&Abort" too, so the dialog's own result code does
    // not tell them apart; only m_result does.
    auto answer = [this](std::uint8_t result) {
        m_result = result;
        accept();
    };
    connect(renameButton, &QPushButton::clicked, this, [answer] { answer(PromptRename); });
    connect(cancelButton, &QPushButton::clicked, this, [answer] { answer(PromptCancel); });
    connect(abortButton, &QPushButton::clicked, this, [answer] { answer(PromptAbort); });
    // Esc and the close box reject: the answer stays "&Cancel".
    FormActivate(request);
}

void TRenPrompt::FormActivate(const RenamePromptRequest& request)
{
    if (request.tagMode) {
        oldNameEdit->hide();
        newNameBox->hide();
        renameButton->setText(QStringLiteral("&Update"));
        oldLabel->setText(QStringLiteral("Tag from:"));
        newLabel->setText(QStringLiteral("Tag to:"));
        // In the tag mode oldText and newText carry the tag's old artist and title, not file
        // names.
        oldArtistLabel->setText(TrimBlanks(request.oldText));
        oldTitleLabel->setText(TrimBlanks(request.newText));
        newArtistEdit->setText(TrimBlanks(request.tagArtist));
        newTitleEdit->setText(TrimBlanks(request.tagTitle));
        newArtistEdit->setFocus();
    } else {
        newArtistEdit->hide();
        newTitleEdit->hide();
        oldArtistLabel->hide();
        oldTitleLabel->hide();
        oldNameEdit->setText(request.oldText);
        newNameBox->addItem(request.newText);
        // The old name is the second choice in the list, so the user can go back to it without
        // typing.
        newNameBox->addItem(request.oldText);
        newNameBox->setCurrentIndex(0);
        newNameBox->setEditText(request.newText);
        newNameBox->setFocus();
    }
}

// Fills all fields in both modes, and the edits come back even after "&Cancel", so the caller must
// look at result first. The fields of the hidden mode are empty, as nothing filled their widgets.
RenamePromptReply TRenPrompt::reply() const
{
    RenamePromptReply r;
    r.result = m_result;
    r.newText = newNameBox->currentText();
    r.tagArtist = newArtistEdit->text();
    r.tagTitle = newTitleEdit->text();
    return r;
}

} // namespace vantuna
