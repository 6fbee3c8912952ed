/*
 * Puts the catalogue report on paper or screen through QPainter. CatalogueReport decides which
 * band goes where and calls back into PainterCanvas, which turns report units into device pixels
 * and draws. TRpMp3 owns the report and makes a new canvas for each run, so the scales and font
 * metrics fit the device at hand. The preview repeats that run whenever its dialog asks for pages.
 */
#include "outputs/forms/rpmp3.h"

#include "platform/busycursor.h"
#include "platform/errors.h"
#include "platform/widgets/application.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>

#include <algorithm>

namespace vantuna {

namespace {

QFont reportFont(const char* family, double points, bool bold = false)
{
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// A font with its metrics on the device and where its text stands below a band top.
struct BandFont
{
    // The metrics are taken from the member font, already adapted to the device, so font must stay
    // declared before metrics. Metrics of the screen would give wrong widths and baselines on a
    // printer.
    BandFont(const QFont& f, QPaintDevice* device) : font(f, device), metrics(font, device) {}
    QFont font;
    QFontMetricsF metrics;
};

// The bands painted with QPainter; positions in report units scaled to the device's pixels.
class PainterCanvas final : public ReportCanvas
{
public:
    // A report unit is 1/96 inch, so the scales are pixels per unit: a device of 600 dpi gives
    // 6.25. The two directions are kept apart because their resolutions may differ.
    explicit PainterCanvas(QPagedPaintDevice& device)
        : m_device(device), m_scale(device.logicalDpiX() / 96.0),
          m_scaleY(device.logicalDpiY() / 96.0), m_label(reportFont("Arial", 10), &device),
          m_title(titleFont(), &device), m_columnLabel(reportFont("Arial", 8, true), &device),
          m_detail(reportFont("Arial", 8), &device), m_url(reportFont("Arial", 9), &device)
    {
    }
    ~PainterCanvas() override
    {
        // The painter is inactive when no page was started, as for a report without records.
        // Otherwise ending it here completes the output, also when an exception cuts the run
        // short.
        if (m_painter.isActive())
            m_painter.end();
    }

    double pageHeight() const override
    {
        // On A4 with margins of 12.7 mm the height left is 271.6 mm, or about 1026 units.
        return m_device.pageLayout().paintRect(QPageLayout::Inch).height() * 96.0;
    }

    void startPage(int pageNumber) override
    {
        // Beginning to paint opens the first page by itself; newPage is for the later ones, and
        // calling it for page 1 as well would leave a blank sheet in front.
        if (pageNumber == 1) {
            if (!m_painter.begin(&m_device))
                throw IoError(QStringLiteral("The report cannot be printed: the printer or "
                                             "file refused it."));
        } else if (!m_device.newPage()) {
            throw IoError(QStringLiteral("The report cannot be printed: no new page."));
        }
    }

    void pageHeader(double top, int pageNumber, const QString& title,
                    const QDateTime& printedAt) override
    {
        const double y = top + report::PageHeaderTop;
        text(m_label, report::PageLabelLeft, y, QStringLiteral("Page:"));
        text(m_label, report::PageNumberLeft, y, QString::number(pageNumber));
        text(m_title, report::TitleLeft, y, title);
        text(m_label, report::DateTimeLeft, y, QLocale().toString(printedAt, QLocale::ShortFormat));
    }

    void columnHeader(double top, const ReportColumnLayout& layout) override
    {
        QPen pen(Qt::black);
        // One report unit wide, so that the frame looks equally thick at any resolution.
        pen.setWidthF(m_scale);
        m_painter.setPen(pen);
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(QRectF(0, top * m_scaleY, report::BandWidth * m_scale,
                                  report::ColumnHeaderHeight * m_scaleY));
        for (int p = 0; p < ReportColumnSlots; ++p)
            if (layout[p].enabled)
                text(m_columnLabel, layout[p].left, top + report::ColumnLabelTop,
                     fitted(m_columnLabel, layout[p].caption, room(layout, p)));
    }

    void detail(double top, const ReportColumnLayout& layout, const QStringList& texts) override
    {
        // i counts the enabled slots and p all of them, as texts has no entry for an empty slot:
        // with slots 0 and 2 enabled, slot 2 takes texts[1].
        int i = 0;
        for (int p = 0; p < ReportColumnSlots; ++p)
            if (layout[p].enabled)
                text(m_detail, layout[p].left, top + report::DetailTop,
                     fitted(m_detail, texts.at(i++), room(layout, p)));
    }

    void summary(double top, const QString& countCaption, const QString& urlCaption) override
    {
        text(m_label, report::CountLeft, top + report::SummaryTop, countCaption);
        text(m_url, report::UrlLeft, top + report::SummaryTop, urlCaption);
    }

private:
    static QFont titleFont()
    {
        QFont font = reportFont("Times New Roman", 11, true);
        font.setUnderline(true);
        return font;
    }

    // Room for slot p's text: up to the next filled slot, the last one up to the band's end.
    static double room(const ReportColumnLayout& layout, int p)
    {
        // Empty slots are passed over, so a text may spread across them. With a slot at 10 and the
        // next enabled one at 200, the right edge is 198, two units short of the neighbour, and
        // the room is 188.
        double right = report::BandWidth;
        for (int q = p + 1; q < ReportColumnSlots; ++q)
            if (layout[q].enabled) {
                right = std::min<double>(right, layout[q].left - 2);
                break;
            }
        return right - layout[p].left;
    }

    // A text too wide for its column is cut with an ellipsis rather than printed over the next.
    QString fitted(const BandFont& f, const QString& s, double roomUnits) const
    {
        const double roomPixels = roomUnits * m_scale;
        // An empty string makes text() draw nothing, which covers a slot that has no width left.
        if (roomPixels <= 0)
            return QString();
        if (f.metrics.horizontalAdvance(s) <= roomPixels)
            return s;
        return f.metrics.elidedText(s, Qt::ElideRight, roomPixels);
    }

    void text(const BandFont& f, double left, double top, const QString& s)
    {
        if (s.isEmpty())
            return;
        m_painter.setFont(f.font);
        m_painter.setPen(Qt::black);
        // drawText wants the baseline, while the bands give the top of the text; the ascent makes
        // up the difference.
        m_painter.drawText(QPointF(left * m_scale, top * m_scaleY + f.metrics.ascent()), s);
    }

    QPagedPaintDevice& m_device;
    // Declared after the device reference and started in startPage rather than in the constructor,
    // so that a run without pages leaves the device untouched.
    QPainter m_painter;
    double m_scale;
    double m_scaleY;
    BandFont m_label;
    BandFont m_title;
    BandFont m_columnLabel;
    BandFont m_detail;
    BandFont m_url;
};

} // namespace

TRpMp3::TRpMp3(QObject* owner, QSqlDatabase database, std::uint8_t sortColumn,
               const QString& locationValue, const QString& printF)
    : QObject(owner), m_report(std::move(database), sortColumn, locationValue, printF)
{
}

void TRpMp3::setReportPage(QPagedPaintDevice& device)
{
    device.setPageLayout(QPageLayout(
        QPageSize(QPageSize::A4), QPageLayout::Portrait,
        QMarginsF(report::MarginMm, report::MarginMm, report::MarginMm, report::MarginMm),
        QPageLayout::Millimeter));
}

int TRpMp3::print(QPagedPaintDevice& device)
{
    // The canvas lives for one run. Its destructor ends the painting before the caller gets
    // control back, so the device is free for the next run.
    PainterCanvas canvas(device);
    return m_report.print(canvas);
}

void TRpMp3::preview(QWidget* parent)
{
    // The query and each layout run with no window of their own to show them: seconds over a
    // large catalogue.
    {
        // The inner block ends the busy cursor before the dialog opens. A query that the engine
        // refuses raises here, with no preview window shown yet.
        BusyCursor hourglass;
        m_report.query().check();
    }
    // Declared before the dialog, which keeps a pointer to it and so must be destroyed first. The
    // page is set up before the dialog makes its first layout.
    QPrinter printer(QPrinter::HighResolution);
    setReportPage(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    // Room for a readable page from the start.
    if (QScreen* screen = dialog.screen())
        dialog.resize(screen->availableGeometry().size() * 0.8);
    // Emitted when the dialog needs its pages, so every such request reads the records again.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, guarded([this](QPrinter* target) {
        BusyCursor hourglass;
        print(*target);
    }));
    dialog.exec();
}

} // namespace vantuna
