#include "platform/widgets/editcombo.h"

#include <QComboBox>

namespace vantuna {

void makeEditableWithoutCompletion(QComboBox* box)
{
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // After setEditable: making a box editable gives it a new completer.
    box->setCompleter(nullptr);
}

} // namespace vantuna
