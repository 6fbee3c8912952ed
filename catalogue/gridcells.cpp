/*
 * Answers two yes-or-no questions for the grid, taking an empty path or an unreadable frequency as
 * no.
 */
#include "catalogue/gridcells.h"

#include <QFileInfo>

namespace vantuna {

bool FileExistsAtPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

bool IsLowFrequency(const QString& freq)
{
    bool ok = false;
    const int khz = freq.toInt(&ok, 10);
    return ok && khz < 44;
}

} // namespace vantuna
