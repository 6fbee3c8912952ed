/*
 * Builds the descriptive texts for the system and the database engine, and works out the share of
 * free memory, asking afresh on each call and keeping no state between calls.
 */
#include "platform/systeminfo.h"

#include <QFile>
#include <QSqlQuery>
#include <QSysInfo>
#include <QVersionNumber>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace vantuna {

QString SystemVersionText()
{
    // Parsing stops at the first part that is not a number, so "6.5.0-14-generic" gives v6.5.0,
    // and a part that is absent counts as 0.
    const QVersionNumber v = QVersionNumber::fromString(QSysInfo::kernelVersion());
    return QStringLiteral("%1 (v%2.%3.%4)")
        .arg(QSysInfo::prettyProductName())
        .arg(v.majorVersion())
        .arg(v.minorVersion())
        .arg(v.microVersion());
}

int FreeMemoryPercent()
{
#ifdef Q_OS_WIN
    MEMORYSTATUSEX status;
    status.dwLength = sizeof(status);
    if (!GlobalMemoryStatusEx(&status))
        return -1;
    return 100 - int(status.dwMemoryLoad);
#else
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return -1;
    // The start value -1 tells a missing MemAvailable line from a real figure of 0.
    double total = 0, available = -1;
    for (const QByteArray& line : meminfo.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts[0] == "MemTotal:")
            total = parts[1].toDouble();
        else if (parts[0] == "MemAvailable:")
            available = parts[1].toDouble();
    }
    if (total <= 0 || available < 0)
        return -1;
    // Both figures share one unit, which cancels out. Adding 0.5 rounds to the nearest percent:
    // 6000 of 16000 is 37.5 and gives 38.
    return qBound(0, int(available * 100.0 / total + 0.5), 100);
#endif
}

QString EngineVersionText(const QString& version)
{
    // The minor number is padded to three digits and the patch number dropped, so "3.9.2" gives
    // v3.009.
    const QVersionNumber v = QVersionNumber::fromString(version);
    return QStringLiteral("Using SQLite Database Engine v%1.%2")
        .arg(v.majorVersion())
        .arg(v.minorVersion(), 3, 10, QLatin1Char('0'));
}

QString EngineVersionText(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    QString version;
    if (q.exec(QStringLiteral("select sqlite_version()")) && q.next())
        version = q.value(0).toString();
    return EngineVersionText(version);
}

} // namespace vantuna
