/*
 * Tests how the 128-byte tag at the end of a music file is cleared, normalized, edited, read and
 * written. RawTag builds a tag from plain field contents, Buffer hands it to the code under test
 * and Bytes takes the result back, so many checks compare whole tags. The file tests lay down
 * audio with or without a tag, let Found take the size as a search would, and pass that record to
 * ReadTag or WriteTag. WriteTag leaves the tag it found in the buffer, so what was written is no
 * longer there afterwards.
 */
#include "metadata/id3tag.h"

#include "metadata_testfiles.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace vantuna;
using namespace vantuna::test;

namespace {

// Appends a full width of fill and then cuts, which pads short text and shortens long text in one
// step: "Hi" at width 4 becomes "Hi" with four blanks, then "Hi" with two.
QByteArray Field(const QByteArray& text, int width, char fill = ' ')
{
    return (text + QByteArray(width, fill)).left(width);
}

// 128 tag bytes from raw field contents, each padded with fill.
QByteArray RawTag(const char* marker, const QByteArray& title, const QByteArray& artist = {},
                  const QByteArray& album = {}, const QByteArray& year = {},
                  const QByteArray& comment = {}, std::uint8_t genre = 255, char fill = ' ')
{
    // The explicit length lets a marker hold a zero byte, so marker must point at three readable
    // bytes or more. The widths add up to 3 + 30 + 30 + 30 + 4 + 30 = 127, and the genre makes
    // 128.
    QByteArray t = QByteArray(marker, 3) + Field(title, 30, fill) + Field(artist, 30, fill) +
                   Field(album, 30, fill) + Field(year, 4, fill) + Field(comment, 30, fill);
    t.append(char(genre));
    return t;
}

QByteArray Bytes(const TTagBuffer& tag)
{
    return QByteArray(reinterpret_cast<const char*>(tag.bytes.data()), 128);
}

// Copies 128 bytes without looking at the length, so raw must hold at least that many.
TTagBuffer Buffer(const QByteArray& raw)
{
    TTagBuffer tag;
    std::memcpy(tag.bytes.data(), raw.constData(), 128);
    return tag;
}

// Equal to RawTag("TAG", ""), and also what a read leaves in the buffer when it finds no tag or
// raises.
const QByteArray Empty = QByteArray("TAG") + QByteArray(124, ' ') + QByteArray(1, char(255));

TEST(ClearTag, IsMarkerBlanksAndNoGenre)
{
    TTagBuffer tag = Buffer(RawTag("xyz", "Title", "Artist", "", "", "", 3));
    ClearTag(tag);
    EXPECT_EQ(Bytes(tag), Empty);
}

// ---------------------------------------------------------------------------------------------
// The normal form of one text field (the title; every text field is treated alike).

struct NormalCase
{
    // Becomes part of the test's name, so GoogleTest needs it unique and made of letters, digits
    // and underscores.
    const char* name;
    QByteArray field; // raw, up to 30 bytes; the rest zeros
    QByteArray expected;
};

std::ostream& operator<<(std::ostream& os, const NormalCase& c)
{
    return os << c.name;
}

class NormalizeFieldTest : public ::testing::TestWithParam<NormalCase>
{
};

TEST_P(NormalizeFieldTest, TrimsPadsAndBlanksControls)
{
    const NormalCase& c = GetParam();
    TTagBuffer tag = Buffer(RawTag("TAG", c.field, "", "", "", "", 255, '\0'));
    NormalizeTag(tag);
    EXPECT_EQ(Bytes(tag).mid(TTagBuffer::TitleOffset, 30), Field(c.expected, 30));
}

// Control bytes count as blanks: at the ends they are trimmed and the text moves left, inside they
// become a space. Two blanks, "He", 0x01 and "lo" thus give "He lo" and 25 blanks. 0x7F and the
// bytes from 0x80 up are text, which is why 0xA0 stays at both ends.
INSTANTIATE_TEST_SUITE_P(
    Cases, NormalizeFieldTest,
    ::testing::Values(NormalCase{"ZeroPadding", "Hello", "Hello"},
                      NormalCase{"LeadingBlanks", "  Hello", "Hello"},
                      NormalCase{"LeadingControlBytes", "\x01\x02Hello", "Hello"},
                      NormalCase{"InnerControlBecomesSpace", "He\x01lo", "He lo"},
                      NormalCase{"BlanksThenInnerControl", "  He\x01lo", "He lo"},
                      NormalCase{"TrailingControls", QByteArray("Hi\0\x05", 4), "Hi"},
                      NormalCase{"HighBytesStay", "\xA0\xE9t\xE9\xA0", "\xA0\xE9t\xE9\xA0"},
                      NormalCase{"DelStays", "\x7F", "\x7F"},
                      NormalCase{"OnlyControls", "\x01\x02\x1F", ""},
                      NormalCase{"FullWidth", QByteArray(30, 'x'), QByteArray(30, 'x')},
                      NormalCase{"InnerSpacesStay", "a  b", "a  b"}),
    [](const ::testing::TestParamInfo<NormalCase>& info) { return std::string(info.param.name); });

TEST(NormalizeTag, TreatsEveryFieldAndTheMarker)
{
    // The artist literal is split because A is a hexadecimal digit and would be read into the
    // escape. The year passes its length since its leading zero would end a plain literal; that
    // zero is dropped and "99" moves to the front of the four bytes.
    TTagBuffer tag = Buffer(RawTag("tag", "  T",
                                   "\x01"
                                   "A",
                                   " Al ",
                                   QByteArray("\0"
                                              "99",
                                              3),
                                   QByteArray("Comment\0\x05", 9), 7, '\0'));
    // A comment whose last two bytes are 0 and 5.
    tag.bytes[125] = 0;
    tag.bytes[126] = 5;
    NormalizeTag(tag);
    EXPECT_EQ(Bytes(tag), RawTag("TAG", "T", "A", "Al", "99", "Comment", 7));
}

// Genres up to 110 are kept and higher ones turn into 255, so the values on both sides of the
// limit are tried.
TEST(NormalizeTag, GenreBeyondTheTableBecomesNone)
{
    for (const auto& [in, out] : std::initializer_list<std::pair<int, int>>{
             {0, 0}, {30, 30}, {110, 110}, {111, 255}, {200, 255}, {254, 255}, {255, 255}}) {
        TTagBuffer tag = Buffer(RawTag("TAG", "x", "", "", "", "", std::uint8_t(in)));
        NormalizeTag(tag);
        EXPECT_EQ(tag.Genre(), out) << in;
    }
}

TEST(NormalizeTag, IsStable)
{
    TTagBuffer tag = Buffer(RawTag("TAG", "  He\x01lo\x02", "\x03x", "", "", "", 111, '\0'));
    NormalizeTag(tag);
    const QByteArray once = Bytes(tag);
    NormalizeTag(tag);
    EXPECT_EQ(Bytes(tag), once);
}

// ---------------------------------------------------------------------------------------------
// Field texts.

TEST(TagText, ReadsLatin1Trimmed)
{
    // The buffer is not normalized first, so TagText itself has to drop the blanks around the
    // title. Bytes are read as Latin-1, 0xF6 as U+00F6.
    TTagBuffer tag = Buffer(RawTag("TAG", "  Bj\xF6rk ", "\xE9t\xE9", "", "1999"));
    EXPECT_EQ(TagText(tag, TagField::Title), QStringLiteral("Bj\u00F6rk"));
    EXPECT_EQ(TagText(tag, TagField::Artist), QStringLiteral("\u00E9t\u00E9"));
    EXPECT_EQ(TagText(tag, TagField::Album), QString());
    EXPECT_EQ(TagText(tag, TagField::Year), QStringLiteral("1999"));
    // No-break space is a character of the text, not a blank to trim.
    SetTagText(tag, TagField::Comment, QStringLiteral("\u00A0x\u00A0"));
    EXPECT_EQ(TagText(tag, TagField::Comment), QStringLiteral("\u00A0x\u00A0"));
}

struct SetCase
{
    const char* name;
    QString text;
    TagField field;
    QByteArray expected; // unpadded
};

std::ostream& operator<<(std::ostream& os, const SetCase& c)
{
    return os << c.name;
}

class SetTagTextTest : public ::testing::TestWithParam<SetCase>
{
};

TEST_P(SetTagTextTest, WritesOneBytePerCharacter)
{
    const SetCase& c = GetParam();
    // Full fields of '#' leave no blanks, so old characters surviving behind a short new text show
    // up, as do changes next to the field.
    TTagBuffer tag = Buffer(RawTag("TAG", QByteArray(30, '#'), QByteArray(30, '#'),
                                   QByteArray(30, '#'), "####", QByteArray(30, '#'), 9));
    const QByteArray before = Bytes(tag);
    SetTagText(tag, c.field, c.text);
    const int width = c.field == TagField::Year ? 4 : 30;
    // Year has its own place and width; any other field is looked up at the title. A case for a
    // further field needs its offset added here, or the wrong bytes are compared.
    const int offset = c.field == TagField::Year ? TTagBuffer::YearOffset : TTagBuffer::TitleOffset;
    const QByteArray after = Bytes(tag);
    EXPECT_EQ(after.mid(offset, width), Field(c.expected, width));
    // Nothing outside the field moves.
    EXPECT_EQ(after.left(offset), before.left(offset));
    EXPECT_EQ(after.mid(offset + width), before.mid(offset + width));
}

// Characters up to U+00FF keep their Latin-1 code and higher ones become '?'. A surrogate pair is
// one character, so 29 letters, a pair and "z" count 31: the pair fills the last byte as '?' and
// the "z" is cut.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetTagTextTest,
    ::testing::Values(
        SetCase{"Plain", QStringLiteral("One"), TagField::Title, "One"},
        SetCase{"Latin1", QStringLiteral("Bj\u00F6rk \u00FF"), TagField::Title, "Bj\xF6rk \xFF"},
        SetCase{"AboveLatin1", QStringLiteral("\u65E5\u672C \u20AC"), TagField::Title, "?? ?"},
        SetCase{"SurrogatePairIsOneCharacter", QStringLiteral("a\U0001F3B5b"), TagField::Title,
                "a?b"},
        SetCase{"CutToWidth", QString(40, u'x') + u'y', TagField::Title, QByteArray(30, 'x')},
        SetCase{"PairsCountOnceWhenCutting", QString(29, u'x') + QStringLiteral("\U0001F3B5z"),
                TagField::Title, QByteArray(29, 'x') + '?'},
        SetCase{"Year", QStringLiteral("19999"), TagField::Year, "1999"},
        SetCase{"EmptyBlanksTheField", QString(), TagField::Title, ""}),
    [](const ::testing::TestParamInfo<SetCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Reading and writing files.

class TagFileTest : public CurrentFolderTest
{
protected:
    const QString name = QStringLiteral("song.mp3");
    // 3000 bytes that step by 7 modulo 256, so lost or shifted audio shows. "TAG" cannot occur in
    // them because its letters do not lie 7 apart, which makes the bare audio a file without a
    // tag.
    const QByteArray audio = [] {
        QByteArray a;
        for (int i = 0; i < 3000; ++i)
            a.append(char(i * 7 + 3));
        return a;
    }();
};

TEST_F(TagFileTest, ReadsATagWithTheUpperCaseMarkerOnly)
{
    for (const char* marker : {"TAG", "tag", "Tag", "TAg", "TA\0"}) {
        SCOPED_TRACE(marker);
        WriteFile(name, audio + RawTag(marker, "Title", "Artist", "Album", "1999", "Comment", 17));
        TTagBuffer tag;
        const bool tagged = ReadTag(Found(name), tag);
        // QByteArray(marker) stops at the first zero, so the marker ending in a zero byte compares
        // as "TA" and counts as untagged.
        EXPECT_EQ(tagged, QByteArray(marker) == "TAG");
        EXPECT_EQ(Bytes(tag), tagged
                                  ? RawTag("TAG", "Title", "Artist", "Album", "1999", "Comment", 17)
                                  : Empty);
    }
}

TEST_F(TagFileTest, ReadNormalizes)
{
    WriteFile(name, audio + RawTag("TAG", "  Hello", "", "", "", "", 200, '\0'));
    TTagBuffer tag;
    ASSERT_TRUE(ReadTag(Found(name), tag));
    EXPECT_EQ(Bytes(tag), RawTag("TAG", "Hello"));
}

TEST_F(TagFileTest, ShortFilesRaiseAndClear)
{
    for (int size : {0, 3, 127}) {
        SCOPED_TRACE(size);
        WriteFile(name, QByteArray(size, 'x'));
        // Starts with a title of its own because a failed read must clear the buffer, not leave
        // the previous file's tag in it.
        TTagBuffer tag = Buffer(RawTag("TAG", "previous"));
        EXPECT_THROW(ReadTag(Found(name), tag), IoError);
        EXPECT_EQ(Bytes(tag), Empty);
        TTagBuffer written = Buffer(RawTag("TAG", "new"));
        EXPECT_THROW(WriteTag(Found(name), written), IoError);
        EXPECT_EQ(QFile(name).size(), size);
    }
    // Exactly 128 bytes: the whole file is the tag.
    WriteFile(name, RawTag("TAG", "Only"));
    TTagBuffer tag;
    EXPECT_TRUE(ReadTag(Found(name), tag));
    EXPECT_EQ(TagText(tag, TagField::Title), QStringLiteral("Only"));
}

TEST_F(TagFileTest, MissingFileOrFolderRaisesNamingIt)
{
    // Filled by hand because there is no file for Found to measure. At 5000 the size is well over
    // 128, so a size too small for a tag cannot be what raises.
    TSearchRec rec;
    rec.Name = QStringLiteral("gone.mp3");
    rec.Size = 5000;
    TTagBuffer tag;
    try {
        ReadTag(rec, tag);
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("gone.mp3"))) << e.what();
    }
    EXPECT_THROW(WriteTag(rec, tag), IoError);
    EXPECT_FALSE(QFile::exists(rec.Name)); // writing never creates the file

