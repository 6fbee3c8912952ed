/*
 * Tests the splitting of file names into artist and title by templates, lines in which the words
 * artist and title mark the two parts. MatchTemplate cuts a template into the pieces before,
 * between and after the words and stops at the first template that fits. The order of the list
 * therefore decides the result, so the tests sort it with SortTemplates or take it sorted from
 * LoadTemplateList, which reads the file named template in a folder.
 */
#include "metadata/templates.h"

#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantuna;

namespace {

// Ordered like the output arguments of MatchTemplate, not like a name, which reads prefix, artist,
// separator, title, suffix.
struct Pieces
{
    QString prefix, separator, suffix, artist, title;
};

struct MatchCase
{
    const char* name;
    QStringList templates;
    QString fileName;
    // True swaps the two parts: "One - Two" then gives the artist "Two" and the title "One".
    bool at;
    bool fits;
    Pieces expected; // artist and title "old" where no template fits
};

std::ostream& operator<<(std::ostream& os, const MatchCase& c)
{
    return os << c.name;
}

class MatchTemplateTest : public ::testing::TestWithParam<MatchCase>
{
};

TEST_P(MatchTemplateTest, SplitsTheName)
{
    const MatchCase& c = GetParam();
    QStringList list = c.templates;
    SortTemplates(list);
    // Starting values that show what is left alone: an empty list changes none of the five, while
    // a list in which nothing fits still overwrites the first three and keeps "old" in the others.
    Pieces got{QStringLiteral("p"), QStringLiteral("s"), QStringLiteral("x"), QStringLiteral("old"),
               QStringLiteral("old")};
    EXPECT_EQ(MatchTemplate(list, c.fileName, c.at, got.prefix, got.separator, got.suffix,
                            got.artist, got.title),
              c.fits);
    // The prefix is dropped from the front by its length, whatever stands there: "[" takes the "x"
    // from "x[One" and leaves "[One". A prefix of 5 characters before a separator at 3 leaves an
    // empty artist.
    EXPECT_EQ(got.prefix, c.expected.prefix);
    // Empty when the words touch or the title comes first, and such a template does not fit.
    EXPECT_EQ(got.separator, c.expected.separator);
    // Cut from the end by length too: "!" takes one character, so "Two! extra" becomes "Two!
    // extr".
    EXPECT_EQ(got.suffix, c.expected.suffix);
    // Cut to 50 characters first and trimmed afterwards, so three blanks and 60 letters leave 47
    // letters.
    EXPECT_EQ(got.artist, c.expected.artist);
    EXPECT_EQ(got.title, c.expected.title);
}

QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Stands before the table because globals of one source file are initialized from top to bottom,
// and MatchCases copies it.
const QStringList Dash = {S("artist - title")};
const QString Old = S("old");

// clang-format off
const MatchCase MatchCases[] = {
    {"Plain", Dash, S("One - Two"), false, true, {"", " - ", "", "One", "Two"}},
    {"WordsInAnyCase", {S("Artist - Title")}, S("One - Two"), false, true, {"", " - ", "", "One", "Two"}},
    {"WordsInUpperCase", {S("ARTIST - TITLE")}, S("One - Two"), false, true, {"", " - ", "", "One", "Two"}},
    {"FirstSeparatorSplits", Dash, S("One - Two - Three"), false, true, {"", " - ", "", "One", "Two - Three"}},
    {"SeparatorMissing", {S("artist_title")}, S("One - Two"), false, false, {"", "_", "", Old, Old}},
    {"PartsTrimmed", Dash, S("  One  -  Two  "), false, true, {"", " - ", "", "One", "Two"}},
    {"Prefix", {S("(artist) title")}, S("(One) Two"), false, true, {"(", ") ", "", "One", "Two"}},
    {"Suffix", {S("artist - title (live)")}, S("One - Two (live)"), false, true, {"", " - ", " (live)", "One", "Two"}},
    {"SuffixComparedWithCase", {S("artist - title (live)")}, S("One - Two (LIVE)"), false, false, {"", " - ", " (live)", Old, Old}},
    {"SeparatorComparedWithCase", {S("artist x title")}, S("One X Two"), false, false, {"", " x ", "", Old, Old}},
    {"TitleBeforeArtist", {S("title - artist")}, S("One - Two"), false, false, {"title - ", "", " - artist", Old, Old}},
    {"WordsTogether", {S("artisttitle")}, S("OneTwo"), false, false, {"", "", "", Old, Old}},
    {"LinesWithoutBothWordsAreSkipped", {S("foo"), S(""), S("artist - title")}, S("One - Two"), false, true, {"", " - ", "", "One", "Two"}},
    {"PiecesOfTheLastExamined", {S("artist_title"), S("zzz")}, S("One - Two"), false, false, {"", "", "", Old, Old}},
    {"EmptyListChangesNothing", {}, S("One - Two"), false, false, {"p", "s", "x", Old, Old}},
    {"ArtistCutTo50", Dash, QString(60, u'x') + S(" - Two"), false, true, {"", " - ", "", QString(50, u'x'), "Two"}},
    {"CutBeforeTrim", Dash, S("   ") + QString(60, u'y') + S(" - Two"), false, true, {"", " - ", "", QString(47, u'y'), "Two"}},
    {"TitleCutTo50", Dash, S("One - ") + QString(49, u'z') + S("\U0001F3B5!"), false, true, {"", " - ", "", "One", QString(49, u'z') + S("\U0001F3B5")}},
    {"SwitchArtistTitle", Dash, S("One - Two"), true, true, {"", " - ", "", "Two", "One"}},
    {"EmptyArtist", Dash, S(" - Two"), false, true, {"", " - ", "", "", "Two"}},
    {"EmptyTitle", Dash, S("One - "), false, true, {"", " - ", "", "One", ""}},
    // The prefix is taken as standing at the start, the suffix at the end.
    {"PrefixNotAtStart", {S("[artist] title")}, S("x[One] Two"), false, true, {"[", "] ", "", "[One", "Two"}},
    {"SuffixNotAtEnd", {S("artist - title!")}, S("One - Two! extra"), false, true, {"", " - ", "!", "One", "Two! extr"}},
    {"PrefixPastTheSeparator", {S("abcd artist - title")}, S("One - Two abcd "), false, true, {"abcd ", " - ", "", "", "Two abcd"}},
    // Lengths count characters: a pair is one and is never split.
    {"AstralSeparator", {S("artist \U0001F3B5 title")}, S("One \U0001F3B5 Two"), false, true, {"", S(" \U0001F3B5 "), "", "One", "Two"}},
    {"AstralPrefixElsewhere", {S("\U0001F3B5artist - title")}, S("x\U0001F3B5One - Two"), false, true, {S("\U0001F3B5"), " - ", "", S("\U0001F3B5One"), "Two"}},
    // Lowering only ASCII letters keeps positions: a full lowering makes two of this one.
    {"OnlyAsciiLettersLowered", {S("\u0130 artist - title")}, S("\u0130 One - Two"), false, true, {S("\u0130 "), " - ", "", "One", "Two"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, MatchTemplateTest, ::testing::ValuesIn(MatchCases),
                         [](const ::testing::TestParamInfo<MatchCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(SortTemplates, IgnoresCaseAndBreaksTiesByText)
{
    QStringList list = {
        S("b"), S("A"), S("a"), S("B"), S("_x"), S(""), S("artist - title"), S("Artist - Title")};
    SortTemplates(list);
    // '_' (0x5F) lies between 'Z' (0x5A) and 'a' (0x61), so it comes first here because letters
    // are compared lowered. Where two texts differ just in case, the capital wins by its smaller
    // code.
    EXPECT_EQ(list, (QStringList{S(""), S("_x"), S("A"), S("a"), S("Artist - Title"),
                                 S("artist - title"), S("B"), S("b")}));
    for (qsizetype i = 0; i + 1 < list.size(); ++i) {
        EXPECT_TRUE(TemplateLess(list[i], list[i + 1]));
        EXPECT_FALSE(TemplateLess(list[i + 1], list[i]));
    }
}

class TemplateFileTest : public ::testing::Test
{
protected:
    // WriteOnly alone empties an existing file in Qt, so a second call in a test replaces the
    // first contents.
    void write(const QByteArray& contents)
    {
        QFile f(QDir(m_dir.path()).filePath(QStringLiteral("template")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contents);
    }
    QString folder() const { return m_dir.path() + QDir::separator(); }

    QTemporaryDir m_dir;
};

TEST_F(TemplateFileTest, SplitsAtEveryLineEndAndSorts)
{
    // Mixes CR LF, LF and CR, with an empty line and a last line that has no end. CR LF counts as
    // one end, so the list gets a single empty entry.
    write("z artist - title\r\nartist_title\nb artist title\r(artist) title\r\n\r\nlast");
    EXPECT_EQ(LoadTemplateList(folder()),
              (QStringList{S(""), S("(artist) title"), S("artist_title"), S("b artist title"),
                           S("last"), S("z artist - title")}));
    write("artist - title\r\n");
    EXPECT_EQ(LoadTemplateList(m_dir.path()), QStringList{S("artist - title")});
    write("");
    EXPECT_TRUE(LoadTemplateList(folder()).isEmpty());
}

TEST_F(TemplateFileTest, ReadsUtf8AndOlderSingleByteFiles)
{
    // The leading byte order mark must not become part of the first template. The literal is split
    // after it because the C of "Caf" is a hexadecimal digit.
    write("\xEF\xBB\xBF"
          "Caf\xC3\xA9 artist - title\r\n");
    EXPECT_EQ(LoadTemplateList(folder()), QStringList{S("Caf\u00E9 artist - title")});
    // 0xE9 followed by a blank is not valid UTF-8, so the bytes are read as single characters,
    // 0xE9 as U+00E9.
    write("Caf\xE9 artist - title\r\n");
    EXPECT_EQ(LoadTemplateList(folder()), QStringList{S("Caf\u00E9 artist - title")});
}

TEST_F(TemplateFileTest, MissingOrUnreadableFileRaises)
{
    try {
        LoadTemplateList(folder());
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("template"))) << e.what();
    }
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("template")));
    EXPECT_THROW(LoadTemplateList(folder()), IoError);
}

TEST_F(TemplateFileTest, FirstInAlphabeticalOrderWins)
{
    // Case-sensitively "B..." would come first; the list ignores case.
    write("B artist - title\r\na artist_title\r\n");
    // Both templates fit this name, so the result shows which came first. "a artist_title" drops
    // "a " and splits at "_"; the other would give "B One_Two" and "Three".
    QString prefix, separator, suffix, artist, title;
    ASSERT_TRUE(MatchTemplate(LoadTemplateList(folder()), S("a B One_Two - Three"), false, prefix,
                              separator, suffix, artist, title));
    EXPECT_EQ(separator, S("_"));
    EXPECT_EQ(artist, S("B One"));
    EXPECT_EQ(title, S("Two - Three"));
}

} // namespace
