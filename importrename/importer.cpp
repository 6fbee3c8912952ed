#include "importrename/importer.h"

#include "catalogue/catalogue.h"
#include "metadata/mainstate.h"
#include "importrename/folderwalk.h"
#include "metadata/genres.h"
#include "metadata/id3tag.h"
#include "metadata/mp3file.h"
#include "platform/filelisting.h"
#include "platform/filemove.h"
#include "platform/guards.h"
#include "platform/progress.h"
#include "platform/prompter.h"
#include "platform/shell.h"
#include "platform/text.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace vantuna {

namespace {

// Must equal, letter for letter, the text that the separator prompt's folder button enters;
// otherwise it would be stored as an artist name.
const QString ParentFolderMarker = QStringLiteral("<Parent Folder>");

// While a prompt of the run waits: what the run posted is committed first, and the busy
// window's animation stops, when there is a busy window.
class PromptPause
{
public:
    explicit PromptPause(Progress* busy) : m_busy(busy)
    {
        Table::endOpenGroups();
        if (m_busy)
            m_busy->pauseAnimation();
    }
    ~PromptPause()
    {
        if (m_busy)
            m_busy->resumeAnimation();
    }
    PromptPause(const PromptPause&) = delete;
    PromptPause& operator=(const PromptPause&) = delete;

private:
    Progress* m_busy;
};

// However a store ends, the table is left browsing in the user's sort order: a record whose
// post failed is dropped, not left half entered in the grid.
class StoreGuard
{
public:
    explicit StoreGuard(Catalogue& catalogue) : m_catalogue(catalogue) {}
    ~StoreGuard()
    {
        Table& t = *m_catalogue.tMp3;
        // An exception that leaves a destructor ends the program, so errors from cancelling or
        // sorting are swallowed here.
        try {
            // A record still open at this point was never posted successfully. After a completed
            // post only the sort order needs restoring.
            if (t.state() == DataSetState::Edit || t.state() == DataSetState::Insert)
                t.cancel();
            m_catalogue.ApplySortOrder();
        } catch (...) {
        }
    }
    StoreGuard(const StoreGuard&) = delete;
    StoreGuard& operator=(const StoreGuard&) = delete;

private:
    Catalogue& m_catalogue;
};

// The busy window of a run, known to the run's prompts while it is open.
class RunBusyWindow
{
public:
    // slot is the importer's m_busy, so PromptPause finds the window of the current run without
    // being told of it.
    RunBusyWindow(Progress*& slot, const QString& caption, BusyClip clip)
        : m_slot(slot), m_window(openProgress(caption, clip))
    {
        m_slot = m_window.get();
    }
    // The body runs before the members are destroyed, so the slot is emptied while the window
    // still exists and never points to a deleted one.
    ~RunBusyWindow() { m_slot = nullptr; }
    RunBusyWindow(const RunBusyWindow&) = delete;
    RunBusyWindow& operator=(const RunBusyWindow&) = delete;
    Progress& window() { return *m_window; }

private:
    Progress*& m_slot;
    std::unique_ptr<Progress> m_window;
};

// ImportIntoCache holds only for the request that set it.
class CacheFlagGuard
{
public:
    explicit CacheFlagGuard(MainState& state) : m_state(state) {}
    ~CacheFlagGuard() { m_state.ImportIntoCache = false; }
    CacheFlagGuard(const CacheFlagGuard&) = delete;
    CacheFlagGuard& operator=(const CacheFlagGuard&) = delete;

private:
    MainState& m_state;
};

// A name typed or listed in folder, as a path that names the file plainly: a name with a
// folder in it ("../x.mp3") leads out of folder.
QString pathIn(const QString& folder, const QString& name)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(folder).filePath(name)));
}

// Where the walk or the selection finds an entry that the readers may be given: a regular file
// (also through a link) or a folder named like one.
bool readableEntry(const QFileInfo& info)
{
    return info.exists() && (info.isFile() || info.isDir());
}

} // namespace

// The mask must be exactly "*.mp3", in small letters: three files selected under "*.*" give false.
// ImportFile cuts four characters off each name as the extension, which this mask makes right.
bool SelectionImportAllowed(qsizetype selectedCount, const QString& mask)
{
    return selectedCount > 0 && mask == QLatin1String("*.mp3");
}

// renameSteps may be null; the cache and rename modes then do no work. The other arguments are
// kept as references and must outlive the importer.
Importer::Importer(MainState& state, Catalogue& catalogue, ImportFilePanel& panel,
                   SeparatorPrompt& separator, RenameSteps* renameSteps)
    : m_state(state), m_catalogue(catalogue), m_panel(panel), m_separator(separator),
      m_renameSteps(renameSteps)
{
}

