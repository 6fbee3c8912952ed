#pragma once

#include "metadata/mp3types.h"

#include <QString>

namespace vantuna {

class Mp3File;

// "TAG", every text field blank, genre 255.
void ClearTag(TTagBuffer& TagBuffer);

// "TAG"; each text field trimmed of codes up to 32 at both ends, left-aligned, space-padded,
// with control characters inside it made spaces; a genre above 110 becomes 255.
void NormalizeTag(TTagBuffer& TagBuffer);

// True when the last 128 bytes (by CurrentFile.Size) start "TAG": the tag is then in TagBuffer,
// normalized; otherwise TagBuffer is cleared. A file that cannot be opened or read, or one
// shorter than 128 bytes, raises IoError.
bool ReadTag(const TSearchRec& CurrentFile, TTagBuffer& TagBuffer);
// The same for a file the caller opened, by the size its descriptor gives.
bool ReadTag(Mp3File& file, TTagBuffer& TagBuffer);

// Writes the caller's tag over the file's own, or appends it when the file has none. False when
// the write failed; a file that cannot be opened for writing raises IoError. Afterwards
// TagBuffer holds the file's previous tag (or a cleared one), not the tag written.
bool WriteTag(const TSearchRec& CurrentFile, TTagBuffer& TagBuffer);

// ReadTag's decision over the bytes read from the tag's place (at most 128 of them).
bool TakeTag(const char* data, qsizetype length, TTagBuffer& TagBuffer);

enum class TagField
{
    Title,
    Artist,
    Album,
    Year,
    Comment
};

// The field's bytes as ISO 8859-1, trimmed.
QString TagText(const TTagBuffer& TagBuffer, TagField field);

// Left-aligned, space-padded, cut to the field's width; a character above U+00FF becomes '?'.
void SetTagText(TTagBuffer& TagBuffer, TagField field, const QString& text);

// Trims leading and trailing characters with codes up to 32.
QString TrimBlanks(const QString& text);

} // namespace vantuna
