/*
 * Keeps one process-wide prompter through which core code asks the user. Until another is
 * installed, a silent one answers and writes messages and errors to the log, so prompter() has an
 * object to return from the start.
 */
#include "platform/prompter.h"

#include <QDebug>

namespace vantuna {

namespace {

// Until the forms install theirs: answers as a user who cancels everything.
class SilentPrompter final : public Prompter
{
public:
    MsgButton messageDlg(const QString& message, MsgType, MsgButtons buttons) override
    {
        qWarning().noquote() << message;
        // No wins over Cancel when both are offered; with neither, the answer is mbOK.
        return (buttons & mbNo) ? mbNo : (buttons & mbCancel) ? mbCancel : mbOK;
    }
    void showMessage(const QString& message) override { qWarning().noquote() << message; }
    bool inputQuery(const QString&, const QString&, QString&) override { return false; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&, const QString&) override
    {
        return {};
    }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    void showError(const QString& message) override { qWarning().noquote() << message; }
};

SilentPrompter g_silent;
Prompter* g_prompter = &g_silent;

} // namespace

QString Prompter::inputBox(const QString& caption, const QString& prompt,
                           const QString& defaultValue)
{
    QString value = defaultValue;
    // The query edits a copy, so a cancelled one gives back the default unchanged.
    return inputQuery(caption, prompt, value) ? value : defaultValue;
}

QString Prompter::saveFileOfType(const QString& title, const QString& filter,
                                 const QStringList& typeExtensions, int& fileType,
                                 const QString& folder)
{
    // An index outside the list gives an empty extension; fileType stays as the caller set it.
    return saveFile(title, filter, typeExtensions.value(fileType), folder);
}

Prompter& prompter()
{
    return *g_prompter;
}

Prompter* setPrompter(Prompter* p)
{
    Prompter* old = g_prompter;
    // Null brings the silent prompter back. Nothing is deleted here: the installed object remains
    // its owner's and must live while it is in use.
    g_prompter = p ? p : &g_silent;
    return old;
}

} // namespace vantuna
