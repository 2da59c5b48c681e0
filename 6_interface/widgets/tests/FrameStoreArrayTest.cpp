// The frame store array over a standard item model shaped like the frame store's list: buttons
// following rows added, changed and removed mid-list, the selected and active marks and their
// clearing when the marked row goes, clicks and double clicks, the thumbnails of frames with
// alpha over a checkerboard or black, a model set to none or destroyed.
#include "widgets/presets/FrameStoreArrayWidget.h"

#include "zentavo_objects/IconFiles.h"

#include <QAbstractItemModelTester>
#include <QPainter>
#include <QPixmap>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <utility>
#include <vector>

namespace frame_store_array_test {

// Drives a FrameStoreArrayWidget through a QStandardItemModel and reads the outcome back from its
// buttons. A Frame describes one row, frameItem turns it into an item carrying the widget's own
// roles, frameList gathers such items into a model, and Rig shows the array in a window. The tests
// then edit the model or call the array's setters, and compare ids, marks and icons slot by slot.
// Each test keeps its model itself and hands the array a plain pointer, so the model's end is a
// case of its own.
struct Frame
{
    FrameId id;
    QString name;
    // INT_MAX stands for a frame without a user number; its button has an empty corner text.
    int userNumber = INT_MAX;
    bool alpha = false;
    bool enabled = true;
};

// The returned item has no owner until it is put into a model, which then deletes it, so each
// result must go straight into appendRow or insertRow.
QStandardItem *frameItem(const Frame &frame, const QIcon &thumbnail = QIcon())
{
    auto *item = new QStandardItem(frame.name);
    item->setData(frame.id, FrameStoreArrayWidget::FrameIdRole);
    item->setData(frame.alpha, FrameStoreArrayWidget::HasAlphaRole);
    item->setData(frame.userNumber, FrameStoreArrayWidget::UserNumberRole);
    // Without a thumbnail the decoration role stays unset, rather than holding a null icon.
    if (!thumbnail.isNull())
        item->setData(thumbnail, Qt::DecorationRole);
    // This sets or clears the item's enabled flag, which the array carries over to the button.
    item->setEnabled(frame.enabled);
    return item;
}

// Rows keep the order of the vector, so frames[n] is expected in slot n of the array.
std::unique_ptr<QStandardItemModel> frameList(const std::vector<Frame> &frames)
{
    auto model = std::make_unique<QStandardItemModel>();
    for (const Frame &frame : frames)
        model->appendRow(frameItem(frame));
    return model;
}

// A parent window holding the array, shown.
struct Rig
{
    explicit Rig(bool checkerboard = true) : array(new FrameStoreArrayWidget(0, checkerboard, &window))
    {
        window.resize(600, 400);
        window.show();
    }
    // The ids come from the buttons and not from the model, so a button that lags behind its row
    // shows up in the comparison.
    std::vector<FrameId> ids() const
    {
        std::vector<FrameId> shown;
        for (unsigned slot = 0; slot < array->count(); ++slot)
            shown.push_back(array->widget(slot)->frameId());
        return shown;
    }

