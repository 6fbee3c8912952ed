/*
 * Keeps the template list box filled and matches file names against the templates it shows.
 */
#include "catalogue/forms/mp3main.h"

#include "metadata/templates.h"

#include <QListWidget>

namespace vantuna {

void Tmp3db::LoadTemplateList()
{
    // Read before the box is cleared. The qualified name is needed, as the member of the same name
    // hides the free function.
    const QStringList templates = vantuna::LoadTemplateList(catalogue.programFolder());
    ListBox1->clear();
    ListBox1->addItems(templates);
}

QStringList Tmp3db::TemplateList() const
{
    QStringList out;
    out.reserve(ListBox1->count());
    for (int i = 0; i < ListBox1->count(); ++i)
        out << ListBox1->item(i)->text();
    return out;
}

bool Tmp3db::MatchTemplate(const QString& name)
{
    // The field is read last, once the table is known to be open with a record.
    const bool swap = tSetup->active() && !tSetup->isEmpty() && tSetupAT->asBoolean();
    return vantuna::MatchTemplate(TemplateList(), name, swap, TemplatePrefix, TemplateSeparator,
                                  TemplateSuffix, ParsedArtist, ParsedTitle);
}

} // namespace vantuna
