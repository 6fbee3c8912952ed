#pragma once

// What the Mp3 Info dialog does to files: the selection scan with its totals, the texts of one
// shown file, and the four tag operations (Save, Import, Get Name, Clear) on the shown file or
// over the selection. Each works on the shared state (CurrentFile, TagBuffer, MpegHeaderInfo),
// asks and reports through the prompter, and finds files relative to the current folder.

#include "metadata/mp3types.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace vantuna {

struct MainState;

// --- The selection scan ----------------------------------------------------------------------

// Sums over the selected files found; time and bytes count only files with a valid frame header.
struct SelectionTotals
{
    int found = 0;
    double playTime = 0; // seconds, never cut to whole seconds before the total is made
    qint64 bytes = 0;    // 64-bit: a selection may hold many gigabytes
};

// The nearest whole second, an exact half going up.
qint64 RoundedSeconds(double playTime);
// "m:ss" up to one hour ("60:00" for exactly one); above it "h:mm:ss" with the minutes padded by
// a blank, not a zero ("1: 0:01").
QString TotalTimeText(qint64 totalSeconds);
// "4,123,456 bytes" and "4,031K" (whole kilobytes, no blank before the K).
QString BytesText(qint64 bytes);
QString KilobytesText(qint64 bytes);

// Reads the frame header of each selected file found, under the busy window ("N out of M"), and
// leaves SelectionTimeText and SelectionSizeText. Both are emptied first, so a scan that an
// IoError ends leaves no totals of another selection behind. CurrentFile is the last file found.
SelectionTotals ScanSelection(MainState& state, const QStringList& selectedNames);

// --- One shown file --------------------------------------------------------------------------

// The header fields as the dialog shows them: "03:45", "3 (1)", "Joint Stereo", "128000 bps",
// "44100 Hz".
struct HeaderTexts
{
    QString time, layer, mode, bitrate, frequency;
};
HeaderTexts MpegHeaderTexts(const TMpegHeaderInfo& MpegHeaderInfo);

// The tag editor's fields; genre is the genre number, or -1 for none.
struct TagEdits
{
    QString artist, title, album, year, comment;
    int genre = -1;
};

// The tag fields of TagBuffer as the editor shows them (trimmed; genre -1 for 255).
TagEdits TagBufferEdits(const TTagBuffer& TagBuffer);

// Save: the edits trimmed, cut and blank-filled to their fields' widths become CurrentFile's
// tag. The edits come back as the file now holds them (a character above U+00FF as '?').
// Reports "Tag saved successfully" or "Could not save Tag"; a file that cannot be opened for
// writing raises IoError.
bool SaveShownTag(MainState& state, TagEdits& edits);

// Clear on the shown file: asks "Clear Tag?", then writes a blank tag over it. True when the
// file was found and written to (well or not), so that the caller shows it again.
bool ClearShownTag(MainState& state, const QString& shownName);

// Get Name on the shown file: the name less its extension, split by the template list that the
// caller has loaded. Without a match artist is empty and the caller keeps its own.
struct NameParts
{
    bool matched = false;
    QString artist, title;
};
NameParts NameFromShownFile(MainState& state, const QString& shownName, bool AT);

// Import on the shown file: lets the user choose an MP3 ("Open Mp3") and gives the album, year,
// comment and genre of its tag; nothing when cancelled, not found or without a tag. No file is
// written. The current folder goes back to listFolder and CurrentFile to what it was, however
// the operation ends.
std::optional<TagEdits> ImportTagForShown(MainState& state, const QString& listFolder);

// --- Over the selection ----------------------------------------------------------------------
// Each asks first (No changes nothing), works on the selected files found in list order, and
// ends with one summary message. An IoError stops the run at that file: the files before it keep
// their new tags, no summary is shown.

// Copies album, year, comment and genre of a chosen file's tag into every selected file that has
// a tag. Restores the current folder (listFolder) and CurrentFile however it ends.
void ImportTagForSelection(MainState& state, const QString& listFolder,
                           const QStringList& selectedNames);

// Artist and title from each file's name by the template list the caller has loaded; a file
// without a tag receives one.
void NamesForSelection(MainState& state, const QStringList& selectedNames, bool AT);

// A blank tag over every selected file's own, or appended to a file without one.
void ClearSelectionTags(MainState& state, const QStringList& selectedNames);

} // namespace vantuna
