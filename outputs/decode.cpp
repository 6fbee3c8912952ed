/*
 * Starts an outside decoder for the selected files. DecodeSelection checks the decoder setting,
 * asks for the target folder, and then has DecoderCommandLine build the arguments that ShellOpen
 * receives for each name. The process's current folder is shared state here: it is switched twice
 * per file, because building the command and starting the decoder need different folders.
 */
#include "outputs/decode.h"

#include "catalogue/catalogue.h"
#include "metadata/mainstate.h"
#include "platform/filelisting.h"
#include "platform/prompter.h"
#include "platform/shell.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace vantuna {

QString DecoderFolder(const QString& decoder)
{
    return QDir::toNativeSeparators(QFileInfo(decoder).absolutePath());
}

DecoderCommand DecoderCommandLine(const QString& decoder, const QString& switches,
                                  const QString& sourceFolder, const QString& fileName,
                                  const QString& targetFolder)
{
    QString outputBase = joinPath(ShortPathName(targetFolder), ShortPathName(fileName));
    // Drops the last four characters whatever they are: "song.mp3" leaves "song", to which ".wav"
    // is added below. A name with an extension of another length would be cut in the wrong place.
    outputBase.chop(4);
    DecoderCommand command;
    command.program = decoder;
    // Each piece is one argument, whatever blanks, quotes or shell characters its name holds.
    command.arguments << QDir::toNativeSeparators(ShortPathName(joinPath(sourceFolder, fileName)))
                      << QDir::toNativeSeparators(outputBase + QStringLiteral(".wav"))
                      << QProcess::splitCommand(switches);
    command.workingFolder = DecoderFolder(decoder);
    return command;
}

void DecodeSelection(Catalogue& catalogue, MainState& state, DecodeWhereAsker& asker,
                     const QString& sourceFolder, const QStringList& selectedNames)
{
    const QString decoder = catalogue.tSetupDecoder->asString();
    const QFileInfo decoderFile(decoder);
    if (decoder.isEmpty() || !decoderFile.exists() || decoderFile.isDir()) {
        prompter().messageDlg(
            QStringLiteral("L3Dec not found, or not setup.  Check the Setup again"), MsgType::Error,
            mbOK);
        return;
    }
    // Stored before the test, so cancelling also clears the folder kept from an earlier decode.
    state.DecodeTargetFolder = asker.askDecodeTarget(sourceFolder);
    if (state.DecodeTargetFolder.isEmpty())
        return;
    const QString switches = catalogue.tSetupDecSw->asString();
    const QString decoderFolder = DecoderFolder(decoder);
    for (const QString& name : selectedNames) {
        // Needed in every round: the file name is relative and its short form is looked up from
        // the current folder, which the previous round left at the decoder's folder.
        enterFolder(sourceFolder);
        const DecoderCommand command =
            DecoderCommandLine(decoder, switches, sourceFolder, name, state.DecodeTargetFolder);
        enterFolder(decoderFolder);
        ShellOpen(command.program, command.arguments, command.workingFolder, SW_SHOW);
    }
}

} // namespace vantuna
