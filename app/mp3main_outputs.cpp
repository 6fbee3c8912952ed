/*
 * Handles export, import, playing and playlists. The file commands first ask for a file name and
 * stop without effect on the output if the dialog is cancelled; then they pass the catalogue or
 * the selected paths to the function that does the work.
 */
#include "app/mp3main.h"

#include "outputs/asciiexport.h"
#include "outputs/htmlexport.h"
#include "outputs/playlists.h"
#include "outputs/vnt.h"
#include "platform/guards.h"
#include "platform/prompter.h"
#include "platform/widgets/filecontrols.h"

namespace vantuna {

namespace {

QStringList selectedPaths(const FileListBox& list)
{
    QStringList paths;
    for (int row : list.selectedRows())
        paths << list.filePath(row);
    return paths;
}

} // namespace

void Tmp3db::exportVntClick()
{
    if (!SaveVnt.Execute())
        return;
    ExportVnt(catalogue, SaveVnt.FileName);
}

void Tmp3db::importVntClick()
{
    // The open dialog moves the current folder; the file panel's folder stays the one in work.
    CurrentFolderGuard folder;
    // The guard lives until the function ends, so it spans the early returns and the import too.
    if (!OpenVnt.Execute())
        return;
    QString location;
    if (!prompter().inputQuery(QStringLiteral("Location"),
                               QStringLiteral("Enter Location (eg. cd 1; volume 3; drive D)?"),
                               location))
        return;
    ImportVnt(catalogue, OpenVnt.FileName, location);
}

void Tmp3db::exportHtmlClick()
{
    // Cleared first, so cancelling the prompt leaves no earlier location behind.
    // deleteLocationClick uses the same field.
    LocationValue.clear();
    QString location;
    if (!prompter().inputQuery(QStringLiteral("Limit to Location"),
                               QStringLiteral("Location value (leave blank for all):"), location))
        return;
    // Kept even if the save dialog is then cancelled.
    LocationValue = location;
    if (!SaveHtml.Execute())
        return;
    ExportHtml(catalogue, SaveHtml.FileName, LocationValue);
}

void Tmp3db::exportAsciiClick()
{
    if (!SaveASCII.Execute())
        return;
    ExportAscii(catalogue, SaveASCII.FileName);
}

void Tmp3db::playClick()
{
    PlayFiles(selectedPaths(*fileListBox));
}

void Tmp3db::writePlaylistClick()
{
    if (!SavePL.Execute())
        return;
    // Any filter other than the Pls one writes M3u.
    WritePlaylist(SavePL.FileName,
                  SavePL.FilterIndex == int(PlaylistType::Pls) ? PlaylistType::Pls
                                                               : PlaylistType::M3u,
                  selectedPaths(*fileListBox));
}

} // namespace vantuna
