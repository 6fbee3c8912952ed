/*
 * Builds the Properties box in code and fills it from the main window passed in. The constructor
 * makes the widgets; the catalogue, file and system texts follow when the box is first shown,
 * through showEvent and FormActivate. The statistics come either then, if the main window's
 * ShowStatsOnOpen is set, or when Stats is pressed. Calculating them also writes the totals into
 * the main window's indicators, so that window must outlive the box.
 */
#include "app/uProp.h"

#include "catalogue/columns.h"
#include "app/mp3main.h"
#include "catalogue/statistics.h"
#include "platform/systeminfo.h"
#include "platform/widgets/application.h"
#include "platform/widgets/filecontrols.h"

#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace vantuna {

namespace {

QLabel* makeLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QFont fixedFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The hint steers Qt to another typewriter face if the system's fixed font is not found; the
    // statistics lines need equal character widths to line up in columns.
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

} // namespace

TProp::TProp(Tmp3db& main) : QDialog(&main), m_main(main)
{
    setObjectName(QStringLiteral("Prop"));
    setWindowTitle(QStringLiteral("Properties"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);

    GroupBox1 = new QGroupBox(QStringLiteral("File"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* file = new QHBoxLayout(GroupBox1);
    Label3 = makeLabel(GroupBox1, "Label3");
    Label4 = makeLabel(GroupBox1, "Label4");
    file->addWidget(Label3);
    file->addWidget(Label4);
    layout->addWidget(GroupBox1);

    GroupBox2 = new QGroupBox(QStringLiteral("System"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* system = new QVBoxLayout(GroupBox2);
    Label8 = makeLabel(GroupBox2, "Label8");
    Label9 = makeLabel(GroupBox2, "Label9");
    system->addWidget(Label8);
    system->addWidget(Label9);
    layout->addWidget(GroupBox2);

    GroupBox3 = new QGroupBox(QStringLiteral("Vantuna"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    auto* vantuna = new QVBoxLayout(GroupBox3);
    auto* top = new QHBoxLayout;
    auto* counts = new QVBoxLayout;
    Label1 = makeLabel(GroupBox3, "Label1");
    Label2 = makeLabel(GroupBox3, "Label2");
    counts->addWidget(Label1);
    counts->addWidget(Label2);
    top->addLayout(counts, 1);
    BitBtn2 = new QPushButton(QStringLiteral("Stats"), GroupBox3);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Push buttons in a QDialog are auto-default, so with the focus on Stats, Enter would press it
    // instead of OK.
    BitBtn2->setAutoDefault(false);
    connect(BitBtn2, &QPushButton::clicked, this, guarded([this](auto&&...) { BitBtn2Click(); }));
    top->addWidget(BitBtn2, 0, Qt::AlignTop);
    vantuna->addLayout(top);

    // Column heads only: neither clickable nor resizable.
    auto* heads = new QStandardItemModel(0, 4, this);
    // The widths add up to 85 + 50 + 87 + 87 = 309, just inside ListWidth. The number of entries
    // must match the model's four columns and the loop below, because the model refuses header
    // data for a column it does not have.
    const struct
    {
        const char* text;
        int width;
        Qt::Alignment alignment;
    } columns[] = {{"Location", 85, Qt::AlignLeft},
                   {"Count", 50, Qt::AlignRight},
                   {"Time (h:m:s)", 87, Qt::AlignRight},
                   {"Size (Meg)", 87, Qt::AlignRight}};
    HeaderControl1 = new QHeaderView(Qt::Horizontal, GroupBox3);
    HeaderControl1->setObjectName(QStringLiteral("HeaderControl1"));
    // The header gets its sections from the model, so the model must be set before any section is
    // resized.
    HeaderControl1->setModel(heads);
    for (int i = 0; i < 4; ++i) {
        heads->setHeaderData(i, Qt::Horizontal, QString::fromLatin1(columns[i].text));
        heads->setHeaderData(i, Qt::Horizontal, int(columns[i].alignment | Qt::AlignVCenter),
                             Qt::TextAlignmentRole);
        HeaderControl1->resizeSection(i, columns[i].width);
    }
    HeaderControl1->setSectionsClickable(false);
    HeaderControl1->setSectionResizeMode(QHeaderView::Fixed);
    HeaderControl1->setStretchLastSection(false);
    HeaderControl1->setEnabled(false);
    // As wide as the widened list from the start, so the heads need no change when the list grows;
    // the 19 pixels beyond the sections stay empty.
    HeaderControl1->setFixedSize(WideListWidth, HeaderControl1->sizeHint().height());
    vantuna->addWidget(HeaderControl1);

    ListBox1 = new QListWidget(GroupBox3);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    QFont listFont = fixedFont();
    // Set in pixels because the row height is in pixels too; a point size would grow with the
    // screen's resolution and no longer fit the rows.
    listFont.setPixelSize(12);
    ListBox1->setFont(listFont);
    ListBox1->setUniformItemSizes(true);
    // Four rows of 15 pixels take 60; the other 5 leave room for the frame.
    ListBox1->setFixedSize(ListWidth, 65);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    vantuna->addWidget(ListBox1);

    Label6 = makeLabel(GroupBox3, "Label6");
    Label6->setFont(fixedFont());
    // A label paints no background of its own by default, so without this the highlight colour set
    // below would not show.
    Label6->setAutoFillBackground(true);
    QPalette highlight = Label6->palette();
    highlight.setColor(QPalette::Window, highlight.color(QPalette::Highlight));
    highlight.setColor(QPalette::WindowText, highlight.color(QPalette::HighlightedText));
    Label6->setPalette(highlight);
    // Stays hidden until CalculateStats has a total to put in it.
    Label6->hide();
    vantuna->addWidget(Label6);
    layout->addWidget(GroupBox3);

    BitBtn1 = new QPushButton(QStringLiteral("&OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(BitBtn1, 0, Qt::AlignHCenter);
    // Ties the dialog to its size hint, so it grows by itself when Label6 appears or the list
    // widens, while the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TProp::showEvent(QShowEvent* event)
{
    // Show events can come again, for instance when a minimised window is restored, so
    // FormActivate has to bear repeated calls.
    QDialog::showEvent(event);
    reportFailures([this] { FormActivate(); });
}

void TProp::FormActivate()
{
    if (m_filled)
        return;
    // Set before the filling starts, so a fill that fails halfway is not tried again at the next
    // show.
    m_filled = true;
    Label1->setText(
        QStringLiteral("Number of Mp3's : %1").arg(m_main.catalogue.tMp3->recordCount()));
    Label2->setText(QStringLiteral("Sorted by : ") +
                    ColumnTable[FieldCaptions][m_main.catalogue.SortColumn]);
    Label3->setText(QStringLiteral("Files : %1").arg(m_main.fileListBox->count()));
    Label4->setText(QStringLiteral("Selected : %1").arg(m_main.fileListBox->selectedCount()));
    // Only %1 is a marker here; the percent sign after it is printed as it stands, as in "Free Mem
    // = 42%".
    Label8->setText(GetWindowsVersionText() +
                    QStringLiteral("  (Free Mem = %1%)").arg(GetFreeMemoryPercent()));
    Label9->setText(GetEngineVersionText());
    if (m_main.ShowStatsOnOpen)
        CalculateStats();
}

QString TProp::GetWindowsVersionText()
{
    return SystemVersionText();
}

int TProp::GetFreeMemoryPercent()
{
    return FreeMemoryPercent();
}

QString TProp::GetEngineVersionText() const
{
    return EngineVersionText(m_main.catalogue.tMp3->database());
}

void TProp::BitBtn2Click()
{
    CalculateStats();
}

void TProp::CalculateStats()
{
    Label6->show();
    // Emptied first, so pressing Stats again replaces the lines instead of adding to them.
    ListBox1->clear();
    // The namespace must be named, since a plain CalculateStats would find this member function.
    // The lambda adds each line to the list as it is handed over, while the totals come back at
    // the end.
    const StatsTotals totals =
        vantuna::CalculateStats(m_main.catalogue, [this](const QString& line) {
            // Passing the list as parent appends the item and makes the list its owner.
            auto* item = new QListWidgetItem(line, ListBox1);
            // Lines 15 pixels high: four show in the list without scrolling.
            item->setSizeHint(QSize(ListBox1->fontMetrics().horizontalAdvance(line) + 4, 15));
            // The fifth line brings a vertical scroll bar; the 328 - 311 = 17 extra pixels keep it
            // from covering the text. The list stays wide afterwards.
            if (ListBox1->count() > 4)
                ListBox1->setFixedWidth(WideListWidth);
        });
    Label6->setText(totals.totalLine);
    // These stay in the main window after the box closes, until dsMp3UpdateData clears them.
    m_main.catalogueTimeIndicator->setText(totals.totalTime);
    m_main.catalogueSizeIndicator->setText(totals.totalSize);
}

} // namespace vantuna
