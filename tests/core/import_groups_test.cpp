// The posts of an import are committed in groups: whatever the run has posted is in the file,
// as another connection sees it, before each prompt it shows, at an error, at Abort and at
// its end.

#include "import_fixture.h"

#include "platform/errors.h"

#include <QSqlDatabase>

#include <gtest/gtest.h>

using namespace vantuna;
using namespace vantuna::test;

namespace {

// The records of the catalogue file as a second connection finds them: only what is committed.
qint64 committedRecords(const QString& file)
{
    // SQLite shows uncommitted rows only to the connection that wrote them, so a connection under
    // its own name counts without the rows of a group still open.
    const QString name = QStringLiteral("committed-check");
    // Stays -1 if the file cannot be opened or queried, so a failed check cannot pass for an empty
    // catalogue, which gives 0.
    qint64 n = -1;
    {
        // The inner block ends the query and the handle before removeDatabase, since Qt wants no
        // object using a connection when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT count(*) FROM mp3")) && q.next())
                n = q.value(0).toLongLong();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return n;
}

// Answers as the scripted prompter does, noting what the file held when each prompt came.
class CommitWatch final : public Prompter
{
public:
    // Members are set in the order they are declared, so the file and the inner prompter are in
    // place before setPrompter makes this object the one that is asked.
    CommitWatch(ScriptedPrompter& inner, QString file)
        : m_inner(inner), m_file(std::move(file)), m_previous(setPrompter(this))
    {
    }
    // Puts back the prompter found at construction, so watches must end in the reverse order of
    // their making; a watch made in a loop body ends with its case.
    ~CommitWatch() override { setPrompter(m_previous); }
    QStringList seen; // "kind committed"

    // As in the other overrides, the note comes before the call is passed on, so the count is that
    // of the moment the prompt came and not of what follows the answer.
    MsgButton messageDlg(const QString& message, MsgType type, MsgButtons buttons) override
    {
        note("message");
        return m_inner.messageDlg(message, type, buttons);
    }
    void showMessage(const QString& message) override
    {
        note("show");
        m_inner.showMessage(message);
    }
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override
    {
        note("input");
        return m_inner.inputQuery(caption, prompt, value);
    }
    QString openFile(const QString& title, const QString& filter, const QString& folder) override
    {
        note("open");
        return m_inner.openFile(title, filter, folder);
    }
    QString saveFile(const QString& title, const QString& filter, const QString& extension,
                     const QString& folder) override
    {
        note("save");
        return m_inner.saveFile(title, filter, extension, folder);
    }
    QString chooseFolder(const QString& title, const QString& folder) override
    {
        note("folder");
        return m_inner.chooseFolder(title, folder);
    }
    void showError(const QString& message) override
    {
        note("error");
        m_inner.showError(message);
    }

    // Public because WatchedSeparator notes its prompts here too: one list keeps the order between
    // both kinds. With two records committed, a separator prompt adds "separator 2".
    void note(const char* kind)
    {
        seen << QLatin1String(kind) + u' ' + QString::number(committedRecords(m_file));
    }

private:
    ScriptedPrompter& m_inner;
    QString m_file;
    Prompter* m_previous;
};

// The separator prompt, noting the file's records when it is asked.
class WatchedSeparator final : public SeparatorPrompt
{
public:
    WatchedSeparator(SeparatorPrompt& inner, CommitWatch& watch) : m_inner(inner), m_watch(watch) {}
    SeparatorAnswer ask(const QString& name, const QString& folder, std::uint8_t scope) override
    {
        m_watch.note("separator");
        return m_inner.ask(name, folder, scope);
    }

private:
    SeparatorPrompt& m_inner;
    CommitWatch& m_watch;
};

class ImportGroupsTest : public ImportTest
{
protected:
    QString catalogueFile() const { return catalogue.tMp3->filePath(); }

    // Each case of a table starts from a new catalogue and the files as written.
    void startAfresh()
    {
        // The table lets go of the file before it is removed; CreateMissingFiles then finds none
        // and makes an empty one, which must exist before OpenTables.
        catalogue.tMp3->close();
        QFile::remove(catalogueFile());
        catalogue.CreateMissingFiles();
        catalogue.OpenTables();
        writeFiles();
    }
    // Two files that their names place, then one that no template fits.
    void writeFiles()
    {
        write(QStringLiteral("Band - A.mp3"), PlainMp3());
        write(QStringLiteral("Band - B.mp3"), PlainMp3());
        write(QStringLiteral("c.mp3"), PlainMp3());
        // Not among the files importAll selects: it occupies the name that the failed rename asks
        // for.
        write(QStringLiteral("taken.mp3"), PlainMp3());
    }
    void importAll(CommitWatch& watch)
    {
        ASSERT_TRUE(QDir::setCurrent(root));
        // The Location prompt takes the first input, so a case's rename answers must be queued
        // before this call and then stand behind "CD".
        prompts.inputs.push_front(QStringLiteral("CD"));
        FolderPanel panel(catalogue, root, QStringLiteral("*.mp3"));
        panel.select({QStringLiteral("Band - A.mp3"), QStringLiteral("Band - B.mp3"),
                      QStringLiteral("c.mp3")});
        WatchedSeparator asked(separator, watch);
        Importer importer(state, catalogue, panel, asked);
        importer.ImportSelectedFiles();
    }
};

TEST_F(ImportGroupsTest, EveryPromptOfTheRunComesAfterTheCommitOfWhatWasPosted)
{
    const SeparatorAnswer renameRetry{4, QStringLiteral("[None]"), 0};
    const SeparatorAnswer ignore{2, QStringLiteral("[None]"), 0};
    // In the last case the rename to taken.mp3 fails, a message says so and the separator prompt
    // comes again for c.mp3. That is why it needs two separator answers, and why every count stays
    // at 2.
    const struct
    {
        const char* name;
        std::deque<SeparatorAnswer> answers;
        std::deque<QString> renames;
        QStringList seen; // after the Location prompt
    } cases[] = {
        {"separator prompt", {ignore}, {}, {QStringLiteral("separator 2")}},
        {"rename prompt",
         {renameRetry},
         {QStringLiteral("Band - C.mp3")},
         {QStringLiteral("separator 2"), QStringLiteral("input 2")}},
        {"message of a failed rename",
         {renameRetry, ignore},
         {QStringLiteral("taken.mp3")},
         {QStringLiteral("separator 2"), QStringLiteral("input 2"), QStringLiteral("message 2"),
          QStringLiteral("separator 2")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        CommitWatch watch(prompts, catalogueFile());
        separator.answers = c.answers;
        prompts.inputs = c.renames;
        importAll(watch);
        // At the Location prompt nothing is posted yet, hence "input 0" ahead of each case's own
        // list.
        EXPECT_EQ(watch.seen, QStringList{QStringLiteral("input 0")} + c.seen);
        // The table's own count would include rows not yet committed, so equal counts mean that
        // the end of the run left none behind.
        EXPECT_EQ(committedRecords(catalogueFile()), catalogue.tMp3->recordCount());
        // startAfresh writes c.mp3 anew but does not remove the name it was given by the rename
        // case.
        QFile::remove(path(QStringLiteral("Band - C.mp3")));
    }
}

TEST_F(ImportGroupsTest, WhatWasPostedIsCommittedAtAnErrorAndAtAbort)
{
    const struct
    {
        const char* name;
        // Left empty in the last case, which the hook checks before calling; there the run ends
        // through the separator answer instead.
        std::function<void(Table&)> afterSecondPost;
        bool throws;
    } cases[] = {
        {"error", [](Table&) { throw TableError(QStringLiteral("disk gone")); }, true},
        {"abort", [](Table&) { throw AbortError(); }, true},
        {"abort at the separator prompt", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        CommitWatch watch(prompts, catalogueFile());
        int posts = 0;
        // Runs after each post, so a throw at the second leaves two records posted. It holds
        // references to this pass's locals and must be cleared before they go.
        catalogue.tMp3->afterPost = [&](Table& t) {
            if (++posts == 2 && c.afterSecondPost)
                c.afterSecondPost(t);
        };
        // Only the last case gets as far as this answer: the other two throw at the second post,
        // before c.mp3 is reached.
        separator.answers = {SeparatorAnswer{3, QStringLiteral("[None]"), 0}};
        bool threw = false;
        try {
            importAll(watch);
        } catch (const Error&) {
            threw = true;
        }
        catalogue.tMp3->afterPost = nullptr;
        EXPECT_EQ(threw, c.throws);
        EXPECT_EQ(committedRecords(catalogueFile()), 2);
        // Group mode must be off again even when the run was left by an exception, or later posts
        // to this table would still be grouped.
        EXPECT_FALSE(catalogue.tMp3->groupOpen());
        EXPECT_FALSE(catalogue.tMp3->postGroupsOn());
    }
}

} // namespace
