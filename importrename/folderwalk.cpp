/*
 * Walks a folder tree depth first and hands each listed name to a callback. The run starts at the
 * current folder, and the recursion makes each folder current, visits its entries and then
 * descends. The shared state tells the callback which folder is in work and brings back the choice
 * that stops the walk. A set of canonical paths keeps links from leading it round in circles.
 */
#include "importrename/folderwalk.h"

#include "catalogue/mainstate.h"
#include "platform/filelisting.h"
#include "platform/guards.h"
#include "platform/progress.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace vantuna {

QString LastFolderName(const QString& path)
{
    if (path.isEmpty())
        return {};
    const qsizetype end = path.size() - 1; // the closing separator
    // For "/music/Pop/" end is 10 and start moves back to 7, so the three characters from 7 are
    // returned.
    qsizetype start = end;
    while (start > 0 && path.at(start - 1) != QLatin1Char('/') &&
           path.at(start - 1) != QDir::separator())
        --start;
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

QStringList ListWalkedEntries(const QString& folder)
{
    QStringList names;
    // Without QDir::System the listing leaves out special files and dangling links.
    QDirIterator it(folder, {QStringLiteral("*.mp3")},
                    QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        names << it.fileName();
    }
    return names;
}

namespace {

QStringList listFolders(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        names << it.fileName();
    }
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
    const QString start = back.folder();
    // The start folder counts as entered too, or a link back to it would walk the tree twice.
    m_entered.insert(QFileInfo(start).canonicalFilePath());
    WalkFolder(start, visit);
}

void FolderWalk::WalkFolder(const QString& folder, const FileAction& visit)
{
    if (stopped())
        return;
    enterFolder(folder);
    m_state.CurrentFolder = WithClosingSeparator(folder);
    m_busy.setLabel(LastFolderName(m_state.CurrentFolder));
    m_busy.keepPainting();
    const QStringList names = ListWalkedEntries(folder);
    for (const QString& name : names) {
        visit(name);
        m_busy.keepPainting();
        if (stopped())
            return;
    }
    // Read only after the visits, so a folder renamed by one is found under its new name. A folder
    // ending in ".mp3" is both visited and entered.
    for (const QString& name : listFolders(folder)) {
        if (stopped())
            return;
        const QString sub = joinPath(folder, name);
        const QString canonical = QFileInfo(sub).canonicalFilePath();
        // The canonical path is empty when the folder no longer exists.
        if (canonical.isEmpty() || m_entered.contains(canonical))
            continue;
        m_entered.insert(canonical);
        WalkFolder(sub, visit);
        // The recursion leaves the sub-folder as the current one, so both the process and the
        // state return to this folder.
        enterFolder(folder);
        m_state.CurrentFolder = WithClosingSeparator(folder);
    }
}

} // namespace vantuna
