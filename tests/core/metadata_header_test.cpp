/*
 * Checks the MPEG audio header reader at three levels: the bit-string routines and lookup tables,
 * the header search over in-memory bytes, and ReadMpegHeader on files written to the current
 * folder. The parameterized tests share one pattern: a case builds the leading bytes, WriteFile
 * creates the file, Found supplies the search record, and the decoded TMpegHeaderInfo is compared
 * with the case's numbers. Synthetic cases come first, covering the search window, ID3v2 tags and
 * the RIFF offset, then Xing, Info and VBRI frame counts, and last files made by an encoder. Names
 * are relative, so these tests depend on which folder is current.
 */
#include "metadata/mpegheader.h"

#include "metadata_testfiles.h"
#include "platform/errors.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>

using namespace vantuna;
using namespace vantuna::test;

namespace {

// The offset counts from where this piece starts, not from the start of the file, so joined pieces
// add up: At(10, a) + At(30, b) with a four-byte a puts b at 10 + 4 + 30 = 44.
QByteArray At(qint64 offset, const QByteArray& bytes, char fill = '\0')
{
    return QByteArray(offset, fill) + bytes;
}

QByteArray BigEndian(quint32 v)
{
    QByteArray b(4, '\0');
    // Byte 0 takes the top eight bits (shift 24) and byte 3 the lowest (shift 0), so 1000 becomes
    // 00 00 03 E8. Xing and VBRI store their counts in this order on every platform.
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (24 - 8 * i));
    return b;
}

// ---------------------------------------------------------------------------------------------
// The bit-string routines that the header fields are read through.

TEST(IntToBitString, PutsBit31First)
{
    // The string is always 32 characters with leading zeros kept. The field positions used further
    // down are counted from the left, so a shortened string would shift all of them.
    EXPECT_EQ(IntToBitString(0), QString(32, u'0'));
    EXPECT_EQ(IntToBitString(1), QString(31, u'0') + u'1');
    EXPECT_EQ(IntToBitString(0x80000000u), u'1' + QString(31, u'0'));
    // The bytes FF FB 90 C4 of a file, read little-endian.
    EXPECT_EQ(IntToBitString(0xC490FBFFu), QStringLiteral("11000100100100001111101111111111"));
}

// The expected value is an int so that a failure prints a number; a byte type would be printed as
// a character.
struct BitCase
{
    const char* bits;
    int expected;
};

class BitStringToByteTest : public ::testing::TestWithParam<BitCase>
{
};

