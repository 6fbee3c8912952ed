#pragma once

#include <QString>

namespace vantuna {

struct MainState;

// Applies the rules of MainState::RenameOptions to one file name with its extension, in place:
// remove characters, change text, replace templates, then the tag modes. The tag steps read the
// tag of MainState::CurrentFile; the template steps use MainState::TemplateList, which the
// caller has loaded. AT swaps artist and title after a template match.
// Raises Error when Replace Templates finds no target template for a matching name, and
// IoError when a tag cannot be read.
void BuildNewName(QString& name, MainState& state, bool AT);

// The rules one by one, for the tests and for the builder.
QString RemoveCharacters(const QString& name, const QString& charactersToRemove);
QString ToLowerAscii(const QString& text);
QString ToUpperAscii(const QString& text);
QString Capitalize(const QString& name);

// Text taken from a tag into a file name: a folder separator becomes "-", so that the name
// stays in its folder.
QString SafeNamePart(const QString& text);
// Whether a built name can name a file in its folder (not empty, ".", "..", no separator).
bool UsableFileName(const QString& name);

} // namespace vantuna
