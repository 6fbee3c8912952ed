/*
 * Derives the availability of the file commands from its three arguments alone, without keeping
 * state.
 */
#include "catalogue/filecommands.h"

namespace vantuna {

FileCommandStates fileCommandRules(qsizetype selected, const QString& mask, bool cdRom)
{
    FileCommandStates s;
    s.selectionCommands = selected > 0;
    // The mask must equal Mp3Mask exactly; "*.MP3" or a list of several patterns leaves these
    // commands off.
    s.mp3Commands = s.selectionCommands && mask == Mp3Mask;
    s.writeCommands = s.selectionCommands && !cdRom;
    s.globalRename = !cdRom;
    s.clearCounter = selected == 0;
    return s;
}

const QStringList& cdRomLockedCommands()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QStringList names{QStringLiteral("Rename"), QStringLiteral("Rename1"),
                                   QStringLiteral("ExtendedRename1"),
                                   QStringLiteral("RecursiveRename1"), QStringLiteral("Delete1")};
    return names;
}

} // namespace vantuna