// The rightmost character weighs 1 and each step left doubles the weight, with the sum kept in a
// byte. "20" gives 2 x 2 = 4, and "99999999" gives 9 x 255 = 2295, which is 247 modulo 256.
TEST_P(BitStringToByteTest, WeighsFromTheRightInByteArithmetic)
{
    EXPECT_EQ(BitStringToByte(QString::fromLatin1(GetParam().bits)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, BitStringToByteTest,
                         ::testing::Values(BitCase{"0", 0}, BitCase{"1", 1}, BitCase{"10", 2},
                                           BitCase{"1111", 15}, BitCase{"11111111", 255},
                                           BitCase{"01", 1}, BitCase{"", 0},
                                           // Other digits count with their value.
                                           BitCase{"2", 2}, BitCase{"20", 4},
                                           // 9 x 255 wraps in a byte.
                                           BitCase{"99999999", 247},
                                           // A ninth character weighs 256, which is 0.
                                           BitCase{"111111111", 255}));

TEST(BitStringToByte, NonDigitRaisesConvertError)
{
    for (const char* bad : {"1a", " 1", "-1", "1.0", "x"})
        EXPECT_THROW(BitStringToByte(QString::fromLatin1(bad)), ConvertError) << bad;
    // This character is a digit by its Unicode category, so a test for digits in general would let
    // it through; only the ASCII digits 0 to 9 may be accepted.
    EXPECT_THROW(BitStringToByte(QStringLiteral("1\u0661")), ConvertError); // Arabic-Indic 1
}

// The search reads a candidate's fields without building its bit string; they must be the
// fields the bit string gives, for passing and failing candidates alike.
TEST(HeaderFields, AreTheBitStringsFields)
{
    // The words mix passing and failing candidates. 0xC490FBFF is FF FB 90 C4 in the file and
    // passes; 0xFFFFFFFF fails on frequency index 3, 0x80A5E7FF on the high nibble of its second
    // byte, and 0xC4900000 on its first byte.
    const std::uint32_t words[] = {0xC490FBFFu, 0x6440F3FFu, 0x00E0FAFFu, 0xFFFFFFFFu,
                                   0x1234F2FFu, 0xC4900000u, 0x80A5E7FFu, 0x00000000u};
    for (const std::uint32_t word : words) {
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[i] = char(word >> (8 * i)); // the file's first byte is the low one
        const QString bits = IntToBitString(word);
        // Positions are 1-based from the left and inclusive, while mid() takes a 0-based start and
        // a length. Because the word is read little-endian, positions 25 to 32 are the file's
        // first byte and 1 to 8 its fourth.
        const auto field = [&bits](int first, int last) {
            return BitStringToByte(bits.mid(first - 1, last - first + 1));
        };
        MemorySource source(bytes.constData(), bytes.size());
        TMpegHeaderInfo info;
        // With just four bytes the candidate at offset 0 is the one that fills info, so its fields
        // can be compared even when the search fails.
        const bool found = FindMpegHeader(source, bytes.size(), info);
        // The layer is stored inverted: code 3 is layer 1 and code 1 is layer 3. Code 0 gives 4,
        // which the range check below rejects but which must still be what info reports.
        const std::uint8_t layer = std::uint8_t(4 - field(22, 23));
        // For 0xC490FBFF the fields are 255, 15, layer 3, frequency index 0 and bitrate index 9,
        // so it is found. Bitrate indexes 0 and 15 fail, matching the zero entries at both ends of
        // the bitrate rows.
        EXPECT_EQ(found, field(25, 32) == 255 && field(17, 20) == 15 && layer >= 1 && layer <= 3 &&
                             field(13, 14) <= 2 && field(9, 12) != 0 && field(9, 12) != 15)
            << std::hex << word;
        EXPECT_EQ(info.IdBit, field(21, 21)) << std::hex << word;
        EXPECT_EQ(info.Layer, layer) << std::hex << word;
        EXPECT_EQ(info.BitrateIndex, field(9, 12)) << std::hex << word;
        EXPECT_EQ(info.FreqIndex, field(13, 14)) << std::hex << word;
        EXPECT_EQ(info.Mode, field(1, 2)) << std::hex << word;
    }
}

TEST(HeaderTables, FrameDurationsAreTheSinglePrecisionValues)
{
    EXPECT_EQ(double(FrameDurationTable[0][0]), 8.707483291625977);
    EXPECT_EQ(double(FrameDurationTable[1][0]), 26.12244987487793);
    EXPECT_EQ(double(FrameDurationTable[2][0]), 26.12244987487793);
    for (const auto& row : FrequencyTable)
        for (auto hz : row)
            EXPECT_NE(hz, 0);
    for (const auto& version : BitrateTable)
        for (const auto& layer : version) {
            EXPECT_EQ(layer[0], 0);
            EXPECT_EQ(layer[15], 0);
        }
    // The two MPEG-2 rows must be equal because layers 2 and 3 share one set of bitrates in that
    // version.
    EXPECT_EQ(BitrateTable[0][1], BitrateTable[0][2]);
    EXPECT_EQ(ModeNames[3], QStringLiteral("Mono"));
}

// ---------------------------------------------------------------------------------------------
// Synthetic files: the search, the candidate test and the decoding.

struct HeaderCase
{
    const char* name;
    // A function rather than the bytes themselves, so the content is built when the test runs and
    // not while the case list is set up.
    std::function<QByteArray()> content; // the file's first bytes
    qint64 size;                         // the file's length; a hole of zeros after content
    bool found;
    // The defaults let a case that expects no header stop after the found flag.
    int layer = 0, idBit = 0, bitrateIndex = 0, freqIndex = 0, mode = 0;
    double playTime = 0;
    const char* minutes = "";
    const char* seconds = "";
};

// Lets GoogleTest print a failing parameter by its name; without it the struct would be dumped as
// raw bytes. It has to stay in the namespace of HeaderCase so that argument-dependent lookup finds
// it.
std::ostream& operator<<(std::ostream& os, const HeaderCase& c)
{
    return os << c.name;
}

// The folder fixture already brings the test base class, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class HeaderSearchTest : public CurrentFolderTest, public ::testing::WithParamInterface<HeaderCase>
{
};

TEST_P(HeaderSearchTest, FindsAndDecodes)
{
    const HeaderCase& c = GetParam();
    WriteFile(QStringLiteral("song.mp3"), c.content(), c.size);
    TMpegHeaderInfo info;
    ASSERT_EQ(ReadMpegHeader(Found(QStringLiteral("song.mp3")), info), c.found);
    // A failed search can leave a rejected candidate's fields in info, so there is nothing
    // meaningful to compare from here on.
    if (!c.found)
        return;
    EXPECT_EQ(info.Layer, c.layer);
    EXPECT_EQ(info.IdBit, c.idBit);
    EXPECT_EQ(info.BitrateIndex, c.bitrateIndex);
    EXPECT_EQ(info.FreqIndex, c.freqIndex);
    EXPECT_EQ(info.Mode, c.mode);
    // The tolerance is tight enough to see the float table at work: 4,000,000 bytes at 128 kbit/s
    // are exactly 250 s, but the float frame duration makes it 250.0000086, and the plain 250
    // would fail.
    EXPECT_NEAR(info.PlayTime, c.playTime, 1e-7);
    EXPECT_EQ(info.Minutes, QLatin1String(c.minutes));
    EXPECT_EQ(info.Seconds, QLatin1String(c.seconds));
    EXPECT_EQ(info.FrameCountHeader, TFrameCountHeader::None);
    // Without a frame-count header the shown bitrate is the table entry in bit/s. Layers count
    // from 1 and the table from 0, hence the minus one.
    EXPECT_EQ(ShownBitrate(info), BitrateTable[c.idBit][c.layer - 1][c.bitrateIndex]);
}

const QByteArray L3_128 = Header(1, 3, 9, 0);  // MPEG-1 layer 3, 128 kbit/s, 44.1 kHz
const QByteArray L3_64M2 = Header(0, 3, 8, 0); // MPEG-2 layer 3, 64 kbit/s, 22.05 kHz
const QByteArray L3_8M2 = Header(0, 3, 1, 0);  // MPEG-2 layer 3, 8 kbit/s: 1000 bytes a second
// The length is given because the last byte is zero, and a constructor that looks for the
// terminator would stop after three bytes.
const QByteArray FFFF = QByteArray("\xFF\xFF\x90\x00", 4); // MPEG-1 layer 1, 288 kbit/s

// Expected play times are the size in bytes times 8 over the bitrate, rounded to whole seconds for
// the texts: 187.5 s shows as 03:08. Only an ID3v2 tag is taken off the size; 500 bytes of junk
// still count. A tag of 40000 has 10 more header bytes, so 4,040,010 leaves 4,000,000, and a
// footer adds another 10. The window covers offsets 0 to 9999 from the tag's end. A bad layer or
// frequency index lets the scan go on, whereas bitrate index 0 or 15 ends it.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderSearchTest,
    ::testing::Values(
        HeaderCase{"Mpeg1Layer3Of4MB", [] { return L3_128; }, 4'000'000, true, 3, 1, 9, 0, 0,
                   250.0000085681677, "04", "10"},
        HeaderCase{"Mpeg1Layer3Of3MBRoundsHalfUp", [] { return L3_128; }, 3'000'000, true, 3, 1, 9,
                   0, 0, 187.50000642612576, "03", "08"},
        HeaderCase{"Mpeg2Layer3DoublesFrameDuration", [] { return L3_64M2; }, 1'000'000, true, 3, 0,
                   8, 0, 0, 125.00000428408384, "02", "05"},
        HeaderCase{"Mpeg1Layer1", [] { return Header(1, 1, 12, 0, 3); }, 4'800'000, true, 1, 1, 12,
                   0, 3, 100.00000342726707, "01", "40"},
        HeaderCase{"HundredMinutesKeepAllDigits", [] { return L3_8M2; }, 6'000'000, true, 3, 0, 1,
                   0, 0, 6000.0002056360245, "100", "00"},
        HeaderCase{"OffsetZeroDecidesWithoutScan",
                   [] { return L3_128 + At(100, Header(1, 3, 5, 1)); }, 4'000'000, true, 3, 1, 9, 0,
                   0, 250.0000085681677, "04", "10"},
        // The offset-0 test knows no sync pair rule: FF FF is a layer-1 header there.
        HeaderCase{"OffsetZeroTakesFFFF", [] { return FFFF; }, 4'800'000, true, 1, 1, 9, 0, 0,
                   133.33333790302276, "02", "13"},
        HeaderCase{"JunkBeforeFirstFrame", [] { return At(500, L3_128, 'U'); }, 4'000'000, true, 3,
                   1, 9, 0, 0, 250.0000085681677, "04", "10"},
        HeaderCase{"RiffHeaderAt72", [] { return "RIFF" + At(68, L3_64M2, 'x'); }, 1'000'000, true,
                   3, 0, 8, 0, 0, 125.00000428408384, "02", "05"},
        HeaderCase{"RiffFailsAt72ScanFindsLater",
                   [] { return "RIFF" + At(68, "data") + At(200, L3_64M2, 'x'); }, 1'000'000, true,
                   3, 0, 8, 0, 0, 125.00000428408384, "02", "05"},
        HeaderCase{"FreqIndex3IsSkipped",
                   [] { return At(10, Header(1, 3, 9, 3)) + At(30, L3_64M2); }, 1'000'000, true, 3,
                   0, 8, 0, 0, 125.00000428408384, "02", "05"},
        HeaderCase{"LayerCode0IsSkipped",
                   [] { return At(10, FrameHeaderBytes(1, 0, 9, 0)) + At(30, L3_64M2); }, 1'000'000,
                   true, 3, 0, 8, 0, 0, 125.00000428408384, "02", "05"},
        HeaderCase{"PairFFFFIsNoSyncPosition", [] { return At(10, FFFF) + At(30, L3_64M2); },
                   1'000'000, true, 3, 0, 8, 0, 0, 125.00000428408384, "02", "05"},
        HeaderCase{"ModeIsDecoded", [] { return At(3, Header(1, 3, 9, 0, 2)); }, 4'000'000, true, 3,
                   1, 9, 0, 2, 250.0000085681677, "04", "10"},
        HeaderCase{"FreeFormatEndsTheSearch",
                   [] { return At(10, Header(1, 3, 0, 0)) + At(30, L3_128); }, 4'000'000, false},
        HeaderCase{"BitrateIndex15EndsTheSearch",
                   [] { return At(10, Header(1, 3, 15, 0)) + At(30, L3_128); }, 4'000'000, false},
        HeaderCase{"HighNibbleNotAllOnes", [] { return At(10, L3_128).replace(11, 1, "\xEB"); },
                   100'000, false},
        HeaderCase{"FirstByteNot255", [] { return At(10, L3_128).replace(10, 1, "\xFE"); }, 100'000,
                   false},
        HeaderCase{"LastScannedOffset9999", [] { return At(9999, L3_128); }, 4'000'000, true, 3, 1,
                   9, 0, 0, 250.0000085681677, "04", "10"},
        HeaderCase{"AudioFromOffset10000IsNotFound", [] { return At(10000, L3_128); }, 4'000'000,
                   false},
        HeaderCase{"AudioPastTheWindowIsNotFound", [] { return At(20000, L3_128); }, 4'000'000,
                   false},
        HeaderCase{"ShortFileScansToSizeMinus2", [] { return At(20, L3_128, 'x'); }, 24, true, 3, 1,
                   9, 0, 0, 0.0015000000514, "00", "00"},
        HeaderCase{"FourByteFileIsAHeader", [] { return L3_128; }, 4, true, 3, 1, 9, 0, 0,
                   0.00025000000856, "00", "00"},
        HeaderCase{"EmptyFile", [] { return QByteArray(); }, 0, false},
        HeaderCase{"OneByte", [] { return QByteArray("\xFF"); }, 1, false},
        HeaderCase{"SyncPairInTheLastTwoBytes", [] { return At(20, L3_128.left(2), 'x'); }, 22,
                   false},
        HeaderCase{"HeaderCutByTheEnd", [] { return At(20, L3_128.left(3), 'x'); }, 23, false},
        HeaderCase{"RiffOnly", [] { return QByteArray("RIFF"); }, 4, false},
        // ID3v2: skipped by its size; the search and the play time count from its end.
        HeaderCase{"Id3v2Skipped", [] { return Id3v2Tag(40000) + L3_128; }, 4'040'010, true, 3, 1,
                   9, 0, 0, 250.0000085681677, "04", "10"},
        HeaderCase{"Id3v2FooterCounts", [] { return Id3v2Tag(40000, true) + L3_128; }, 4'040'020,
                   true, 3, 1, 9, 0, 0, 250.0000085681677, "04", "10"},
        HeaderCase{"Id3v2WindowFromTagEnd", [] { return Id3v2Tag(40000) + At(9999, L3_128); },
                   4'040'010, true, 3, 1, 9, 0, 0, 250.0000085681677, "04", "10"},
        HeaderCase{"Id3v2WindowEndsFromTagEnd", [] { return Id3v2Tag(40000) + At(10000, L3_128); },
                   4'040'010, false},
        HeaderCase{"Id3v2RiffAfterTag", [] { return Id3v2Tag(100) + "RIFF" + At(68, L3_64M2); },
                   1'000'110, true, 3, 0, 8, 0, 0, 125.00000428408384, "02", "05"},
        HeaderCase{"Id3v2PastTheEnd", [] { return Id3v2Tag(40000).left(10) + At(10, L3_128); },
                   30'000, false},
        // Not a syncsafe size: no tag, and the header inside is found by the plain scan.
        HeaderCase{"Id3NotSyncsafeIsNoTag",
                   [] { return QByteArray("ID3\x04\x00\x00\x00\x00\x80\x00", 10) + L3_128; },
                   4'000'000, true, 3, 1, 9, 0, 0, 250.0000085681677, "04", "10"}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

class HeaderFileTest : public CurrentFolderTest
{
};

TEST_F(HeaderFileTest, DecodesNominalFrameLengthAndDuration)
{
    WriteFile(QStringLiteral("a.mp3"), L3_128, 4'000'000);
    TMpegHeaderInfo info;
    ASSERT_TRUE(ReadMpegHeader(Found(QStringLiteral("a.mp3")), info));
    EXPECT_NEAR(info.FrameLength, 417.9591836734694, 1e-9);
    EXPECT_FLOAT_EQ(info.MsPerFrame, 26.12244987487793f);

    WriteFile(QStringLiteral("b.mp3"), L3_64M2, 1'000'000);
    ASSERT_TRUE(ReadMpegHeader(Found(QStringLiteral("b.mp3")), info));
    EXPECT_NEAR(info.FrameLength, 417.9591836734694, 1e-9); // nominal: 144, not 72
    EXPECT_FLOAT_EQ(info.MsPerFrame, 52.24489975f);
}

TEST_F(HeaderFileTest, MissingFileRaisesAndLeavesHeaderAlone)
{
    TMpegHeaderInfo info;
    // A marker value: it must survive, which shows that the open error is raised before the time
    // texts are touched.
    info.Minutes = QStringLiteral("07");
    TSearchRec rec;
    rec.Name = QStringLiteral("gone.mp3");
    rec.Size = 4000;
    try {
        ReadMpegHeader(rec, info);
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("gone.mp3"))) << e.what();
    }
    EXPECT_EQ(info.Minutes, QStringLiteral("07"));
}

TEST_F(HeaderFileTest, FolderRaisesIoError)
{
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("folder.mp3")));
    TMpegHeaderInfo info;
    TSearchRec rec;
    rec.Name = QStringLiteral("folder.mp3");
    // A plausible non-zero size, so the error has to come from opening or reading the folder and
    // not from an empty file being turned away.
    rec.Size = 4096;
    EXPECT_THROW(ReadMpegHeader(rec, info), IoError);
}

TEST_F(HeaderFileTest, FailedSearchKeepsTheLastTimeTexts)
{
    WriteFile(QStringLiteral("good.mp3"), L3_128, 4'000'000);
    // The candidate at offset 10 has frequency index 3 and nothing but zeros follows, so the scan
    // runs through its window without a match.
    WriteFile(QStringLiteral("bad.mp3"), At(10, Header(1, 3, 9, 3)), 4'000'000);
    TMpegHeaderInfo info;
    ASSERT_TRUE(ReadMpegHeader(Found(QStringLiteral("good.mp3")), info));
    // The same info is passed on purpose. Callers that reuse one structure see the previous file's
    // time after a failure, so the return value has to be checked before the texts are used.
    ASSERT_FALSE(ReadMpegHeader(Found(QStringLiteral("bad.mp3")), info));
    EXPECT_EQ(info.Minutes + u':' + info.Seconds, QStringLiteral("04:10"));
}

TEST_F(HeaderFileTest, OpensRelativeToTheCurrentFolder)
{
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("sub")));
    WriteFile(QStringLiteral("sub/a.mp3"), L3_128, 4'000'000);
    // The record is taken while the path still resolves, so its size is right; only the name is
    // then cut down to the bare file name.
    TSearchRec rec = Found(QStringLiteral("sub/a.mp3"));
    rec.Name = QStringLiteral("a.mp3");
    TMpegHeaderInfo info;
    EXPECT_THROW(ReadMpegHeader(rec, info), IoError);
    const QString here = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QStringLiteral("sub")));
    EXPECT_TRUE(ReadMpegHeader(rec, info));
    // Reading must not change the process-wide current folder, since later relative names depend
    // on it.
    EXPECT_EQ(QDir::currentPath(), here + QStringLiteral("/sub"));
}

