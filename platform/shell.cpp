#include "platform/shell.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace vantuna {

namespace {

std::optional<bool> g_cdRomOverride;
ShellOpener g_opener;

// A bare name (no folder part) is a program on PATH, as a shell would find it; a name that is on
// no PATH folder, and any name with a folder part, is left as given.
QString findProgram(const QString& file)
{
    if (file.isEmpty() || QFileInfo(file).fileName() != file)
        return file;
    const QString found = QStandardPaths::findExecutable(file);
    return found.isEmpty() ? file : found;
}

} // namespace

QString ShortPathName(const QString& path)
{
#ifdef Q_OS_WIN
    const std::wstring longPath = QDir::toNativeSeparators(path).toStdWString();
    const DWORD needed = GetShortPathNameW(longPath.c_str(), nullptr, 0);
    if (needed == 0)
        return path;
    std::wstring shortPath(needed, L'\0');
    const DWORD written = GetShortPathNameW(longPath.c_str(), shortPath.data(), needed);
    if (written == 0 || written >= needed)
        return path;
    shortPath.resize(written);
    return QString::fromStdWString(shortPath);
#else
    return path;
#endif
}

QString ShellDisplayName(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return path;
    // A root has no name of its own: the path is what the file manager shows for it.
    const QString name = QFileInfo(QDir::cleanPath(info.absoluteFilePath())).fileName();
    return name.isEmpty() ? path : name;
}

bool IsCdRomDrive()
{
    if (g_cdRomOverride)
        return *g_cdRomOverride;
#ifdef Q_OS_WIN
    return GetDriveTypeW(nullptr) == DRIVE_CDROM;
#else
    const QStorageInfo volume(QDir::currentPath());
    if (!volume.isValid())
        return false;
    const QByteArray type = volume.fileSystemType().toLower();
    if (type == "iso9660" || type == "udf")
        return true;
    return volume.device().startsWith("/dev/sr");
#endif
}

void setCdRomOverride(std::optional<bool> answer)
{
    g_cdRomOverride = answer;
}

void ShellOpen(const QString& file, const QString& parameters, const QString& folder, int showMode)
{
    // Quotes group an argument; nothing is expanded or substituted, as no shell is involved.
    ShellOpen(file, QProcess::splitCommand(parameters), folder, showMode);
}

void ShellOpen(const QString& file, const QStringList& arguments, const QString& folder,
               int showMode)
{
    if (g_opener)
        g_opener(findProgram(file), arguments, folder, showMode);
}

ShellOpener setShellOpener(ShellOpener opener)
{
    ShellOpener previous = std::move(g_opener);
    g_opener = std::move(opener);
    return previous;
}

} // namespace vantuna
