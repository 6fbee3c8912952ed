/*
 * Asks for the application data folder to be created with its parents, and ends its path so that
 * file names can be appended directly.
 */
#include "platform/programfolder.h"

#include <QDir>
#include <QStandardPaths>

namespace vantuna {

QString ProgramFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    folder = QDir::toNativeSeparators(folder);
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}

} // namespace vantuna
