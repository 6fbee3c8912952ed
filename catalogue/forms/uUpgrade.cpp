/*
 * Runs the catalogue upgrade inside a small modal form and shows its progress. Showing the form
 * queues FormActivate, which does the whole conversion in one call on the GUI thread; the upgrade
 * reports back through the UpgradeView methods. On success the bar gives way to the OK button.
 */
#include "catalogue/forms/uUpgrade.h"

#include "platform/widgets/application.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace vantuna {

Tupgrade::Tupgrade(const QString& programFolder, QWidget* owner)
    : QDialog(owner), m_folder(programFolder)
{
    setObjectName(QStringLiteral("upgrade"));
    setWindowTitle(QStringLiteral("Please wait..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(285, 28);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(0, 0, 285, 28);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(104, 1, 75, 25);
    BitBtn1->setDefault(true);
    // The button lies over the bar and stays hidden until the upgrade has succeeded.
    BitBtn1->hide();
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

void Tupgrade::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Queued rather than called, so that the form is shown before the conversion takes over the
    // thread. A second show may queue another call, which m_ran turns away.
    if (!m_ran)
        QTimer::singleShot(0, this, &Tupgrade::FormActivate);
}

void Tupgrade::setCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void Tupgrade::setProgressMax(int max)
{
    ProgressBar1->setRange(0, max);
    ProgressBar1->setValue(0);
    m_value = 0;
}

void Tupgrade::step()
{
    const int max = ProgressBar1->maximum();
    // With a maximum of 0 this returns at once, and Qt draws the bar as a busy indicator.
    if (m_value >= max)
        return;
    ++m_value;
    // Setting the bar costs more than copying a record: it follows at the screen's pace.
    if (m_value == max || m_pace.due()) {
        m_pace.shown();
        ProgressBar1->setValue(m_value);
    }
}

void Tupgrade::FormActivate()
{
    if (m_ran)
        return;
    // Set before the work, so that events handled during it or during the error box can't start a
    // second conversion.
    m_ran = true;
    // Painted now, because the event loop gets no turn until the conversion returns.
    repaint();
    if (reportFailures([&] { UpgradeCatalogue(m_folder, *this); })) {
        ProgressBar1->hide();
        BitBtn1->show();
        BitBtn1->setFocus();
    }
}

void ShowUpgradeForm(const QString& programFolder, QWidget* owner)
{
    Tupgrade form(programFolder, owner);
    form.adjustSize();
    centreOnScreen(&form);
    form.exec();
}

} // namespace vantuna
