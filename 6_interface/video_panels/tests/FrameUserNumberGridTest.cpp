// The frame user-number grid over the real number model and over a small standard model: five
// rows of ten buttons, the frame's own number marked, numbers of other frames disabled with the
// frame's name shown as typed, presses, re-marking, rows inserted and removed, hiding while empty.
#include "video_panels/FrameUserNumberArrayWidget.h"

#include "models/FrameUserNumberModel.h"
#include "testing/Grabs.h"
#include "zentavo_objects/IconFiles.h"

#include <QAbstractItemModelTester>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace frame_user_number_grid_test {

const QString tipFormat = QStringLiteral("Number in use by frame \"%1\"");

// The numbers 1 to rows; the numbers of the map are in use by the frames named.
std::unique_ptr<QStandardItemModel> numberModel(int rows, const std::map<int, QString> &inUse = {})
{
    auto model = std::make_unique<QStandardItemModel>(rows, 1);
    for (int row = 0; row < rows; ++row) {
        auto *item = new QStandardItem(QString::number(row + 1));
        item->setEditable(false);
        const auto found = inUse.find(row + 1);
        item->setData(found != inUse.end(), Qt::UserRole);
        item->setData(found != inUse.end() ? tipFormat.arg(found->second) : QString(), Qt::ToolTipRole);
        model->setItem(row, 0, item);
    }
    return model;
}

// The row and column of the button in the grid's layout.
std::pair<int, int> cellOf(const FrameUserNumberArrayWidget &grid, QWidget *button)
{
    auto *layout = qobject_cast<QGridLayout *>(grid.QWidget::layout());
    int row = -1;
    int column = -1;
    int rowSpan = 0;
    int columnSpan = 0;
    const int index = layout ? layout->indexOf(button) : -1;
    if (index >= 0)
        layout->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    return {row, column};
}

