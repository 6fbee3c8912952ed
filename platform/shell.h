#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vantuna {

// The show mode every caller passes: show the window as it opens.
inline constexpr int SW_SHOW = 5;

// The short 8.3 form of a path; the path itself where the system gives none (always on Linux).
QString ShortPathName(const QString& path);

// The file's name as the file manager shows it; the path unchanged when it does not exist.
QString ShellDisplayName(const QString& path);

// True when the process's current folder lies on a mounted optical medium; false when that
// cannot be told.
bool IsCdRomDrive();
// Tests force the answer of IsCdRomDrive; nullopt asks the system again.
void setCdRomOverride(std::optional<bool> answer);

// Opens a document with its associated program, or starts a program with arguments. Nothing is
// reported: a missing file or a type without a program simply opens nothing. An empty folder
// keeps the process's current folder. A bare program name is looked up on PATH.
void ShellOpen(const QString& file, const QString& parameters, const QString& folder, int showMode);
// The same with the arguments already apart, so that no text is ever split or parsed.
void ShellOpen(const QString& file, const QStringList& arguments, const QString& folder,
               int showMode);

// What carries out ShellOpen: the GUI installs the desktop's opener, tests install a recorder.
// Without one installed, nothing opens.
using ShellOpener = std::function<void(const QString& file, const QStringList& arguments,
                                       const QString& folder, int showMode)>;
ShellOpener setShellOpener(ShellOpener opener);

} // namespace vantuna
