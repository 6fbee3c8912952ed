/*
 * Shows the file information dialog and then brings the two panels of the main window up to date.
 * With one file selected they describe the file the dialog ended on; otherwise they return to the
 * stored texts for the selection.
 */
#include "catalogue/forms/mp3main.h"

#include "metadata/forms/uInfo.h"
#include "platform/widgets/filecontrols.h"

#include <QLabel>

namespace vantuna {

void Tmp3db::BitBtn13Click()
{
    bool headerValid = false;
    bool shownAny = false;
    {
        TInfo Info(*this);
        Info.exec();
        headerValid = Info.shownHeaderValid();
        shownAny = Info.shownAnyFile();
    }
    if (FileListBox1->selectedCount() == 1) {
        // The file the dialog showed last; no time at all rather than another file's.
        Panel9->setText(headerValid
                            ? (MpegHeaderInfo.Minutes + u':' + MpegHeaderInfo.Seconds).trimmed()
                            : QString());
        // Whole kilobytes, the rest dropped: 5,000,000 bytes give 4882.
        Panel11->setText(shownAny ? FormatThousands(CurrentFile.Size / 1024) + u'K' : QString());
    } else {
        Panel9->setText(SelectionTimeText);
        Panel11->setText(SelectionSizeText);
    }
}

} // namespace vantuna