Importer::~Importer() = default;

void Importer::importClick(ImportDialogPrompt& dialog)
{
    m_state.ImportIntoCache = false;
    m_state.ImportConfirmed = false;
    // Stands before the dialog is asked, so the cache flag is down again after a cancel, a
    // finished run or an exception alike.
    CacheFlagGuard clearCache(m_state);
    const std::optional<ImportDialogAnswer> answer = dialog.ask(
        m_panel.folder(), SelectionImportAllowed(m_panel.selectedCount(), m_panel.mask()));
    if (!answer)
        return;
    m_state.ImportMode = answer->mode;
    m_state.ImportIntoCache = answer->intoCache;
    m_state.ImportTagNames = answer->tagNames;
    m_state.ImportRefreshDuplicates = answer->refreshDuplicates;
    m_state.ImportConfirmed = true;
    // The window has to be open before either driver below starts to fill it.
    if (m_state.ImportIntoCache && m_renameSteps)
        m_renameSteps->OpenCacheWindow();
    if (m_state.ImportMode == 0)
        ImportSelectedFiles();
    else
        ImportFolderTree();
}

// Edits a copy, so Cancel leaves the last location in place for the next time. The location is
// part of the lookup key: the same artist and title under "cd 1" and under "volume 3" are two
// records.
bool Importer::AskLocation()
{
    QString location = m_state.LocationValue;
    if (!prompter().inputQuery(QStringLiteral("Location"),
                               QStringLiteral("Enter Location (eg. cd 1; volume 3; drive D)?"),
                               location))
        return false;
    m_state.LocationValue = location;
    return true;
}

// Must run before the first file. An "Always -->" answer left from an earlier run would otherwise
// decide names in this one without a prompt. Scope 1 is the selection and 2 the folder tree; it
// decides how the parent folder marker is treated.
void Importer::StartRun(std::uint8_t scope)
{
    m_state.SeparatorAlways = 0;
    m_state.SeparatorChoice = 0;
    m_state.ImportScope = scope;
    m_counts = Counts{};
}

void Importer::ImportSelectedFiles()
{
    m_state.CurrentFolder = WithClosingSeparator(m_panel.folder());
    if (m_state.ImportIntoCache) {
        if (m_renameSteps)
            m_renameSteps->ExtendedRename();
        return;
    }
    if (!AskLocation())
        return;
    const int passedOver = m_panel.passedOver();
    {
        ControlsGuard suspended(*m_catalogue.tMp3);
        PostGroupGuard groups(*m_catalogue.tMp3);
        RunBusyWindow busy(m_busy, QStringLiteral("Importing Files..."), BusyClip::CopyFiles);
        StartRun(1);
        for (int row = 0; row < m_panel.count(); ++row) {
            if (m_panel.isSelected(row)) {
                const QFileInfo found(m_state.CurrentFolder + m_panel.item(row));
                if (readableEntry(found))
                    ImportFile(found.fileName());
                m_panel.deselect(row);
            }
            groups.between();
            busy.window().keepPainting();
            if (m_state.SeparatorChoice == 3)
                break;
        }
        groups.finish();
        m_catalogue.tMp3->flushBuffers();
    }
    // The list could not show them, so the selection could not take them. Said once the busy
    // window has gone and the grid shows the run's records.
    ReportPassedOver(passedOver, m_state.CurrentFolder);
    // Files renamed by "&Rename and Retry" show their new names.
    m_panel.reread();
}

void Importer::ImportFolderTree()
{
    const bool renaming = m_state.ImportIntoCache || m_state.GlobalRenameActive;
    if (renaming) {
        m_state.RenameConfirmed = false;
        if (m_renameSteps)
            m_renameSteps->ShowRenameOptions();
        if (!m_state.RenameConfirmed)
            return;
        const TRenameOptions& o = m_state.RenameOptions;
        if (!o.FindReplace && !o.RemoveCharacters && !o.ChangeText && o.TagMode == 255)
            return;
    } else if (!AskLocation()) {
        return;
    }
    const QString caption =
        m_state.ImportIntoCache      ? QStringLiteral("Finding and Importing into Cache...")
        : m_state.GlobalRenameActive ? QStringLiteral("Finding and Renaming Files...")
                                     : QStringLiteral("Finding and Importing Files...");
    int passedOver = 0;
    QString firstPassedOverFolder;
    int refusedFolders = 0;
    QString firstRefusedFolder;
    {
        ControlsGuard suspended(*m_catalogue.tMp3);
        PostGroupGuard groups(*m_catalogue.tMp3);
        RunBusyWindow busy(m_busy, caption, BusyClip::FindFile);
        StartRun(2);
        FolderWalk walk(m_state, busy.window(), !renaming);
        if (renaming) {
            walk.run([this](const QString& name) {
                if (m_renameSteps)
                    m_renameSteps->ExtendedRenameFile(name);
            });
        } else {
            walk.run([this, &groups](const QString& name) {
                ImportFile(name);
                groups.between();
            });
        }
        groups.finish();
        m_catalogue.tMp3->flushBuffers();
        passedOver = walk.passedOver();
        firstPassedOverFolder = walk.firstPassedOverFolder();
        refusedFolders = walk.refusedFolders();
        firstRefusedFolder = walk.firstRefusedFolder();
    }
    // Once the busy window has gone and the grid shows the run's records.
    ReportPassedOver(passedOver, firstPassedOverFolder, refusedFolders, firstRefusedFolder);
}

