#include "catalogue/forms/mp3main.h"

namespace vantuna {

// The commands whose work belongs to the other subsystems: each moves to its own subsystem's
// file when that work is written.
void Tmp3db::jumpClick() {}
void Tmp3db::findTextClick() {}
void Tmp3db::findAgainClick() {}
void Tmp3db::replaceLocationClick() {}
void Tmp3db::deleteLocationClick() {}
void Tmp3db::emptyCatalogueClick() {}
void Tmp3db::gridDoubleClick() {}

} // namespace vantuna
