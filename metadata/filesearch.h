#pragma once

#include "metadata/mp3types.h"

#include <QString>

namespace vantuna {

// A first-match search for name, relative to the current folder, with hidden, read-only and
// system files allowed; on a match found holds the file's bare name, size, attributes and time.
// A folder, pipe, socket or device of that name is no match.
bool SearchFile(const QString& name, TSearchRec& found);

} // namespace vantuna
