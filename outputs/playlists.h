#pragma once

#include <QString>
#include <QStringList>

namespace vantuna {

// The save dialog's file types, in its order.
enum class PlaylistType
{
    Pls = 0,
    M3u = 1
};

inline const QString PlaylistFilter = QStringLiteral("PLS Playlist|*.pls|M3U Playlist|*.m3u");
// The extension a name typed without one gets, for the chosen file type.
QString PlaylistExtension(int fileType);

// The lines of a playlist of these full paths, in their order.
QStringList M3uLines(const QStringList& paths);
QStringList PlsLines(const QStringList& paths);

// Creates or empties the file and writes the playlist in the form of the type.
void WritePlaylist(const QString& file, PlaylistType type, const QStringList& paths);

// The playlist that Play hands to the player for several files; erased when the program closes.
QString TemporaryPlaylistPath();

// One file goes straight to the shell; any other number through the temporary playlist.
void PlayFiles(const QStringList& paths);

} // namespace vantuna
