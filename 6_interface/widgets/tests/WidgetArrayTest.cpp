// The widget array's slots: empty slots inserted in the middle and filled, slots removed anywhere
// with their widgets (the hook told of each), clipping at the end, hiding while empty, and the
// widgets following rows inserted and removed in a list model.
#include "widgets/project/WidgetArray.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace widget_array_test {

class LabelArray : public WidgetArray<QLabel, QVBoxLayout, QWidget>
{
public:
    LabelArray() : WidgetArray(nullptr) { }

    using WidgetArray::createWidget;
    using WidgetArray::destroyWidget;
    using WidgetArray::insertEmptySlots;
    using WidgetArray::layout;
    using WidgetArray::removeSlots;

    std::vector<QLabel *> removed;
    int added = 0;

protected:
    void widgetAdded(QLabel *label) override { label->setText(QString::number(added++)); }
    void widgetAboutToBeRemoved(QLabel *label) override { removed.push_back(label); }
};

QStringList texts(const LabelArray &array)
{
    QStringList result;
    for (unsigned slot = 0; slot < array.count(); ++slot)
        result << (array.widget(slot) ? array.widget(slot)->text() : QStringLiteral("-"));
    return result;
}

TEST(WidgetArrayTest, EmptySlotsInsertedAndSlotsRemovedAnywhere)
{
    LabelArray array;
    array.resize(4); // 0 1 2 3
    array.insertEmptySlots(1, 2);
    EXPECT_EQ(texts(array), QStringList({"0", "-", "-", "1", "2", "3"}));
    array.createWidget(1);
    array.createWidget(2);
    EXPECT_EQ(texts(array), QStringList({"0", "4", "5", "1", "2", "3"}));
    // The layout follows the slots.
    for (unsigned slot = 0; slot < array.count(); ++slot)
        EXPECT_EQ(array.layout->indexOf(array.widget(slot)), int(slot)) << slot;

    // Past the end the slots are appended.
    array.insertEmptySlots(100, 1);
    EXPECT_EQ(texts(array), QStringList({"0", "4", "5", "1", "2", "3", "-"}));

    QPointer<QLabel> gone = array.widget(3);
    QLabel *goneAddress = gone.data();
    array.removeSlots(3, 2);
    EXPECT_TRUE(gone.isNull());
    ASSERT_EQ(array.removed.size(), 2u);
    EXPECT_EQ(array.removed[0], goneAddress);
    EXPECT_EQ(texts(array), QStringList({"0", "4", "5", "3", "-"}));

    // A range past the end is clipped; one wholly past it does nothing.
    array.removeSlots(3, 10);
    EXPECT_EQ(texts(array), QStringList({"0", "4", "5"}));
    array.removeSlots(3, 1);
    EXPECT_EQ(array.count(), 3u);

    // One widget destroyed leaves its slot empty.
    array.destroyWidget(1);
    EXPECT_EQ(texts(array), QStringList({"0", "-", "5"}));
    array.destroyWidget(1);
    EXPECT_EQ(array.removed.size(), 4u) << "an empty slot has nothing to destroy";
}

TEST(WidgetArrayTest, WidgetsFollowRowsInsertedAndRemoved)
{
    LabelArray array;
    array.resize(3); // 0 1 2
    array.insertWidgets(1, 2);
    EXPECT_EQ(texts(array), QStringList({"0", "3", "4", "1", "2"}));
    array.insertWidgets(9, 9);
    EXPECT_EQ(texts(array), QStringList({"0", "3", "4", "1", "2", "5"})) << "past the end: appended";
    array.insertWidgets(2, 1);
    array.insertWidgets(-1, 0);
    EXPECT_EQ(array.count(), 6u) << "an invalid range makes nothing";

    array.removeWidgets(1, 3);
    EXPECT_EQ(texts(array), QStringList({"0", "2", "5"}));
    EXPECT_EQ(array.removed.size(), 3u);
    array.removeWidgets(2, 7);
    EXPECT_EQ(texts(array), QStringList({"0", "2"})) << "clipped at the end";
    array.removeWidgets(2, 2);
    array.removeWidgets(1, 0);
    array.removeWidgets(-1, 0);
    EXPECT_EQ(texts(array), QStringList({"0", "2"}));

    // The first widget that matches, in slot order; empty slots are passed over.
    array.insertEmptySlots(0, 1);
    array.insertWidgets(3, 3);
    array.widget(3)->setText(QStringLiteral("2"));
    const auto isTwo = [](const QLabel &label) { return label.text() == QStringLiteral("2"); };
    EXPECT_EQ(array.findWidget(isTwo), array.widget(2));
    EXPECT_EQ(array.findWidget([](const QLabel &) { return false; }), nullptr);
}

TEST(WidgetArrayTest, HiddenWhileEmpty)
{
    LabelArray array;
    array.show();
    array.insertEmptySlots(0, 1);
    array.createWidget(0);
    EXPECT_FALSE(array.isHidden());
    array.removeSlots(0, 1);
    EXPECT_TRUE(array.isHidden());
    array.insertEmptySlots(0, 1);
    EXPECT_FALSE(array.isHidden());
    array.resize(0);
    EXPECT_TRUE(array.isHidden());
}

} // namespace widget_array_test
