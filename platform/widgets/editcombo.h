#pragma once

class QComboBox;

namespace vantuna {

// Makes box an editable combo box that keeps exactly what is typed: its items are offered in
// the list only, never completed into the text (a completion would change the text typed and
// take the first Enter for itself), and typed text is not added to them.
void makeEditableWithoutCompletion(QComboBox* box);

} // namespace vantuna
