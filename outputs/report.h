#pragma once

// The catalogue report: its query, its column layout and its bands, laid out in report units of
// 1/96 inch on an A4 page. Painting belongs to the forms; this part decides what goes where.

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

namespace vantuna {

class Catalogue;

inline constexpr int ReportColumnSlots = 8;

// One of the eight label and expression pairs of the column header and detail bands.
struct ReportColumn
{
    bool enabled = false;
    int column = -1; // a TCatalogueColumn
    QString caption;
    QString expression; // "query1.Title"
    int left = 0;       // report units from the band's left
};
using ReportColumnLayout = std::array<ReportColumn, ReportColumnSlots>;

// Positions 1 to 8 of printF fill the slots of the same number; a character that is no print
// code leaves its slot empty and does not move the running position.
ReportColumnLayout LayOutReportColumns(const QString& printF);

// The query's lines: the select, the Location condition when limited (one bound parameter),
// and the ORDER BY line of the sort column.
QString ReportOrderByLine(std::uint8_t sortColumn);
QStringList ReportSqlLines(std::uint8_t sortColumn, bool limitedToLocation);

QString ReportTitle(std::uint8_t sortColumn);
QString ReportUrlCaption();
QString ReportCountCaption(qint32 printedCount);

// The bands as laid out, in report units.
namespace report {
inline constexpr double MarginMm = 12.7;
inline constexpr int BandWidth = 698;
inline constexpr int PageHeaderHeight = 35;
inline constexpr int ColumnHeaderHeight = 23;
inline constexpr int DetailHeight = 17;
inline constexpr int SummaryHeight = 30;
inline constexpr int PageHeaderTop = 8;
inline constexpr int PageLabelLeft = 10;
inline constexpr int PageNumberLeft = 50;
inline constexpr int TitleLeft = 288;
inline constexpr int DateTimeLeft = 550;
inline constexpr int ColumnLabelTop = 4;
inline constexpr int DetailTop = 1;
inline constexpr int SummaryTop = 8;
inline constexpr int CountLeft = 10;
inline constexpr int UrlLeft = 248;
} // namespace report

// The records of one report, read again for every run (the preview and each print).
class ReportQuery
{
public:
    // An empty locationValue reports the whole catalogue.
    ReportQuery(QSqlDatabase database, std::uint8_t sortColumn, QString locationValue);

    QString sql() const;
    // Runs the query once, so that an engine's refusal is reported before anything is shown.
    void check() const;
    // One forward-only pass in the report's order; visit gets the texts of the given
    // TCatalogueColumns of each record and returns false to stop. Raises TableError when the
    // engine refuses the query.
    void run(const std::vector<int>& columns,
             const std::function<bool(const QStringList& texts)>& visit) const;

private:
    void exec(class QSqlQuery& q) const;

    QSqlDatabase m_db;
    std::uint8_t m_sortColumn;
    QString m_location;
};

// What paints the bands; the report decides the pages and the places.
class ReportCanvas
{
public:
    virtual ~ReportCanvas() = default;
    // Height of the printable area in report units.
    virtual double pageHeight() const = 0;
    // Called before the first band of every page (the first page included).
    virtual void startPage(int pageNumber) = 0;
    virtual void pageHeader(double top, int pageNumber, const QString& title,
                            const QDateTime& printedAt) = 0;
    virtual void columnHeader(double top, const ReportColumnLayout& layout) = 0;
    // texts holds one text per enabled slot, in slot order.
    virtual void detail(double top, const ReportColumnLayout& layout, const QStringList& texts) = 0;
    virtual void summary(double top, const QString& countCaption, const QString& urlCaption) = 0;
};

// One report: the query, the title and the columns, printed as often as asked.
class CatalogueReport
{
public:
    CatalogueReport(QSqlDatabase database, std::uint8_t sortColumn, const QString& locationValue,
                    const QString& printF);

    const QString& title() const { return m_title; }
    const ReportColumnLayout& layout() const { return m_layout; }
    const ReportQuery& query() const { return m_query; }

    // One run of the report onto canvas: no page at all when the query has no record. Returns
    // the pages printed.
    int print(ReportCanvas& canvas);
    // The detail rows of the last run.
    qint32 PrintedCount = 0;

private:
    ReportQuery m_query;
    QString m_title;
    ReportColumnLayout m_layout;
};

} // namespace vantuna
