#pragma once

// Decoding the selected MP3 files to WAV: one outside decoder process per file, started without
// waiting, each told its source and its target on a command line of separate arguments.

#include <QString>
#include <QStringList>

namespace vantuna {

class Catalogue;
struct MainState;

// The "Decode to Path?" question: the chosen folder, empty when cancelled.
class DecodeWhereAsker
{
public:
    virtual ~DecodeWhereAsker() = default;
    virtual QString askDecodeTarget(const QString& startFolder) = 0;
};

struct DecoderCommand
{
    QString program;
    QStringList arguments;
    QString workingFolder;
};

// The folder part of the decoder's path, without its closing separator except at a root.
QString DecoderFolder(const QString& decoder);

// The decoder's command for one file: the source, the target named after the file with ".wav"
// in place of its last four characters, then the switches. fileName is relative to
// sourceFolder, which is the current folder when this is called.
DecoderCommand DecoderCommandLine(const QString& decoder, const QString& switches,
                                  const QString& sourceFolder, const QString& fileName,
                                  const QString& targetFolder);

// The Decode command: the decoder setting checked, the target folder asked (kept in
// state.DecodeTargetFolder), then one decoder started per selected name, in list order. The
// current folder is the decoder's folder afterwards.
void DecodeSelection(Catalogue& catalogue, MainState& state, DecodeWhereAsker& asker,
                     const QString& sourceFolder, const QStringList& selectedNames);

} // namespace vantuna
