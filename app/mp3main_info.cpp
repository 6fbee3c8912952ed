/*
 * Opens the info dialog on the file list and afterwards brings the time and size indicators up to
 * date with what it showed.
 */
#include "app/mp3main.h"

#include "metadata/forms/uInfo.h"
#include "platform/widgets/filecontrols.h"

#include <QLabel>

namespace vantuna {

InfoSources Tmp3db::infoSources()
{
    return {*fileListBox, *this, [this] { LoadTemplateList(); },
            [this] { return catalogue.SwapArtistTitle(); }};
}

void Tmp3db::infoClick()
{
    // Copied out because the dialog is gone after the inner block.
    bool headerValid = false;
    bool shownAny = false;
    {
        TInfo Info(this, infoSources());
        Info.exec();
        headerValid = Info.shownHeaderValid();
        shownAny = Info.shownAnyFile();
    }
    if (fileListBox->selectedCount() == 1) {
        // The file the dialog showed last; no time at all rather than another file's.
        selectedTimeIndicator->setText(headerValid
                            ? (MpegHeaderInfo.Minutes + u':' + MpegHeaderInfo.Seconds).trimmed()
                            : QString());
        // Whole kilobytes, rounded down: 1536 bytes show as 1K.
        selectedSizeIndicator->setText(shownAny ? FormatThousands(CurrentFile.Size / 1024) + u'K' : QString());
    } else {
        // For no file or several, the selection's totals apply.
        selectedTimeIndicator->setText(SelectionTimeText);
        selectedSizeIndicator->setText(SelectionSizeText);
    }
}

} // namespace vantuna