void Importer::AskSeparator()
{
    PromptPause paused(m_busy);
    const SeparatorAnswer answer =
        m_separator.ask(m_state.CurrentImportName + QStringLiteral(".mp3"), m_state.CurrentFolder,
                        m_state.ImportScope);
    m_state.SeparatorChoice = answer.choice;
    m_state.FallbackArtist = answer.artist;
    m_state.SeparatorAlways = answer.always;
    // ImportFile and the selection loop know the abort only as 3, so closing without a button is
    // mapped to it.
    if (m_state.SeparatorChoice == 0)
        m_state.SeparatorChoice = 3;
}

bool Importer::RenameAndRetry(const QString& base, const QString& nameAtStart)
{
    PromptPause paused(m_busy);
    const QString shown = base + QStringLiteral(".mp3");
    QString typed = shown;
    if (!prompter().inputQuery(
            QStringLiteral("Rename"),
            QStringLiteral("Rename ") + leftChars(shown, 30) + QStringLiteral(" to:"), typed))
        return false;
    if (m_state.ImportingFromCache) {
        m_state.CurrentImportName = typed;
        return true;
    }
    // The file is the one on disk: its extension may be written in capitals, which a file
    // system that tells case apart would not find under ".mp3".
    const QString from = nameAtStart.compare(shown, Qt::CaseInsensitive) == 0 ? nameAtStart : shown;
    if (MoveFileNoReplace(pathIn(m_state.CurrentFolder, from),
                          pathIn(m_state.CurrentFolder, typed))) {
        m_state.CurrentImportName = typed;
    } else {
        prompter().messageDlg(QStringLiteral("Could not rename file"), MsgType::Error, mbOK);
        m_state.CurrentImportName = nameAtStart;
    }
    return true;
}

void Importer::ImportFile(const QString& fileName)
{
    m_panel.rememberFolder();
    m_state.LoadTemplateList(m_catalogue.programFolder());
    ++m_counts.seen;

    if (m_state.ImportingFromCache) {
        enterFolder(QFileInfo(m_state.CacheEntryPath).path());
        m_state.CurrentFolder = WithClosingSeparator(QDir::currentPath());
        m_state.CurrentImportName = m_state.CacheEntryName;
    } else {
        // Read, renamed and stored by whole paths: the folder need not be the current one.
        m_state.CurrentImportName = QFileInfo(fileName).fileName();
    }

    const bool swap = m_catalogue.SwapArtistTitle();
    QString artist;
    QString title;
    QString nameAtStart;
    for (;;) {
        if (m_state.SeparatorAlways == 0)
            m_state.SeparatorChoice = 0;
        nameAtStart = m_state.CurrentImportName;
        m_state.CurrentImportName.chop(4);
        const QString base = m_state.CurrentImportName;
        artist.clear();
        title.clear();
        if (m_state.MatchTemplate(base, swap)) {
            artist = m_state.ParsedArtist;
            title = m_state.ParsedTitle;
            break;
        }
        title = base;
        if (m_state.SeparatorAlways == 0)
            AskSeparator();
        if (m_state.SeparatorChoice == 1)
            break;
        if (m_state.SeparatorChoice != 4) {
            artist.clear();
            title.clear();
            break;
        }
        if (!RenameAndRetry(base, nameAtStart)) {
            m_state.SeparatorChoice = 2;
            artist.clear();
            title.clear();
            break;
        }
    }
    if (artist.isEmpty() && title.isEmpty())
        return;

    const QString path = m_state.ImportingFromCache ? m_state.CacheEntryPath
                                                    : pathIn(m_state.CurrentFolder, nameAtStart);
    // Opened once, when first needed: a duplicate that is left alone is not read at all.
    std::optional<Mp3File> file;
    const auto opened = [&file, &path]() -> Mp3File& {
        if (!file)
            file.emplace(path);
        return *file;
    };
    StoreGuard restore(m_catalogue);
    Table& t = *m_catalogue.tMp3;
    t.setIndexName(QString());
    if (artist.isEmpty()) {
        artist = m_state.FallbackArtist;
        if (m_state.ImportScope == 2 && artist == ParentFolderMarker)
            artist = LastFolderName(m_state.CurrentFolder);
    }
    // Compared as they would be stored: an uncut long text would never find its own record and
    // the unique key would then refuse the insert.
    m_state.ImportNewRecord = false;
    const QVariantList key{leftChars(title, m_catalogue.tMp3Title->size()),
                           leftChars(artist, m_catalogue.tMp3Artist->size()),
                           leftChars(m_state.LocationValue, m_catalogue.tMp3Where->size())};
    static const QStringList keyFields{QStringLiteral("title"), QStringLiteral("artist"),
                                       QStringLiteral("where")};
    bool found = t.locate(keyFields, key, loCaseInsensitive);
    if (!found && m_state.ImportTagNames) {
        // The record may stand under the tag's names, which the store puts in place of the
        // name's: inserting again would only be refused by the unique key.
        QString tagArtist = artist;
        QString tagTitle = title;
        if (TagNames(opened(), tagArtist, tagTitle) && (tagArtist != artist || tagTitle != title))
            found = t.locate(keyFields,
                             {leftChars(tagTitle, m_catalogue.tMp3Title->size()),
                              leftChars(tagArtist, m_catalogue.tMp3Artist->size()), key.at(2)},
                             loCaseInsensitive);
    }
    if (!found) {
        m_state.ImportNewRecord = true;
        StoreImportRecord(artist, title, opened());
        ++m_counts.inserted;
    } else if (m_state.ImportRefreshDuplicates) {
        StoreImportRecord(artist, title, opened());
        ++m_counts.refreshed;
    }
}

