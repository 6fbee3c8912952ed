#pragma once

#include "metadata/mainstate.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace vantuna {

class Catalogue;

// What the options dialog starts from: the settings' rename defaults and the template list.
struct RenameDefaults
{
    QString CharactersToRemove; // RenRC
    QString TextCase;           // RenCT: "1", "2" or "3" selects a case
    int TemplateIndex = 0;      // RenT
    QStringList Templates;      // in the one sorted order
};

// What the per-file prompt shows.
struct RenamePromptRequest
{
    bool tagMode = false; // "Update Tag from Name": old and new tag texts instead of names
    QString oldText;      // RenameOldText
    QString newText;      // RenameNewText
    QString tagArtist;    // the artist and title about to be written, tag mode only
    QString tagTitle;
};

enum RenamePromptAnswer : std::uint8_t
{
    PromptNone = 0,
    PromptRename = 1, // "&Rename" or "&Update"
    PromptCancel = 2, // leave this file alone
    PromptAbort = 3   // stop the run
};

struct RenamePromptReply
{
    std::uint8_t result = PromptCancel;
    QString newText;   // the name as edited (rename mode)
    QString tagArtist; // the artist and title as edited (tag mode)
    QString tagTitle;
};

// One entry the cache mode proposes instead of renaming.
struct CacheEntry
{
    QString name; // the proposed name
    QString path; // short path of the file under the name it has on disk
    qint64 size = 0;
    QString folder; // CurrentFolder
};

// The dialogs and the window state a rename run needs; the forms implement it.
class RenameUi
{
public:
    virtual ~RenameUi() = default;
    // The options dialog: the options on OK, nothing on Cancel or the close box.
    virtual std::optional<TRenameOptions> askRenameOptions(const RenameDefaults& defaults) = 0;
    virtual RenamePromptReply askRename(const RenamePromptRequest& request) = 0;
    // "&Undo Rename" follows whether the log holds pairs of the last run not yet replayed.
    virtual void setUndoEnabled(bool enabled) = 0;
    // Cache mode: a new cache window for the current import, which then receives its entries.
    virtual void openCacheWindow() {}
    // Cache mode: the entry goes to the cache window of the current import.
    virtual void addCacheEntry(const CacheEntry& entry) { (void)entry; }
};

// The rename runs over the file panel's selection and, one file at a time, over a folder walk.
class RenameRun
{
public:
    RenameRun(Catalogue& catalogue, MainState& state, RenameUi& ui)
        : m_catalogue(catalogue), m_state(state), m_ui(ui)
    {
    }

    RenameDefaults Defaults() const;

    // F2 and the button with one file: the input box, then one rename, logged.
    void RenameOneFile(const QString& folder, const QString& oldName);

    // Empties the undo log; "&Undo Rename" goes off.
    void ClearUndoRename();

    // The options dialog, then every selected name of folder in list order, until an Abort.
    void ExtendedRename(const QString& folder, const QStringList& selectedNames);

    // The options dialog of a folder-tree run; false when it was cancelled or chose nothing.
    bool AskOptions();
    // Whether the options choose any rule (the prompt alone is none).
    bool OptionsChooseSomething() const;

    // One file of a folder walk in CurrentFolder; an Abort sets SeparatorChoice to 3.
    void ExtendedRenameFile(const QString& name);

    // "Undo Rename": after the confirmation, every pair of the log; the messages say how it went.
    void UndoRename();

private:
    // The step for one file; false when the user chose Abort.
    bool FileStep(const QString& oldName);

    Catalogue& m_catalogue;
    MainState& m_state;
    RenameUi& m_ui;
};

// Looks a file of the current folder up by name as a file search would, any kind of entry
// allowed, into rec (all but its time, which no rename step reads); false when there is none.
bool LookUpFile(const QString& name, TSearchRec& rec);

} // namespace vantuna
