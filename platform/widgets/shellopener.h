#pragma once

#include <QString>
#include <QStringList>

namespace vantuna {

// Opens a document through the desktop (its associated program), or starts a program with its
// arguments as a list: no shell ever parses a command line.
void DesktopShellOpen(const QString& file, const QStringList& arguments, const QString& folder,
                      int showMode);

// Makes DesktopShellOpen the opener behind ShellOpen.
void installDesktopShellOpener();

} // namespace vantuna
