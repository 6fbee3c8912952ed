#pragma once

#include "outputs/decode.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vantuna {

class DirectoryListBox;
class DriveComboBox;

// "Decode to Path?": the folder the WAV files go to, chosen in a folder list with its drive box.
class TDecodeWhere : public QDialog
{
    Q_OBJECT
public:
    // startFolder: the file panel's folder, shown when the dialog first becomes active.
    TDecodeWhere(QWidget* owner, const QString& startFolder);

    // The folder confirmed with OK; empty after Cancel, Esc or the close box.
    const QString& DecodeTargetFolder() const { return m_target; }

    QLineEdit* pathEdit = nullptr;          // Edit1
    DirectoryListBox* folderList = nullptr; // DirectoryListBox1
    DriveComboBox* driveBox = nullptr;      // DriveComboBox1
    QPushButton* okButton = nullptr;        // BitBtn1
    QPushButton* cancelButton = nullptr;    // BitBtn2

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();
    void DirectoryListBox1Change(const QString& folder);
    void BitBtn1Click();

    QString m_startFolder;
    QString m_target;
    bool m_filled = false;
};

// Asks with TDecodeWhere; the process's current folder is left as it was before the dialog.
class DecodeWhereDialogAsker final : public DecodeWhereAsker
{
public:
    explicit DecodeWhereDialogAsker(QWidget* owner) : m_owner(owner) {}
    QString askDecodeTarget(const QString& startFolder) override;

private:
    QWidget* m_owner;
};

} // namespace vantuna
