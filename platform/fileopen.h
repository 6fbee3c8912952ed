#pragma once

#include <QFile>
#include <QString>

namespace vantuna {

// Opens file (unbuffered) the way the MP3 readers and the tag writer need: a pipe or device
// that slipped past the listing must not hang the run, so the file is looked at without
// waiting first and only a regular file is opened; a folder, pipe, socket or device is refused.
// Returns the reason of a failure, empty on success.
QString openWithoutBlocking(QFile& file, QIODevice::OpenMode mode);

} // namespace vantuna
