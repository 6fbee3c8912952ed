/*
 * Asks the user what to do with one file name and hands back a SeparatorAnswer.
 * QtSeparatorPrompt::ask runs the dialog modally and reads the answer after it closes. Each of the
 * four choice buttons goes through choose, which records its number and accepts the dialog; the
 * artist text and the "Always -->" item are read later, in done, so they count however the prompt
 * ends. The folder button only fills the artist field and leaves the prompt open.
 */
#include "importrename/forms/uSep.h"

#include "importrename/folderwalk.h"
#include "platform/widgets/application.h"

#include <QButtonGroup>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

namespace vantuna {

namespace {

// The same text is the default artist of SeparatorAnswer, so an untouched prompt and a default
// answer agree.
const QString NoArtist = QStringLiteral("[None]");

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QRect& place)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(place);
    return b;
}

} // namespace

TSep::TSep(QWidget* owner, const QString& name, const QString& folder, std::uint8_t scope)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_name(name), m_folder(folder),
      m_scope(scope)
{
    setObjectName(QStringLiteral("Sep"));
    setModal(true);
    setFixedSize(440, 156);

    nameShown = new QLabel(this);
    nameShown->setObjectName(QStringLiteral("Panel1"));
    nameShown->setGeometry(8, 8, 424, 26);
    nameShown->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    nameShown->setAlignment(Qt::AlignCenter);

    auto* always = new QFrame(this);
    always->setObjectName(QStringLiteral("RadioGroup1"));
    always->setGeometry(8, 42, 100, 66);
    alwaysAccept = new QRadioButton(QStringLiteral("Always -->"), always);
    alwaysAccept->setGeometry(6, 6, 92, 24);
    alwaysRename = new QRadioButton(QStringLiteral("Always -->"), always);
    alwaysRename->setGeometry(6, 36, 92, 24);
    // The ids start at 0 because done adds one to the checked id. Neither item is checked at
    // first, and checkedId then gives -1.
    alwaysGroup = new QButtonGroup(this);
    alwaysGroup->addButton(alwaysAccept, 0);
    alwaysGroup->addButton(alwaysRename, 1);

    acceptButton =
        makeButton(this, "Button1", QStringLiteral("&Accept as Title with..."), {114, 46, 150, 26});
    auto* label = new QLabel(QStringLiteral("Artist ="), this);
    label->setObjectName(QStringLiteral("Label2"));
    label->setGeometry(270, 46, 44, 26);
    artistEdit = new QLineEdit(NoArtist, this);
    artistEdit->setObjectName(QStringLiteral("Edit1"));
    artistEdit->setGeometry(316, 46, 90, 26);
    folderButton = makeButton(this, "BitBtn1", QString(), {408, 46, 24, 26});
    folderButton->setIcon(style()->standardIcon(QStyle::SP_DirIcon));
    renameButton =
        makeButton(this, "Button4", QStringLiteral("&Rename and Retry"), {114, 78, 150, 26});
    ignoreButton = makeButton(this, "Button2", QStringLiteral("&Ignore Mp3"), {114, 118, 150, 28});
    abortButton = makeButton(this, "Button3", QStringLiteral("A&bort Import"), {282, 118, 150, 28});

    // No button is the default, not even the one a dialog would pick when shown: Enter acts on
    // the focused button only (keyPressEvent), Esc on none.
    for (QPushButton* b : {acceptButton, folderButton, renameButton, ignoreButton, abortButton}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // Each call places its second widget right after its first, so the chain must be built in this
    // order. It starts at the ignore button, which showEvent focuses.
    setTabOrder(ignoreButton, abortButton);
    setTabOrder(abortButton, alwaysAccept);
    setTabOrder(alwaysAccept, alwaysRename);
    setTabOrder(alwaysRename, acceptButton);
    setTabOrder(acceptButton, artistEdit);
    setTabOrder(artistEdit, renameButton);
    setTabOrder(renameButton, folderButton);

    // The numbers are the choice values that the importer acts on, so they must stay in step with
    // SeparatorAnswer. They follow neither the object names nor the layout.
    connect(acceptButton, &QPushButton::clicked, this, guarded([this](bool) { choose(1); }));
    connect(ignoreButton, &QPushButton::clicked, this, guarded([this](bool) { choose(2); }));
    connect(abortButton, &QPushButton::clicked, this, guarded([this](bool) { choose(3); }));
    connect(renameButton, &QPushButton::clicked, this, guarded([this](bool) { choose(4); }));
    connect(artistEdit, &QLineEdit::textChanged, this,
            guarded([this](const QString& text) { Edit1Change(text); }));
    connect(folderButton, &QPushButton::clicked, this, guarded([this](bool) { BitBtn1Click(); }));
}

// Only the first show fills in the texts, centres the dialog and sets the focus; a later show
// event must not move the dialog or take the focus from the field in use. With the focus on the
// ignore button, Enter pressed at once ignores the file.
void TSep::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_activated) {
        m_activated = true;
        FormActivate();
        centreOnScreen(this);
        ignoreButton->setFocus();
    }
}

void TSep::FormActivate()
{
    setWindowTitle(QStringLiteral("Templates do not match"));
    nameShown->setText(m_name);
}

// Emptying the field puts "[None]" back. setText raises textChanged again, but that nested call
// sees text that is not empty and ends there.
void TSep::Edit1Change(const QString& text)
{
    if (text.isEmpty())
        artistEdit->setText(NoArtist);
}

// With scope 1 the folder is known now, so its name goes in directly. For a tree run the field
// gets a marker instead, which ImportFile replaces with the folder of the file in hand; one
// "Always -->" answer can thus serve many folders.
void TSep::BitBtn1Click()
{
    artistEdit->setText(m_scope == 1 ? LastFolderName(m_folder)
                                     : QStringLiteral("<Parent Folder>"));
}

void TSep::keyPressEvent(QKeyEvent* event)
{
    // The event is consumed here because QDialog would otherwise reject the dialog on Esc.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        // When the focus is on the artist field or a radio button the cast gives null and nothing
        // is clicked. The event is still accepted, so it goes no further.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TSep::choose(std::uint8_t choice)
{
    m_answer.choice = choice;
    accept();
}

void TSep::done(int result)
{
    // Whatever way it closes: the artist text and the "Always -->" choice are the answer's; a
    // close without a button leaves the choice 0, which the run takes as the abort.
    m_answer.artist = artistEdit->text();
    // With nothing checked, -1 + 1 gives 0, meaning ask again next time; the upper item gives 1
    // and the lower one 2.
    m_answer.always = std::uint8_t(alwaysGroup->checkedId() + 1);
    QDialog::done(result);
}

SeparatorAnswer QtSeparatorPrompt::ask(const QString& name, const QString& folder,
                                       std::uint8_t scope)
{
    TSep sep(m_owner, name, folder, scope);
    // exec returns only after done has filled the answer, and the answer is copied out before the
    // local dialog is destroyed.
    sep.exec();
    return sep.answer();
}

} // namespace vantuna
