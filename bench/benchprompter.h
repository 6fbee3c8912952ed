#pragma once

#include "platform/prompter.h"

#include <cstdio>
#include <deque>
#include <optional>

namespace vantuna::bench {

// The answers a benchmark gives in place of the user, installed for as long as it lives.
// Messages are kept (and printed when echo is on); errors are always printed.
class BenchPrompter final : public Prompter
{
public:
    bool echo = true;
    bool answerYes = false;          // to a question that offers Yes
    std::optional<QString> typed;    // what an input box is answered with; none cancels
    std::deque<QString> typedInTurn; // taken one by one before typed
    QString chosenFile;              // what an open-file dialog returns
    QString chosenSaveFile;          // what a save dialog returns; empty cancels
    QString chosenFolder;            // what a folder dialog returns; empty cancels
    QString lastMessage;

    BenchPrompter() : m_previous(setPrompter(this)) {}
    ~BenchPrompter() override { setPrompter(m_previous); }
    BenchPrompter(const BenchPrompter&) = delete;
    BenchPrompter& operator=(const BenchPrompter&) = delete;

    MsgButton messageDlg(const QString& message, MsgType, MsgButtons buttons) override
    {
        if (answerYes && (buttons & mbYes))
            return mbYes;
        showMessage(message);
        return mbOK;
    }
    void showMessage(const QString& message) override
    {
        lastMessage = message;
        if (echo)
            std::fprintf(stderr, "message: %s\n", qPrintable(message));
    }
    bool inputQuery(const QString&, const QString&, QString& value) override
    {
        if (!typedInTurn.empty()) {
            value = typedInTurn.front();
            typedInTurn.pop_front();
            return true;
        }
        if (!typed)
            return false;
        value = *typed;
        return true;
    }
    QString openFile(const QString&, const QString&, const QString&) override
    {
        return chosenFile;
    }
    QString saveFile(const QString&, const QString&, const QString&, const QString&) override
    {
        return chosenSaveFile;
    }
    QString chooseFolder(const QString&, const QString&) override { return chosenFolder; }
    void showError(const QString& message) override
    {
        lastMessage = message;
        std::fprintf(stderr, "error: %s\n", qPrintable(message));
    }

private:
    Prompter* m_previous;
};

} // namespace vantuna::bench
