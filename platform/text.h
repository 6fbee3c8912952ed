#pragma once

#include <QString>

namespace vantuna {

// Field widths count characters: a surrogate pair is one character and is never split.
qsizetype charCount(const QString& text);
QString leftChars(const QString& text, qsizetype count);

// The program's home page, named by the exports and the report.
inline const QString HomePageAddress = QStringLiteral("https://vantuna.org");

// Pads text to width characters with fill (alignment 1: text first; otherwise fill first).
// A text at least width long is cut to width when left-aligned and returned whole otherwise.
QString PadText(const QString& text, int alignment, int width, const QString& fill);

// "#,##0" with the system's thousands separator.
QString FormatThousands(qint64 number);

} // namespace vantuna
