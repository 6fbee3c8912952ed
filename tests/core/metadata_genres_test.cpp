/*
 * Checks that the genre table keeps its size, its numbering and its short, non-empty names.
 */
#include "metadata/genres.h"

#include "platform/text.h"

#include <gtest/gtest.h>

using namespace vantuna;

namespace {

TEST(GenreNames, HasTheTableNamesAtTheirNumbers)
{
    ASSERT_EQ(GenreNames.size(), 111u);
    // "Fusion" stands at both 30 and 84, so a name alone does not give back one number.
    const std::pair<int, const char*> cases[] = {
        {0, "Blues"}, {30, "Fusion"},    {40, "AlternRock"}, {67, "Psychadelic"}, {79, "Hard Rock"},
        {80, "Folk"}, {81, "Folk/Rock"}, {84, "Fusion"},     {85, "Bebop"},       {110, "Satire"},
    };
    for (const auto& [number, name] : cases)
        EXPECT_EQ(GenreNames[number], QLatin1String(name)) << number;
}

TEST(GenreNames, FitTheCatalogueField)
{
    for (const QString& name : GenreNames) {
        EXPECT_FALSE(name.isEmpty());
        EXPECT_LE(charCount(name), 17) << name.toStdString();
    }
}

} // namespace
