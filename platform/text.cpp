/*
 * Measures, cuts and pads text by character and groups the digits of whole numbers; PadText relies
 * on charCount to find the missing width and on leftChars to cut.
 */
#include "platform/text.h"

#include <QLocale>

namespace vantuna {

qsizetype charCount(const QString& text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        // A surrogate without its partner counts as a character of its own.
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
    return text.left(i);
}

QString PadText(const QString& text, int alignment, int width, const QString& fill)
{
    width = qMax(0, width);
    // Only the first code unit of fill is used, and an empty fill means a space.
    const QChar f = fill.isEmpty() ? QChar(u' ') : fill.at(0);
    const qsizetype length = charCount(text);
    if (length >= width)
        return alignment == 1 ? leftChars(text, width) : text;
    const QString padding(width - length, f);
    return alignment == 1 ? text + padding : padding + text;
}

QString FormatThousands(qint64 number)
{
    const QString separator = QLocale::system().groupSeparator();
    // Work on the magnitude as unsigned so that the smallest 64-bit number does not overflow.
    quint64 magnitude = number < 0 ? quint64(0) - quint64(number) : quint64(number);
    QString digits = QString::number(magnitude);
    // Going from the right keeps the remaining positions valid: 1234567 takes separators at 4,
    // then at 1; 123 starts at 0 and takes none.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, separator);
    return number < 0 ? QStringLiteral("-") + digits : digits;
}

} // namespace vantuna
