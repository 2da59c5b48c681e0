// The test pattern buttons over a plain item model: one button per row with the row's text, icon,
// enabled state and pattern; the current, checked and indicated marks; resets, changes, insertions
// and removals of rows; and the click and double-click signals.
#include "widgets/presets/TestPatternArrayWidget.h"

#include "zentavo_objects/IconFiles.h"

#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace test_pattern_array_test {

using Type = TestPatternType;

std::unique_ptr<QStandardItem> patternRow(const QString &text, QVariant type)
{
    auto item = std::make_unique<QStandardItem>(text);
    item->setData(type, TestPatternArrayWidget::TypeRole);
    QPixmap picture(8, 8);
    picture.fill(Qt::red);
    item->setData(QIcon(picture), Qt::DecorationRole);
    return item;
}

class TestPatternArrayTest : public ::testing::Test
{
protected:
    TestPatternArrayTest()
    {
        for (const auto &[text, type] :
             {std::pair{"Red", Type::Red}, std::pair{"Green", Type::Green}, std::pair{"Blue", Type::Blue}})
            model.appendRow(patternRow(QString::fromLatin1(text), int(type)).release());
        array.QWidget::resize(600, 200);
        array.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&array));
        array.setModel(&model);
    }

    QStringList texts() const
    {
        QStringList list;
        for (unsigned index = 0; index < array.count(); ++index)
            list << array.widget(index)->text();
        return list;
    }
    // Which buttons are raised (r), flat (f), checked (c) and lit (l), in order.
    std::string marks() const
    {
        std::string text;
        for (unsigned index = 0; index < array.count(); ++index) {
            const TestPatternButton *button = array.widget(index);
            text += index ? " " : "";
            text += button->autoRaise() ? "r" : "f";
            text += button->isChecked() ? "c" : "";
            text += button->isLit() ? "l" : "";
        }
        return text;
    }

    QStandardItemModel model;
    TestPatternArrayWidget array;
};

