#include "platform/widgets/shellopener.h"

#include "platform/shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace vantuna {

void DesktopShellOpen(const QString& file, const QStringList& arguments, const QString& folder, int)
{
    if (file.isEmpty())
        return;
    const QString path = QFileInfo(file).absoluteFilePath();
    // Only a call with arguments starts a program: on file systems that mark every file
    // executable, a document must still open in its player and never run.
    if (arguments.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    else
        QProcess::startDetached(path, arguments, folder);
}

void installDesktopShellOpener()
{
    setShellOpener(&DesktopShellOpen);
}

} // namespace vantuna
