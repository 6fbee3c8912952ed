#pragma once

#include <QString>

namespace vantuna {

// Pads text to width characters with fill (alignment 1: text first; otherwise fill first).
// A text at least width long is cut to width when left-aligned and returned whole otherwise.
QString PadText(const QString& text, int alignment, int width, const QString& fill);

// "#,##0" with the system's thousands separator.
QString FormatThousands(qint64 number);

} // namespace vantuna

namespace vantuna {

// The program's home page: the footer of the HTML export, the cache list, the report.
inline const QString HomePageAddress = QStringLiteral("https://vantuna.sourceforge.io/");

} // namespace vantuna