// What a tool tip shows once Qt has rendered it.
QString shownTip(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

TEST(FrameUserNumberGridTest, FiftyNumbersInFiveRowsOfTen)
{
    ItemModels::FrameUserNumberModel model(nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.rebuild(nullptr);
    FrameUserNumberArrayWidget grid(nullptr);
    grid.setModel(&model);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    ASSERT_EQ(grid.count(), 50u);
    const int margin = int(dpiScaled(4));
    EXPECT_EQ(grid.contentsMargins(), QMargins(margin, margin, margin, margin));
    EXPECT_EQ(grid.sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
    EXPECT_EQ(grid.sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
    for (unsigned slot = 0; slot < 50; ++slot) {
        UserNumberButton *button = grid.widget(slot);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::number(slot + 1));
        EXPECT_EQ(button->userNumber(), slot + 1);
        EXPECT_EQ(cellOf(grid, button), std::make_pair(int(slot / 10), int(slot % 10))) << slot;
        EXPECT_EQ(button->width(),
                  int(QFontMetricsF(button->font()).horizontalAdvance(QStringLiteral("00")) + 2 * dpiScaled(3)));
        EXPECT_TRUE(button->isCheckable());
        EXPECT_TRUE(button->isEnabled());
        EXPECT_FALSE(button->isChecked());
        EXPECT_TRUE(button->autoRaise());
        EXPECT_TRUE(button->toolTip().isEmpty());
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }
    // The buttons of one row lie side by side from left to right.
    EXPECT_LT(grid.widget(0)->geometry().right(), grid.widget(1)->geometry().left());
    EXPECT_LT(grid.widget(0)->geometry().bottom(), grid.widget(10)->geometry().top());
    // The mark is drawn: the button looks different once its number is the frame's.
    UserNumberButton *third = grid.widget(2);
    const QImage plain = Grabs::image(third->grab());
    grid.setCurrentUserNumber(3);
    const QImage marked = Grabs::image(third->grab());
    EXPECT_NE(plain, marked) << Grabs::keep(marked, QStringLiteral("FrameUserNumberGridMarked")).toStdString();

    // A reset of the model rebuilds the same fifty buttons.
    model.rebuild(nullptr);
    EXPECT_EQ(grid.count(), 50u);
}

TEST(FrameUserNumberGridTest, OwnNumberMarkedAndOthersNumbersDisabledWithTheNameAsTyped)
{
    auto model = numberModel(50, {{3, QStringLiteral("Own")}, {7, QStringLiteral("<b>x</b>")}});
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    FrameUserNumberArrayWidget grid(nullptr);
    grid.setModel(model.get());
    grid.setCurrentUserNumber(3);

    UserNumberButton *own = grid.buttonForUserNumber(3);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(grid.currentButton(), own);
    EXPECT_TRUE(own->isChecked());
    EXPECT_FALSE(own->autoRaise());
    EXPECT_TRUE(own->isEnabled());
    EXPECT_TRUE(own->toolTip().isEmpty());

    UserNumberButton *taken = grid.buttonForUserNumber(7);
    ASSERT_NE(taken, nullptr);
    EXPECT_FALSE(taken->isEnabled());
    EXPECT_FALSE(taken->isChecked());
    EXPECT_TRUE(taken->autoRaise());
    EXPECT_EQ(shownTip(taken->toolTip()), QStringLiteral("Number in use by frame \"<b>x</b>\""));

    // The same number again changes nothing; another moves the mark from the old to the new button.
    QSignalSpy toggles(own, &QAbstractButton::toggled);
    grid.setCurrentUserNumber(3);
    EXPECT_TRUE(own->isChecked());
    grid.setCurrentUserNumber(10);
    EXPECT_EQ(toggles.count(), 0) << "the buttons' signals are blocked while they are marked";
    EXPECT_FALSE(own->isChecked());
    EXPECT_TRUE(own->autoRaise());
    EXPECT_FALSE(own->isEnabled());
    EXPECT_EQ(shownTip(own->toolTip()), QStringLiteral("Number in use by frame \"Own\""));
    EXPECT_EQ(grid.currentButton(), grid.buttonForUserNumber(10));
    EXPECT_TRUE(grid.buttonForUserNumber(10)->isChecked());
    int checked = 0;
    for (unsigned slot = 0; slot < grid.count(); ++slot)
        checked += grid.widget(slot)->isChecked() ? 1 : 0;
    EXPECT_EQ(checked, 1);

    // Numbers no row has mark nothing.
    for (int number : {0, 51, -1}) {
        grid.setCurrentUserNumber(number);
        EXPECT_EQ(grid.currentButton(), nullptr) << number;
        for (unsigned slot = 0; slot < grid.count(); ++slot)
            EXPECT_FALSE(grid.widget(slot)->isChecked()) << number << " " << slot;
    }

    // A change of the model's data reaches the button.
    model->item(11)->setData(true, Qt::UserRole);
    model->item(11)->setData(tipFormat.arg(QStringLiteral("Late")), Qt::ToolTipRole);
    EXPECT_FALSE(grid.buttonForUserNumber(12)->isEnabled());
    EXPECT_EQ(shownTip(grid.buttonForUserNumber(12)->toolTip()), QStringLiteral("Number in use by frame \"Late\""));
}

TEST(FrameUserNumberGridTest, PressSelectsTheNumberOfAFreeButtonOnly)
{
    auto model = numberModel(50, {{7, QStringLiteral("Other")}});
    FrameUserNumberArrayWidget grid(nullptr);
    grid.setModel(model.get());
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy selected(&grid, &FrameUserNumberArrayWidget::userNumberSelected);

    QTest::mousePress(grid.buttonForUserNumber(12), Qt::LeftButton);
    ASSERT_EQ(selected.count(), 1) << "emitted at the press";
    EXPECT_EQ(selected.at(0).at(0).toUInt(), 12u);
    QTest::mouseRelease(grid.buttonForUserNumber(12), Qt::LeftButton);
    QTest::mouseClick(grid.buttonForUserNumber(7), Qt::LeftButton);
    EXPECT_EQ(selected.count(), 1) << "a number in use cannot be pressed";
}

TEST(FrameUserNumberGridTest, RowsRemovedAndInsertedMoveTheLaterButtons)
{
    auto model = numberModel(50);
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    FrameUserNumberArrayWidget grid(nullptr);
    grid.setModel(model.get());
    grid.setCurrentUserNumber(4);
    std::vector<QPointer<UserNumberButton>> before;
    for (unsigned slot = 0; slot < grid.count(); ++slot)
        before.emplace_back(grid.widget(slot));

    model->removeRows(2, 3);
    ASSERT_EQ(grid.count(), 47u);
    for (unsigned slot = 0; slot < before.size(); ++slot)
        EXPECT_EQ(before[slot].isNull(), slot >= 2 && slot <= 4) << slot;
    EXPECT_EQ(grid.currentButton(), nullptr) << "the marked button went with its row";
    for (unsigned slot = 2; slot < grid.count(); ++slot) {
        EXPECT_EQ(grid.widget(slot), before[slot + 3].data()) << slot;
        EXPECT_EQ(cellOf(grid, grid.widget(slot)), std::make_pair(int(slot / 10), int(slot % 10))) << slot;
    }
    // One row removed removes one button.
    model->removeRows(46, 1);
    EXPECT_EQ(grid.count(), 46u);
    EXPECT_TRUE(before[49].isNull());

    // Rows inserted in the middle get new buttons there, updated from their rows.
    model->insertRow(5, new QStandardItem(QStringLiteral("x")));
    ASSERT_EQ(grid.count(), 47u);
    EXPECT_NE(grid.widget(5), nullptr);
    EXPECT_EQ(grid.widget(5)->userNumber(), 6u);
    EXPECT_EQ(grid.widget(6), before[8].data());
    EXPECT_EQ(cellOf(grid, grid.widget(5)), std::make_pair(0, 5));
    EXPECT_EQ(cellOf(grid, grid.widget(6)), std::make_pair(0, 6));
}

TEST(FrameUserNumberGridTest, HiddenWhileEmptyAndModelUnbound)
{
    auto model = numberModel(0);
    FrameUserNumberArrayWidget grid(nullptr);
    grid.show();
    grid.setModel(model.get());
    EXPECT_TRUE(grid.isHidden());
    model->appendRow(new QStandardItem(QStringLiteral("1")));
    model->appendRow(new QStandardItem(QStringLiteral("2")));
    EXPECT_FALSE(grid.isHidden());
    EXPECT_EQ(grid.count(), 2u);
    model->removeRows(0, 2);
    EXPECT_TRUE(grid.isHidden());
    model->appendRow(new QStandardItem(QStringLiteral("1")));

    // Unbinding keeps the buttons and stops following the old model.
    grid.setModel(nullptr);
    EXPECT_EQ(grid.count(), 1u);
    model->appendRow(new QStandardItem(QStringLiteral("2")));
    EXPECT_EQ(grid.count(), 1u);
    // A model that goes away leaves the grid without one.
    auto other = numberModel(3);
    grid.setModel(other.get());
    EXPECT_EQ(grid.count(), 3u);
    other.reset();
    EXPECT_EQ(grid.model(), nullptr);
}

} // namespace frame_user_number_grid_test
