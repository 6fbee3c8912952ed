#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace vantuna {

class Catalogue;

// The commands that change the catalogue as a whole by its Location (field Where). The
// comparisons are exact, letter case included. After a table error the grid's updates resume
// and the busy window closes; what was deleted or changed before it stays so.

// Delete by Location: asks, offering the current Location value, and keeps the answer there.
// False on Cancel.
bool AskDeleteLocation(QString& locationValue);
// Deletes every record whose Location is exactly location, then writes the table to disk.
qint64 DeleteLocation(Catalogue& catalogue, const QString& location);

// Delete all: asks for the word KILL (letters a to z taken as capitals, nothing else).
bool AskDeleteAll();
// Empties the catalogue through exclusive use; afterwards, also after an error, the table is
// shared and open again in its sort order.
void DeleteAll(Catalogue& catalogue);

// Replace Location: asks for the old and the new value; nullopt on Cancel.
std::optional<std::pair<QString, QString>> AskReplaceLocation();
// Gives every record whose Location is exactly oldLocation the Location newLocation.
qint64 ReplaceLocation(Catalogue& catalogue, const QString& oldLocation,
                       const QString& newLocation);

} // namespace vantuna
