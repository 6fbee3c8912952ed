#pragma once

#include "importrename/renamerun.h"

#include <QDialog>

#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vantuna {

// "Extended Rename": the rules of one rename run, filled from the settings' defaults.
class TRenWiz : public QDialog
{
    Q_OBJECT
public:
    explicit TRenWiz(const RenameDefaults& defaults, QWidget* owner = nullptr);

    // The options after OK; nothing after Cancel, Esc or the close box.
    std::optional<TRenameOptions> options() const { return m_options; }

    QCheckBox* findReplaceCheck = nullptr;      // CheckBox1
    QComboBox* targetTemplateBox = nullptr;     // ComboBox1
    QCheckBox* removeCharactersCheck = nullptr; // CheckBox2
    QLineEdit* charactersEdit = nullptr;        // Edit3
    QCheckBox* changeTextCheck = nullptr;       // CheckBox3
    QRadioButton* lowercaseRadio = nullptr;     // RadioButton1
    QRadioButton* uppercaseRadio = nullptr;     // RadioButton2
    QRadioButton* capitalizedRadio = nullptr;   // RadioButton3
    QButtonGroup* tagModeGroup = nullptr;       // RadioGroup1
    QCheckBox* promptCheck = nullptr;           // CheckBox4
    QPushButton* okButton = nullptr;            // BitBtn1
    QPushButton* cancelButton = nullptr;        // BitBtn2

private:
    void FormActivate(const RenameDefaults& defaults);
    TRenameOptions readOptions() const;

    std::optional<TRenameOptions> m_options;
};

} // namespace vantuna
