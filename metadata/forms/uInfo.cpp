/*
 * Shows the file size, MPEG header and ID3 tag of one MP3 and lets the user edit the tag, or shows
 * totals when the selection is not exactly one file. The constructor only builds the widgets; the
 * first activation fills the genre list and picks the mode. In one-file mode ShownIndex leads
 * through SearchFile to MainState::CurrentFile, which ShowFileInfo then reads into the fields. The
 * button handlers work on that same MainState, so a file must have been shown before its tag can
 * be saved. With several files selected, the handlers that stay enabled work on the whole
 * selection instead.
 */
#include "metadata/forms/uInfo.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTransform>
#include <QVBoxLayout>

#include "metadata/mainstate.h"
#include "metadata/filesearch.h"
#include "metadata/genres.h"
#include "metadata/infoselection.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform/widgets/application.h"
#include "platform/widgets/editcombo.h"
#include "platform/widgets/filecontrols.h"
#include "platform/widgets/typinglimit.h"

namespace vantuna {

namespace {

// The mirror maps x to 16 - x, so the tip at (1, 8) lands at (15, 8) and both arrows fill the same
// area of the pixmap.
QIcon arrowIcon(bool pointsLeft)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn pointing left; the right arrow is its mirror image.
    const QPolygonF left({{1, 8}, {8, 1}, {8, 5}, {15, 5}, {15, 11}, {8, 11}, {8, 15}});
    QPainterPath arrow;
    arrow.addPolygon(pointsLeft ? left : QTransform(-1, 0, 0, 1, 16, 0).map(left));
    arrow.closeSubpath();
    p.setPen(QPen(QColor(0x80, 0, 0), 1));
    p.setBrush(QColor(0xe0, 0x10, 0x10));
    p.drawPath(arrow);
    // Painting has to be finished before the pixmap is handed to the icon.
    p.end();
    return QIcon(pixmap);
}

QLineEdit* readOnlyEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    // Keeps the field out of the tab chain and takes no focus on a click.
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

QLineEdit* tagEdit(QWidget* parent, const char* name, int limit)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    limitTyping(edit, limit);
    return edit;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QIcon& icon)
{
    auto* b = new QPushButton(icon, caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a dialog, push buttons are auto-default unless told otherwise, and a focused one would
    // then take the Enter key from OK.
    b->setAutoDefault(false);
    return b;
}

QLabel* panel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(22);
    return label;
}

} // namespace

// The text is drawn around the origin after moving it to the centre (75, 75), so it turns about
// its own middle and rises from left to right. Its rectangle is 210 wide because the diagonal of a
// 150 pixel square is about 212.
QPixmap TInfo::invalidBitmap()
{
    QPixmap pixmap(150, 150);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(34);
    p.setFont(font);
    p.translate(75, 75);
    p.rotate(-45);
    p.setPen(QColor(0xff, 0x80, 0x00));
    p.drawText(QRectF(-105, -25, 210, 50), Qt::AlignCenter, QStringLiteral("INVALID"));
    return pixmap;
}