    ASSERT_TRUE(QDir().mkdir(QStringLiteral("folder.mp3")));
    rec.Name = QStringLiteral("folder.mp3");
    EXPECT_THROW(ReadTag(rec, tag), IoError);
    EXPECT_THROW(WriteTag(rec, tag), IoError);
}

// Only bytes read from the file make a tag, never the cleared buffer's own marker.
TEST_F(TagFileTest, ShortReadBeyondTheEnd)
{
    WriteFile(name, audio + RawTag("TAG", "Title"));
    TSearchRec rec = Found(name);
    for (const int beyond : {128, 127, 126, 1000}) {
        SCOPED_TRACE(beyond);
        // The read starts 128 bytes before the stated size, at 3000 + beyond, while the file ends
        // at 3128. So 128 finds nothing, 127 the last byte, 126 the last two, and 1000 starts past
        // the end; no marker is among them.
        rec.Size = audio.size() + 128 + beyond;
        TTagBuffer tag;
        EXPECT_FALSE(ReadTag(rec, tag));
        EXPECT_EQ(Bytes(tag), Empty);
    }
    // The marker and part of the title were read: the rest keeps the cleared contents.
    WriteFile(name, audio + "TAGTit");
    rec.Size = audio.size() + 128;
    TTagBuffer tag;
    EXPECT_TRUE(ReadTag(rec, tag));
    EXPECT_EQ(Bytes(tag), RawTag("TAG", "Tit"));
}

