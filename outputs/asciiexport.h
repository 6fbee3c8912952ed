#pragma once

#include <QString>

namespace vantuna {

class Catalogue;

// The size column of both layouts: "#,##0" right-aligned in 13, from a size of any magnitude.
QString AsciiSizeText(double size);

// Writes the header line and one line per catalogue record, in the current order: columns of
// fixed width when the setting AscRB is 0, otherwise the fields joined by the delimiter AscST.
void ExportAscii(Catalogue& catalogue, const QString& path);

} // namespace vantuna