// ---------------------------------------------------------------------------------------------
// Frame-count headers: the play time from the frame count, the average bitrate.

struct CountedCase
{
    const char* name;
    std::function<QByteArray()> content;
    qint64 size;
    // None is expected when the frame-count header is absent or refused; bitrate and play time are
    // then the nominal ones.
    TFrameCountHeader kind;
    bool vbr;
    std::int32_t bitrate;
    double playTime;
    const char* time;
};

std::ostream& operator<<(std::ostream& os, const CountedCase& c)
{
    return os << c.name;
}

class FrameCountTest : public CurrentFolderTest, public ::testing::WithParamInterface<CountedCase>
{
};

// The play time is frames x samples per frame / sample rate, and the average bitrate is the audio
// bytes x 8 over that time, rounded to whole kbit/s. For 1000 frames that is 26.122 s and 306,250
// bit/s, shown as 306000.
TEST_P(FrameCountTest, GivesPlayTimeAndAverageBitrate)
{
    const CountedCase& c = GetParam();
    WriteFile(QStringLiteral("song.mp3"), c.content(), c.size);
    TMpegHeaderInfo info;
    ASSERT_TRUE(ReadMpegHeader(Found(QStringLiteral("song.mp3")), info));
    EXPECT_EQ(info.FrameCountHeader, c.kind);
    EXPECT_EQ(info.Vbr, c.vbr);
    EXPECT_EQ(ShownBitrate(info), c.bitrate);
    EXPECT_NEAR(info.PlayTime, c.playTime, 1e-6);
    EXPECT_EQ(info.Minutes + u':' + info.Seconds, QLatin1String(c.time));
}

