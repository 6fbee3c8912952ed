#include "importrename/renamerun.h"

#include "catalogue/catalogue.h"
#include "importrename/newname.h"
#include "importrename/undolog.h"
#include "metadata/id3tag.h"
#include "platform/filemove.h"
#include "platform/prompter.h"
#include "platform/shell.h"
#include "platform/text.h"

#include <QDir>
#include <QFileInfo>

#include <system_error>

namespace vantuna {

namespace {

QString withSeparator(const QString& folder)
{
    if (folder.endsWith(QDir::separator()) || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QDir::separator();
}

// A typed name without a folder is taken in the folder; one with a folder moves the file.
QString resolvedPath(const QString& folder, const QString& name)
{
    // With the folder /music/, "a.mp3" gives /music/a.mp3 and "sub/a.mp3" gives /music/sub/a.mp3,
    // while an absolute name is kept whole because filePath ignores the folder for it.
    return QDir::toNativeSeparators(QDir(folder).filePath(name));
}

QString tagField(const QString& text)
{
    return PadText(TrimBlanks(text), 1, 30, QStringLiteral(" "));
}

} // namespace

bool LookUpFile(const QString& name, TSearchRec& rec)
{
    const QFileInfo info(name);
    // Asked first, the link test reads what the others need in one look at the file system.
    if (!info.isSymLink() && !info.exists())
        return false;
    rec.Name = name;
    rec.Size = info.isFile() ? info.size() : 0;
    rec.Attr = info.isDir() ? 0x10 : 0;
    // Asking for the time costs a look at the file and a conversion into local time.
    rec.Time = QDateTime();
    return true;
}

RenameDefaults RenameRun::Defaults() const
{
    RenameDefaults d;
    // Without a setup record the struct's own defaults stand: no characters, no case, template 0.
    // The template list is loaded either way.
    if (m_catalogue.tSetup->active() && !m_catalogue.tSetup->isEmpty()) {
        d.CharactersToRemove = m_catalogue.tSetupRenRC->asString();
        d.TextCase = m_catalogue.tSetupRenCT->asString();
        d.TemplateIndex = m_catalogue.tSetupRenT->asInteger();
    }
    d.Templates = LoadTemplateList(m_catalogue.programFolder());
    return d;
}

void RenameRun::ClearUndoRename()
{
    // Clear runs first: if it raises, undo stays as it was, since the log may still hold pairs.
    UndoLog(m_catalogue).Clear();
    m_ui.setUndoEnabled(false);
}

void RenameRun::RenameOneFile(const QString& folder, const QString& oldName)
{
    m_state.CurrentFolder = withSeparator(folder);
    QString newName = oldName;
    if (!prompter().inputQuery(
            QStringLiteral("Rename"),
            QStringLiteral("Rename ") + oldName.left(30) + QStringLiteral(" to:"), newName))
        return;
    ClearUndoRename();
    const QString from = m_state.CurrentFolder + oldName;
    const QString to = resolvedPath(m_state.CurrentFolder, newName);
    if (!UndoLog(m_catalogue).MoveLogged(from, to)) {
        prompter().messageDlg(QStringLiteral("Could not rename file"), MsgType::Error, mbOK);
        return;
    }
    m_ui.setUndoEnabled(true);
}

bool RenameRun::AskOptions()
{
    // Reset first, so that a cancelled dialog cannot pass on the confirmation of an earlier run.
    // RenameOptions itself keeps its old values then.
    m_state.RenameConfirmed = false;
    if (const std::optional<TRenameOptions> options = m_ui.askRenameOptions(Defaults())) {
        m_state.RenameConfirmed = true;
        m_state.RenameOptions = *options;
    }
    return m_state.RenameConfirmed && OptionsChooseSomething();
}

bool RenameRun::OptionsChooseSomething() const
{
    const TRenameOptions& o = m_state.RenameOptions;
    // A TagMode of 255 counts as no tag rule chosen.
    return o.FindReplace || o.RemoveCharacters || o.ChangeText || o.TagMode != 255;
}

void RenameRun::ExtendedRename(const QString& folder, const QStringList& selectedNames)
{
    if (!AskOptions())
        return;
    m_state.CurrentFolder = withSeparator(folder);
    ClearUndoRename();
    const UndoRunGuard pairs(m_catalogue);
    m_state.LoadTemplateList(m_catalogue.programFolder());
    for (const QString& name : selectedNames)
        if (!FileStep(name))
            return;
}

void RenameRun::ExtendedRenameFile(const QString& name)
{
    // The undo log is not cleared here, so the pairs of one walk add up across its calls.
    m_state.LoadTemplateList(m_catalogue.programFolder());
    if (!FileStep(name))
        m_state.SeparatorChoice = 3;
}

bool RenameRun::FileStep(const QString& oldName)
{
    MainState& s = m_state;
    const bool tagMode = s.RenameOptions.TagMode == 1;
    QString newName = oldName;
    if (!LookUpFile(s.CurrentFolder + oldName, s.CurrentFile))
        return true;
    // The tag routines open CurrentFile in the current folder, which the runs keep at
    // CurrentFolder; the lookup above took the whole path.
    s.CurrentFile.Name = oldName;
    BuildNewName(newName, s, m_catalogue.SwapArtistTitle());
    // A name built from tag or template text that names no file of the folder is not used.
    bool usable = UsableFileName(newName);

    if (tagMode) {
        QString base = newName;
        base.chop(4);
        QString artist;
        QString title = base;
        if (s.MatchTemplate(base, m_catalogue.SwapArtistTitle())) {
            artist = s.ParsedArtist;
            title = s.ParsedTitle;
        }
        SetTagText(s.TagBuffer, TagField::Artist, artist.left(30));
        SetTagText(s.TagBuffer, TagField::Title, title.left(30));
    }

    s.RenamePromptResult = PromptNone;
    if (s.RenameOptions.PromptBeforeRename) {
        if (!tagMode) {
            s.RenameOldText = oldName;
            s.RenameNewText = newName;
        }
        RenamePromptRequest request;
        request.tagMode = tagMode;
        request.oldText = s.RenameOldText;
        request.newText = s.RenameNewText;
        request.tagArtist = TagText(s.TagBuffer, TagField::Artist);
        request.tagTitle = TagText(s.TagBuffer, TagField::Title);
        Table::endOpenGroups(); // nothing waits uncommitted or locked behind the prompt
        const RenamePromptReply reply = m_ui.askRename(request);
        s.RenamePromptResult = reply.result;
        // The edits reach the buffer or the text whatever the answer; the step decides below.
        if (tagMode) {
            SetTagText(s.TagBuffer, TagField::Artist, tagField(reply.tagArtist));
            SetTagText(s.TagBuffer, TagField::Title, tagField(reply.tagTitle));
        } else {
            s.RenameNewText = reply.newText;
        }
        if (s.RenamePromptResult == PromptRename) {
            newName = s.RenameNewText;
            // What the user typed is taken as typed.
            usable = !newName.isEmpty();
        }
        if (s.RenamePromptResult == PromptAbort)
            return false;
    }

    if (s.ImportIntoCache) {
        // Cancel keeps the file out of the cache.
        if (s.RenamePromptResult == PromptCancel)
            return true;
        CacheEntry entry;
        entry.name = usable ? newName : oldName;
        entry.path = ShortPathName(s.CurrentFolder + oldName);
        entry.size = s.CurrentFile.Size;
        entry.folder = s.CurrentFolder;
        m_ui.addCacheEntry(entry);
        return true;
    }
    if (s.RenamePromptResult == PromptCancel)
        return true;
    if (tagMode) {
        s.WriteTag();
        return true;
    }
    if (!usable)
        return true;
    const QString from = s.CurrentFolder + oldName;
    const QString to = resolvedPath(s.CurrentFolder, newName);
    if (UndoLog(m_catalogue).MoveLogged(from, to))
        m_ui.setUndoEnabled(true);
    return true;
}

void RenameRun::UndoRename()
{
    if (prompter().messageDlg(QStringLiteral("Undo last Rename?"), MsgType::Warning,
                              mbYes | mbNo) != mbYes)
        return;
    const UndoLog::UndoResult result = UndoLog(m_catalogue).Undo();
    if (result.failed > 0)
        prompter().messageDlg(QStringLiteral("Undo not complete: Item(s) could not be renamed"),
                              MsgType::Warning, mbOK);
    else
        prompter().messageDlg(QStringLiteral("Undo completed successfully"), MsgType::Information,
                              mbOK);
    // Undo is offered once, whether or not all pairs succeeded; the log keeps its records until
    // the next Clear.
    m_ui.setUndoEnabled(false);
}

} // namespace vantuna
