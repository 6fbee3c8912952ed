#pragma once

#include "importrename/importprompts.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace vantuna {

// The import dialog: what to import (the selection or the whole folder tree) and how. Nothing
// of it is remembered from one import to the next.
class TimportDlg : public QDialog
{
    Q_OBJECT
public:
    TimportDlg(QWidget* owner, const QString& folder, bool selectionAllowed);

    // Set when the dialog closed with "Import".
    const std::optional<ImportDialogAnswer>& answer() const { return m_answer; }

    QLabel* folderShown = nullptr;     // Panel1
    QGroupBox* importChoice = nullptr; // RadioGroup1
    QRadioButton* importSelection = nullptr;
    QRadioButton* importTree = nullptr;
    QCheckBox* intoCache = nullptr;         // CheckBox1
    QCheckBox* tagNames = nullptr;          // CheckBox2
    QCheckBox* refreshDuplicates = nullptr; // CheckBox3
    QPushButton* importButton = nullptr;    // BitBtn1
    QPushButton* cancelButton = nullptr;    // BitBtn2

public slots:
    void FormActivate();
    void CheckImportMode();
    void RadioGroup1Click();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_folder;
    bool m_selectionAllowed;
    bool m_activated = false;
    std::optional<ImportDialogAnswer> m_answer;
};

class QtImportDialog final : public ImportDialogPrompt
{
public:
    explicit QtImportDialog(QWidget* owner) : m_owner(owner) {}
    std::optional<ImportDialogAnswer> ask(const QString& folder, bool selectionAllowed) override;

private:
    QWidget* m_owner;
};

} // namespace vantuna