struct WriteCase
{
    const char* name;
    bool tagged; // the file has a tag before the write
};

// TestWithParam would bring in a second ::testing::Test besides the one under TagFileTest, so the
// parameter comes from WithParamInterface.
class WriteTagTest : public TagFileTest, public ::testing::WithParamInterface<WriteCase>
{
};

TEST_P(WriteTagTest, WritesTheTagAndLeavesTheAudio)
{
    const QByteArray previous = RawTag("TAG", "Old title", "Old artist", "", "", "", 4);
    WriteFile(name, GetParam().tagged ? audio + previous : audio);

    TTagBuffer tag;
    ClearTag(tag);
    SetTagText(tag, TagField::Title, QStringLiteral("New title"));
    SetTagText(tag, TagField::Artist, QStringLiteral("  Bj\u00F6rk"));
    // Beyond the highest genre that is kept. Like the blanks before the artist, it has to be
    // normalized on the way to the file, where 255 is expected.
    tag.Genre() = 130;
    ASSERT_TRUE(WriteTag(Found(name), tag));

    const QByteArray file = ReadFile(name);
    ASSERT_EQ(file.size(), audio.size() + 128);
    EXPECT_EQ(file.left(audio.size()), audio);
    EXPECT_EQ(file.mid(audio.size()), RawTag("TAG", "New title", "Bj\xF6rk"));
    // The buffer holds what the probe found, not what was written.
    EXPECT_EQ(Bytes(tag), GetParam().tagged ? previous : Empty);
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteTagTest,
                         ::testing::Values(WriteCase{"Appends", false},
                                           WriteCase{"Overwrites", true}),
                         [](const ::testing::TestParamInfo<WriteCase>& info) {
                             return std::string(info.param.name);
                         });

