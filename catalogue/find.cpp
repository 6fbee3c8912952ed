/*
 * Moves the catalogue's current record by content, either to a prefix in the sort field or to a
 * text in Artist or Title. Jump and FindTextCommand ask for input and hand it to JumpTo and
 * FindText, which do the work on tMp3. The find text stays in SearchText, so FindAgain can repeat
 * the search without asking.
 */
#include "catalogue/find.h"

#include "catalogue/catalogue.h"
#include "platform/busycursor.h"
#include "platform/guards.h"
#include "platform/progress.h"
#include "platform/prompter.h"

namespace vantuna {

bool Jump(Catalogue& catalogue)
{
    QString text;
    if (!prompter().inputQuery(QStringLiteral("Jump"),
                               QStringLiteral("Jump to ") +
                                   ColumnTable[FieldCaptions][catalogue.SortColumn] +
                                   QStringLiteral(" (partial characters allowed) :"),
                               text))
        return false;
    if (JumpTo(catalogue, text))
        return true;
    prompter().messageDlg(text + QStringLiteral(" not found"), MsgType::Information, mbOK);
    return false;
}

bool JumpTo(Catalogue& catalogue, const QString& text)
{
    return catalogue.tMp3->locateFoldedPrefix(ColumnTable[SortFieldNames][catalogue.SortColumn],
                                              text);
}

bool FindTextCommand(Catalogue& catalogue)
{
    catalogue.SearchText =
        prompter().inputBox(QStringLiteral("Search for Text"),
                            QStringLiteral("Enter a Text String to search for: "), QString());
    if (catalogue.SearchText.isEmpty())
        return false;
    FindText(catalogue);
    return true;
}

bool FindAgain(Catalogue& catalogue)
{
    if (catalogue.SearchText.isEmpty())
        return false;
    Table& table = *catalogue.tMp3;
    // Stepping off the current record keeps the search from stopping at the same hit again; past
    // the last record eof is set and the search goes on from the first.
    table.next();
    if (table.eof())
        table.first();
    FindText(catalogue);
    return true;
}

bool FindText(Catalogue& catalogue)
{
    Table& table = *catalogue.tMp3;
    // The search reads the stored records; a pending edit is completed as a step would.
    table.checkBrowseMode();
    const std::optional<Table::Row> start = table.currentRow();
    bool found = false;
    {
        // This block ends before the message below, so the controls, the cursor and the progress
        // window are released when the box appears.
        ControlsGuard controls(table);
        BusyCursor hourglass;
        const auto busy = openProgress(QStringLiteral("Finding Text..."), BusyClip::FindFile);
        // An empty table has no start row; the search is skipped and counts as not found.
        if (start) {
            const std::optional<qint64> hit = table.findFoldedText(
                {QStringLiteral("Artist"), QStringLiteral("Title")}, catalogue.SearchText, *start);
            found = hit && table.gotoRowId(*hit);
        }
    }
    if (!found)
        prompter().showMessage(QStringLiteral("Text not found"));
    return found;
}

} // namespace vantuna
