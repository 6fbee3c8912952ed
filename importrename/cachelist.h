#pragma once

#include "importrename/renamerun.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vantuna {

class Catalogue;
struct FileDialog;
struct MainState;
class ImportFilePanel;
class SeparatorPrompt;

// The memory cache of one cache window: per entry the name to import under, the short path of
// the file under its name on disk, its size and its folder, kept together so that the columns
// can never drift apart. Entries stay in the order they were added. The selection is the
// window's, held here while a run works through it.
class CacheList
{
public:
    struct Entry
    {
        CacheEntry file;
        bool selected = false;
    };

    int count() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    const Entry& at(int row) const { return m_entries.at(size_t(row)); }

    void append(const CacheEntry& entry);
    // Only the name changes: the file on disk and the other columns stay as they are.
    void rename(int row, const QString& name);
    // Removes every selected entry; the others keep their order.
    void deleteSelected();

    void select(int row, bool selected) { m_entries.at(size_t(row)).selected = selected; }
    void selectAll();
    int selectedCount() const;

private:
    std::vector<Entry> m_entries;
};

// The text of the cache list export of the selected entries, one line per item, without line
// ends. The names are split by the template list the state last loaded.
QStringList CacheListLines(const CacheList& cache, MainState& state, bool swapArtistTitle);

// "&Export List": the save dialog, then the selected entries written to the chosen file (CR LF
// lines), each deselected. False when the cache is empty or the dialog was cancelled.
bool ExportCacheList(CacheList& cache, MainState& state, Catalogue& catalogue,
                     FileDialog& saveDialog);

struct CacheImportOptions
{
    bool tagNames = false;          // "Get Artist and Title from ID3 Tag"
    bool refreshDuplicates = false; // "Refresh Mp3 (If Duplicate Found)"
};

// "Import": the Location prompt, then every selected entry through the file import under its
// corrected name, each deselected once stored; an abort in the separator prompt stops. The
// grid, the busy window, the cache flag and the current folder are restored however it ends.
// An entry whose file is gone (the medium was taken out) ends the run with an IoError naming
// its folder. False when nothing ran.
bool ImportFromCache(CacheList& cache, const CacheImportOptions& options, MainState& state,
                     Catalogue& catalogue, ImportFilePanel& panel, SeparatorPrompt& separator);

} // namespace vantuna
