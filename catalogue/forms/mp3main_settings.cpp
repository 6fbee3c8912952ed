/*
 * Opens the settings, properties, about and upgrade forms, centred and modal, and clears the
 * totals when a record is posted.
 */
#include "catalogue/forms/mp3main.h"

#include "catalogue/forms/uProp.h"
#include "catalogue/forms/uUpgrade.h"
#include "platform/programfolder.h"
#include "platform/widgets/application.h"
#include "settings/forms/uAbout.h"
#include "settings/forms/uSetup.h"

#include <QLabel>

namespace vantuna {

void Tmp3db::SetupMClick()
{
    TSetup1 Setup1(catalogue, this);
    Setup1.adjustSize();
    centreOnScreen(&Setup1);
    Setup1.exec();
}

void Tmp3db::Properties1Click()
{
    TProp Prop(*this);
    Prop.adjustSize();
    centreOnScreen(&Prop);
    Prop.exec();
}

void Tmp3db::SpeedButton2Click()
{
    // The flag is up just while the properties form runs. The guard lowers it even when the form
    // throws; left up, it would still be set when Properties1Click is next called directly.
    ShowStatsOnOpen = true;
    struct Clear
    {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{ShowStatsOnOpen};
    Properties1Click();
}

void Tmp3db::About1Click()
{
    TAboutBox AboutBox(this);
    AboutBox.adjustSize();
    centreOnScreen(&AboutBox);
    AboutBox.exec();
}

void Tmp3db::dsMp3UpdateData()
{
    // A posted record makes the totals stale.
    Panel12->clear();
    Panel13->clear();
}

void Tmp3db::RunUpgradeForm()
{
    ShowUpgradeForm(ProgramFolder(), this);
}

} // namespace vantuna
