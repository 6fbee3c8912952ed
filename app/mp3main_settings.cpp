/*
 * Opens the setup, properties, about and upgrade dialogs, and clears the time and size indicators
 * once a record is posted.
 */
#include "app/mp3main.h"

#include "app/uProp.h"
#include "catalogue/forms/uUpgrade.h"
#include "platform/programfolder.h"
#include "platform/widgets/application.h"
#include "settings/forms/uAbout.h"
#include "settings/forms/uSetup.h"

#include <QLabel>

namespace vantuna {

void Tmp3db::setupClick()
{
    TSetup1 Setup1(catalogue, this);
    Setup1.adjustSize();
    centreOnScreen(&Setup1);
    Setup1.exec();
}

void Tmp3db::propertiesClick()
{
    TProp Prop(*this);
    Prop.adjustSize();
    centreOnScreen(&Prop);
    Prop.exec();
}

void Tmp3db::statsClick()
{
    // TProp reads this flag while it is being shown, so it must be set before the box opens.
    ShowStatsOnOpen = true;
    struct Clear
    {
        // Resets the flag even when the box throws; otherwise the next plain Properties would run
        // the statistics too.
        bool& flag;
        ~Clear() { flag = false; }
    } clear{ShowStatsOnOpen};
    propertiesClick();
}

void Tmp3db::aboutClick()
{
    TAboutBox AboutBox(this);
    AboutBox.adjustSize();
    centreOnScreen(&AboutBox);
    AboutBox.exec();
}

void Tmp3db::dsMp3UpdateData()
{
    // A posted record makes the totals stale.
    catalogueTimeIndicator->clear();
    catalogueSizeIndicator->clear();
}

void Tmp3db::RunUpgradeForm()
{
    ShowUpgradeForm(ProgramFolder(), this);
}

} // namespace vantuna
