/*
 * Runs a modal folder chooser and hands back the folder confirmed with OK. The asker builds the
 * dialog, runs its event loop and reads the result afterwards. The constructor ties the drive box
 * to the folder list and the list to the path line, and OK copies that line into the result. Any
 * other way out leaves the result empty, which stands for a cancelled question.
 */
#include "outputs/forms/decodewhere.h"

#include "platform/guards.h"
#include "platform/widgets/application.h"
#include "platform/widgets/filecontrols.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vantuna {

TDecodeWhere::TDecodeWhere(QWidget* owner, const QString& startFolder)
    : QDialog(owner), m_startFolder(startFolder)
{
    setObjectName(QStringLiteral("DecodeWhere"));
    setWindowTitle(QStringLiteral("Decode to Path?"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* label = new QLabel(QStringLiteral("Path:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    pathEdit = new QLineEdit(this);
    pathEdit->setObjectName(QStringLiteral("Edit1"));
    pathEdit->setReadOnly(true);
    folderList = new DirectoryListBox(this);
    folderList->setObjectName(QStringLiteral("DirectoryListBox1"));
    driveBox = new DriveComboBox(this);
    driveBox->setObjectName(QStringLiteral("DriveComboBox1"));
    driveBox->setDirList(folderList);
    okButton = new QPushButton(QStringLiteral("&OK"), this);
    okButton->setObjectName(QStringLiteral("BitBtn1"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("BitBtn2"));

    auto* folders = new QVBoxLayout;
    folders->addWidget(folderList);
    folders->addWidget(driveBox);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    auto* row = new QHBoxLayout;
    row->addLayout(folders, 1);
    row->addLayout(buttons);
    auto* top = new QVBoxLayout(this);
    top->addWidget(label);
    top->addWidget(pathEdit);
    top->addLayout(row);
    resize(420, 300);
    // Measured after the layouts are filled, so the hint counts every control: the size is at
    // least 420 by 300 and larger where the fonts need it.
    setFixedSize(sizeHint().expandedTo(QSize(420, 300)));

    // Connected before the first fill in showEvent, so a change reported during that fill already
    // reaches the path line.
    connect(folderList, &DirectoryListBox::directoryChanged, this,
            guarded([this](const QString& folder) { DirectoryListBox1Change(folder); }));
    connect(okButton, &QPushButton::clicked, this,
            [this] { reportFailures([this] { BitBtn1Click(); }); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TDecodeWhere::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    centreOnScreen(this);
    // Filled once: coming back from another window keeps the folder the user went to.
    if (!m_filled) {
        // Set before the fill, so a fill that fails is not repeated at the next show.
        m_filled = true;
        reportFailures([this] { FormActivate(); });
    }
}

void TDecodeWhere::FormActivate()
{
    // Written directly as well, so the line holds the start folder even if the list reports no
    // change for it.
    pathEdit->setText(m_startFolder);
    folderList->setDirectory(m_startFolder);
}

void TDecodeWhere::DirectoryListBox1Change(const QString& folder)
{
    pathEdit->setText(folder);
}

void TDecodeWhere::BitBtn1Click()
{
    // The only place that fills m_target; it must happen before accept() lets exec() return to the
    // asker.
    m_target = pathEdit->text();
    accept();
}

QString DecodeWhereDialogAsker::askDecodeTarget(const QString& startFolder)
{
    // The folder list enters every folder it shows; the run decides what is current after it.
    CurrentFolderGuard keep;
    // Declared after the guard and so destroyed before it: the folder list is gone when the guard
    // ends.
    TDecodeWhere dialog(m_owner, startFolder);
    dialog.exec();
    return dialog.DecodeTargetFolder();
}

} // namespace vantuna
