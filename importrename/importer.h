#pragma once

#include "importrename/importprompts.h"

#include <QString>

#include <memory>

namespace vantuna {

struct MainState;
class Catalogue;
class Progress;
class Mp3File;

// The file import: one file into the catalogue (ImportFile), the selection and folder-tree
// drivers around it, and the import request that asks for their options first. Works on the
// shared state, the catalogue and the prompter; what it must ask of the screen goes through
// the interfaces it is given.
class Importer
{
public:
    struct Counts
    {
        qint64 seen = 0;     // files handed to ImportFile
        qint64 inserted = 0; // new records
        qint64 refreshed = 0;
        qint64 leftOut() const { return seen - inserted - refreshed; }
    };

    Importer(MainState& state, Catalogue& catalogue, ImportFilePanel& panel,
             SeparatorPrompt& separator, RenameSteps* renameSteps = nullptr);
    ~Importer();

    // The request of the Import command: the dialog, then at most one run.
    void importClick(ImportDialogPrompt& dialog);
    void ImportSelectedFiles();
    // Also the walk of Global Rename, which sets GlobalRenameActive around it.
    void ImportFolderTree();

    // One file of CurrentFolder (only the name part of fileName is used); in a cache import the
    // entry CacheEntryName at CacheEntryPath instead. The outcome is in the table and in
    // SeparatorChoice (3: the caller stops).
    void ImportFile(const QString& fileName);

    // The busy window whose animation the prompts stop; the drivers set their own, a caller of
    // ImportFile (the cache window) may set one. Not owned.
    void setBusyWindow(Progress* busy) { m_busy = busy; }

    const Counts& counts() const { return m_counts; }

    // The Location prompt; OK keeps the answer in LocationValue, false on Cancel.
    bool AskLocation();

private:
    void StoreImportRecord(const QString& artist, const QString& title, Mp3File& file);
    // The artist and title that the tag option would store for the file; false when it has no
    // tag.
    bool TagNames(Mp3File& file, QString& artist, QString& title);
    void StartRun(std::uint8_t scope);
    void AskSeparator();
    // The rename prompt of "&Rename and Retry"; false when cancelled.
    bool RenameAndRetry(const QString& base, const QString& nameAtStart);

    MainState& m_state;
    Catalogue& m_catalogue;
    ImportFilePanel& m_panel;
    SeparatorPrompt& m_separator;
    RenameSteps* m_renameSteps;
    Progress* m_busy = nullptr;
    Counts m_counts;
};

} // namespace vantuna
