// The template file's lines and the matcher over any file contents and name. The first byte
// chooses AT and how the name is decoded; the template file runs up to the first zero byte
// after it, and the name is the rest.

#include "metadata/id3tag.h"
#include "metadata/templates.h"
#include "platform/text.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

using namespace vantuna;

namespace {

// The trap ends the process at once, so a broken rule counts as a crash for the fuzzer even in
// builds where assert compiles to nothing.
void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

QString lowerAscii(QString s)
{
    for (QChar& c : s)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return s;
}

bool trimmed(const QString& s)
{
    return TrimBlanks(s) == s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // Bits 0 and 1 of the first byte are independent: a value of 3 sets both, 4 sets neither.
    const bool at = data[0] & 1;
    const bool utf16Name = data[0] & 2;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype zero = rest.indexOf('\0');
    // Without a zero byte everything is template text and the name stays empty, so the matcher
    // also meets that case.
    const QByteArray file = zero < 0 ? rest : rest.left(zero);
    const QByteArray nameBytes = zero < 0 ? QByteArray() : rest.mid(zero + 1);
    // Halving the byte count drops an odd last byte: 5 bytes give 2 code units.
    const QString name =
        utf16Name ? QString::fromUtf16(reinterpret_cast<const char16_t*>(nameBytes.constData()),
                                       nameBytes.size() / 2)
                  : QString::fromUtf8(nameBytes);

    QStringList list = SplitTemplateLines(file);
    for (const QString& line : list)
        check(!line.contains(u'\r') && !line.contains(u'\n'));
    SortTemplates(list);
    // Asking whether the later line sorts before the earlier one lets equal neighbours pass.
    for (qsizetype i = 0; i + 1 < list.size(); ++i)
        check(!TemplateLess(list[i + 1], list[i]));

    // Both outputs start with this text, so the else branch can tell whether a failed match wrote
    // to them.
    const QString old = QStringLiteral("\x01unchanged");
    QString prefix, separator, suffix, artist = old, title = old;
    if (MatchTemplate(list, name, at, prefix, separator, suffix, artist, title)) {
        check(charCount(artist) <= 50 && charCount(title) <= 50);
        check(trimmed(artist) && trimmed(title));
        check(!separator.isEmpty() && name.contains(separator));
        // Puts the template together again from its parts: an empty prefix and suffix with
        // separator " - " give "artist - title", which must equal a listed line once A to Z are
        // lowered on both sides.
        const QString rebuilt = lowerAscii(prefix) + QStringLiteral("artist") +
                                lowerAscii(separator) + QStringLiteral("title") +
                                lowerAscii(suffix);
        bool fromList = false;
        for (const QString& t : list)
            fromList = fromList || lowerAscii(t) == rebuilt;
        check(fromList);
    } else {
        check(artist == old && title == old);
    }
    return 0;
}
