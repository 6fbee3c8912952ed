#pragma once

#include <QString>

namespace vantuna {

class Catalogue;

// Moving in the catalogue by content. Each command returns true when the grid is to take the
// keyboard focus afterwards.

// Jump: asks for the start of a value of the sort order's field and goes to the first record,
// in that order, whose field begins with it, letter case ignored; a miss is reported.
bool Jump(Catalogue& catalogue);
// The same without the prompt: true when found.
bool JumpTo(Catalogue& catalogue, const QString& text);

// Find Text: asks for the find text (Cancel clears it) and searches it.
bool FindTextCommand(Catalogue& catalogue);
// Find Again: the search for the same text from the record after the current one, going on
// with the first after the last; nothing without a find text.
bool FindAgain(Catalogue& catalogue);
// The search of SearchText in Artist, then Title, of every record from the current one on in
// the sort order (after the last going on with the first) until it is back at the record where
// it started; only the letters A to Z are taken without case. The table stands on the first
// hit, or stays where it started and "Text not found" is shown. True on a hit.
bool FindText(Catalogue& catalogue);

} // namespace vantuna
