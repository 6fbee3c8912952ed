/*
 * Opens the printed report limited to a Location the user types, and hands the selected files of
 * the current folder to the decoder.
 */
#include "app/mp3main.h"

#include "outputs/decode.h"
#include "outputs/forms/decodewhere.h"
#include "outputs/forms/rpmp3.h"
#include "platform/prompter.h"
#include "platform/widgets/filecontrols.h"

namespace vantuna {

void Tmp3db::printPreviewClick()
{
    LocationValue.clear();
    QString value;
    // LocationValue is already empty here, so cancelling also drops the limit of the last report.
    if (!prompter().inputQuery(QStringLiteral("Limit to Location"),
                               QStringLiteral("Location value (leave blank for all):"), value))
        return;
    LocationValue = value;
    TRpMp3 RpMp3(this, catalogue.tMp3->database(), catalogue.SortColumn, LocationValue,
                 catalogue.tSetupPrintF->asString());
    RpMp3.preview(this);
}

void Tmp3db::decodeClick()
{
    DecodeWhereDialogAsker DecodeWhere(this);
    DecodeSelection(catalogue, *this, DecodeWhere, folderListBox->Directory(),
                    fileListBox->selectedNames());
}

} // namespace vantuna
