#pragma once

#include <QString>

namespace vantuna {

// Field widths count characters: a surrogate pair is one character and is never split.
qsizetype charCount(const QString& text);
QString leftChars(const QString& text, qsizetype count);

} // namespace vantuna
