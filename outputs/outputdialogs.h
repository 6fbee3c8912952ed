#pragma once

#include <QString>
#include <QStringList>

namespace vantuna {

// A file dialog of the main window, shown through the prompter: its texts, and what it keeps
// from one use to the next (the file chosen last and the file type).
struct FileDialog
{
    enum class Kind
    {
        Open,
        Save
    };
    Kind kind = Kind::Save;
    QString Title;
    QString Filter;
    QString DefaultExt;
    // Where the default extension follows the chosen file type: one per type, in filter order.
    QStringList TypeExtensions;
    int FilterIndex = 0;
    QString FileName;

    // False when the user cancels; FileName then stays as it was.
    bool Execute();
};

FileDialog SaveVntDialog();
FileDialog OpenVntDialog();
FileDialog SaveHtmlDialog();
FileDialog SaveASCIIDialog();
FileDialog SavePLDialog();

} // namespace vantuna
