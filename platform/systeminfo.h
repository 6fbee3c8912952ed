#pragma once

#include <QSqlDatabase>
#include <QString>

namespace vantuna {

// "Name (vX.Y.Z)": the operating system and its kernel version.
QString SystemVersionText();
// Free physical memory in percent; -1 where the system does not say.
int FreeMemoryPercent();
// "Using SQLite Database Engine v3.040" for the engine behind this connection.
QString EngineVersionText(const QSqlDatabase& db);
// The engine's "3.40.1" as that line shows it.
QString EngineVersionText(const QString& version);

} // namespace vantuna
