#include "catalogue/forms/mp3main.h"

namespace vantuna {

// The commands whose work belongs to the other subsystems: each moves to its own subsystem's
// file when that work is written.
void Tmp3db::RenameClick() {}
void Tmp3db::RecursiveRename1Click() {}
void Tmp3db::UndoRename1Click() {}
void Tmp3db::BitBtn8Click() {}
void Tmp3db::BitBtn10Click() {}
void Tmp3db::BitBtn11Click() {}
void Tmp3db::BitBtn13Click() {}
void Tmp3db::importClick() {}
void Tmp3db::Importvnt1Click() {}
void Tmp3db::Exportvnt1Click() {}
void Tmp3db::ExportHTML1Click() {}
void Tmp3db::ExportASCII1Click() {}
void Tmp3db::PrintPreview1Click() {}
void Tmp3db::SetupMClick() {}
void Tmp3db::Properties1Click() {}
void Tmp3db::About1Click() {}
void Tmp3db::SpeedButton2Click() {}

} // namespace vantuna
