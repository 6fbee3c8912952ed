/*
 * Declares the Setup dialog and the clickable label its print page uses. The widgets are public
 * members, null until the constructor's build methods create them, and Qt's parent ownership
 * deletes them. The private fields hold what the widgets cannot: the loaded record, the print
 * order and the flags that decide whether the template file may be written.
 */
#pragma once

#include "settings/setupvalues.h"

#include <QDialog>
#include <QLabel>

#include <array>
#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace vantuna {

class Catalogue;

// A label that acts as a button.
class ClickLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    // Sent as soon as the left mouse button goes down.
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The Setup dialog: works on copies of the settings record and the template list, and writes
// both back only when it closes with "&Save All Changes".
class TSetup1 : public QDialog
{
    Q_OBJECT
public:
    // Keeps a reference to the catalogue for loading and saving, so the catalogue must live longer
    // than the dialog.
    TSetup1(Catalogue& catalogue, QWidget* owner = nullptr);

    QTabWidget* PageControl1 = nullptr;
    // Extended Rename
    QWidget* TabSheet1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    // Templates
    QWidget* TabSheet2 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    // L3Dec
    QWidget* TabSheet3 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    // Exports
    QWidget* TabSheet4 = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QRadioButton* Columnar = nullptr;
    QRadioButton* DelimitedBy = nullptr;
    QLineEdit* MaskEdit1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    // Print
    QWidget* TabSheet5 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QPushButton* Button4 = nullptr;
    std::array<ClickLabel*, 11> PrintLabels{}; // Label2 .. Label12, one per column

    QPushButton* BitBtn1 = nullptr; // "&Save All Changes"
    QPushButton* BitBtn2 = nullptr; // "&Cancel"

    // Zero-based row in the template list; 0 also stands for text typed by hand.
    std::uint16_t ChosenTemplateIndex = 0;
    // Sum of the widths of the fields in m_printOrder. Code that changes one must update the
    // other.
    std::uint8_t PrintWidthTotal = 0;
    QStringList templates() const;

public slots:
    void FormActivate();
    void FillTemplateCombo();
    void TabSheet1Enter();
    void ComboBox1Change(int index);
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void SpeedButton1Click();
    void MaskEdit1Change();
    void PrintLabelClick(int column);
    void Button4Click();

protected:
    void showEvent(QShowEvent* event) override;
    // Saves before the base class closes the dialog.
    void done(int result) override;

private:
    void buildExtendedRename();
    void buildTemplates();
    void buildDecoder();
    void buildExports();
    void buildPrint();
    void FormClose(int result);

    Catalogue& m_catalogue;
    // The record as loaded, and the base onto which FormClose lays the widgets' values.
    SetupValues m_loaded;
    // Field codes in the order they were clicked; the same field may appear more than once.
    QString m_printOrder;
    // Set on the first show. Loading is skipped after that, and saving is refused before it.
    bool m_activated = false;
    bool m_templatesLoaded = false;
    // Set by add, modify and delete, which allows the file to be written even after a failed load.
    bool m_templatesEdited = false;
};

} // namespace vantuna
