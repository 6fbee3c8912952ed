/*
 * Checks PadText, which fits a text to a column width, and FormatThousands, which groups digits,
 * each against fixed results.
 */
#include "platform/text.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace vantuna;

namespace {

struct PadCase
{
    const char* text;
    int alignment;
    int width;
    const char* fill;
    const char* expected;
};

class PadTextTest : public ::testing::TestWithParam<PadCase>
{
};

TEST_P(PadTextTest, PadsCutsOrKeeps)
{
    const PadCase& c = GetParam();
    EXPECT_EQ(PadText(QString::fromUtf8(c.text), c.alignment, c.width, QString::fromUtf8(c.fill)),
              QString::fromUtf8(c.expected));
}

// Alignment 1 fills on the right and cuts to the width: "abcdef" at 4 gives "abcd". Alignment 2
// fills on the left and never cuts: "100" at 2 stays "100". Width 0 shows the difference, giving
// "" for 1 and the whole text for 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, PadTextTest,
    ::testing::Values(PadCase{"7", 2, 2, "0", "07"}, PadCase{"3:05", 2, 8, " ", "    3:05"},
                      PadCase{"Total", 1, 8, " ", "Total   "}, PadCase{"abcdef", 1, 4, " ", "abcd"},
                      PadCase{"100", 2, 2, "0", "100"}, PadCase{"12", 2, 2, "0", "12"},
                      PadCase{"123", 2, 2, "0", "123"}, PadCase{"", 1, 3, "0", "000"},
                      PadCase{"", 2, 3, " ", "   "}, PadCase{"abc", 1, 0, " ", ""},
                      PadCase{"abc", 2, 0, " ", "abc"},
                      // A character outside the basic plane counts once and is never split.
                      PadCase{"a\xF0\x9F\x8E\xB5z", 1, 2, " ", "a\xF0\x9F\x8E\xB5"},
                      PadCase{"\xF0\x9F\x8E\xB5", 2, 3, " ", "  \xF0\x9F\x8E\xB5"}));

TEST(PadText, LongNameKeepsColumnsAligned)
{
    const QString name(60, QLatin1Char('x'));
    EXPECT_EQ(PadText(name, 1, 42, QStringLiteral(" ")), name.left(42));
}

TEST(FormatThousands, GroupsDigitsWithTheSystemSeparator)
{
    const QString sep = QLocale::system().groupSeparator();
    // Expected texts are written with commas and changed to the separator of the system the test
    // runs on.
    const auto g = [&](const char* s) { return QString::fromLatin1(s).replace(QLatin1Char(','), sep); };
    EXPECT_EQ(FormatThousands(1234567), g("1,234,567"));
    EXPECT_EQ(FormatThousands(0), QStringLiteral("0"));
    EXPECT_EQ(FormatThousands(999), QStringLiteral("999"));
    EXPECT_EQ(FormatThousands(1000), g("1,000"));
    EXPECT_EQ(FormatThousands(-1234), g("-1,234"));
    // Sizes beyond 2 GB must not wrap.
    EXPECT_EQ(FormatThousands(5'000'000'000LL), g("5,000,000,000"));
    // The smallest value has no positive counterpart in 64 bits, so negating it before grouping
    // would overflow.
    EXPECT_EQ(FormatThousands(std::numeric_limits<qint64>::min()),
              g("-9,223,372,036,854,775,808"));
}

} // namespace
