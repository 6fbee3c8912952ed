/*
 * Fills the template list box from the list MainState loads, and matches names under the
 * catalogue's artist and title swap setting.
 */
#include "app/mp3main.h"

#include <QListWidget>

namespace vantuna {

void Tmp3db::LoadTemplateList()
{
    MainState::LoadTemplateList(catalogue.programFolder());
    templateListBox->clear();
    templateListBox->addItems(MainState::TemplateList);
}

bool Tmp3db::MatchTemplate(const QString& name)
{
    return MainState::MatchTemplate(name, catalogue.SwapArtistTitle());
}

} // namespace vantuna
