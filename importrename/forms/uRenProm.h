#pragma once

#include "importrename/renamerun.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantuna {

// "Extended Rename Prompt": the proposal for one file, to take, edit, skip or stop at. In the
// tag mode it shows the tag's old artist and title and edits for the new ones.
class TRenPrompt : public QDialog
{
    Q_OBJECT
public:
    explicit TRenPrompt(const RenamePromptRequest& request, QWidget* owner = nullptr);

    // The answer and the edits; the close box answers "&Cancel".
    RenamePromptReply reply() const;

    QLabel* oldLabel = nullptr;          // Label1
    QLineEdit* oldNameEdit = nullptr;    // Edit1
    QLabel* oldArtistLabel = nullptr;    // Label3
    QLabel* oldTitleLabel = nullptr;     // Label4
    QLabel* newLabel = nullptr;          // Label2
    QComboBox* newNameBox = nullptr;     // Edit2
    QLineEdit* newArtistEdit = nullptr;  // Edit3
    QLineEdit* newTitleEdit = nullptr;   // Edit4
    QPushButton* renameButton = nullptr; // BitBtn1
    QPushButton* cancelButton = nullptr; // BitBtn2
    QPushButton* abortButton = nullptr;  // BitBtn3

private:
    void FormActivate(const RenamePromptRequest& request);

    std::uint8_t m_result = PromptCancel;
};

} // namespace vantuna
