/*
 * Builds a small fixed-size dialog with a painted banner, a version label and an OK button that
 * closes it. The constructor calls Banner once and puts the result in a label of the same 300 by
 * 60 size. Child widgets belong to the dialog through Qt's parent ownership, so nothing is deleted
 * by hand.
 */
#include "settings/forms/uAbout.h"

#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantuna {

QPixmap TAboutBox::Banner()
{
    QPixmap pixmap(300, 60);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(44);
    font.setBold(true);
    font.setItalic(true);
    QPainterPath text;
    text.addText(0, 0, font, QStringLiteral("Vantuna"));
    const QRectF bounds = text.boundingRect();
    // The path was laid out from a baseline at the origin, so its bounds are not centred. Shifting
    // by the difference puts their centre at 150, 30, the middle of the pixmap.
    text.translate(150 - bounds.center().x(), 30 - bounds.center().y());
    QLinearGradient fill(0, 8, 0, 52);
    fill.setColorAt(0, QColor(40, 90, 200));
    fill.setColorAt(1, QColor(10, 30, 90));
    // The shadow is drawn first, 2 pixels right and down. The origin then moves back so that the
    // fill covers it and the outline lines up with the fill.
    p.translate(2, 2);
    p.fillPath(text, QColor(0, 0, 0, 70));
    p.translate(-2, -2);
    p.fillPath(text, fill);
    p.setPen(QPen(QColor(230, 180, 40), 1.2));
    p.drawPath(text);
    return pixmap;
}

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* inside = new QVBoxLayout(Panel1);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(Banner());
    Image1->setFixedSize(300, 60);
    inside->addWidget(Image1, 0, Qt::AlignHCenter);
    Version = new QLabel(QStringLiteral("Version 1.50"), Panel1);
    Version->setObjectName(QStringLiteral("Version"));
    QFont bold = Version->font();
    bold.setBold(true);
    Version->setFont(bold);
    inside->addWidget(Version, 0, Qt::AlignHCenter);
    layout->addWidget(Panel1);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(BitBtn1, 0, Qt::AlignHCenter);
    // Holds the dialog at the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace vantuna
