#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace vantuna {

// The about box: the version and the program's banner.
class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner = nullptr);

    QFrame* Panel1 = nullptr;
    QLabel* Version = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* BitBtn1 = nullptr;

    // 300 by 60, transparent around the name.
    static QPixmap Banner();
};

} // namespace vantuna
