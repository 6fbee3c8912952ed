#include "metadata/filesearch.h"

#include <QFileInfo>

namespace vantuna {

namespace {

// The old attribute bits, as far as this system has them.
constexpr int faReadOnly = 0x01;
constexpr int faHidden = 0x02;

} // namespace

bool SearchFile(const QString& name, TSearchRec& found)
{
    if (name.isEmpty())
        return false;
    const QFileInfo info(name);
    // Only a regular file: reading a pipe or a device would block or never end.
    if (!info.isFile())
        return false;
    found.Name = info.fileName();
    found.Size = info.size();
    found.Attr = (info.isWritable() ? 0 : faReadOnly) | (info.isHidden() ? faHidden : 0);
    found.Time = info.lastModified();
    return true;
}

} // namespace vantuna
