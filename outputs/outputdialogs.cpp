/*
 * Describes open and save dialogs as plain data and runs them through the prompter. The functions
 * at the end fill in the texts and extensions; Execute picks the prompter call from them and keeps
 * the accepted name, which it passes along again at the next use.
 */
#include "outputs/outputdialogs.h"

#include "outputs/playlists.h"
#include "platform/prompter.h"

namespace vantuna {

bool FileDialog::Execute()
{
    QString chosen;
    if (kind == Kind::Open)
        chosen = prompter().openFile(Title, Filter, FileName);
    else if (!TypeExtensions.isEmpty())
        chosen = prompter().saveFileOfType(Title, Filter, TypeExtensions, FilterIndex, FileName);
    else
        chosen = prompter().saveFile(Title, Filter, DefaultExt, FileName);
    if (chosen.isEmpty())
        return false;
    FileName = chosen;
    return true;
}

namespace {

FileDialog dialog(FileDialog::Kind kind, const QString& title, const QString& filter,
                  const QString& defaultExt, const QStringList& typeExtensions = {})
{
    FileDialog d;
    d.kind = kind;
    d.Title = title;
    d.Filter = filter;
    d.DefaultExt = defaultExt;
    d.TypeExtensions = typeExtensions;
    return d;
}

} // namespace

FileDialog SaveVntDialog()
{
    return dialog(FileDialog::Kind::Save, QStringLiteral("Export vnt"),
                  QStringLiteral("Vantuna File|*.vnt"), QStringLiteral("vnt"));
}

FileDialog OpenVntDialog()
{
    return dialog(FileDialog::Kind::Open, QStringLiteral("Import vnt"),
                  QStringLiteral("Vantuna File|*.vnt"), QStringLiteral("vnt"));
}

FileDialog SaveHtmlDialog()
{
    return dialog(FileDialog::Kind::Save, QStringLiteral("Save HTML"),
                  QStringLiteral("HTML Files|*.htm"), QStringLiteral("htm"));
}

FileDialog SaveASCIIDialog()
{
    // TypeExtensions stays empty, so Execute passes txt as the one default extension for both file
    // types.
    return dialog(FileDialog::Kind::Save, QStringLiteral("Save ASCII"),
                  QStringLiteral("ASCII Text Files|*.txt|All Files|*.*"), QStringLiteral("txt"));
}

FileDialog SavePLDialog()
{
    // The extensions must stand in the order of the filter, pls before m3u, because they are
    // matched to the chosen type by position. As the list is not empty, Execute uses it and leaves
    // DefaultExt aside.
    const QString pls = PlaylistExtension(int(PlaylistType::Pls));
    return dialog(FileDialog::Kind::Save, QStringLiteral("Save Playlist"), PlaylistFilter, pls,
                  {pls, PlaylistExtension(int(PlaylistType::M3u))});
}

} // namespace vantuna