TInfo::TInfo(QWidget* parent, InfoSources sources)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_sources(std::move(sources))
{
    setObjectName(QStringLiteral("Info"));
    setWindowTitle(QStringLiteral("Mp3 Info"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    // The dialog follows the size its contents ask for, so a widget that gave up its room when
    // hidden would resize the whole window.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Creates the buttons and the panel that the next lines place, so it has to come first. The
    // groups below likewise have to exist before the connects at the end.
    buildTopRow();
    auto* top = new QHBoxLayout;
    top->addWidget(previousButton);
    top->addWidget(selectedPanel, 1);
    top->addWidget(nextButton);
    layout->addLayout(top);
    fileNamePanel = panel(this, "Panel1");
    layout->addWidget(fileNamePanel);

    sizeGroup = new QGroupBox(QStringLiteral("File Size"), this);
    sizeGroup->setObjectName(QStringLiteral("GroupBox3"));
    sizeEdit = readOnlyEdit(sizeGroup, "Edit11");
    (new QHBoxLayout(sizeGroup))->addWidget(sizeEdit);
    layout->addWidget(sizeGroup);

    buildBitstreamGroup();
    layout->addWidget(bitstreamGroup);
    buildTagGroup();
    layout->addWidget(tagGroup);

    okButton = button(this, "BitBtn6", QStringLiteral("OK"),
                      style()->standardIcon(QStyle::SP_DialogOkButton));
    okButton->setDefault(true);
    okButton->setAutoDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(okButton);
    bottom->addStretch();
    layout->addLayout(bottom);

    connect(previousButton, &QPushButton::clicked, this, guarded([this](bool) { BitBtn1Click(); }));
    connect(nextButton, &QPushButton::clicked, this, guarded([this](bool) { BitBtn2Click(); }));
    connect(saveButton, &QPushButton::clicked, this, guarded([this](bool) { BitBtn3Click(); }));
    connect(clearButton, &QPushButton::clicked, this, guarded([this](bool) { BitBtn5Click(); }));
    connect(getNameButton, &QPushButton::clicked, this, guarded([this](bool) { BitBtn4Click(); }));
    connect(importButton, &QPushButton::clicked, this, guarded([this](bool) { BitBtn7Click(); }));
    // OK only closes the dialog. Edits reach the file through the Save button, so those not saved
    // by then are dropped.
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TInfo::buildTopRow()
{
    previousButton = button(this, "BitBtn1", QStringLiteral("Previou&s Mp3"), arrowIcon(true));
    selectedPanel = panel(this, "Panel2");
    nextButton = button(this, "BitBtn2", QStringLiteral("Ne&xt Mp3"), arrowIcon(false));
    nextButton->setLayoutDirection(Qt::RightToLeft); // the arrow at the right, as it points
}

void TInfo::buildBitstreamGroup()
{
    bitstreamGroup = new QGroupBox(QStringLiteral("MPEG Bitstream Info"), this);
    bitstreamGroup->setObjectName(QStringLiteral("GroupBox2"));
    auto* grid = new QFormLayout(bitstreamGroup);
    timeEdit = readOnlyEdit(bitstreamGroup, "Edit6");
    layerEdit = readOnlyEdit(bitstreamGroup, "Edit7");
    modeEdit = readOnlyEdit(bitstreamGroup, "Edit8");
    bitrateEdit = readOnlyEdit(bitstreamGroup, "Edit9");
    frequencyEdit = readOnlyEdit(bitstreamGroup, "Edit10");
    grid->addRow(QStringLiteral("Time"), timeEdit);
    grid->addRow(QStringLiteral("Layer (Ver)"), layerEdit);
    grid->addRow(QStringLiteral("Mode"), modeEdit);
    grid->addRow(QStringLiteral("Bitrate"), bitrateEdit);
    grid->addRow(QStringLiteral("Frequency"), frequencyEdit);
    for (QLineEdit* e : {timeEdit, layerEdit, modeEdit, bitrateEdit, frequencyEdit}) {
        // A hidden field keeps its room, so the labels stay where they were.
        QSizePolicy policy = e->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        e->setSizePolicy(policy);
    }

    // Over the whole group, white (here: nothing) letting the labels show through.
    invalidPicture = new QLabel(bitstreamGroup);
    invalidPicture->setObjectName(QStringLiteral("Image1"));
    invalidPicture->setPixmap(invalidBitmap());
    invalidPicture->setAlignment(Qt::AlignCenter);
    invalidPicture->setAttribute(Qt::WA_TransparentForMouseEvents);
    invalidPicture->hide();
    // The picture belongs to no layout; eventFilter resizes it along with the group.
    bitstreamGroup->installEventFilter(this);
}

// The genre box stays empty here and gets its entries in FormActivate. The limits of 30 and 4
// characters are the field widths of an ID3v1 tag.
void TInfo::buildTagGroup()
{
    tagGroup = new QGroupBox(QStringLiteral("ID3 Tag"), this);
    tagGroup->setObjectName(QStringLiteral("GroupBox1"));
    auto* outer = new QVBoxLayout(tagGroup);
    auto* form = new QFormLayout;
    artistEdit = tagEdit(tagGroup, "Edit1", 30);
    titleEdit = tagEdit(tagGroup, "Edit2", 30);
    albumEdit = tagEdit(tagGroup, "Edit3", 30);
    genreBox = new QComboBox(tagGroup);
    genreBox->setObjectName(QStringLiteral("ComboBox1"));
    makeEditableWithoutCompletion(genreBox);
    genreBox->setMaxVisibleItems(12);
    yearEdit = tagEdit(tagGroup, "Edit4", 4);
    commentEdit = tagEdit(tagGroup, "Edit5", 30);
    for (QLineEdit* e : {artistEdit, titleEdit, albumEdit, commentEdit})
        e->setMinimumWidth(260);
    form->addRow(QStringLiteral("Artist"), artistEdit);
    form->addRow(QStringLiteral("Title"), titleEdit);
    form->addRow(QStringLiteral("Album"), albumEdit);
    form->addRow(QStringLiteral("Genre"), genreBox);
    form->addRow(QStringLiteral("Year"), yearEdit);
    form->addRow(QStringLiteral("Comment"), commentEdit);
    outer->addLayout(form);

    saveButton = button(tagGroup, "BitBtn3", QStringLiteral("Save"),
                        style()->standardIcon(QStyle::SP_DialogSaveButton));
    clearButton = button(tagGroup, "BitBtn5", QStringLiteral("Clear"),
                         style()->standardIcon(QStyle::SP_DialogResetButton));
    getNameButton = button(tagGroup, "BitBtn4", QStringLiteral("Get Name"),
                           style()->standardIcon(QStyle::SP_FileIcon));
    importButton = button(tagGroup, "BitBtn7", QStringLiteral("Import"),
                          style()->standardIcon(QStyle::SP_DialogOpenButton));
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {saveButton, clearButton, getNameButton, importButton})
        row->addWidget(b);
    outer->addLayout(row);

    // Each pass links one neighbour to the next, so the array order is the tab order. A new field
    // has to be put in at its place here.
    QWidget* order[] = {artistEdit,  titleEdit,  albumEdit,   genreBox,      yearEdit,
                        commentEdit, saveButton, clearButton, getNameButton, importButton};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Activation comes again whenever the user returns to the window, for example from a message box;
// FormActivate ignores the repeats. The base class still gets the event.
bool TInfo::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        reportFailures([this] { FormActivate(); });
    return QDialog::event(event);
}

// The timer call is queued and runs once control is back in the event loop. Whichever comes first,
// it or the activation event, fills the dialog, and ActivatedOnce turns the other away. With this
// as its context, the call is dropped if the dialog is destroyed before then.
void TInfo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    centreOnScreen(this);
    // Where the window system activates no window (no window manager), the first activation
    // comes all the same.
    QTimer::singleShot(0, this, [this] { reportFailures([this] { FormActivate(); }); });
}

// Only watches: the resize is passed on, so the group still lays out its fields.
bool TInfo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == bitstreamGroup && event->type() == QEvent::Resize)
        invalidPicture->setGeometry(bitstreamGroup->rect());
    return QDialog::eventFilter(watched, event);
}

