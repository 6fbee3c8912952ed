/*
 * Stands between the program's questions and whatever shows them. prompter() hands out one fixed
 * forwarding object, which ends the open groups of posts through Table::endOpenGroups() and then
 * calls the prompter that g_prompter points to. setPrompter() changes that pointer alone, so a
 * reference got from prompter() stays good across a change.
 */
#include "platform/prompter.h"

#include "platform/table.h"

#include <QDebug>

namespace vantuna {

namespace {

// Until the forms install theirs: answers as a user who cancels everything.
class SilentPrompter final : public Prompter
{
public:
    // No is preferred to Cancel: Yes, No and Cancel together are 1 + 2 + 8 = 11, and 11 & mbNo is
    // set, so the answer is mbNo; Yes and Cancel (9) give mbCancel.
    MsgButton messageDlg(const QString& message, MsgType, MsgButtons buttons) override
    {
        qWarning().noquote() << message;
        return (buttons & mbNo) ? mbNo : (buttons & mbCancel) ? mbCancel : mbOK;
    }
    void showMessage(const QString& message) override { qWarning().noquote() << message; }
    // The value is left as it came and false counts as cancelled, so inputBox() returns its
    // default.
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
// Never null, so the forwarding calls below need no check.
Prompter* g_prompter = &g_silent;

// What the program asks goes through here to the prompter in force: whatever a batch run has
// posted is committed before anything is shown, so no prompt can keep it waiting.
class CommittingPrompter final : public Prompter
{
public:
    MsgButton messageDlg(const QString& message, MsgType type, MsgButtons buttons) override
    {
        // The commit comes first: should it throw, the box is not shown and the caller gets the
        // exception.
        Table::endOpenGroups();
        return g_prompter->messageDlg(message, type, buttons);
    }
    void showMessage(const QString& message) override
    {
        Table::endOpenGroups();
        g_prompter->showMessage(message);
    }
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override
    {
        Table::endOpenGroups();
        return g_prompter->inputQuery(caption, prompt, value);
    }
    QString openFile(const QString& title, const QString& filter, const QString& folder) override
    {
        Table::endOpenGroups();
        return g_prompter->openFile(title, filter, folder);
    }
    QString saveFile(const QString& title, const QString& filter, const QString& defaultExtension,
                     const QString& folder) override
    {
        Table::endOpenGroups();
        return g_prompter->saveFile(title, filter, defaultExtension, folder);
    }
    QString chooseFolder(const QString& title, const QString& folder) override
    {
        Table::endOpenGroups();
        return g_prompter->chooseFolder(title, folder);
    }
    // The error box comes after a failure, which may be a failed commit: it is shown all the
    // same.
    void showError(const QString& message) override
    {
        try {
            Table::endOpenGroups();
        } catch (...) {
        }
        g_prompter->showError(message);
    }
    // Forwarded as a call of its own: the inherited version would end in saveFile(), and an
    // installed prompter's own handling of file types would never be reached.
    QString saveFileOfType(const QString& title, const QString& filter,
                           const QStringList& typeExtensions, int& fileType,
                           const QString& folder) override
    {
        Table::endOpenGroups();
        return g_prompter->saveFileOfType(title, filter, typeExtensions, fileType, folder);
    }
};

CommittingPrompter g_committing;

} // namespace

QString Prompter::inputBox(const QString& caption, const QString& prompt,
                           const QString& defaultValue)
{
    // The query works on a copy, so a cancel returns the default even if the prompter changed the
    // text.
    QString value = defaultValue;
    return inputQuery(caption, prompt, value) ? value : defaultValue;
}

QString Prompter::saveFileOfType(const QString& title, const QString& filter,
                                 const QStringList& typeExtensions, int& fileType,
                                 const QString& folder)
{
    // This plain version leaves fileType as it was; an index outside the list gives an empty
    // extension.
    return saveFile(title, filter, typeExtensions.value(fileType), folder);
}

Prompter& prompter()
{
    return g_committing;
}

Prompter* setPrompter(Prompter* p)
{
    // Null brings the silent prompter back. The pointer returned can be passed in again later to
    // restore the earlier one, and p must live as long as it is installed.
    Prompter* old = g_prompter;
    g_prompter = p ? p : &g_silent;
    return old;
}

} // namespace vantuna