    // Declared before the array because the constructor passes its address as the array's parent,
    // and members are built in the order of their declaration.
    QWidget window;
    FrameStoreArrayWidget *array;
};

TEST(FrameStoreArrayTest, ButtonsFollowTheRowsOfTheModel)
{
    auto model = frameList({{4, "Logo", 7}, {9, "Slate", INT_MAX, false, false}, {12, "Menu", 3}});
    // Checks the model's signals and indexes through every change below and aborts the run if the
    // model itself is inconsistent.
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    Rig rig;
    EXPECT_TRUE(rig.array->isVisible()) << "visible while empty";
    rig.array->setModel(model.get());
    ASSERT_EQ(rig.array->count(), 3u);
    EXPECT_EQ(rig.ids(), (std::vector<FrameId>{4, 9, 12}));
    FrameButton *first = rig.array->widget(0);
    EXPECT_EQ(first->text(), QStringLiteral("Logo"));
    EXPECT_EQ(first->cornerText(), QStringLiteral("7"));
    EXPECT_EQ(rig.array->widget(1)->cornerText(), QString()) << "a frame without a user number shows none";
    EXPECT_FALSE(rig.array->widget(1)->isEnabled());
    EXPECT_TRUE(first->isCheckable());
    EXPECT_EQ(first->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(first->iconSize(), QSize(int(dpiScaled(100)), int(dpiScaled(56))));
    EXPECT_EQ(first->font().pointSize(), 8);
    // Margin and icon width are cut to whole pixels separately and then added. With unscaled
    // lengths the maximum width is 2 * 4 + 100 = 108.
    const int margin = int(dpiScaled(4));
    EXPECT_EQ(first->maximumWidth(), 2 * margin + int(dpiScaled(100)));

    // Rows inserted and removed in the middle move the later buttons, which are kept.
    FrameButton *last = rig.array->widget(2);
    model->insertRow(1, frameItem({20, "Inserted", 1}));
    // Inserting at row 1 again puts 21 ahead of 20. The button of frame 12 has now moved from slot
    // 2 to slot 4 and must still be the same object.
    model->insertRow(1, frameItem({21, "Second", 2}));
    EXPECT_EQ(rig.ids(), (std::vector<FrameId>{4, 21, 20, 9, 12}));
    EXPECT_EQ(rig.array->widget(4), last);
    // Takes out 21, 20 and 9 in one go, which brings the button of frame 12 back to slot 1.
    model->removeRows(1, 3);
    EXPECT_EQ(rig.ids(), (std::vector<FrameId>{4, 12}));
    EXPECT_EQ(rig.array->widget(1), last);

    model->item(1)->setText(QStringLiteral("Renamed"));
    EXPECT_EQ(last->text(), QStringLiteral("Renamed"));

    model->removeRows(0, 2);
    EXPECT_EQ(rig.array->count(), 0u);
    EXPECT_TRUE(rig.array->isVisible()) << "an emptied array stays visible";
    model->appendRow(frameItem({30, "Back"}));
    EXPECT_EQ(rig.ids(), (std::vector<FrameId>{30}));
    // clear() resets the model instead of announcing removed rows, so this covers another signal
    // than removeRows above.
    model->clear();
    EXPECT_EQ(rig.array->count(), 0u);
}

// Selection shows as a checked button without auto-raise, activity as a lit button. The two marks
// are kept apart, so one frame can carry both.
TEST(FrameStoreArrayTest, SelectedAndActiveMarks)
{
    auto model = frameList({{4, "A"}, {9, "B"}, {12, "C"}});
    Rig rig;
    rig.array->setModel(model.get());
    FrameButton *a = rig.array->widget(0);
    FrameButton *b = rig.array->widget(1);
    for (unsigned slot = 0; slot < 3; ++slot)
        EXPECT_TRUE(rig.array->widget(slot)->autoRaise());

    rig.array->setSelectedFrame(4u);
    EXPECT_TRUE(a->isChecked());
    EXPECT_FALSE(a->autoRaise());
    EXPECT_EQ(rig.array->selectedFrame(), std::optional<FrameId>(4));
    // Unchecking the button behind the array's back makes a repeated selection visible: had the
    // array applied the mark again, the button would be checked.
    a->setChecked(false);
    rig.array->setSelectedFrame(4u);
    EXPECT_FALSE(a->isChecked()) << "the frame already selected is not checked again";

    // Button a was already unchecked by hand, so its auto-raise coming back is what proves that
    // the old mark was taken off.
    rig.array->setSelectedFrame(9u);
    EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(a->autoRaise());
    EXPECT_TRUE(b->isChecked());
    rig.array->setSelectedFrame(77u);
    EXPECT_FALSE(b->isChecked()) << "a frame no button shows unchecks the previous one";
    EXPECT_EQ(rig.array->selectedFrame(), std::nullopt);

    rig.array->setActiveFrame(12u);
    EXPECT_TRUE(rig.array->widget(2)->isLit());
    rig.array->setActiveFrame(4u);
    EXPECT_FALSE(rig.array->widget(2)->isLit());
    EXPECT_TRUE(a->isLit());
    rig.array->setActiveFrame(std::nullopt);
    EXPECT_FALSE(a->isLit());
    EXPECT_EQ(rig.array->activeFrame(), std::nullopt);

    // The rows of the marked frames go: the marks go with them and point at no button.
    rig.array->setSelectedFrame(9u);
    // Both marks sit on the same frame, so removing a single row has to clear both button
    // pointers.
    rig.array->setActiveFrame(9u);
    model->removeRow(1);
    EXPECT_EQ(rig.array->selectedFrame(), std::nullopt);
    EXPECT_EQ(rig.array->activeFrame(), std::nullopt);
    EXPECT_EQ(rig.array->selectedButton(), nullptr);
    EXPECT_EQ(rig.array->activeButton(), nullptr);
    rig.array->setSelectedFrame(9u);
    EXPECT_EQ(rig.array->selectedFrame(), std::nullopt) << "nothing shows the frame any more";
    model->insertRow(0, frameItem({9, "B again"}));
    rig.array->setSelectedFrame(9u);
    EXPECT_EQ(rig.array->selectedButton(), rig.array->widget(0));

    // A row that comes to show the selected frame takes the selected look.
    model->item(1)->setData(9u, FrameStoreArrayWidget::FrameIdRole);
    // The rows now hold 9, 9 and 12. With two buttons showing the selected id, the mark goes to
    // the one whose row was just changed.
    EXPECT_EQ(rig.array->selectedButton(), rig.array->widget(1));
    EXPECT_FALSE(rig.array->widget(1)->autoRaise());
}

TEST(FrameStoreArrayTest, ClicksReportTheFrameAndCheckNothing)
{
    auto model = frameList({{4, "A"}, {9, "B"}});
    Rig rig;
    rig.array->setModel(model.get());
    QSignalSpy selected(rig.array, &FrameStoreArrayWidget::frameSelected);
    QSignalSpy toggled(rig.array, &FrameStoreArrayWidget::frameToggled);
    FrameButton *b = rig.array->widget(1);
    QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<FrameId>(), 9u);
    EXPECT_EQ(toggled.count(), 0);
    EXPECT_FALSE(b->isChecked()) << "only setSelectedFrame checks a button";

    // A double click: selected, toggled and selected again (the second release is a click too).
    std::vector<std::pair<char, FrameId>> order;
    // One shared list records the order across both signals, which two separate spies cannot show.
    // The connections last as long as the array, so the click at the end of the test appends here
    // too, after the comparison.
    QObject::connect(rig.array, &FrameStoreArrayWidget::frameSelected, [&order](FrameId id) {
        order.push_back({'s', id});
    });
    QObject::connect(rig.array, &FrameStoreArrayWidget::frameToggled, [&order](FrameId id) {
        order.push_back({'t', id});
    });
    QTest::mouseClick(b, Qt::LeftButton);
    QTest::mouseDClick(b, Qt::LeftButton);
    // mouseDClick sends only the double-click event to a widget, so the release that ends it has
    // to be sent by hand; it produces the last 's'.
    QTest::mouseRelease(b, Qt::LeftButton);
    EXPECT_EQ(order, (std::vector<std::pair<char, FrameId>>{{'s', 9}, {'t', 9}, {'s', 9}}));
    EXPECT_FALSE(b->isChecked());

    // The id is read when the signal fires: it follows a later update of the row.
    model->item(1)->setData(55u, FrameStoreArrayWidget::FrameIdRole);
    // The spy already holds the three selections made so far; emptying it makes entry 0 the one
    // from the next click.
    selected.clear();
    QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<FrameId>(), 55u);
}