// Asked afresh by each handler, not stored. Previous and Next move ShownIndex and leave the list's
// selection alone, so stepping through files does not change the mode. An empty selection counts
// as selection mode.
bool TInfo::oneFileMode() const
{
    return m_sources.files.selectedCount() == 1;
}

QString TInfo::listFolder() const
{
    return m_sources.files.Directory();
}

QStringList TInfo::selectedNames() const
{
    return m_sources.files.selectedNames();
}

void TInfo::FormActivate()
{
    if (ActivatedOnce)
        return;
    // Set before the work starts, so that a failure below followed by another activation cannot
    // add the genres twice.
    ActivatedOnce = true;
    // The position in the box serves as the genre number, in showGenre as well as in chosenGenre.
    // Sorting the entries or putting one in front would change which genre gets shown and saved.
    for (const QString& name : GenreNames)
        genreBox->addItem(name);
    // Adding the first entry to an empty box selects it; this takes that selection back.
    genreBox->setCurrentIndex(-1);

    // Writing stays off on a CD-ROM however the rest ends.
    struct CdRomRule
    {
        TInfo* info;
        // Runs on every way out of FormActivate, exceptions included, and after ShowFileInfo has
        // had its turn at enabling Clear.
        ~CdRomRule() { info->applyCdRomRule(); }
    } rule{this};

    if (oneFileMode()) {
        FileListBox* list = &m_sources.files;
        // The current item, selected or not; a list given a selection without a current item
        // (only the program does that) starts at the selected one.
        const int current = list->currentRow();
        // front() has a row to return, because oneFileMode has just counted one selected item.
        ShownIndex = current >= 0 ? current : list->selectedRows().front();
        showItemAtShownIndex();
    } else {
        showSelectionScan();
    }
}

