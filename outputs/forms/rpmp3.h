#pragma once

#include "outputs/report.h"

#include <QObject>

class QPagedPaintDevice;
class QWidget;

namespace vantuna {

// The catalogue report of one request: printed onto any paged device (a printer, a PDF file, the
// preview), as often as asked, each run counting its own records.
class TRpMp3 : public QObject
{
    Q_OBJECT
public:
    TRpMp3(QObject* owner, QSqlDatabase database, std::uint8_t sortColumn,
           const QString& locationValue, const QString& printF);

    // A4 portrait with margins of 12.7 mm.
    static void setReportPage(QPagedPaintDevice& device);

    // One run of the report onto device, in its page layout; the pages printed (none when the
    // query has no record). IoError when the device cannot be painted on.
    int print(QPagedPaintDevice& device);
    // The print preview, until the user closes it; printing from it runs the report again.
    void preview(QWidget* parent);

    CatalogueReport& report() { return m_report; }
    qint32 PrintedCount() const { return m_report.PrintedCount; }

private:
    CatalogueReport m_report;
};

} // namespace vantuna