// Fully transparent, so any colour found in the composed icon comes from the background. It is
// narrower than the icon, which leaves a strip free on both sides.
QPixmap transparentThumbnail()
{
    QPixmap pixmap(50, 56);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

TEST(FrameStoreArrayTest, FramesWithAlphaOverCheckerboardOrBlack)
{
    const QSize iconSize(int(dpiScaled(100)), int(dpiScaled(56)));
    const QIcon thumbnail(transparentThumbnail());
    for (const bool checkerboard : {true, false}) {
        SCOPED_TRACE(checkerboard ? "checkerboard" : "black");
        QStandardItemModel model;
        model.appendRow(frameItem({1, "Plain"}, thumbnail));
        model.appendRow(frameItem({2, "Alpha", INT_MAX, true}, thumbnail));
        Rig rig(checkerboard);
        rig.array->setModel(&model);
        // Copies of a QIcon share their cache key, so equal keys mean that the icon was passed on
        // without being redrawn.
        EXPECT_EQ(rig.array->widget(0)->icon().cacheKey(), thumbnail.cacheKey()) << "no alpha: the thumbnail itself";
        const QImage composed =
            rig.array->widget(1)->icon().pixmap(iconSize).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(composed.size(), iconSize);
        // The 50 x 56 thumbnail fitted into the icon covers its middle; outside it nothing is drawn.
        EXPECT_EQ(qAlpha(composed.pixel(iconSize.width() / 20, iconSize.height() / 2)), 0);
        // In an unscaled 100 x 56 icon the thumbnail spans x 25 to 74. The probe above at x = 5
        // lies outside it, this one at x = 50 inside.
        const QRgb middle = composed.pixel(iconSize.width() / 2, iconSize.height() / 2);
        EXPECT_EQ(qAlpha(middle), 255);
        if (checkerboard) {
            // The checkerboard has two greys, and which one lies under the middle pixel depends on
            // the scaled size, so either passes.
            EXPECT_TRUE(qGray(middle) == 128 || qGray(middle) == 192) << qGray(middle);
        } else {
            EXPECT_EQ(middle, qRgb(0, 0, 0));
        }
    }
}

TEST(FrameStoreArrayTest, NoModelOrADestroyedModelKeepsTheButtons)
{
    auto model = frameList({{4, "A"}, {9, "B"}});
    Rig rig;
    rig.array->setModel(model.get());
    rig.array->setModel(nullptr);
    // The model is still alive here; if the array were still connected, it would drop the button
    // of frame 4.
    model->removeRow(0);
    EXPECT_EQ(rig.ids(), (std::vector<FrameId>{4, 9})) << "the buttons follow no model";

    // Setting the model again rebuilds the buttons from its present rows, so the removal missed in
    // between is caught up.
    rig.array->setModel(model.get());
    EXPECT_EQ(rig.ids(), (std::vector<FrameId>{9}));
    rig.array->setSelectedFrame(9u);
    model.reset();
    EXPECT_EQ(rig.array->model(), nullptr);
    EXPECT_EQ(rig.ids(), (std::vector<FrameId>{9}));
    // Clearing the mark after the model is gone has to work from the remaining buttons alone.
    rig.array->setSelectedFrame(std::nullopt);
    EXPECT_EQ(rig.array->selectedFrame(), std::nullopt);
}

// A visible widget without a parent would be a window of its own, so the array may show itself
// only inside a parent.
TEST(FrameStoreArrayTest, AnArrayWithoutParentOpensNoWindow)
{
    FrameStoreArrayWidget array(1, true, nullptr);
    EXPECT_FALSE(array.isVisible());
    array.setEnabledFlag(true);
    EXPECT_TRUE(array.enabledFlag());
}

} // namespace frame_store_array_test
