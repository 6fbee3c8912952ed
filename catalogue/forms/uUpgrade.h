#pragma once

#include "catalogue/forms/showpace.h"
#include "catalogue/upgrade.h"

#include <QDialog>

class QProgressBar;
class QPushButton;

namespace vantuna {

// The start-up form that moves an old catalogue to the current layout while it shows.
class Tupgrade : public QDialog, public UpgradeView
{
    Q_OBJECT
public:
    Tupgrade(const QString& programFolder, QWidget* owner = nullptr);

    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* BitBtn1 = nullptr;

    void setCaption(const QString& caption) override;
    void setProgressMax(int max) override;
    void step() override;

public slots:
    // Runs the conversion, once; a failure reaches the error box and OK stays hidden.
    void FormActivate();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_folder;
    bool m_ran = false;
    int m_value = 0; // records done; the bar shows it as the pace allows
    ShowPace m_pace;
};

// Shows the upgrade form modally over owner and releases it when it closes.
void ShowUpgradeForm(const QString& programFolder, QWidget* owner);

} // namespace vantuna
