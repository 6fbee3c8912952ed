#include "catalogue/forms/mp3main.h"

namespace vantuna {

// The commands whose work belongs to the other subsystems: each moves to its own subsystem's
// file when that work is written.

} // namespace vantuna
