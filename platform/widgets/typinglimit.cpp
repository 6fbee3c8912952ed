/*
 * Caps typing in a line edit through a validator that compares the character count of the text
 * with the limit.
 */
#include "platform/widgets/typinglimit.h"

#include "platform/text.h"

#include <QLineEdit>
#include <QValidator>

namespace vantuna {

namespace {

class TypingLimit final : public QValidator
{
public:
    TypingLimit(QLineEdit* edit, int limit) : QValidator(edit), m_edit(edit), m_limit(limit) {}
    State validate(QString& input, int&) const override
    {
        const qsizetype length = charCount(input);
        return length <= m_limit || length < charCount(m_edit->text()) ? Acceptable : Invalid;
    }

private:
    QLineEdit* m_edit;
    int m_limit;
};

} // namespace

void limitTyping(QLineEdit* edit, int characters)
{
    // The edit is the validator's QObject parent and deletes it, so m_edit needs no check in
    // validate.
    edit->setValidator(new TypingLimit(edit, characters));
}

} // namespace vantuna
