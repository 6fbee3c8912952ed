#pragma once

#include <QString>

namespace vantuna {

// The folder of the program's own files and tables, ending in the separator; created on demand.
QString ProgramFolder();

} // namespace vantuna
