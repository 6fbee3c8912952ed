/*
 * Reads the name templates from the program folder's "template" file and splits a name into artist
 * and title by the first template that fits. The file's bytes become lines, the lines are sorted,
 * and TemplateListFile keeps the sorted list until the file's stamp or the folder changes.
 * MatchTemplate takes the list as an argument and hands the template's three parts and the two
 * results back through its reference parameters. The order of the list matters, since an earlier
 * template that fits hides the later ones.
 */
#include "metadata/templates.h"

#include "metadata/id3tag.h"
#include "platform/errors.h"
#include "platform/text.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace vantuna {

bool TemplateLess(const QString& a, const QString& b)
{
    const int order = QString::compare(a, b, Qt::CaseInsensitive);
    // Texts that differ only in case fall back to code-unit order, "Artist" before "artist", so
    // their place does not depend on the file's order.
    return order != 0 ? order < 0 : a < b;
}

void SortTemplates(QStringList& templates)
{
    std::stable_sort(templates.begin(), templates.end(), TemplateLess);
}

QStringList SplitTemplateLines(const QByteArray& contents)
{
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(contents);
    // Latin-1 has a character for every byte, so a list that is not valid UTF-8 is decoded again
    // as a whole.
    if (utf8.hasError())
        text = QString::fromLatin1(contents);

    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // A CR LF pair is one break, while blank lines stay: "a\r\n\r\nb" gives "a", "" and "b".
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

QStringList LoadTemplateList(const QString& programFolder)
{
    QFile file(QDir(programFolder).filePath(QStringLiteral("template")));
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(QStringLiteral("Cannot open the template list \"%1\": %2")
                          .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
    const QByteArray contents = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw IoError(QStringLiteral("Cannot read the template list \"%1\": %2")
                          .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
    QStringList templates = SplitTemplateLines(contents);
    SortTemplates(templates);
    return templates;
}

const QStringList& TemplateListFile::load(const QString& programFolder)
{
    if (!m_programFolder.isSet() || m_programFolder.folder() != programFolder)
        m_programFolder = FolderHandle(programFolder);
    FileStamp stamp = m_programFolder.stampOf(QStringLiteral("template"));
    if (!stamp.valid) {
        // The folder held may have gone and another been made in its place.
        m_programFolder = FolderHandle(programFolder);
        stamp = m_programFolder.stampOf(QStringLiteral("template"));
    }
    if (stamp.valid && stamp == m_stamp && programFolder == m_folder)
        return m_templates;
    // If the read throws, the cleared stamp makes the next call read the file again.
    m_stamp = FileStamp{};
    // Looked at before the read: a change made during it shows as a change next time.
    m_templates = LoadTemplateList(programFolder);
    m_folder = programFolder;
    m_stamp = stamp;
    return m_templates;
}

namespace {

// Keeps the length, so that offsets found in the lowered text hold in the template itself.
QString lowerAscii(QString text)
{
    for (QChar& c : text)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return text;
}

// The offset in text just after its first count characters.
qsizetype offsetAfterChars(const QString& text, qsizetype count)
{
    return leftChars(text, count).size();
}

QString parsedPart(const QString& name, qsizetype from, qsizetype to)
{
    // The range is empty when the separator was found within the prefix's length; the part is then
    // empty, yet the match counts.
    const QString part = to > from ? name.mid(from, to - from) : QString();
    return TrimBlanks(leftChars(part, 50));
}

} // namespace

bool MatchTemplate(const QStringList& TemplateList, const QString& name, bool AT,
                   QString& TemplatePrefix, QString& TemplateSeparator, QString& TemplateSuffix,
                   QString& ParsedArtist, QString& ParsedTitle)
{
    static const QString artistWord = QStringLiteral("artist");
    static const QString titleWord = QStringLiteral("title");
    for (const QString& t : TemplateList) {
        TemplatePrefix.clear();
        TemplateSeparator.clear();
        TemplateSuffix.clear();
        const QString lowered = lowerAscii(t);
        const qsizetype a = lowered.indexOf(artistWord);
        const qsizetype ti = lowered.indexOf(titleWord);
        if (a < 0 || ti < 0)
            continue;
        TemplatePrefix = t.left(a);
        const qsizetype separatorStart = a + artistWord.size();
        // With title before artist, or nothing between them, the separator stays empty and the
        // template never fits.
        if (ti > separatorStart)
            TemplateSeparator = t.mid(separatorStart, ti - separatorStart);
        if (t.size() > ti + titleWord.size())
            TemplateSuffix = t.mid(ti + titleWord.size());

        const bool fits = (TemplatePrefix.isEmpty() || name.contains(TemplatePrefix)) &&
                          !TemplateSeparator.isEmpty() && name.contains(TemplateSeparator) &&
                          (TemplateSuffix.isEmpty() || name.contains(TemplateSuffix));
        if (!fits)
            continue;

        // The prefix is taken as standing at the start of the name and the suffix at its end,
        // wherever the tests found them.
        const qsizetype separatorAt = name.indexOf(TemplateSeparator);
        // Template "[Artist] Title!" on "[Moon] River!": the separator "] " is at 5, so the artist
        // is 1 to 5, "Moon", and the title 7 to 12, "River".
        const qsizetype artistStart = offsetAfterChars(name, charCount(TemplatePrefix));
        const qsizetype titleStart = separatorAt + TemplateSeparator.size();
        const qsizetype titleEnd =
            offsetAfterChars(name, charCount(name) - charCount(TemplateSuffix));
        ParsedArtist = parsedPart(name, artistStart, separatorAt);
        ParsedTitle = parsedPart(name, titleStart, titleEnd);
        if (AT)
            std::swap(ParsedArtist, ParsedTitle);
        return true;
    }
    // ParsedArtist and ParsedTitle still hold their earlier values here, so the result must be
    // checked before they are used.
    return false;
}

} // namespace vantuna
