/*
 * Walks a folder tree depth-first and hands each matching entry to the caller's action, with the
 * folder in work as the current folder. run() clears the counts and the set of entered folders,
 * then WalkFolder() calls itself for the sub-folders. The set of canonical paths keeps links from
 * causing endless recursion. Names and folders that were passed over are only counted on the way;
 * ReportPassedOver() turns such counts into one message.
 */
#include "importrename/folderwalk.h"

#include "metadata/mainstate.h"
#include "platform/filelisting.h"
#include "platform/guards.h"
#include "platform/progress.h"
#include "platform/prompter.h"

#include <QDir>
#include <QFileInfo>

namespace vantuna {

QString LastFolderName(const QString& path)
{
    if (path.isEmpty())
        return {};
    const qsizetype end = path.size() - 1; // the closing separator
    // For "/music/Pop/" end is 10 and start moves back to 7, just behind the separator at 6, so
    // three characters are taken: "Pop".
    qsizetype start = end;
    while (start > 0 && path.at(start - 1) != QLatin1Char('/') &&
           path.at(start - 1) != QDir::separator())
        --start;
    // Nothing stands before the closing separator: "/" comes back whole, "//" gives "/".
    if (start == end)
        return end == 0 ? path : path.left(end); // a root
    return path.mid(start, end - start);
}

QString WithClosingSeparator(const QString& folder)
{
    QString native = QDir::toNativeSeparators(folder);
    if (!native.endsWith(QDir::separator()))
        native += QDir::separator();
    return native;
}

QStringList ListWalkedEntries(const FolderContents& contents, bool danglingLinks, int* passedOver)
{
    QStringList names;
    for (const FolderEntry& e : contents.entries)
        if ((e.kind == EntryKind::File || e.kind == EntryKind::Folder ||
             (danglingLinks && e.kind == EntryKind::Dangling)) &&
            HasMp3Extension(QStringView(e.name)))
            names << e.name;
    if (passedOver) {
        *passedOver = 0;
        // An undecodable folder counts even without the extension, because the walk would have
        // gone down into it.
        for (const auto& [raw, kind] : contents.undecodable)
            if (kind == EntryKind::Folder || (kind != EntryKind::Special && HasMp3Extension(raw)))
                ++*passedOver;
    }
    return names;
}

namespace {

QStringList listFolders(const QString& folder)
{
    QStringList names;
    for (const FolderEntry& e : ReadFolder(folder).entries)
        if (e.kind == EntryKind::Folder)
            names << e.name;
    return names;
}

} // namespace

bool FolderWalk::stopped() const
{
    return m_state.SeparatorChoice == 3;
}

void FolderWalk::run(const FileAction& visit)
{
    CurrentFolderGuard back;
    m_entered.clear();
    m_passedOver = 0;
    m_firstPassedOverFolder.clear();
    m_refusedFolders = 0;
    m_firstRefusedFolder.clear();
    const QString start = back.folder();
    // The start folder counts as entered from the beginning, so a link below that leads back to it
    // is skipped.
    m_entered.insert(QFileInfo(start).canonicalFilePath());
    if (stopped())
        return;
    enterFolder(start);
    WalkFolder(start, visit);
}

void FolderWalk::refused(const QString& folder)
{
    if (m_refusedFolders++ == 0)
        m_firstRefusedFolder = WithClosingSeparator(folder);
}

// folder is the current folder.
void FolderWalk::WalkFolder(const QString& folder, const FileAction& visit)
{
    m_state.CurrentFolder = WithClosingSeparator(folder);
    m_busy.setLabel(LastFolderName(m_state.CurrentFolder));
    m_busy.keepPainting();
    const FolderContents contents = ReadFolder(folder);
    // The folder could be entered but not read; returning lets the caller's loop go on with the
    // next sub-folder.
    if (contents.refused) {
        refused(folder);
        return;
    }
    int passedOver = 0;
    const QStringList names = ListWalkedEntries(contents, m_danglingLinks, &passedOver);
    // Must be tested before the sum grows: the total is still 0 only until the first folder with
    // such a name is found.
    if (passedOver > 0 && m_passedOver == 0)
        m_firstPassedOverFolder = m_state.CurrentFolder;
    m_passedOver += passedOver;
    for (const QString& name : names) {
        visit(name);
        m_busy.keepPainting();
        if (stopped())
            return;
    }
    // The folder is read again after the visits, so sub-folders that a visit renamed are found
    // under their new names.
    for (const QString& name : listFolders(folder)) {
        if (stopped())
            return;
        const QString sub = joinPath(folder, name);
        const QString canonical = QFileInfo(sub).canonicalFilePath();
        // canonicalFilePath() is empty when the path no longer resolves, so such an entry is
        // skipped as well.
        if (canonical.isEmpty() || m_entered.contains(canonical))
            continue;
        // Entered in the set before the attempt, so a refused folder is neither tried nor counted
        // again through a second link.
        m_entered.insert(canonical);
        // Only this folder is lost, not the rest of the tree.
        if (!enterFolderUnlessRefused(sub)) {
            refused(sub);
            continue;
        }
        WalkFolder(sub, visit);
        // The recursion returns with both the current folder and CurrentFolder at sub; the two are
        // set back together.
        enterFolder(folder);
        m_state.CurrentFolder = WithClosingSeparator(folder);
    }
}

void ReportPassedOver(int n, const QString& firstFolder, int refusedFolders,
                      const QString& firstRefusedFolder)
{
    QStringList lines;
    if (n > 0) {
        const QString folder = WithClosingSeparator(firstFolder);
        // The folder is filled in last, so a "%1" within its name is not taken for a place marker.
        lines << (n == 1 ? QStringLiteral("1 name that is not valid UTF-8 was passed over, in %1")
                               .arg(folder)
                         : QStringLiteral("%1 names that are not valid UTF-8 were passed over, "
                                          "the first in %2")
                               .arg(n)
                               .arg(folder));
    }
    if (refusedFolders > 0) {
        const QString folder = WithClosingSeparator(firstRefusedFolder);
        lines << (refusedFolders == 1
                      ? QStringLiteral("1 folder that cannot be opened (access denied) was "
                                       "passed over: %1")
                            .arg(folder)
                      : QStringLiteral("%1 folders that cannot be opened (access denied) were "
                                       "passed over, the first is %2")
                            .arg(refusedFolders)
                            .arg(folder));
    }
    if (!lines.isEmpty())
        prompter().messageDlg(lines.join(u'\n'), MsgType::Warning, mbOK);
}

} // namespace vantuna
