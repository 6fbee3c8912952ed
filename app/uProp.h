#pragma once

#include <QDialog>

class QGroupBox;
class QHeaderView;
class QLabel;
class QListWidget;
class QPushButton;

namespace vantuna {

class Tmp3db;

// The Properties box: catalogue, file panel and system at a glance, and the statistics per
// Location on request.
class TProp : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ListWidth = 311;
    static constexpr int WideListWidth = 328; // once more than four lines show

    explicit TProp(Tmp3db& main);

    QGroupBox* GroupBox1 = nullptr; // "File"
    QGroupBox* GroupBox2 = nullptr; // "System"
    QGroupBox* GroupBox3 = nullptr; // "Vantuna"
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QHeaderView* HeaderControl1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* BitBtn1 = nullptr;

    static QString GetWindowsVersionText();
    static int GetFreeMemoryPercent();
    QString GetEngineVersionText() const;

public slots:
    // Fills the box once when it is shown; with ShowStatsOnOpen the statistics follow.
    void FormActivate();
    void BitBtn2Click();
    void CalculateStats();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Tmp3db& m_main;
    bool m_filled = false;
};

} // namespace vantuna
