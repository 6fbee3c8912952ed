#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace vantuna {

class Catalogue;

// The settings the Setup dialog edits: every field of the settings record but the retained
// folders.
struct SetupValues
{
    int RenT = 0;
    QString RenRC;
    QString RenCT;
    bool AT = false;
    int AscRB = 0;
    QString AscST;
    QString Decoder;
    QString DecSw;
    bool HtmlLink = false;
    QString HtmlSt;
    QString PrintF;
};

// Reads the one settings record (an empty table reads as all empty).
SetupValues LoadSetupValues(const Catalogue& catalogue);
// Posts the record with these values; the retained folders stay as they are.
void SaveSetupValues(Catalogue& catalogue, const SetupValues& values);

// "Template must include "Artist" and "Title"".
QString TemplateWordsMessage();
// Both words anywhere, in any letter case, also inside longer words.
bool HasTemplateWords(const QString& text);
// Where a new template takes its place in a sorted list.
qsizetype SortedTemplatePlace(const QStringList& templates, const QString& text);

// Replaces the program folder's template file by these lines: the new file is written beside
// the old and renamed into place, so a failed write leaves the old one whole. IoError then.
void WriteTemplateFile(const QString& programFolder, const QStringList& templates);

// The print order's width: each code's print width, in order; a character that is no print
// code adds nothing. Saturates at 255.
std::uint8_t PrintWidthOf(const QString& printOrder);
inline constexpr int PrintWidthLimit = 100;
// Appends the code of this column unless the width would pass the limit; false when refused.
bool AddPrintField(QString& printOrder, std::uint8_t& printWidthTotal, int column);

} // namespace vantuna