// A frame of 417 bytes whose header sits at offset `at` of the frame.
QByteArray FrameWith(const QByteArray& header, int at, const QByteArray& extra)
{
    QByteArray frame = header + QByteArray(at - 4, '\0') + extra;
    return frame + QByteArray(417 - frame.size(), '\0');
}

// A field is present only if its flag is set, so the byte count moves from offset 12 to offset 8
// when there is no frame count. Flags other than 1 and 2 are written without their data; in a
// padded frame zeros stand there.
QByteArray Xing(const char* tag, quint32 flags, quint32 frames, quint32 bytes)
{
    QByteArray x = QByteArray(tag, 4) + BigEndian(flags);
    if (flags & 1)
        x += BigEndian(frames);
    if (flags & 2)
        x += BigEndian(bytes);
    return x;
}

// The byte count comes before the frame count, the reverse of Xing, and the parameters follow that
// order. The explicit length 10 keeps the zero bytes of the literal, which puts the byte count at
// offset 10 and the frame count at 14.
QByteArray Vbri(quint32 bytes, quint32 frames)
{
    return QByteArray("VBRI\x00\x01\x00\x00\x00\x4B", 10) + BigEndian(bytes) + BigEndian(frames);
}

// The first frame holds no audio, so its 417 bytes come off the count: 1,000,417 leaves 1,000,000.
// The 479-frame case depends on it: 12.5127 s give 639,353 bit/s and 639000, where the full count
// would round to 640000. With 478 frames the average is 640,690, above the limit, and the nominal
// 128000 stands. In the last-scanned-frame case the tag lies at 10035, past the search window, and
// must still be read. The cut files end just before the frame count: 36 + 8 = 44 for Xing, 36 + 14
// = 50 for VBRI.
INSTANTIATE_TEST_SUITE_P(
    Synthetic, FrameCountTest,
    ::testing::Values(
        // 1000 frames of 1152 samples at 44.1 kHz; 1,000,000 audio bytes after the header frame.
        CountedCase{"XingStereo",
                    [] { return FrameWith(L3_128, 36, Xing("Xing", 3, 1000, 1'000'417)); },
                    2'000'000, TFrameCountHeader::Xing, true, 306000, 26.122448979591837, "00:26"},
        CountedCase{
            "XingMono",
            [] { return FrameWith(Header(1, 3, 9, 0, 3), 21, Xing("Xing", 3, 1000, 1'000'417)); },
            2'000'000, TFrameCountHeader::Xing, true, 306000, 26.122448979591837, "00:26"},
        CountedCase{"XingWithoutByteCountUsesTheFile",
                    [] { return FrameWith(L3_128, 36, Xing("Xing", 1, 1000, 0)); }, 1'000'417,
                    TFrameCountHeader::Xing, true, 306000, 26.122448979591837, "00:26"},
        CountedCase{"XingAfterCrc",
                    [] {
                        return FrameWith(FrameHeaderBytes(1, 1, 9, 0, 0, true), 38,
                                         Xing("Xing", 3, 1000, 1'000'417));
                    },
                    2'000'000, TFrameCountHeader::Xing, true, 306000, 26.122448979591837, "00:26"},
        CountedCase{"Info", [] { return FrameWith(L3_128, 36, Xing("Info", 15, 1000, 1'000'417)); },
                    1'000'417, TFrameCountHeader::Info, false, 306000, 26.122448979591837, "00:26"},
        // MPEG-2 layer 3: 576 samples a frame, side information of 17 bytes for stereo.
        CountedCase{"XingMpeg2",
                    [] { return FrameWith(L3_64M2, 21, Xing("Xing", 3, 22050, 2'000'208)); },
                    3'000'000, TFrameCountHeader::Xing, true, 28000, 576.0, "09:36"},
        CountedCase{"Vbri", [] { return FrameWith(L3_128, 36, Vbri(1'000'417, 1000)); }, 2'000'000,
                    TFrameCountHeader::Vbri, true, 306000, 26.122448979591837, "00:26"},
        CountedCase{"XingAfterId3v2",
                    [] {
                        return Id3v2Tag(50000) +
                               FrameWith(L3_128, 36, Xing("Xing", 3, 1000, 1'000'417));
                    },
                    2'000'000, TFrameCountHeader::Xing, true, 306000, 26.122448979591837, "00:26"},
        CountedCase{
            "XingOfTheLastScannedFrame",
            [] { return At(9999, FrameWith(L3_128, 36, Xing("Xing", 3, 1000, 1'000'417))); },
            2'000'000, TFrameCountHeader::Xing, true, 306000, 26.122448979591837, "00:26"},
        // Headers that give no frame count leave the nominal values.
        CountedCase{"XingWithoutFrameCount",
                    [] { return FrameWith(L3_128, 36, Xing("Xing", 2, 0, 1'000'417)); }, 4'000'000,
                    TFrameCountHeader::None, false, 128000, 250.0000085681677, "04:10"},
        CountedCase{"XingOfZeroFrames",
                    [] { return FrameWith(L3_128, 36, Xing("Xing", 3, 0, 1'000'417)); }, 4'000'000,
                    TFrameCountHeader::None, false, 128000, 250.0000085681677, "04:10"},
        CountedCase{"XingAtTheWrongPlace",
                    [] { return FrameWith(L3_128, 21, Xing("Xing", 3, 1000, 1'000'417)); },
                    4'000'000, TFrameCountHeader::None, false, 128000, 250.0000085681677, "04:10"},
        // A count that gives an average no real stream has (outside 8 to 640 kbit/s) is
        // damaged or crafted: the nominal values stand.
        CountedCase{"XingOfOneFrameInALargeFile",
                    [] { return FrameWith(L3_128, 36, Xing("Xing", 3, 1, 4'000'000)); }, 4'000'000,
                    TFrameCountHeader::None, false, 128000, 250.0000085681677, "04:10"},
        CountedCase{"XingOfBillionsOfFrames",
                    [] { return FrameWith(L3_128, 36, Xing("Xing", 3, 0xFFFFFFF0u, 1'000'417)); },
                    4'000'000, TFrameCountHeader::None, false, 128000, 250.0000085681677, "04:10"},
        CountedCase{"VbriOfOneFrame", [] { return FrameWith(L3_128, 36, Vbri(4'000'000, 1)); },
                    4'000'000, TFrameCountHeader::None, false, 128000, 250.0000085681677, "04:10"},
        CountedCase{"XingJustUnder640Kbps",
                    [] { return FrameWith(L3_128, 36, Xing("Xing", 3, 479, 1'000'417)); },
                    2'000'000, TFrameCountHeader::Xing, true, 639000, 12.512653061224490, "00:13"},
        CountedCase{"XingJustOver640Kbps",
                    [] { return FrameWith(L3_128, 36, Xing("Xing", 3, 478, 1'000'417)); },
                    4'000'000, TFrameCountHeader::None, false, 128000, 250.0000085681677, "04:10"},
        CountedCase{"XingCutByTheEndOfFile",
                    [] { return FrameWith(L3_128, 36, Xing("Xing", 3, 1000, 1'000'417)).left(44); },
                    44, TFrameCountHeader::None, false, 128000, 0.0027500000942, "00:00"},
        CountedCase{"VbriCutByTheEndOfFile",
                    [] { return FrameWith(L3_128, 36, Vbri(1'000'417, 1000)).left(50); }, 50,
                    TFrameCountHeader::None, false, 128000, 0.003125000107, "00:00"}),
    [](const ::testing::TestParamInfo<CountedCase>& info) { return std::string(info.param.name); });

