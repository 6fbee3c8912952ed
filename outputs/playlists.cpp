/*
 * Turns a list of paths into M3U or PLS lines, writes them to a file and starts playback through
 * the shell. For a list, the file is written and closed before the shell gets its name, so the
 * player finds it complete.
 */
#include "outputs/playlists.h"

#include "outputs/outputfile.h"
#include "platform/programfolder.h"
#include "platform/shell.h"

namespace vantuna {

QString PlaylistExtension(int fileType)
{
    // Any number other than that of Pls gives m3u.
    return fileType == int(PlaylistType::Pls) ? QStringLiteral("pls") : QStringLiteral("m3u");
}

QStringList M3uLines(const QStringList& paths)
{
    return paths;
}

QStringList PlsLines(const QStringList& paths)
{
    QStringList lines{QStringLiteral("[playlist]")};
    // Entries are numbered from 1: two paths give File1= and File2=, then NumberOfEntries=2.
    for (qsizetype k = 0; k < paths.size(); ++k)
        lines << QStringLiteral("File") + QString::number(k + 1) + QLatin1Char('=') + paths.at(k);
    lines << QStringLiteral("NumberOfEntries=%1").arg(paths.size());
    return lines;
}

void WritePlaylist(const QString& file, PlaylistType type, const QStringList& paths)
{
    OutputFile out(file);
    for (const QString& line : type == PlaylistType::Pls ? PlsLines(paths) : M3uLines(paths))
        out.writeLine(line);
    out.close();
}

QString TemporaryPlaylistPath()
{
    return ProgramFolder() + QStringLiteral("$$$PL.m3u");
}

void PlayFiles(const QStringList& paths)
{
    if (paths.size() == 1) {
        ShellOpen(paths.first(), QString(), QString(), SW_SHOW);
        return;
    }
    const QString playlist = TemporaryPlaylistPath();
    WritePlaylist(playlist, PlaylistType::M3u, paths);
    ShellOpen(playlist, QString(), QString(), SW_SHOW);
}

} // namespace vantuna