bool Importer::TagNames(Mp3File& file, QString& artist, QString& title)
{
    if (!file.file().found() || !ReadTag(file, m_state.TagBuffer))
        return false;
    const QString tagArtist = TagText(m_state.TagBuffer, TagField::Artist);
    const QString tagTitle = TagText(m_state.TagBuffer, TagField::Title);
    if (!tagArtist.isEmpty())
        artist = tagArtist;
    if (!tagTitle.isEmpty())
        title = tagTitle;
    return true;
}

void Importer::StoreImportRecord(const QString& artist, const QString& title, Mp3File& file)
{
    Catalogue& c = m_catalogue;
    Table& t = *c.tMp3;
    if (m_state.ImportNewRecord)
        t.insert();
    else
        t.edit();
    c.tMp3Artist->setAsString(artist);
    c.tMp3Title->setAsString(title);
    c.tMp3Where->setAsString(m_state.LocationValue);

    const QString& path = file.file().path();
    if (file.file().found()) {
        // The whole path: whoever reads CurrentFile next reads this file, wherever it is.
        TSearchRec& found = m_state.CurrentFile;
        found.Name = path;
        found.Size = file.size();
        found.Time = QDateTime();
        c.tMp3Size->setAsFloat(double(found.Size));
        if (ReadTag(file, m_state.TagBuffer)) {
            const TTagBuffer& tag = m_state.TagBuffer;
            if (m_state.ImportTagNames) {
                const QString tagArtist = TagText(tag, TagField::Artist);
                const QString tagTitle = TagText(tag, TagField::Title);
                if (!tagArtist.isEmpty())
                    c.tMp3Artist->setAsString(tagArtist);
                if (!tagTitle.isEmpty())
                    c.tMp3Title->setAsString(tagTitle);
            }
            c.tMp3Album->setAsString(TagText(tag, TagField::Album));
            c.tMp3Year->setAsString(TagText(tag, TagField::Year));
            c.tMp3Comment->setAsString(TagText(tag, TagField::Comment));
            if (tag.Genre() < GenreCount)
                c.tMp3Genre->setAsString(GenreNames[tag.Genre()]);
        }
        if (ReadMpegHeader(file, m_state.MpegHeaderInfo)) {
            const TMpegHeaderInfo& h = m_state.MpegHeaderInfo;
            const QString blank = QStringLiteral(" ");
            c.tMp3Time->setAsString(PadText(h.Minutes + u':' + h.Seconds, 2, 8, blank));
            c.tMp3Freq->setAsString(QString::number(FrequencyTable[h.IdBit][h.FreqIndex] / 1000));
            c.tMp3Bitrate->setAsString(
                PadText(QString::number(ShownBitrate(h) / 1000), 2, 3, blank));
        }
    }
    c.tMp3Path->setAsString(m_state.ImportingFromCache ? m_state.CacheEntryPath
                                                       : ShortPathName(path));
    t.post();
}

} // namespace vantuna