// A cleared tag is written like another: the file keeps its 128 tag bytes and is not cut back to
// the bare audio.
TEST_F(TagFileTest, ClearAndWriteLeavesAnEmptyTag)
{
    WriteFile(name, audio + RawTag("TAG", "Title", "Artist", "Album", "1999", "Comment", 17));
    TTagBuffer tag;
    ClearTag(tag);
    ASSERT_TRUE(WriteTag(Found(name), tag));
    EXPECT_EQ(ReadFile(name), audio + Empty);
}

TEST_F(TagFileTest, LargeSparseFileKeepsEveryAudioByte)
{
    QByteArray start = audio;
    WriteFile(name, start, 4'000'000);
    {
        // Fills bytes 3,999,000 to 3,999,999, so the size stays the same. The block closes f,
        // which flushes it, before ReadFile opens the file again.
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(3'999'000);
        f.write(audio.left(1000)); // the audio's last bytes are not zeros
    }
    const QByteArray before = ReadFile(name);
    TTagBuffer tag;
    ClearTag(tag);
    SetTagText(tag, TagField::Album, QStringLiteral("Album"));
    // The first write replaces the buffer's contents with what it found, so the second needs this
    // copy.
    const TTagBuffer wanted = tag;
    ASSERT_TRUE(WriteTag(Found(name), tag));
    tag = wanted;
    ASSERT_TRUE(WriteTag(Found(name), tag)); // now over the tag just appended
    const QByteArray after = ReadFile(name);
    ASSERT_EQ(after.size(), 4'000'128);
    // EXPECT_EQ would print both four-million-byte arrays on a failure.
    EXPECT_TRUE(after.left(4'000'000) == before);
    EXPECT_EQ(after.mid(4'000'000), RawTag("TAG", "", "", "Album"));
}

