#pragma once

#include <QString>

namespace vantuna {

// The grid's own marks on a record.

// The ":)" column shows the smiley when a file (not a folder) exists at the record's Path; the
// smiley also says that a double-click will play it.
bool FileExistsAtPath(const QString& path);

// A Freq cell is drawn on red when its text reads as a whole number below 44 (kHz); an empty
// or other text is drawn as usual.
bool IsLowFrequency(const QString& freq);

} // namespace vantuna
