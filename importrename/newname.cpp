/*
 * Builds a new file name from an old one by running the rules chosen in RenameOptions in a fixed
 * order: characters, letter case, template, tag. BuildNewName passes each rule the previous rule's
 * result, so a template is matched against the cleaned and recased text. Template pieces, parsed
 * artist and title and the tag buffer travel through the shared MainState, which a later match or
 * tag read works on again. The text helpers keep no state.
 */
#include "importrename/newname.h"

#include "metadata/mainstate.h"
#include "metadata/id3tag.h"
#include "platform/errors.h"

namespace vantuna {

namespace {

bool isLowerAscii(QChar c)
{
    return c >= QLatin1Char('a') && c <= QLatin1Char('z');
}

bool isUpperAscii(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

// An empty result means that the character is simply deleted. No replacement contains the
// character it replaces, which is what lets the loop in RemoveCharacters end.
QString replacementFor(QChar c)
{
    switch (c.unicode()) {
    case '&':
        return QStringLiteral("and");
    case '.':
    case '_':
        return QStringLiteral(" ");
    case '`':
        return QStringLiteral("'");
    default:
        return {};
    }
}

// The 30 characters of a tag field as they stand, trailing blanks included.
QString rawTagText(const TTagBuffer& tag, int offset, int length)
{
    return QString::fromLatin1(reinterpret_cast<const char*>(tag.bytes.data()) + offset, length);
}

} // namespace

// With "._" to remove, "a_b.c.mp3" (9 long) loses the dot at 3, since 3 < 5; the next dot, at 5,
// ends that pass, and the underscore pass gives "a b c.mp3". A name of four characters or fewer
// passes through this loop unchanged.
QString RemoveCharacters(const QString& name, const QString& charactersToRemove)
{
    QString out = name;
    const qsizetype marker = out.indexOf(QStringLiteral("!!s"));
    if (marker >= 0)
        out.remove(marker, 3);
    for (const QChar c : charactersToRemove) {
        const QString replacement = replacementFor(c);
        // The last four characters, the extension, are never touched.
        for (qsizetype p = out.indexOf(c); p >= 0 && p < out.size() - 4; p = out.indexOf(c)) {
            out.remove(p, 1);
            out.insert(p, replacement);
        }
    }
    return out;
}

// Accented letters stay as they are, since the shift by 32 holds for A to Z alone.
QString ToLowerAscii(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (isUpperAscii(c))
            c = QChar(c.unicode() + ('a' - 'A'));
    return out;
}

QString ToUpperAscii(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (isLowerAscii(c))
            c = QChar(c.unicode() - ('a' - 'A'));
    return out;
}

// "WAR AND THE SEA.MP3" is lowered, becomes "War And The Sea.Mp3" and ends as "War and the
// Sea.mp3". An apostrophe continues a word, so "don't" gives "Don't"; a digit or an accented
// letter ends it, so "abc1def" gives "Abc1Def".
QString Capitalize(const QString& name)
{
    QString out = ToLowerAscii(name);
    qsizetype i = 0;
    const qsizetype n = out.size();
    while (i < n) {
        while (i < n && !isLowerAscii(out.at(i)))
            ++i;
        if (i >= n)
            break;
        out[i] = QChar(out.at(i).unicode() - ('a' - 'A'));
        ++i;
        while (i < n && (isLowerAscii(out.at(i)) || isUpperAscii(out.at(i)) ||
                         out.at(i) == QLatin1Char('\'')))
            ++i;
        ++i; // the character that ended the word
    }
    if (out.size() >= 3 && out.at(out.size() - 3) == QLatin1Char('M'))
        out[out.size() - 3] = QLatin1Char('m');
    // The leading blank in each pattern keeps an article at the start of the name capitalized. A
    // lowered word no longer matches, so the inner loop ends.
    for (const QString& word : {QStringLiteral(" A "), QStringLiteral(" An "),
                                QStringLiteral(" And "), QStringLiteral(" The ")}) {
        for (qsizetype p = out.indexOf(word); p >= 0; p = out.indexOf(word))
            out[p + 1] = QChar(out.at(p + 1).unicode() + ('a' - 'A'));
    }
    return out;
}

QString SafeNamePart(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('/'), QLatin1Char('-'));
#ifdef Q_OS_WIN
    out.replace(QLatin1Char('\\'), QLatin1Char('-'));
#endif
    return out;
}

bool UsableFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           SafeNamePart(name) == name;
}

void BuildNewName(QString& name, MainState& state, bool AT)
{
    const TRenameOptions& options = state.RenameOptions;
    if (options.RemoveCharacters)
        name = RemoveCharacters(name, options.CharactersToRemove);
    if (options.ChangeText) {
        // These are not exclusive: with several set, the last one decides the case. Uppercase
        // reaches the extension too.
        if (options.Lowercase)
            name = ToLowerAscii(name);
        if (options.Uppercase)
            name = ToUpperAscii(name);
        if (options.Capitalized)
            name = Capitalize(name);
    }
    if (options.FindReplace && state.MatchTemplate(name, AT)) {
        // Copied before the second match, which parses the target template through the same state.
        const QString artist = state.ParsedArtist;
        const QString title = state.ParsedTitle;
        const int target = options.TemplateIndex;
        if (target >= state.TemplateList.size())
            throw Error(QStringLiteral("List index out of bounds (%1)").arg(target));
        // The target's own pieces: the first template that matches the target's text.
        if (state.MatchTemplate(state.TemplateList.at(target), AT))
            name = state.TemplatePrefix + artist + state.TemplateSeparator + title +
                   state.TemplateSuffix;
    }
    // Here the name stays as built, for FileStep to parse into the tag. The tag's present artist
    // and title are saved first, because FileStep overwrites them in TagBuffer before it prompts.
    if (options.TagMode == 1) {
        state.ReadTag();
        state.RenameOldText =
            rawTagText(state.TagBuffer, TTagBuffer::ArtistOffset, TTagBuffer::ArtistLength);
        state.RenameNewText =
            rawTagText(state.TagBuffer, TTagBuffer::TitleOffset, TTagBuffer::TitleLength);
    } else if (options.TagMode == 0 && state.ReadTag()) {
        // The tag replaces whatever the earlier rules built. Without SafeNamePart an artist "A/B"
        // would put a separator into the name, and FileStep would find it unusable. With no tag
        // read, the earlier result stands.
        const QString artist = SafeNamePart(TagText(state.TagBuffer, TagField::Artist));
        const QString title = SafeNamePart(TagText(state.TagBuffer, TagField::Title));
        name = state.TemplatePrefix + artist + state.TemplateSeparator + title +
               state.TemplateSuffix + QStringLiteral(".mp3");
    }
}

} // namespace vantuna
