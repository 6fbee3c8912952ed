#pragma once

#include <QString>

namespace vantuna {

// Renames a file without ever replacing another: false when the new name is taken or the
// rename fails. Names are taken relative to the current folder.
bool RenameFileNoReplace(const QString& from, const QString& to);

} // namespace vantuna
