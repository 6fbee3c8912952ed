#pragma once

#include "metadata/id3tag.h"
#include "metadata/mp3types.h"
#include "metadata/mpegheader.h"
#include "metadata/templates.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace vantuna {

struct TRenameOptions
{
    bool Lowercase = false;
    bool Uppercase = false;
    bool Capitalized = false;
    bool FindReplace = false;
    bool RemoveCharacters = false;
    bool ChangeText = false;
    bool PromptBeforeRename = false;
    std::uint8_t TagMode = 0;
    std::uint16_t TemplateIndex = 0;
    QString CharactersToRemove;
};

// The state the main window shares with its dialogs and the other subsystems: each dialog hands
// its answer back through these fields.
struct MainState
{
    QString RenameOldText;
    QString RenameNewText;
    QString DecodeTargetFolder;
    QString FallbackArtist;
    QString LocationValue;
    QString CacheEntryName;
    QString CacheEntryPath;
    QString CurrentImportName;
    QString CurrentFolder; // always ends in the separator
    QString TemplatePrefix;
    QString TemplateSeparator;
    QString TemplateSuffix;
    QString ParsedArtist;
    QString ParsedTitle;
    TSearchRec CurrentFile;
    bool RenameConfirmed = false;
    std::uint8_t SeparatorChoice = 0; // 0 none yet, 1 accept, 2 ignore, 3 abort, 4 rename and retry
    std::uint8_t SeparatorAlways = 0;
    std::uint8_t ImportScope = 0; // 1 one folder, 2 several folders
    bool ImportConfirmed = false;
    std::uint8_t RenamePromptResult = 0; // 1 rename or update, 2 skip, 3 abort
    std::uint8_t ImportMode = 0;         // 0 the selection, 1 the folder tree
    bool GlobalRenameActive = false;
    bool ShowStatsOnOpen = false;
    bool ImportTagNames = false;
    bool ImportRefreshDuplicates = false;
    bool ImportIntoCache = false;
    bool ImportingFromCache = false;
    bool ImportNewRecord = false;
    TRenameOptions RenameOptions;
    TMpegHeaderInfo MpegHeaderInfo;
    QString SelectionTimeText;
    QString SelectionSizeText;

    TTagBuffer TagBuffer;

    // The template list, as the template file holds it before each matching run.
    QStringList TemplateList;
    TemplateListFile TemplateFile;
    void LoadTemplateList(const QString& programFolder)
    {
        TemplateList = TemplateFile.load(programFolder);
    }
    // Splits name by the templates into ParsedArtist and ParsedTitle; AT swaps the two.
    bool MatchTemplate(const QString& name, bool AT)
    {
        return vantuna::MatchTemplate(TemplateList, name, AT, TemplatePrefix, TemplateSeparator,
                                      TemplateSuffix, ParsedArtist, ParsedTitle);
    }

    // The header and tag routines work on CurrentFile, relative to the current folder.
    bool ReadMpegHeader() { return vantuna::ReadMpegHeader(CurrentFile, MpegHeaderInfo); }
    void ClearTag() { vantuna::ClearTag(TagBuffer); }
    void NormalizeTag() { vantuna::NormalizeTag(TagBuffer); }
    bool ReadTag() { return vantuna::ReadTag(CurrentFile, TagBuffer); }
    bool WriteTag() { return vantuna::WriteTag(CurrentFile, TagBuffer); }
};

} // namespace vantuna