void TInfo::applyCdRomRule()
{
    if (!IsCdRomDrive())
        return;
    for (QPushButton* b : {saveButton, clearButton, getNameButton, importButton})
        b->setEnabled(false);
}

// Clear, Get Name and Import stay enabled, since their handlers have a branch for a selection. The
// tag fields and Save apply to a single file and go off, as do the two buttons for stepping.
void TInfo::showSelectionScan()
{
    for (QWidget* w :
         std::initializer_list<QWidget*>{previousButton, nextButton, saveButton, artistEdit,
                                         titleEdit, albumEdit, yearEdit, commentEdit, genreBox})
        w->setEnabled(false);
    const QStringList names = selectedNames();
    selectedPanel->setText(QStringLiteral("Selected : %1").arg(names.size()));
    fileNamePanel->setText(QStringLiteral("<Selected Files>"));
    // Has to run before the time is shown: the byte count comes back as the result, but the time
    // text is left in the state.
    const SelectionTotals totals = ScanSelection(m_sources.state, names);
    timeEdit->setText(m_sources.state.SelectionTimeText);
    sizeEdit->setText(BytesText(totals.bytes));
}

// The item's name is looked up relative to the current folder. If it is gone or no regular file,
// SearchFile leaves CurrentFile untouched and the fields go on showing the previous file.
void TInfo::showItemAtShownIndex()
{
    if (SearchFile(m_sources.files.item(ShownIndex), m_sources.state.CurrentFile))
        ShowFileInfo();
}

// Expects CurrentFile to be filled already and reads the tag and the header from disk each time,
// so whatever was typed and not saved is replaced.
void TInfo::ShowFileInfo()
{
    MainState& state = m_sources.state;
    selectedPanel->setText(
        QStringLiteral("Selected : %1").arg(m_sources.files.selectedCount()));
    fileNamePanel->setText(state.CurrentFile.Name);
    sizeEdit->setText(BytesText(state.CurrentFile.Size));
    // Opens the way for BitBtn3Click, and does so before the tag is read, so a file without a tag
    // can be edited and saved too.
    m_shownAnyFile = true;
    // Becomes true only after the header has been read, so an exception from either read leaves it
    // false.
    m_shownHeaderValid = false;

    if (state.ReadTag()) {
        showEdits(TagBufferEdits(state.TagBuffer));
        clearButton->setEnabled(true);
    } else {
        // A file without a tag has nothing to clear; its fields are emptied so that the previous
        // file's texts do not linger.
        clearButton->setEnabled(false);
        showEdits(TagEdits{});
    }

    QLineEdit* header[] = {timeEdit, layerEdit, modeEdit, bitrateEdit, frequencyEdit};
    if (state.ReadMpegHeader()) {
        m_shownHeaderValid = true;
        invalidPicture->hide();
        const HeaderTexts t = MpegHeaderTexts(state.MpegHeaderInfo);
        timeEdit->setText(t.time);
        layerEdit->setText(t.layer);
        modeEdit->setText(t.mode);
        bitrateEdit->setText(t.bitrate);
        frequencyEdit->setText(t.frequency);
        for (QLineEdit* e : header)
            e->show();
    } else {
        invalidPicture->setGeometry(bitstreamGroup->rect());
        invalidPicture->show();
        invalidPicture->raise();
        for (QLineEdit* e : header) {
            // Cleared as well as hidden, so no field keeps the values of the file shown before.
            e->clear();
            e->hide();
        }
    }

    // Repeated for each file because the tag branch above enables Clear again, after
    // applyCdRomRule has done its one pass. Get Name and Import are not touched here and stay as
    // that pass left them.
    if (IsCdRomDrive()) {
        saveButton->setEnabled(false);
        clearButton->setEnabled(false);
    }
}

