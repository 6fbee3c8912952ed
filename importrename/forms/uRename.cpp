/*
 * Collects the rules for a rename run in one dialog. The constructor builds a row for each rule
 * and calls FormActivate() once to fill in the defaults. OK reads the widgets through
 * readOptions() into m_options before it accepts, while Cancel rejects and leaves m_options
 * untouched. Choices without a selection travel as -1 cast to an unsigned type, so whoever reads
 * the options has to expect the largest value of that type.
 */
#include "importrename/forms/uRename.h"

#include "platform/widgets/application.h"
#include "platform/widgets/editcombo.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace vantuna {

namespace {

// A rule's frame with its switch at the left, without a caption of its own.
QWidget* ruleRow(QCheckBox* check, QGroupBox* group)
{
    // Created without a parent: its layout takes over check and group, and the caller's layout has
    // to take over the row.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(check, 0, Qt::AlignTop);
    layout->addWidget(group, 1);
    return row;
}

} // namespace

TRenWiz::TRenWiz(const RenameDefaults& defaults, QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("RenWiz"));
    setWindowTitle(QStringLiteral("Extended Rename"));

    auto* layout = new QVBoxLayout(this);

    findReplaceCheck = named(new QCheckBox, "CheckBox1");
    auto* findGroup = named(new QGroupBox(QStringLiteral("Find and Replace")), "GroupBox1");
    auto* findLayout = new QHBoxLayout(findGroup);
    findLayout->addWidget(named(new QLabel(QStringLiteral("Replace Templates with")), "Label1"));
    targetTemplateBox = named(new QComboBox, "ComboBox1");
    makeEditableWithoutCompletion(targetTemplateBox);
    targetTemplateBox->setMinimumWidth(180);
    findLayout->addWidget(targetTemplateBox, 1);
    layout->addWidget(ruleRow(findReplaceCheck, findGroup));

    removeCharactersCheck = named(new QCheckBox, "CheckBox2");
    auto* removeGroup =
        named(new QGroupBox(QStringLiteral("Remove Characters (with Auto Replace)")), "GroupBox2");
    auto* removeLayout = new QHBoxLayout(removeGroup);
    charactersEdit = named(new QLineEdit, "Edit3");
    removeLayout->addWidget(charactersEdit);
    layout->addWidget(ruleRow(removeCharactersCheck, removeGroup));

    changeTextCheck = named(new QCheckBox, "CheckBox3");
    auto* caseGroup = named(new QGroupBox(QStringLiteral("Change Text")), "GroupBox3");
    auto* caseLayout = new QHBoxLayout(caseGroup);
    lowercaseRadio = named(new QRadioButton(QStringLiteral("lowercase")), "RadioButton1");
    uppercaseRadio = named(new QRadioButton(QStringLiteral("UPPERCASE")), "RadioButton2");
    capitalizedRadio = named(new QRadioButton(QStringLiteral("Capitalized")), "RadioButton3");
    auto* caseButtons = new QButtonGroup(this);
    for (QRadioButton* b : {lowercaseRadio, uppercaseRadio, capitalizedRadio}) {
        caseButtons->addButton(b);
        caseLayout->addWidget(b);
    }
    layout->addWidget(ruleRow(changeTextCheck, caseGroup));

    auto* tagGroup = named(new QGroupBox(QStringLiteral("ID3 Tag")), "RadioGroup1");
    auto* tagLayout = new QGridLayout(tagGroup);
    // The button ids become TagMode: "Rename from Tag" is 0 and "Update Tag from Name" is 1.
    // Neither is checked at the start, and since the group is exclusive, a click can change the
    // choice but not take it back.
    tagModeGroup = new QButtonGroup(this);
    const QString tagCaptions[] = {QStringLiteral("Rename from Tag"),
                                   QStringLiteral("Update Tag from Name")};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QRadioButton(tagCaptions[i]);
        b->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i));
        tagModeGroup->addButton(b, i);
        tagLayout->addWidget(b, 0, i);
    }
    layout->addWidget(tagGroup);

    promptCheck =
        named(new QCheckBox(QStringLiteral("  Prompt before Rename or Tag Update")), "CheckBox4");
    layout->addWidget(promptCheck);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    okButton = named(new QPushButton(QStringLiteral("OK")), "BitBtn1");
    okButton->setDefault(true);
    cancelButton = named(new QPushButton(QStringLiteral("Cancel")), "BitBtn2");
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, guarded([this] {
                // Read before accept(), so the options are in place when the dialog reports that
                // it has finished.
                m_options = readOptions();
                accept();
            }));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    FormActivate(defaults);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The defaults supply the characters, the case and the templates, but not the switches: the three
// rules start on and the prompt off each time. Meant for a single call, because addItems() would
// append the templates again.
void TRenWiz::FormActivate(const RenameDefaults& defaults)
{
    findReplaceCheck->setChecked(true);
    removeCharactersCheck->setChecked(true);
    changeTextCheck->setChecked(true);
    promptCheck->setChecked(false);
    charactersEdit->setText(defaults.CharactersToRemove);
    // TextCase is compared as text. A value other than "1", "2" or "3" checks no button, and
    // readOptions() then gives three false case flags until the user picks one.
    if (defaults.TextCase == QLatin1String("1"))
        lowercaseRadio->setChecked(true);
    else if (defaults.TextCase == QLatin1String("2"))
        uppercaseRadio->setChecked(true);
    else if (defaults.TextCase == QLatin1String("3"))
        capitalizedRadio->setChecked(true);
    targetTemplateBox->addItems(defaults.Templates);
    const int index = defaults.TemplateIndex;
    // The range check turns a stale index into no choice: with three templates, 0 to 2 are kept
    // and 3 becomes -1. The -1 must be set explicitly, because filling an empty combo box makes
    // its first entry current.
    targetTemplateBox->setCurrentIndex(index >= 0 && index < defaults.Templates.size() ? index
                                                                                       : -1);
}

// Takes the case, the characters and the template even when their rule is switched off, so a
// reader must check FindReplace, RemoveCharacters and ChangeText before using them.
TRenameOptions TRenWiz::readOptions() const
{
    TRenameOptions o;
    o.Lowercase = lowercaseRadio->isChecked();
    o.Uppercase = uppercaseRadio->isChecked();
    o.Capitalized = capitalizedRadio->isChecked();
    o.FindReplace = findReplaceCheck->isChecked();
    o.RemoveCharacters = removeCharactersCheck->isChecked();
    o.ChangeText = changeTextCheck->isChecked();
    o.PromptBeforeRename = promptCheck->isChecked();
    o.TagMode = std::uint8_t(tagModeGroup->checkedId()); // none (-1) is 255
    // Editing the text leaves the index where it was, so the index alone does not show that the
    // text has changed.
    int index = targetTemplateBox->currentIndex();
    // A text typed into the chooser selects no entry.
    if (index >= 0 && targetTemplateBox->currentText() != targetTemplateBox->itemText(index))
        index = -1;
    // No entry arrives as 65535. With entry 2 chosen and left as it is, the value is 2; after one
    // more typed character the texts differ and it is 65535.
    o.TemplateIndex = std::uint16_t(index);
    o.CharactersToRemove = charactersEdit->text();
    return o;
}

} // namespace vantuna
