#pragma once

#include "importrename/importprompts.h"

#include <QDialog>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vantuna {

// The separator prompt: what to do with a file whose name fits no template. Every way of
// closing it gives an answer; closing without a button is the abort.
class TSep : public QDialog
{
    Q_OBJECT
public:
    TSep(QWidget* owner, const QString& name, const QString& folder, std::uint8_t scope);

    // Valid once the prompt has closed.
    const SeparatorAnswer& answer() const { return m_answer; }

    QLabel* nameShown = nullptr;         // Panel1
    QPushButton* acceptButton = nullptr; // Button1
    QLineEdit* artistEdit = nullptr;     // Edit1
    QPushButton* folderButton = nullptr; // BitBtn1
    QPushButton* renameButton = nullptr; // Button4
    QPushButton* ignoreButton = nullptr; // Button2
    QPushButton* abortButton = nullptr;  // Button3
    QButtonGroup* alwaysGroup = nullptr; // RadioGroup1
    QRadioButton* alwaysAccept = nullptr;
    QRadioButton* alwaysRename = nullptr;

public slots:
    void FormActivate();
    void Edit1Change(const QString& text);
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void choose(std::uint8_t choice);

    QString m_name;
    QString m_folder;
    std::uint8_t m_scope;
    SeparatorAnswer m_answer;
    bool m_activated = false;
};

// The prompt the import runs ask, over the main window.
class QtSeparatorPrompt final : public SeparatorPrompt
{
public:
    explicit QtSeparatorPrompt(QWidget* owner) : m_owner(owner) {}
    SeparatorAnswer ask(const QString& name, const QString& folder, std::uint8_t scope) override;

private:
    QWidget* m_owner;
};

} // namespace vantuna
