/*
 * The main window's handlers for its file panel, all with empty bodies: a click, key press or
 * folder change that reaches them here changes nothing.
 */
#include "catalogue/forms/mp3main.h"

#include <QKeyEvent>

namespace vantuna {

void Tmp3db::ConnectFilePanel() {}

void Tmp3db::RememberFolder() {}

void Tmp3db::UpdateFileButtons() {}

void Tmp3db::SetEnabledByTag(bool enabled, int level) {}

void Tmp3db::BitBtn2Click() {}

void Tmp3db::ComboBoxDirChange() {}

void Tmp3db::BitBtn7Click() {}

void Tmp3db::FileListBox1Click() {}

void Tmp3db::FileListBox1Change() {}

void Tmp3db::FileListBox1KeyPress(QKeyEvent* event) {}

void Tmp3db::Delete1Click() {}

void Tmp3db::Refresh1Click() {}

} // namespace vantuna
