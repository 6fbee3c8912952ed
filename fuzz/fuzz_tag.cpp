// The ID3v1 tag's decision and normal form over any bytes, and the field texts over any text.

#include "metadata/id3tag.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace vantuna;

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

constexpr TagField Fields[] = {TagField::Title, TagField::Artist, TagField::Album, TagField::Year,
                               TagField::Comment};

// Every text field of a normal tag: no control byte, no leading blank, blanks to the end.
void checkNormal(const TTagBuffer& tag)
{
    check(std::memcmp(tag.bytes.data(), "TAG", 3) == 0);
    check(tag.Genre() <= 110 || tag.Genre() == 255);
    const int places[][2] = {{3, 30}, {33, 30}, {63, 30}, {93, 4}, {97, 30}};
    for (const auto& [offset, length] : places) {
        const std::uint8_t* f = tag.bytes.data() + offset;
        int end = length;
        while (end > 0 && f[end - 1] == ' ')
            --end;
        check(end == 0 || f[0] > 32);
        for (int i = 0; i < length; ++i)
            check(f[i] >= 32);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    // What a read at the tag's place may bring: up to 128 bytes.
    const qsizetype length = qsizetype(size < 128 ? size : 128);
    TTagBuffer tag;
    if (TakeTag(bytes + size - length, length, tag)) {
        checkNormal(tag);
        const TTagBuffer once = tag;
        NormalizeTag(tag);
        check(tag.bytes == once.bytes);
        // A field's text written back gives the same field.
        for (TagField field : Fields) {
            TTagBuffer copy = tag;
            SetTagText(copy, field, TagText(tag, field));
            check(copy.bytes == tag.bytes);
        }
    } else {
        TTagBuffer cleared;
        ClearTag(cleared);
        check(tag.bytes == cleared.bytes);
    }

    // Any text, lone surrogates included, goes into a field without touching its neighbours.
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
    TTagBuffer target;
    ClearTag(target);
    const TTagBuffer before = target;
    SetTagText(target, TagField::Year, text);
    check(std::memcmp(target.bytes.data(), before.bytes.data(), 93) == 0);
    check(std::memcmp(target.bytes.data() + 97, before.bytes.data() + 97, 31) == 0);
    NormalizeTag(target);
    checkNormal(target);
    return 0;
}