TEST_F(TestPatternArrayTest, EachRowIsAPictureButton)
{
    ASSERT_EQ(array.count(), 3u);
    EXPECT_EQ(texts(), (QStringList{"Red", "Green", "Blue"}));
    const TestPatternButton *green = array.buttonFor(Type::Green);
    ASSERT_EQ(green, array.widget(1));
    EXPECT_FALSE(green->icon().isNull());
    EXPECT_TRUE(green->isCheckable());
    EXPECT_EQ(green->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(green->iconSize(), QSize(int(dpiScaled(64)), int(dpiScaled(36))));
    EXPECT_EQ(green->width(), int(dpiScaled(120)));
    EXPECT_EQ(green->font().pointSize(), 8);

    // A row that does not hold a pattern gives pattern 0; a disabled row a disabled button.
    auto odd = patternRow(QStringLiteral("Odd"), QStringLiteral("not a number"));
    odd->setEnabled(false);
    model.appendRow(odd.release());
    ASSERT_EQ(array.count(), 4u);
    EXPECT_EQ(array.widget(3)->testPatternType(), Type(0));
    EXPECT_FALSE(array.widget(3)->isEnabled());
    EXPECT_EQ(array.buttonFor(Type(0)), array.widget(3));

    model.item(0)->setText(QStringLiteral("Rot"));
    EXPECT_EQ(array.widget(0)->text(), QStringLiteral("Rot"));
}

TEST_F(TestPatternArrayTest, CurrentCheckedAndIndicatedMarks)
{
    EXPECT_EQ(marks(), "r r r");
    array.setCurrentTestPattern(Type::Green);
    EXPECT_EQ(marks(), "r f r");
    array.setCurrentChecked(true);
    EXPECT_EQ(marks(), "r fc r");
    array.setIndicatedTestPattern(Type::Blue);
    EXPECT_EQ(marks(), "r fc rl");
    array.setCurrentTestPattern(Type::Red);
    EXPECT_EQ(marks(), "fc r rl") << "the new current button takes the checked state";
    array.setCurrentChecked(false);
    EXPECT_EQ(marks(), "f r rl");
    array.setIndicatedTestPattern(Type(0));
    EXPECT_EQ(marks(), "f r r");

    // The same value twice does nothing the second time: a check made behind its back stays.
    array.setCurrentChecked(true);
    array.widget(0)->setChecked(false);
    array.setCurrentChecked(true);
    EXPECT_FALSE(array.widget(0)->isChecked());

    // A current pattern without a button: none is current until a row brings it, which makes its
    // button flat but not checked.
    array.setCurrentTestPattern(Type::White);
    EXPECT_EQ(array.currentButton(), nullptr);
    EXPECT_EQ(marks(), "r r r");
    model.appendRow(patternRow(QStringLiteral("White"), int(Type::White)).release());
    EXPECT_EQ(array.currentButton(), array.widget(3));
    EXPECT_EQ(marks(), "r r r f");
    // A row that changes to another pattern leaves no current button behind.
    model.item(3)->setData(int(Type::Black), TestPatternArrayWidget::TypeRole);
    EXPECT_EQ(array.currentButton(), nullptr);
    EXPECT_EQ(marks(), "r r r r");
}

TEST_F(TestPatternArrayTest, ResetsResizeAndRowChangesKeepTheOrder)
{
    // Several rows removed at once: their buttons go, the others keep the rows' order.
    model.appendRow(patternRow(QStringLiteral("White"), int(Type::White)).release());
    array.setCurrentTestPattern(Type::Green);
    model.removeRows(1, 2);
    EXPECT_EQ(texts(), (QStringList{"Red", "White"}));
    EXPECT_EQ(array.currentButton(), nullptr) << "the current button went with its row";
    model.insertRow(1, patternRow(QStringLiteral("Blue"), int(Type::Blue)).release());
    EXPECT_EQ(texts(), (QStringList{"Red", "Blue", "White"}));

    // Removing rows one by one leaves an empty visible widget; a reset to none hides it, a reset
    // with rows shows it again.
    while (model.rowCount() > 0)
        model.removeRow(0);
    EXPECT_EQ(array.count(), 0u);
    EXPECT_TRUE(array.isVisible());
    model.appendRow(patternRow(QStringLiteral("Red"), int(Type::Red)).release());
    model.clear();
    EXPECT_FALSE(array.isVisible());
    QStandardItemModel other;
    other.appendRow(patternRow(QStringLiteral("Green"), int(Type::Green)).release());
    array.setModel(&other);
    EXPECT_TRUE(array.isVisible());
    EXPECT_EQ(texts(), (QStringList{"Green"}));
    // The old model reaches the buttons no more; a null model keeps them.
    model.appendRow(patternRow(QStringLiteral("Red"), int(Type::Red)).release());
    array.setModel(nullptr);
    EXPECT_EQ(texts(), (QStringList{"Green"}));
}

TEST_F(TestPatternArrayTest, ClicksSelectAndDoubleClicksActivate)
{
    QSignalSpy selected(&array, &TestPatternArrayWidget::testPatternSelected);
    QSignalSpy activated(&array, &TestPatternArrayWidget::testPatternActivated);
    std::vector<std::string> order;
    QObject::connect(&array, &TestPatternArrayWidget::testPatternSelected, &array,
                     [&](Type type) { order.push_back("selected " + std::to_string(int(type))); });
    QObject::connect(&array, &TestPatternArrayWidget::testPatternActivated, &array,
                     [&](Type type) { order.push_back("activated " + std::to_string(int(type))); });
    QTest::mouseClick(array.buttonFor(Type::Blue), Qt::LeftButton);
    EXPECT_EQ(activated.count(), 0);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.front().front().value<Type>(), Type::Blue);
    order.clear();
    // A double click: the first release's click, the double click, the second release's click.
    // As the window system delivers one: press, release, double click, release.
    TestPatternButton *redButton = array.buttonFor(Type::Red);
    QTest::mouseClick(redButton, Qt::LeftButton);
    QTest::mouseDClick(redButton, Qt::LeftButton);
    QTest::mouseRelease(redButton, Qt::LeftButton);
    const std::string red = std::to_string(int(Type::Red));
    EXPECT_EQ(order, (std::vector<std::string>{"selected " + red, "activated " + red, "selected " + red}));
}

TEST_F(TestPatternArrayTest, AClickThatRemovesItsOwnRowLeavesTheButtonUntilItsEventIsOver)
{
    // The catalogue drops the clicked pattern: the button goes within its own click.
    QObject::connect(&array, &TestPatternArrayWidget::testPatternSelected, &array, [this](Type type) {
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.item(row)->data(TestPatternArrayWidget::TypeRole).toInt() == int(type))
                model.removeRow(row);
        }
    });
    QPointer<TestPatternButton> green = array.buttonFor(Type::Green);
    QTest::mouseClick(green, Qt::LeftButton);
    EXPECT_EQ(texts(), (QStringList{"Red", "Blue"}));
    EXPECT_EQ(array.buttonFor(Type::Green), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(green.isNull());
    // Fewer rows drop the buttons past the end the same way.
    model.setRowCount(1);
    EXPECT_EQ(texts(), (QStringList{"Red"}));
}

} // namespace test_pattern_array_test