// Files made by an encoder.
struct RealCase
{
    const char* file;
    int layer;
    int idBit;
    TFrameCountHeader kind;
    bool vbr;
    std::int32_t bitrate;
    // With a frame count this is exact: 11 frames of 1152 samples at 44.1 kHz are 0.287347 s, and
    // 41 MPEG-2 frames of 576 at 22.05 kHz are 1.071020 s. The plain file has no count, so its
    // time follows from the size and differs slightly.
    double playTime;
};

std::ostream& operator<<(std::ostream& os, const RealCase& c)
{
    return os << c.file;
}

class EncodedFileTest : public CurrentFolderTest, public ::testing::WithParamInterface<RealCase>
{
};

TEST_P(EncodedFileTest, ReadsAsTheEncoderWroteIt)
{
    const RealCase& c = GetParam();
    // Both rounds expect identical numbers, so a tag in front, footer included, must influence
    // neither the play time nor the average bitrate.
    for (const bool withId3v2 : {false, true}) {
        SCOPED_TRACE(withId3v2 ? "after an ID3v2 tag with a picture" : "bare");
        const QByteArray tag = withId3v2 ? Id3v2Tag(60000, true) : QByteArray();
        // No size is passed, unlike in the synthetic cases: the encoder's file is complete and
        // needs no hole of zeros behind it.
        WriteFile(QStringLiteral("song.mp3"), tag + DataFile(c.file));
        TMpegHeaderInfo info;
        ASSERT_TRUE(ReadMpegHeader(Found(QStringLiteral("song.mp3")), info));
        EXPECT_EQ(info.Layer, c.layer);
        EXPECT_EQ(info.IdBit, c.idBit);
        EXPECT_EQ(info.FrameCountHeader, c.kind);
        EXPECT_EQ(info.Vbr, c.vbr);
        EXPECT_EQ(ShownBitrate(info), c.bitrate);
        EXPECT_NEAR(info.PlayTime, c.playTime, 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lame, EncodedFileTest,
    ::testing::Values(RealCase{"lame_cbr128_plain.mp3", 3, 1, TFrameCountHeader::None, false,
                               128000, 0.2873125098469667},
                      RealCase{"lame_cbr128_info.mp3", 3, 1, TFrameCountHeader::Info, false, 128000,
                               0.2873469387755102},
                      RealCase{"lame_vbr_xing.mp3", 3, 1, TFrameCountHeader::Xing, true, 44000,
                               1.0448979591836736},
                      RealCase{"lame_mpeg2_vbr_xing.mp3", 3, 0, TFrameCountHeader::Xing, true,
                               27000, 1.0710204081632653}),
    [](const ::testing::TestParamInfo<RealCase>& info) {
        // GoogleTest allows only letters, digits and underscores in a parameter name, so the part
        // from the first dot on is dropped. What remains has to be unique among the cases.
        return QString::fromLatin1(info.param.file).section(u'.', 0, 0).toStdString();
    });

} // namespace
