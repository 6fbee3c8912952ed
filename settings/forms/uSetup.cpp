/*
 * Builds the five-page setup dialog, fills it from the settings record and the template file when
 * it is first shown, and stores both when it is accepted. The constructor creates and connects the
 * widgets; showEvent then runs FormActivate, which loads the values. Until the dialog closes,
 * edits live in the widgets and in ChosenTemplateIndex, m_printOrder and PrintWidthTotal.
 * Accepting and cancelling both pass through done, which hands the result to FormClose. The list
 * box holds the templates, and the combo box on the first page is refilled from it.
 */
#include "settings/forms/uSetup.h"

#include "catalogue/catalogue.h"
#include "catalogue/columns.h"
#include "metadata/templates.h"
#include "platform/errors.h"
#include "platform/guards.h"
#include "platform/prompter.h"
#include "platform/text.h"
#include "platform/widgets/application.h"
#include "platform/widgets/editcombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

namespace vantuna {

// The press counts as the click, without waiting for the release. Other buttons emit nothing, but
// the base class sees them all.
void ClickLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QLabel::mousePressEvent(event);
}

namespace {

// One character, always: what is typed replaces the one there (a masked edit in overwrite
// mode), wherever the cursor stands.
class OneCharacter final : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override
    {
        // Empty text passes as well; MaskEdit1Change then puts the comma back.
        if (charCount(input) <= 1)
            return Acceptable;
        // The character just typed or pasted ends at the cursor.
        const qsizetype typed = charCount(input.left(qBound(1, pos, int(input.size()))));
        // Works on code points, so a character of two UTF-16 units is kept whole. With "," in the
        // field, typing ";" after it gives ",;" and cursor 2, so entry 1 is kept; typing it before
        // gives ";," and cursor 1, so entry 0 is kept. Pasting "abc" in front leaves "c".
        const QList<uint> chars = input.toUcs4();
        const char32_t kept = chars.at(qMax<qsizetype>(1, typed) - 1);
        input = QString::fromUcs4(&kept, 1);
        // The cursor goes behind the kept character, at 1 or, for a character of two UTF-16 units,
        // at 2.
        pos = int(input.size());
        return Acceptable;
    }
};

// The sheet must have a QVBoxLayout: group and buildDecoder cast its layout to that type without a
// check.
QWidget* page(QTabWidget* tabs, const char* name, const QString& caption)
{
    auto* sheet = named(new QWidget(tabs), name);
    new QVBoxLayout(sheet);
    tabs->addTab(sheet, caption);
    return sheet;
}

// The box comes back without a layout; the caller installs one by constructing it with the box as
// parent.
QGroupBox* group(QWidget* sheet, const QString& caption)
{
    auto* box = new QGroupBox(caption, sheet);
    static_cast<QVBoxLayout*>(sheet->layout())->addWidget(box);
    return box;
}

// The position in both arrays is the column number that PrintLabelClick passes to AddPrintField,
// so names and captions must stay in column order. If CatalogueColumnCount grew without new
// entries here, the extra pointers would be null.
const char* const PrintLabelNames[CatalogueColumnCount] = {"Label2",  "Label3",  "Label4", "Label5",
                                                           "Label6",  "Label7",  "Label8", "Label9",
                                                           "Label10", "Label11", "Label12"};
const char* const PrintLabelCaptions[CatalogueColumnCount] = {
    "1. Title", "2. Artist",  "3. Location",  "4. Album", "5. Genre",  "6. Year",
    "7. Time",  "8. Bitrate", "9. Frequency", "A. Size",  "B. Comment"};

} // namespace

