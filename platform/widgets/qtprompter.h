#pragma once

#include "platform/prompter.h"

namespace vantuna {

// The prompter of the running program: message boxes, input boxes and file dialogs over the
// active window.
class QtPrompter final : public Prompter
{
public:
    MsgButton messageDlg(const QString& message, MsgType type, MsgButtons buttons) override;
    void showMessage(const QString& message) override;
    // The edit starts with the default selected and takes at most 255 characters as typed.
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
    QString openFile(const QString& title, const QString& filter, const QString& folder) override;
    QString saveFile(const QString& title, const QString& filter, const QString& defaultExtension,
                     const QString& folder) override;
    QString saveFileOfType(const QString& title, const QString& filter,
                           const QStringList& typeExtensions, int& fileType,
                           const QString& folder) override;
    QString chooseFolder(const QString& title, const QString& folder) override;
    void showError(const QString& message) override;
};

// A filter in the form "MP3|*.mp3|Playlist|*.pls;*.m3u" as the file dialogs take it
// ("MP3 (*.mp3);;Playlist (*.pls *.m3u)"); a filter already in that form is kept.
QString dialogFilter(const QString& filter);

} // namespace vantuna
