#pragma once

// Which file commands of the main window are available, from the file list's selection, the
// filter's mask and the drive of the current folder.

#include <QString>
#include <QStringList>

namespace vantuna {

// The mask under which the commands that need MP3 files (Tag 2) are available.
inline const QString Mp3Mask = QStringLiteral("*.mp3");

struct FileCommandStates
{
    bool selectionCommands = false; // Tag 1: need a selection
    bool mp3Commands = false;       // Tag 2: need a selection under the MP3 mask
    bool writeCommands = false;     // the commands that change files (see cdRomLockedCommands)
    bool globalRename = false;      // globalRenameEntry: needs no selection, only a writable drive
    bool clearCounter = false;      // selectedCountIndicator is cleared rather than left as it is
};

FileCommandStates fileCommandRules(qsizetype selected, const QString& mask, bool cdRom);

// The object names of the commands that are off on a CD-ROM drive, whatever the selection.
const QStringList& cdRomLockedCommands();

} // namespace vantuna
