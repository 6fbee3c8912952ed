#pragma once

#include "platform/progress.h"
#include "platform/prompter.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <vector>

namespace vantuna::test {

// A temporary program folder: XDG_DATA_HOME points into a fresh folder for the test's life.
class TempProgramFolder
{
public:
    TempProgramFolder();
    ~TempProgramFolder();
    QString path() const; // the program folder, ending in the separator
    QString root() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldXdg;
    bool m_hadXdg = false;
};

// Answers every prompt from a script and records what was asked.
class ScriptedPrompter final : public Prompter
{
public:
    ScriptedPrompter();
    ~ScriptedPrompter() override;

    struct Shown
    {
        QString kind; // "message", "show", "input", "open", "save", "folder", "error"
        QString text;
        MsgType type = MsgType::Information;
        MsgButtons buttons = 0;
    };
    std::vector<Shown> shown;
    std::deque<MsgButton> answers; // for messageDlg; mbOK (or the first button) when empty
    std::deque<QString> inputs;    // for inputQuery; cancel when empty
    std::deque<QString> files;     // for the file and folder dialogs; cancel when empty
    std::deque<int> fileTypes;     // for saveFileOfType; the type shown first when empty
    // Called as each prompt is shown, to look at the program's state at that moment.
    std::function<void(const Shown&)> onShown;

    MsgButton messageDlg(const QString& message, MsgType type, MsgButtons buttons) override;
    void showMessage(const QString& message) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
    QString openFile(const QString& title, const QString& filter, const QString& folder) override;
    QString saveFile(const QString& title, const QString& filter, const QString& defaultExtension,
                     const QString& folder) override;
    QString saveFileOfType(const QString& title, const QString& filter,
                           const QStringList& typeExtensions, int& fileType,
                           const QString& folder) override;
    QString chooseFolder(const QString& title, const QString& folder) override;
    void showError(const QString& message) override;

    QStringList texts(const QString& kind) const;

private:
    void record(Shown what);
    Prompter* m_previous;
};

// Records every busy window a run opens, for the life of the recorder.
class ProgressRecorder
{
public:
    ProgressRecorder();
    ~ProgressRecorder();
    ProgressRecorder(const ProgressRecorder&) = delete;
    ProgressRecorder& operator=(const ProgressRecorder&) = delete;

    QStringList captions;
    std::vector<BusyClip> clips;
    QList<int> maxima;
    QStringList labels;
    int steps = 0;
    int painted = 0;
    int opened = 0;
    int closed = 0;
    // Busy windows still open.
    int open() const { return opened - closed; }

private:
    ProgressFactory m_previous;
};

} // namespace vantuna::test

// Readable values in failure messages.
#include <ostream>
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}