TSetup1::TSetup1(Catalogue& catalogue, QWidget* owner) : QDialog(owner), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("Setup1"));
    setWindowTitle(QStringLiteral("Setup"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    // Qt has no rows of tabs: widen the dialog to show every tab rather than hide some
    // behind scroll arrows.
    PageControl1->setUsesScrollButtons(false);
    PageControl1->setElideMode(Qt::ElideNone);
    layout->addWidget(PageControl1);
    buildExtendedRename();
    buildTemplates();
    buildDecoder();
    buildExports();
    buildPrint();
    PageControl1->setCurrentIndex(0);
    // Connected after the pages are built: adding the first tab already changes the current index,
    // and TabSheet1Enter would then run before ComboBox1 exists.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0)
            TabSheet1Enter();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtn1 = named(new QPushButton(QStringLiteral("&Save All Changes"), this), "BitBtn1");
    BitBtn1->setDefault(true);
    // QDialog::accept and QDialog::reject both end in the overridden done, where the result
    // decides whether anything is stored.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    BitBtn2 = named(new QPushButton(QStringLiteral("&Cancel"), this), "BitBtn2");
    // Without this the button would become the dialog's default whenever it has the focus, taking
    // that role from BitBtn1. The buttons on the pages turn it off for the same reason.
    BitBtn2->setAutoDefault(false);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    // Pins the dialog to the size its contents ask for, so the user cannot make it narrower than
    // the row of tabs.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TSetup1::buildExtendedRename()
{
    TabSheet1 = page(PageControl1, "TabSheet1", QStringLiteral("Extended Rename"));
    auto* find = new QHBoxLayout(group(TabSheet1, QStringLiteral("Find and Replace")));
    find->addWidget(new QLabel(QStringLiteral("Replace Templates with"), TabSheet1));
    ComboBox1 = named(new QComboBox(TabSheet1), "ComboBox1");
    // Must come before the connections below, because lineEdit() is null until the combo box is
    // editable.
    makeEditableWithoutCompletion(ComboBox1);
    ComboBox1->setMinimumWidth(200);
    // Both signals come from the user alone. Filling the combo box or setting its text from code
    // does not emit them, so ChosenTemplateIndex survives a refill. Typed text has no place in the
    // list and is passed on as -1.
    connect(ComboBox1, &QComboBox::activated, this, &TSetup1::ComboBox1Change);
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this] { ComboBox1Change(-1); });
    find->addWidget(ComboBox1, 1);

    auto* remove =
        new QHBoxLayout(group(TabSheet1, QStringLiteral("Remove Characters (with Auto Replace)")));
    Edit3 = named(new QLineEdit(TabSheet1), "Edit3");
    Edit3->setMaxLength(30);
    remove->addWidget(Edit3);

    auto* change = new QHBoxLayout(group(TabSheet1, QStringLiteral("Change Text")));
    RadioButton1 = named(new QRadioButton(QStringLiteral("lowercase"), TabSheet1), "RadioButton1");
    RadioButton2 = named(new QRadioButton(QStringLiteral("UPPERCASE"), TabSheet1), "RadioButton2");
    RadioButton3 =
        named(new QRadioButton(QStringLiteral("Capitalized"), TabSheet1), "RadioButton3");
    // Taking a widget into the layout moves it from the sheet to the group box, so these three
    // buttons are siblings there and exclude one another.
    for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton3})
        change->addWidget(b);
}

