#pragma once

#include <QString>

namespace vantuna {

// Renames or moves a file; never replaces one. False, with nothing changed, when a file of the
// new name exists (also one that appears between a check and the move), when the file is gone,
// or when the system refuses. A new name that differs only in letter case renames the file
// where the file system takes both names as one file, and is refused where another file holds
// the new name. Relative names are taken in the process's current folder.
bool MoveFileNoReplace(const QString& from, const QString& to);

} // namespace vantuna
