/*
 * Moves the Setup values between the catalogue's settings table and a plain SetupValues record,
 * and holds the rules for templates and the print order. The dialog loads a record, edits a copy
 * and hands it back to be posted as one edit. Failures in saving leave by exception, so the caller
 * has to report them.
 */
#include "settings/setupvalues.h"

#include "catalogue/catalogue.h"
#include "catalogue/columns.h"
#include "metadata/templates.h"
#include "platform/errors.h"

#include <QDir>
#include <QSaveFile>

namespace vantuna {

SetupValues LoadSetupValues(const Catalogue& c)
{
    SetupValues v;
    // An empty table has no record to read, so the defaults of SetupValues are returned.
    if (c.tSetup->isEmpty())
        return v;
    v.RenT = c.tSetupRenT->asInteger();
    v.RenRC = c.tSetupRenRC->asString();
    v.RenCT = c.tSetupRenCT->asString();
    v.AT = c.tSetupAT->asBoolean();
    v.AscRB = c.tSetupAscRB->asInteger();
    v.AscST = c.tSetupAscST->asString();
    v.Decoder = c.tSetupDecoder->asString();
    v.DecSw = c.tSetupDecSw->asString();
    v.HtmlLink = c.tSetupHtmlLink->asBoolean();
    v.HtmlSt = c.tSetupHtmlSt->asString();
    v.PrintF = c.tSetupPrintF->asString();
    return v;
}

void SaveSetupValues(Catalogue& c, const SetupValues& v)
{
    // Stands outside the try: if edit itself throws, there is no started edit for this function to
    // cancel.
    c.tSetup->edit();
    try {
        c.tSetupRenT->setAsInteger(v.RenT);
        c.tSetupRenRC->setAsString(v.RenRC);
        c.tSetupRenCT->setAsString(v.RenCT);
        c.tSetupAscRB->setAsInteger(v.AscRB);
        c.tSetupAscST->setAsString(v.AscST);
        c.tSetupHtmlLink->setAsBoolean(v.HtmlLink);
        c.tSetupHtmlSt->setAsString(v.HtmlSt);
        c.tSetupAT->setAsBoolean(v.AT);
        c.tSetupDecoder->setAsString(v.Decoder);
        c.tSetupDecSw->setAsString(v.DecSw);
        c.tSetupPrintF->setAsString(v.PrintF);
        c.tSetup->post();
    } catch (...) {
        // A refused post must not leave the record half edited for the next post to store.
        c.tSetup->cancel();
        throw;
    }
}

QString TemplateWordsMessage()
{
    return QStringLiteral("Template must include \"Artist\" and \"Title\"");
}

// A plain substring test that ignores case, so "TITLE - artist" passes and the order of the words
// does not matter.
bool HasTemplateWords(const QString& text)
{
    const QString lower = text.toLower();
    return lower.contains(QLatin1String("artist")) && lower.contains(QLatin1String("title"));
}

// Stops at the first entry that the text sorts before, or at the end if there is none. A list a, c
// gives 1 for b and 2 for d.
qsizetype SortedTemplatePlace(const QStringList& templates, const QString& text)
{
    qsizetype i = 0;
    while (i < templates.size() && !TemplateLess(text, templates.at(i)))
        ++i;
    return i;
}

void WriteTemplateFile(const QString& programFolder, const QStringList& templates)
{
    const QString path = QDir(programFolder).filePath(QStringLiteral("template"));
    // QSaveFile writes to a temporary file and replaces the real one at commit. A failed open or
    // write leaves the old template file intact.
    QSaveFile file(path);
    QByteArray data;
    for (const QString& line : templates)
        data += line.toUtf8() + "\r\n";
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw IoError(QStringLiteral("Cannot write %1: %2")
                          .arg(QDir::toNativeSeparators(path), file.errorString()));
}

// Characters that match no column code add nothing, and repeated codes count each time. The sum is
// capped because a plain cast would wrap: 300 would become 44 and make room for more fields.
std::uint8_t PrintWidthOf(const QString& printOrder)
{
    int sum = 0;
    for (const QChar ch : printOrder) {
        for (int c = 0; c < CatalogueColumnCount; ++c) {
            if (ColumnTable[PrintFieldCodes][c] == QString(ch)) {
                sum += PrintFieldWidths[c];
                break;
            }
        }
    }
    return std::uint8_t(qMin(sum, 255));
}

// The column must be a valid table index, as it is not checked. A field that reaches
// PrintWidthLimit exactly is still accepted.
bool AddPrintField(QString& printOrder, std::uint8_t& printWidthTotal, int column)
{
    const int width = PrintFieldWidths[column];
    if (printWidthTotal + width > PrintWidthLimit)
        return false;
    printOrder += ColumnTable[PrintFieldCodes][column];
    printWidthTotal = std::uint8_t(printWidthTotal + width);
    return true;
}

} // namespace vantuna
