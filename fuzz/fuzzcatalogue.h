#pragma once

// One catalogue on disk for all the runs of a target: each run starts from an empty table and
// leaves it empty, so a crash found replays alone.

#include "catalogue/catalogue.h"
#include "platform/errors.h"
#include "platform/programfolder.h"
#include "platform/prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace vantuna::fuzz {

inline void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        __builtin_trap();
    }
}

// Questions get their default answer; messages go nowhere, since bad input may well cause one.
class QuietPrompter final : public Prompter
{
public:
    QString lastMessage;
    MsgButton messageDlg(const QString& message, MsgType, MsgButtons buttons) override
    {
        lastMessage = message;
        return (buttons & mbOK) ? mbOK : (buttons & mbNo) ? mbNo : mbCancel;
    }
    void showMessage(const QString& message) override { lastMessage = message; }
    bool inputQuery(const QString&, const QString&, QString&) override { return false; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&, const QString&) override
    {
        return {};
    }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    void showError(const QString& message) override { lastMessage = message; }
};

struct FuzzCatalogue
{
    QTemporaryDir root;
    QString scratch; // a folder for the run's input files, ending in the separator
    std::unique_ptr<Catalogue> catalogue;
    QuietPrompter prompts;

    FuzzCatalogue()
    {
        check(root.isValid(), "temporary folder");
        qputenv("XDG_DATA_HOME", QFile::encodeName(root.path()));
        scratch = root.path() + QStringLiteral("/input/");
        check(QDir().mkpath(scratch), "scratch folder");
        setPrompter(&prompts);
        catalogue = std::make_unique<Catalogue>(ProgramFolder());
        catalogue->CreateMissingFiles();
        catalogue->OpenTables();
        catalogue->StartUpOrder();
    }

    // Every record of the run stands under location: they all go, and the table must be able
    // to count and take a record afterwards.
    void clear(const QString& location)
    {
        Table& t = *catalogue->tMp3;
        t.checkBrowseMode();
        t.deleteWhereEqual(catalogue->tMp3Where->fieldName(), location);
        check(t.recordCount() == 0, "records left after the run's were deleted");
        check(t.isEmpty(), "table empty");
    }
};

// Built on the first run, after libFuzzer has parsed its own arguments.
inline FuzzCatalogue& fuzzCatalogue()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static FuzzCatalogue catalogue;
    return catalogue;
}

} // namespace vantuna::fuzz