// CurrentFile.Size is what the search found; the file may have changed since.
TEST_F(TagFileTest, FileChangedSinceFoundNeverLosesAudio)
{
    // The stale record says 1000 while the file has 3000 bytes. A write placed by that size would
    // land inside the audio; the tag has to go to the present end.
    WriteFile(name, audio.left(1000));
    const TSearchRec stale = Found(name);
    WriteFile(name, audio); // grew by 2000 bytes of audio
    TTagBuffer tag;
    ClearTag(tag);
    SetTagText(tag, TagField::Title, QStringLiteral("First"));
    ASSERT_TRUE(WriteTag(stale, tag));
    SetTagText(tag, TagField::Title, QStringLiteral("Second"));
    ASSERT_TRUE(WriteTag(stale, tag));
    EXPECT_EQ(TagText(tag, TagField::Title), QStringLiteral("First")); // the probe's find
    EXPECT_EQ(ReadFile(name), audio + RawTag("TAG", "Second"));

    // Written twice with the size found before the first write: the second replaces the first.
    WriteFile(name, audio);
    const TSearchRec found = Found(name);
    ASSERT_TRUE(WriteTag(found, tag));
    ASSERT_TRUE(WriteTag(found, tag));
    // 3128, not 3256. The size alone is compared because the first write changed the buffer, so
    // the second wrote other contents.
    EXPECT_EQ(ReadFile(name).size(), audio.size() + 128);
}

TEST_F(TagFileTest, ReadOnlyFileRaises)
{
    WriteFile(name, audio);
    QFile::setPermissions(name, QFileDevice::ReadOwner);
    {
        // File permissions do not hold back a privileged user such as root, and then the write
        // below would succeed.
        QFile probe(name);
        if (probe.open(QIODevice::ReadWrite))
            GTEST_SKIP() << "the user may write to read-only files";
    }
    TTagBuffer tag;
    ClearTag(tag);
    EXPECT_THROW(WriteTag(Found(name), tag), IoError);
    EXPECT_EQ(ReadFile(name), audio);
}

#ifdef Q_OS_UNIX
// The file size limit makes the write fail after part of the tag went out.
TEST_F(TagFileTest, FailedWriteGivesFalseAndTakesBackTheAppend)
{
    WriteFile(name, audio);
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = old;
    // Leaves room for 50 of the tag's 128 bytes. Lowering just the soft limit allows the process
    // to raise it again.
    limit.rlim_cur = rlim_t(audio.size() + 50);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    TTagBuffer tag;
    ClearTag(tag);
    SetTagText(tag, TagField::Title, QStringLiteral("Title"));
    const bool written = WriteTag(Found(name), tag);
    // Put back before the checks, so that an early return from a failed one cannot leave later
    // tests under the limit.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    // A write that breaks off reports false, unlike a file that cannot be opened, which raises.
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFile(name), audio);
}
#endif

} // namespace
