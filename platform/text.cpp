/*
 * Walks text by UTF-16 units and takes a surrogate pair in one step; a lone surrogate counts as a
 * character by itself.
 */
#include "platform/text.h"

namespace vantuna {

qsizetype charCount(const QString& text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

QString leftChars(const QString& text, qsizetype count)
{
    if (count <= 0)
        return {};
    qsizetype i = 0;
    for (qsizetype n = 0; i < text.size() && n < count; ++n) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++i;
    }
    // For an A, a surrogate pair and a B, count 2 leaves i at 3 units.
    return text.left(i);
}

} // namespace vantuna
