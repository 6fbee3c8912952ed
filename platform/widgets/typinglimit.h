#pragma once

class QLineEdit;

namespace vantuna {

// Lets the user type at most `characters` characters (not UTF-16 units) into edit. A limit on
// typing only: a longer text that the program puts in stays whole, and can still be shortened.
void limitTyping(QLineEdit* edit, int characters);

} // namespace vantuna
