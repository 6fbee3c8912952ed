/*
 * Starts two outputs from the main window: the report preview, limited to a location the user
 * types, and the decoding of the files selected in the panel.
 */
#include "catalogue/forms/mp3main.h"

#include "outputs/decode.h"
#include "outputs/forms/decodewhere.h"
#include "outputs/forms/rpmp3.h"
#include "platform/prompter.h"
#include "platform/widgets/filecontrols.h"

namespace vantuna {

void Tmp3db::PrintPreview1Click()
{
    // Cleared before the question, so that Cancel leaves no limit behind from an earlier preview.
    LocationValue.clear();
    QString value;
    if (!prompter().inputQuery(QStringLiteral("Limit to Location"),
                               QStringLiteral("Location value (leave blank for all):"), value))
        return;
    LocationValue = value;
    TRpMp3 RpMp3(this, tMp3->database(), SortColumn, LocationValue, tSetupPrintF->asString());
    RpMp3.preview(this);
}

void Tmp3db::BitBtn11Click()
{
    DecodeWhereDialogAsker DecodeWhere(this);
    DecodeSelection(catalogue, *this, DecodeWhere, DirectoryListBox1->Directory(),
                    FileListBox1->selectedNames());
}

} // namespace vantuna
