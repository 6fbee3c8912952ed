#pragma once

#include <QString>
#include <QStringList>

namespace vantuna {

enum class MsgType { Warning, Error, Information, Confirmation, Custom };

// Buttons of a message box, combinable; the answer is one of them.
enum MsgButton : unsigned {
    mbNone = 0,
    mbYes = 1,
    mbNo = 2,
    mbOK = 4,
    mbCancel = 8,
    mbAbort = 16,
    mbRetry = 32,
    mbIgnore = 64,
};
using MsgButtons = unsigned;

// Every question and message of the program goes through the one prompter in force, so that
// tests can answer by script and check each text.
class Prompter
{
public:
    virtual ~Prompter() = default;

    virtual MsgButton messageDlg(const QString& message, MsgType type, MsgButtons buttons) = 0;
    virtual void showMessage(const QString& message) = 0;
    // False when the user cancels; value holds the default on entry and the answer on return.
    virtual bool inputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
    // Empty when cancelled.
    virtual QString openFile(const QString& title, const QString& filter, const QString& folder) = 0;
    virtual QString saveFile(const QString& title, const QString& filter,
                             const QString& defaultExtension, const QString& folder) = 0;
    virtual QString chooseFolder(const QString& title, const QString& folder) = 0;
    // The application's standard error box.
    virtual void showError(const QString& message) = 0;

    // A save dialog of several file types (filter entries in order): fileType holds the type
    // shown first on entry and the chosen one on return, and a name typed without extension
    // gets the one of the type chosen (typeExtensions, in filter order). Empty when cancelled.
    virtual QString saveFileOfType(const QString& title, const QString& filter,
                                   const QStringList& typeExtensions, int& fileType,
                                   const QString& folder);

    // InputBox: the answer, or the default when cancelled.
    QString inputBox(const QString& caption, const QString& prompt, const QString& defaultValue);
};

// The prompter in force, behind a layer that commits the open groups of posts before
// anything is shown.
Prompter& prompter();
// Installs p as the prompter in force (not owned) and returns the previous one.
Prompter* setPrompter(Prompter* p);

} // namespace vantuna
