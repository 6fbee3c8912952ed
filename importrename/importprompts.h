#pragma once

// What an import run asks of the screen, as interfaces that the forms implement and tests
// answer by script.

#include <QString>

#include <cstdint>
#include <optional>

namespace vantuna {

// The separator prompt's answer for one name that no template fits.
struct SeparatorAnswer
{
    // 1 accept as title, 2 ignore, 3 abort, 4 rename and retry; 0 when closed without a button.
    std::uint8_t choice = 0;
    QString artist = QStringLiteral("[None]");
    // 0, or the chosen "Always -->" item plus one.
    std::uint8_t always = 0;
};

class SeparatorPrompt
{
public:
    virtual ~SeparatorPrompt() = default;
    // name is the unmatched name with ".mp3"; folder and scope decide what the folder button
    // offers.
    virtual SeparatorAnswer ask(const QString& name, const QString& folder, std::uint8_t scope) = 0;
};

// The import dialog's answer.
struct ImportDialogAnswer
{
    std::uint8_t mode = 0; // 0 the selection, 1 the folder and all sub-folders
    bool intoCache = false;
    bool tagNames = false;
    bool refreshDuplicates = false;
};

class ImportDialogPrompt
{
public:
    virtual ~ImportDialogPrompt() = default;
    // nullopt when cancelled or closed. selectionAllowed false keeps the dialog on the folder
    // tree.
    virtual std::optional<ImportDialogAnswer> ask(const QString& folder, bool selectionAllowed) = 0;
};

// The selection import needs the file panel's selection; an empty list is no selection.
bool SelectionImportAllowed(qsizetype selectedCount, const QString& mask);

// The file panel as the import drivers see it.
class ImportFilePanel
{
public:
    virtual ~ImportFilePanel() = default;
    // The panel's folder, which is also the process's current folder.
    virtual QString folder() const = 0;
    virtual QString mask() const = 0;
    virtual int count() const = 0;
    virtual QString item(int row) const = 0;
    virtual bool isSelected(int row) const = 0;
    virtual qsizetype selectedCount() const = 0;
    virtual void deselect(int row) = 0;
    // Reads the file list again from the folder.
    virtual void reread() = 0;
    // Puts the panel's folder among the retained folders.
    virtual void rememberFolder() = 0;
    // Files of the folder that match the mask but could not be listed: their names are no
    // valid UTF-8.
    virtual int passedOver() const { return 0; }
};

// The Extended Rename steps that the cache option and Global Rename run in place of the
// import. Filled in by the rename work; without them these modes do nothing.
class RenameSteps
{
public:
    virtual ~RenameSteps() = default;
    // The rename-options dialog: sets RenameConfirmed and RenameOptions of the shared state.
    virtual void ShowRenameOptions() = 0;
    // Over the file panel's selected files (cache mode fills the cache window).
    virtual void ExtendedRename() = 0;
    // One file of the current folder, by name; may set SeparatorChoice to 3 to stop the walk.
    virtual void ExtendedRenameFile(const QString& name) = 0;
    // The memory cache window of this request, shown before the drivers fill it.
    virtual void OpenCacheWindow() = 0;
};

} // namespace vantuna
