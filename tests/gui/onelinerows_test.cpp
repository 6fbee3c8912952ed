// A list of one-line rows laid out from one row size looks as a list that measures every row.

#include "platform/widgets/onelinerows.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>

namespace vantuna {
namespace {

// Text without spaces cannot wrap at a word break, and its width grows with the count, so Wide(60)
// is wider than Wide(40).
QString Wide(int characters)
{
    return QString(characters, u'W');
}

TEST(OneLineRows, TheListLooksAsOneThatMeasuresEveryRow)
{
    QListWidget plain;
    QListWidget oneLine;
    // This call is the only difference between the two lists. Size, steps and checks are the same
    // for both, so a mismatch further down comes from it.
    keepOneLineRows(&oneLine);
    for (QListWidget* list : {&plain, &oneLine}) {
        list->resize(160, 120);
        list->show();
    }
    // Applied in turn to both lists; the widest row is seldom the last one.
    const std::vector<std::pair<const char*, std::function<void(QListWidget&)>>> steps{
        {"the widest row between short ones",
         [](QListWidget& l) {
             l.addItems({QStringLiteral("a.mp3"), Wide(40), QStringLiteral("b")});
         }},
        {"many short rows after it",
         [](QListWidget& l) {
             // Fifty rows overflow a list 120 pixels high, so the vertical bar gets a range to
             // compare too.
             for (int i = 0; i < 50; ++i)
                 l.addItem(QStringLiteral("%1.mp3").arg(i));
         }},
        {"a short row renamed wider than any",
         [](QListWidget& l) { l.item(0)->setText(Wide(60)); }},
        {"the widest row renamed short",
         [](QListWidget& l) { l.item(0)->setText(QStringLiteral("c")); }},
        {"the widest row taken out", [](QListWidget& l) { delete l.takeItem(1); }},
        {"a wider row put in before the others", [](QListWidget& l) { l.insertItem(0, Wide(30)); }},
        {"the list filled afresh",
         [](QListWidget& l) {
             l.clear();
             l.addItems({Wide(10), QStringLiteral("d"), Wide(20), QStringLiteral("e")});
         }},
        {"a bigger font",
         [](QListWidget& l) {
             QFont f = l.font();
             // Doubling the font changes both height and width of the rows, so a row size measured
             // before the change would no longer match.
             f.setPointSize(f.pointSize() * 2);
             l.setFont(f);
         }},
    };
    for (const auto& [name, step] : steps) {
        // The steps build on each other, so their order matters. Row 0 becomes Wide(60), then "c",
        // which leaves Wide(40) in row 1 as the widest; the next step takes out row 1.
        step(plain);
        step(oneLine);
        for (int row = 0; row < plain.count(); ++row)
            EXPECT_EQ(oneLine.visualItemRect(oneLine.item(row)),
                      plain.visualItemRect(plain.item(row)))
                << name << ", row " << row;
        for (auto bar : {&QListWidget::horizontalScrollBar, &QListWidget::verticalScrollBar})
            EXPECT_EQ((oneLine.*bar)()->maximum(), (plain.*bar)()->maximum()) << name;
        // The images can only be equal because both lists were given the same size.
        EXPECT_EQ(oneLine.grab().toImage(), plain.grab().toImage()) << name;
    }
}

} // namespace
} // namespace vantuna