void TSetup1::buildTemplates()
{
    TabSheet2 = page(PageControl1, "TabSheet2", QStringLiteral("Templates"));
    auto* box = group(TabSheet2, QStringLiteral("Templates (for Import and Rename)"));
    auto* row = new QHBoxLayout(box);
    ListBox1 = named(new QListWidget(box), "ListBox1");
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    ListBox1->setFont(fixed);
    row->addWidget(ListBox1, 1);
    auto* side = new QVBoxLayout;
    Button1 = named(new QPushButton(QStringLiteral("Add"), box), "Button1");
    Button2 = named(new QPushButton(QStringLiteral("Modify"), box), "Button2");
    Button3 = named(new QPushButton(QStringLiteral("Delete"), box), "Button3");
    for (QPushButton* b : {Button1, Button2, Button3}) {
        b->setAutoDefault(false);
        side->addWidget(b);
    }
    side->addStretch(1);
    row->addLayout(side);
    // The generic lambda takes and drops whatever arguments the signal brings, such as the checked
    // state of clicked.
    connect(Button1, &QPushButton::clicked, this, guarded([this](auto&&...) { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, guarded([this](auto&&...) { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, guarded([this](auto&&...) { Button3Click(); }));
    CheckBox1 =
        named(new QCheckBox(QStringLiteral("Switch Artist/Title for ALL Templates"), TabSheet2),
              "CheckBox1");
    TabSheet2->layout()->addWidget(CheckBox1);
}

void TSetup1::buildDecoder()
{
    TabSheet3 = page(PageControl1, "TabSheet3", QStringLiteral("L3Dec"));
    auto* path = new QHBoxLayout(group(TabSheet3, QStringLiteral("Path")));
    Edit5 = named(new QLineEdit(TabSheet3), "Edit5");
    // The path comes from the stored settings or from the file dialog in SpeedButton1Click, not
    // from typing.
    Edit5->setReadOnly(true);
    path->addWidget(Edit5, 1);
    SpeedButton1 = named(new QToolButton(TabSheet3), "SpeedButton1");
    SpeedButton1->setText(QStringLiteral("..."));
    connect(SpeedButton1, &QToolButton::clicked, this,
            guarded([this](auto&&...) { SpeedButton1Click(); }));
    path->addWidget(SpeedButton1);
    auto* switches = new QHBoxLayout(group(TabSheet3, QStringLiteral("Switches")));
    Edit1 = named(new QLineEdit(TabSheet3), "Edit1");
    Edit1->setMaxLength(20);
    switches->addWidget(Edit1);
    static_cast<QVBoxLayout*>(TabSheet3->layout())->addStretch(1);
}

void TSetup1::buildExports()
{
    TabSheet4 = page(PageControl1, "TabSheet4", QStringLiteral("Exports"));
    RadioGroup1 = named(group(TabSheet4, QStringLiteral("ASCII Output")), "RadioGroup1");
    auto* choices = new QHBoxLayout(RadioGroup1);
    Columnar = named(new QRadioButton(QStringLiteral("Columnar"), RadioGroup1), "Columnar");
    DelimitedBy =
        named(new QRadioButton(QStringLiteral("Delimited by"), RadioGroup1), "DelimitedBy");
    // Also the fallback for a stored AscRB other than 0 or 1: FormActivate then checks neither
    // button, Columnar stays on, and accepting stores 0.
    Columnar->setChecked(true);
    choices->addWidget(Columnar);
    choices->addWidget(DelimitedBy);
    MaskEdit1 = named(new QLineEdit(RadioGroup1), "MaskEdit1");
    MaskEdit1->setValidator(new OneCharacter(MaskEdit1));
    MaskEdit1->setFixedWidth(28);
    // The comma has to be there before the settings load. Loading an empty AscST then changes ","
    // to "", which emits textChanged and lets MaskEdit1Change restore the comma; from an empty
    // field there would be no change and no signal.
    MaskEdit1->setText(QStringLiteral(","));
    connect(MaskEdit1, &QLineEdit::textChanged, this, &TSetup1::MaskEdit1Change);
    choices->addWidget(MaskEdit1);
    choices->addStretch(1);

    auto* links = new QVBoxLayout(group(TabSheet4, QStringLiteral("Links for HTML Downloads")));
    CheckBox2 = named(
        new QCheckBox(QStringLiteral("Enable Links (adds <a href> Link to each Mp3)"), TabSheet4),
        "CheckBox2");
    Edit2 = named(new QLineEdit(TabSheet4), "Edit2");
    Edit2->setMaxLength(255);
    links->addWidget(CheckBox2);
    links->addWidget(Edit2);
}

void TSetup1::buildPrint()
{
    TabSheet5 = page(PageControl1, "TabSheet5", QStringLiteral("Print"));
    auto* box = group(TabSheet5, QStringLiteral("Print Fields"));
    auto* grid = new QGridLayout(box);
    grid->addWidget(
        new QLabel(QStringLiteral("Click on Fields to Add to Print Order (until max):"), box), 0, 0,
        1, 4);
    Edit4 = named(new QLineEdit(box), "Edit4");
    // Shows m_printOrder, which grows through clicks on the labels and is emptied by Button4.
    Edit4->setReadOnly(true);
    grid->addWidget(Edit4, 1, 0, 1, 3);
    Button4 = named(new QPushButton(QStringLiteral("Clear"), box), "Button4");
    Button4->setAutoDefault(false);
    connect(Button4, &QPushButton::clicked, this, &TSetup1::Button4Click);
    grid->addWidget(Button4, 1, 3);
    // Rows 0 and 1 hold the hint and the print order, so the labels start at row 2, four to a row:
    // column 10 lands in row 4, third place.
    for (int c = 0; c < CatalogueColumnCount; ++c) {
        auto* label = named(new ClickLabel(QString::fromLatin1(PrintLabelCaptions[c]), box),
                            PrintLabelNames[c]);
        label->setCursor(Qt::PointingHandCursor);
        QPalette link = label->palette();
        link.setColor(QPalette::WindowText, link.color(QPalette::Link));
        label->setPalette(link);
        // The column is captured by value, so a label still reports its own number after the loop
        // has ended.
        connect(label, &ClickLabel::clicked, this, [this, c] { PrintLabelClick(c); });
        grid->addWidget(label, 2 + c / 4, c % 4);
        PrintLabels[c] = label;
    }
}

// Gives the entries in list order. The same order fills the combo box and is written to the
// template file, so a position in the list box means the same entry in both.
QStringList TSetup1::templates() const
{
    QStringList out;
    for (int i = 0; i < ListBox1->count(); ++i)
        out << ListBox1->item(i)->text();
    return out;
}

void TSetup1::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TSetup1::FormActivate()
{
    // A dialog gets another show event each time it is hidden and shown again; loading a second
    // time would overwrite edits not yet stored. FormClose tests the same flag, so a dialog
    // accepted without ever being shown stores nothing.
    if (m_activated)
        return;
    m_activated = true;
    PrintWidthTotal = 0;
    // The settings load whatever becomes of the template file, so that OK stores only what
    // was loaded.
    m_loaded = LoadSetupValues(m_catalogue);
    reportFailures([this] {
        // The flag is set after the load, so an exception leaves it false and FormClose does not
        // replace the unread file with an empty list.
        ListBox1->addItems(LoadTemplateList(m_catalogue.programFolder()));
        m_templatesLoaded = true;
    });
    FillTemplateCombo();
    // Kept even when it lies past the end of the list: with three templates and RenT 7 the edit is
    // empty, and 7 is stored again unless the user picks or types something.
    ChosenTemplateIndex = std::uint16_t(m_loaded.RenT);
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(ComboBox1->itemText(ChosenTemplateIndex));
    Edit3->setText(m_loaded.RenRC);
    // Any other stored value leaves all three buttons off, and FormClose then keeps that value as
    // it was loaded.
    if (m_loaded.RenCT == QLatin1String("1"))
        RadioButton1->setChecked(true);
    else if (m_loaded.RenCT == QLatin1String("2"))
        RadioButton2->setChecked(true);
    else if (m_loaded.RenCT == QLatin1String("3"))
        RadioButton3->setChecked(true);
    CheckBox1->setChecked(m_loaded.AT);
    if (m_loaded.AscRB == 0)
        Columnar->setChecked(true);
    else if (m_loaded.AscRB == 1)
        DelimitedBy->setChecked(true);
    MaskEdit1->setText(m_loaded.AscST);
    Edit5->setText(m_loaded.Decoder);
    Edit1->setText(m_loaded.DecSw);
    CheckBox2->setChecked(m_loaded.HtmlLink);
    Edit2->setText(m_loaded.HtmlSt);
    m_printOrder = m_loaded.PrintF;
    Edit4->setText(m_printOrder);
    // AddPrintField measures the limit against this total, so it has to be worked out anew
    // whenever m_printOrder is replaced.
    PrintWidthTotal = PrintWidthOf(m_printOrder);
}

// Refills the list without losing the text in the edit. Clearing wipes that text, and adding to an
// empty combo box makes the first entry current, hence the return to -1 before the saved text goes
// back.
void TSetup1::FillTemplateCombo()
{
    const QString text = ComboBox1->currentText();
    ComboBox1->clear();
    ComboBox1->addItems(templates());
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(text);
}

// The choice is held as a position, so the edit shows whichever template now stands there. After
// typing, that position is 0 and the first template appears.
void TSetup1::TabSheet1Enter()
{
    FillTemplateCombo();
    ComboBox1->setEditText(ComboBox1->itemText(ChosenTemplateIndex));
}

void TSetup1::ComboBox1Change(int index)
{
    ChosenTemplateIndex = std::uint16_t(index < 0 ? 0 : index);
}

// Asks until the text has both words or the user cancels. The rejected text stays in the edit for
// the next round, so it can be corrected.
void TSetup1::Button1Click()
{
    QString text;
    for (;;) {
        if (!prompter().inputQuery(QStringLiteral("Add Template"), TemplateWordsMessage(), text))
            return;
        // Cut before the check, so a word that falls beyond the cut does not count.
        text = text.left(255);
        if (HasTemplateWords(text))
            break;
        prompter().messageDlg(TemplateWordsMessage(), MsgType::Error, mbOK);
    }
    ListBox1->insertItem(int(SortedTemplatePlace(templates(), text)), text);
    // Lets FormClose write the list even if the template file could not be read.
    m_templatesEdited = true;
}

void TSetup1::Button2Click()
{
    QListWidgetItem* item = ListBox1->currentItem();
    // A list widget can have a current item that is not selected; without a visible selection the
    // button does nothing.
    if (!item || !item->isSelected())
        return;
    QString text = item->text();
    if (!prompter().inputQuery(QStringLiteral("Modify Template"),
                               QStringLiteral("Modify ") + item->text() + QStringLiteral(" to:"),
                               text))
        return;
    text = text.left(255);
    // Unlike adding, a refused text ends the change after the message, and the entry stays as it
    // was.
    if (!HasTemplateWords(text)) {
        prompter().messageDlg(TemplateWordsMessage(), MsgType::Error, mbOK);
        return;
    }
    // The entry keeps its place even where its new text would sort elsewhere.
    item->setText(text);
    m_templatesEdited = true;
}

void TSetup1::Button3Click()
{
    QListWidgetItem* item = ListBox1->currentItem();
    if (!item || !item->isSelected())
        return;
    // Deleting a QListWidgetItem also takes it out of its list widget, so no separate removal is
    // needed.
    delete item;
    m_templatesEdited = true;
}

void TSetup1::SpeedButton1Click()
{
    // This dialog leaves the current folder where it was. The bundled decoder has no ".exe".
    CurrentFolderGuard folder;
    const QString file = prompter().openFile(QStringLiteral("Open L3Dec"),
                                             QStringLiteral("L3Dec|l3dec;l3dec.exe"), QString());
    // An empty answer leaves the path already set in place.
    if (!file.isEmpty())
        Edit5->setText(file);
}

void TSetup1::MaskEdit1Change()
{
    // Setting the comma emits textChanged once more; the text is then not empty, so the nested
    // call ends at once.
    if (MaskEdit1->text().isEmpty())
        MaskEdit1->setText(QStringLiteral(","));
}

void TSetup1::PrintLabelClick(int column)
{
    // Order and total go in by reference and change together. A refused column leaves the edit as
    // it is.
    if (AddPrintField(m_printOrder, PrintWidthTotal, column))
        Edit4->setText(m_printOrder);
}

void TSetup1::Button4Click()
{
    // All three are reset together: a total left standing would make AddPrintField refuse columns
    // although the order is empty.
    m_printOrder.clear();
    Edit4->clear();
    PrintWidthTotal = 0;
}

void TSetup1::done(int result)
{
    // Runs before QDialog::done hides the dialog and ends exec, so the caller goes on after the
    // attempt to store.
    FormClose(result);
    QDialog::done(result);
}

void TSetup1::FormClose(int result)
{
    if (result != QDialog::Accepted || !m_activated)
        return;
    reportFailures([this] {
        // Starts from the loaded record, so a value that no checked button expresses goes back
        // unchanged.
        SetupValues v = m_loaded;
        v.RenT = ChosenTemplateIndex;
        v.RenRC = Edit3->text();
        if (RadioButton1->isChecked())
            v.RenCT = QStringLiteral("1");
        else if (RadioButton2->isChecked())
            v.RenCT = QStringLiteral("2");
        else if (RadioButton3->isChecked())
            v.RenCT = QStringLiteral("3");
        if (Columnar->isChecked())
            v.AscRB = 0;
        else if (DelimitedBy->isChecked())
            v.AscRB = 1;
        v.AscST = MaskEdit1->text();
        v.HtmlLink = CheckBox2->isChecked();
        v.HtmlSt = Edit2->text();
        v.AT = CheckBox1->isChecked();
        v.Decoder = Edit5->text();
        v.DecSw = Edit1->text();
        v.PrintF = m_printOrder;
        // Comes before the template file, so an exception here leaves that file untouched.
        SaveSetupValues(m_catalogue, v);
        // A list that could not be read is written only when the user made a new one.
        if (m_templatesLoaded || m_templatesEdited)
            WriteTemplateFile(m_catalogue.programFolder(), templates());
    });
}

} // namespace vantuna
