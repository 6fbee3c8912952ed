/*
 * Lets rename code run without a user and shows what it did to the files and the undo log. A test
 * creates files, sets the options and replies in the fake dialogs, starts a run, then compares the
 * folder listing and the log with what it expects. The catalogue, the state and the dialogs are
 * shared by successive runs within a test, so log entries and recorded requests can carry over
 * from one run to the next.
 */
#pragma once

// A program folder with an open undo log, a scratch folder and scripted dialogs for the rename
// runs.

#include "catalogue/catalogue.h"
#include "metadata/mainstate.h"
#include "importrename/folderpanel.h"
#include "importrename/globalrename.h"
#include "importrename/renamerun.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace vantuna::test {

// Answers come from options and replies, and calls are recorded in the other members for the test
// to read afterwards.
class FakeRenameUi : public RenameUi
{
public:
    std::optional<TRenameOptions> options;
    std::deque<RenamePromptReply> replies; // Cancel when empty
    std::vector<RenamePromptRequest> requests;
    std::vector<CacheEntry> cached;
    bool undoEnabled = false;
    int optionDialogs = 0;
    std::function<void()> onPrompt; // while the prompt is up

    std::optional<TRenameOptions> askRenameOptions(const RenameDefaults&) override
    {
        ++optionDialogs;
        return options;
    }
    RenamePromptReply askRename(const RenamePromptRequest& request) override
    {
        // The request is stored before onPrompt runs, so the callback can already inspect it. The
        // callback may also add a reply, since the queue is looked at afterwards.
        requests.push_back(request);
        if (onPrompt)
            onPrompt();
        if (replies.empty())
            return {};
        RenamePromptReply r = replies.front();
        replies.pop_front();
        return r;
    }
    void setUndoEnabled(bool enabled) override { undoEnabled = enabled; }
    void addCacheEntry(const CacheEntry& entry) override { cached.push_back(entry); }
};

class RenameRuns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved first, so that TearDown has a folder to return to even if a later step fails.
        m_previous = QDir::currentPath();
        catalogue.CreateMissingFiles();
        catalogue.OpenTables();
        catalogue.tUndoRen->open();
        // Ends in a separator, so folder + name is a full path in the native form that the log's
        // entries are compared with.
        folder = QDir::toNativeSeparators(m_dir.path()) + QDir::separator();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        ui.options = TRenameOptions{};
        ui.options->TagMode = 255;
    }
    // Leaves the temporary folder before its member is destroyed; some systems refuse to remove a
    // current folder.
    void TearDown() override { QDir::setCurrent(m_previous); }

    void make(const QString& name, const QByteArray& bytes = "audio")
    {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Lists the top folder only; tree() in the derived fixture also goes into subfolders.
    QStringList files() const
    {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Walks the table itself, so its cursor is left at the end.
    QStringList undoLog() const
    {
        QStringList out;
        Table& t = *catalogue.tUndoRen;
        for (t.first(); !t.eof(); t.next())
            out << catalogue.tUndoRenF->asString();
        return out;
    }
    void removeUnderscores()
    {
        ui.options->RemoveCharacters = true;
        ui.options->CharactersToRemove = QStringLiteral("_");
    }

    // Members are built in this order: catalogue needs program's path, and run needs catalogue,
    // state and ui.
    TempProgramFolder program;
    ScriptedPrompter prompts;
    Catalogue catalogue{program.path()};
    MainState state;
    FakeRenameUi ui;
    RenameRun run{catalogue, state, ui};
    QTemporaryDir m_dir;
    QString folder;
    QString m_previous;
};

class NoSeparatorPrompt final : public SeparatorPrompt
{
public:
    SeparatorAnswer ask(const QString&, const QString&, std::uint8_t) override
    {
        // Records the failure but still returns an answer, so the walk can finish.
        ADD_FAILURE() << "a rename walk asks for no separator";
        return SeparatorAnswer{3, {}, 0};
    }
};

class GlobalRenameTest : public RenameRuns
{
protected:
    void makeTree()
    {
        for (const char* sub : {".hidden", "sub", "sub/deeper"})
            ASSERT_TRUE(QDir(m_dir.path()).mkpath(QString::fromUtf8(sub)));
        // notes_x.txt has an underscore but not the .mp3 ending, so a walk that ignored the mask
        // would show by renaming it.
        for (const char* f :
             {"a_1.mp3", ".hidden/b_2.mp3", "sub/c_3.mp3", "sub/deeper/d_4.mp3", "sub/notes_x.txt"})
            make(QString::fromUtf8(f));
    }
    QStringList tree() const
    {
        QStringList out;
        QDirIterator it(m_dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        // Cuts the root and its slash, leaving paths such as "sub/c_3.mp3". They are sorted
        // because the iterator promises no order.
        while (it.hasNext())
            out << it.next().mid(m_dir.path().size() + 1);
        out.sort();
        return out;
    }
    void globalRename()
    {
        FolderPanel panel(catalogue, m_dir.path(), QStringLiteral("*.mp3"));
        GlobalRename(catalogue, state, panel, separator, ui);
    }
    NoSeparatorPrompt separator;
};

} // namespace vantuna::test