void TInfo::showEdits(const TagEdits& edits)
{
    artistEdit->setText(edits.artist);
    titleEdit->setText(edits.title);
    albumEdit->setText(edits.album);
    yearEdit->setText(edits.year);
    commentEdit->setText(edits.comment);
    showGenre(edits.genre);
}

// A negative number, or one from count() upwards, selects nothing. The edit text is then emptied
// too, since the box is editable and could still hold text typed for another file.
void TInfo::showGenre(int genre)
{
    genreBox->setCurrentIndex(genre >= 0 && genre < genreBox->count() ? genre : -1);
    if (genreBox->currentIndex() < 0)
        genreBox->setEditText(QString());
}

// In an editable box the text can differ from the selected entry, so the index counts only while
// both agree. Trying it first also keeps the user's pick if two entries share a name, where
// findText would return the first. Otherwise the text must equal an entry, case included, or the
// result is -1.
int TInfo::chosenGenre() const
{
    const QString text = genreBox->currentText();
    const int index = genreBox->currentIndex();
    // A typed text stands only when it names an entry.
    if (index >= 0 && genreBox->itemText(index) == text)
        return index;
    return genreBox->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

// Steps through all items of the list, not just the selected one. At index 0 it stays there and
// loads the same file again, which discards unsaved edits.
void TInfo::BitBtn1Click()
{
    if (ShownIndex > 0)
        --ShownIndex;
    showItemAtShownIndex();
}

// With 5 items the index stops at 4; a further click reloads the last file.
void TInfo::BitBtn2Click()
{
    if (ShownIndex < m_sources.files.count() - 1)
        ++ShownIndex;
    showItemAtShownIndex();
}

void TInfo::BitBtn3Click()
{
    // CurrentFile names no file of this dialog until one is shown: writing it could hit a
    // namesake in this folder.
    if (!m_shownAnyFile)
        return;
    TagEdits edits;
    edits.artist = artistEdit->text();
    edits.title = titleEdit->text();
    edits.album = albumEdit->text();
    edits.year = yearEdit->text();
    edits.comment = commentEdit->text();
    edits.genre = chosenGenre();
    try {
        SaveShownTag(m_sources.state, edits);
    } catch (...) {
        // The fields are set from edits after a failure just as after a success, and the exception
        // then goes on to the caller.
        showEdits(edits);
        throw;
    }
    showEdits(edits);
}

// With one file, the import fills album, year, comment and genre and leaves artist and title
// alone. Without a result every field keeps its text. A selection is handled entirely by
// ImportTagForSelection, and the fields are not refreshed.
void TInfo::BitBtn7Click()
{
    if (!oneFileMode()) {
        ImportTagForSelection(m_sources.state, listFolder(), selectedNames());
        return;
    }
    const std::optional<TagEdits> imported = ImportTagForShown(m_sources.state, listFolder());
    if (!imported)
        return;
    albumEdit->setText(imported->album);
    yearEdit->setText(imported->year);
    commentEdit->setText(imported->comment);
    showGenre(imported->genre);
}

void TInfo::BitBtn4Click()
{
    // Loaded on each click and before any matching, since the names are split by the templates in
    // the state.
    m_sources.loadTemplateList();
    const bool AT = m_sources.swapArtistTitle();
    if (!oneFileMode()) {
        NamesForSelection(m_sources.state, selectedNames(), AT);
        return;
    }
    // Takes the name from the panel, which ShowFileInfo set, so it belongs to the file whose tag
    // is in the fields.
    const NameParts parts = NameFromShownFile(m_sources.state, fileNamePanel->text(), AT);
    // A name that fits no template gives no artist, so the one in the field is kept; the title is
    // replaced either way. Both only change the fields until Save is pressed.
    if (parts.matched)
        artistEdit->setText(parts.artist);
    titleEdit->setText(parts.title);
}

void TInfo::BitBtn5Click()
{
    if (!oneFileMode()) {
        ClearSelectionTags(m_sources.state, selectedNames());
        return;
    }
    // After clearing, the file is read again rather than the fields being blanked, so the dialog
    // shows what is now on disk and Clear goes off once no tag is found. On false the display
    // stays as it is.
    if (ClearShownTag(m_sources.state, m_sources.files.item(ShownIndex)))
        ShowFileInfo();
}

} // namespace vantuna
