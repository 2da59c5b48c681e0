// The column of property panels over a real property widget list and a configuration whose
// registry names the ids that have models, with panel doubles installed as the panel classes:
// list changes against the resulting panel order and the number of panels moved, the ids without
// a panel, activation, pins and Close, the wheel, the column's width, a rebuild, drags, and a
// grab of the shown column.
#include "property_widgets/PropertyEditorsWidget.h"
#include "property_widgets/PropertiesWidgetContainer.h"
#include "property_widgets/tests/PanelDoubles.h"

#include "appengine/selection/PropertyWidgetList.h"
#include "engine_record/ZentavoAppEngine.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "platform_configurations/tests/RecordingModelFactory.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "testing/Grabs.h"
#include "vortan_widgets/DragStopLayoutItem.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLayout>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace property_editors_test {

using panel_doubles::PanelDouble;
using panel_doubles::RegistryConfiguration;

// Panel classes of these ids; 3 has one but no model, 18 a model but no panel class.
const std::map<PropertyId, int> panelWidths = {{1, 200},  {2, 210},  {3, 400},  {5, 220},  {7, 230},
                                               {12, 300}, {13, 240}, {17, 250}, {19, 260}, {21, 190}};
// A panel needs an entry both here and in panelWidths, which leaves 1, 2, 5, 7, 12, 13, 17, 19 and
// 21. Id 30, like 18, has a model only.
const std::vector<int> modelIds = {1, 2, 5, 7, 12, 13, 17, 18, 19, 21, 30};

// Each test starts with a shown column whose panels are built but closed. Tests change the list
// and read the outcome from the layout and from the show counts of the doubles.
class PropertyEditorsWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factories must be in place before setPlatformConfiguration, because that call builds
        // the panels. The width is captured by value, as the lambda outlives the loop.
        for (const auto &entry : panelWidths) {
            const int width = entry.second;
            PropertyEditorsWidget::setEditorFactory(entry.first,
                                                    [width](const std::shared_ptr<PlatformConfiguration> &,
                                                            PropertyId id) { return new PanelDouble(id, width); });
        }
        column.setPlatformConfiguration(configuration(modelIds));
        // Taken after the configuration is set, since the width in the hint comes from the panels
        // that were built.
        column.resize(column.sizeHint().width(), 700);
        column.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&column));
    }
    // The factories are static and outlive the fixture, so they are replaced by empty ones to keep
    // the doubles out of other tests.
    void TearDown() override
    {
        for (const auto &entry : panelWidths)
            PropertyEditorsWidget::setEditorFactory(entry.first, {});
    }

    std::shared_ptr<PlatformConfiguration> configuration(const std::vector<int> &ids)
    {
        return std::make_shared<RegistryConfiguration>(engine, factory, ids);
    }
    // Null when the id has no panel, and also when its panel is not a PanelDouble.
    PanelDouble *panel(PropertyId id) { return dynamic_cast<PanelDouble *>(column.editor(id)); }

    // The list becomes exactly these ids in one change.
    void setIds(const PropertyWidgetIdList &ids)
    {
        // The lock holds until the function returns, so the column sees the closing and the adding
        // as one change. Handled separately, panels that stay open could be hidden and shown
        // again, which would spoil the show counts. The callers have nothing pinned at this point,
        // so closing the unpinned ids empties the list before the new ones are added in order.
        ScopeLock batch(list);
        list.closeUnpinned();
        for (PropertyId id : ids)
            list.add(id);
    }
    // The layout read as text: "p<id>" per panel (hidden ones in brackets), "stop", "stretch".
    std::string layoutText()
    {
        QLayout *layout = column.widget()->layout();
        std::string text;
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (!text.empty())
                text += ' ';
            // Tested before the spacer and widget cases so that a drag stop is named as such
            // whatever else the item reports.
            if (dynamic_cast<DragStopLayoutItem *>(item)) {
                text += "stop";
            } else if (item->spacerItem()) {
                text += "stretch";
            } else if (QWidget *widget = item->widget()) {
                // The id is what follows the first five characters of the panel's object name.
                // isVisible() also depends on the ancestors, so the brackets mean "hidden" only
                // while the column itself is shown, as SetUp ensures.
                const std::string name = widget->objectName().mid(5).toStdString();
                text += widget->isVisible() ? "p" + name : "[p" + name + "]";
            }
        }
        return text;
    }
    // Called just before the change under test, so that shownCount() covers that change alone. Ids
    // without a panel, such as 3, are skipped.
    void resetCounts()
    {
        for (const auto &entry : panelWidths) {
            if (PanelDouble *double_ = panel(entry.first))
                double_->shows = double_->hides = 0;
        }
    }
    // A panel that moves is hidden and shown again, so the sum counts newly opened panels and
    // moved ones alike.
    int shownCount()
    {
        int shows = 0;
        for (const auto &entry : panelWidths) {
            if (PanelDouble *double_ = panel(entry.first))
                shows += double_->shows;
        }
        return shows;
    }

    // The order of these members matters: factory refers to log and column to list, so each is
    // declared after what it uses. Destruction runs the other way, and the column goes first.
    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory{log};
    ZentavoAppEngine engine;
    PropertyWidgetList list{nullptr};
    PropertyEditorsWidget column{&list};
};

TEST_F(PropertyEditorsWidgetTest, PanelsExistForIdsWithAModelAndAPanelClassAndStartHidden)
{
    for (PropertyId id : {1, 2, 5, 7, 12, 13, 17, 19, 21}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(panel(id));
        EXPECT_FALSE(panel(id)->isVisible());
        // This is the action's own flag rather than a button's visibility, so it can be checked
        // while the panel is hidden.
        EXPECT_EQ(panel(id)->pinAction()->isVisible(), PropertyWidgetList::isPinnable(id));
    }
    // 3: no model; 18 and 30: no panel class; 4: neither.
    for (PropertyId id : {3, 4, 18, 30})
        EXPECT_EQ(column.editor(id), nullptr) << id;
    // Closed panels are not in the layout at all; if they were merely hidden there, they would
    // appear in brackets.
    EXPECT_EQ(layoutText(), "stop stretch");
    // The relation goes one way: 17 brings 18 with it, while 18 stands for itself alone.
    EXPECT_EQ(PropertyEditorsWidget::relatedEditorIds(17), PropertyWidgetIdList({17, 18}));
    EXPECT_EQ(PropertyEditorsWidget::relatedEditorIds(18), PropertyWidgetIdList({18}));
    EXPECT_EQ(PropertyEditorsWidget::relatedEditorIds(7), PropertyWidgetIdList({7}));
}

TEST_F(PropertyEditorsWidgetTest, ListChangesGiveThePanelOrderWithTheFewestMoves)
{
    struct Case
    {
        const char *name;
        PropertyWidgetIdList before;
        PropertyWidgetIdList after;
        std::string layout;
        int shown; // panels shown (inserted) by the change
    };
    // The expected count is the number of panels in the new list less those that can keep their
    // place. For {7, 12, 13} to {13, 7, 12}, 7 and 12 keep their relative order, so only 13 is
    // shown again: 3 - 2 = 1. Ids without a panel count for nothing.
    const Case cases[] = {
        {"open one", {}, {1}, "p1 stop stretch", 1},
        {"append", {1}, {1, 12}, "p1 p12 stop stretch", 1},
        {"insert in front", {12}, {7, 12}, "p7 p12 stop stretch", 1},
        {"swap two", {1, 2}, {2, 1}, "p2 p1 stop stretch", 1},
        {"last to the front", {7, 12, 13}, {13, 7, 12}, "p13 p7 p12 stop stretch", 1},
        {"first to the end", {7, 12, 13}, {12, 13, 7}, "p12 p13 p7 stop stretch", 1},
        {"remove the middle", {1, 2, 7}, {1, 7}, "p1 p7 stop stretch", 0},
        {"replace one", {1, 2, 7}, {1, 5, 7}, "p1 p5 p7 stop stretch", 1},
        {"an id without a panel between two", {}, {1, 4, 2}, "p1 p2 stop stretch", 2},
        {"ids without panels in front", {}, {18, 30, 3, 13, 12}, "p13 p12 stop stretch", 2},
        {"a panel after one without", {1, 18}, {1, 18, 12}, "p1 p12 stop stretch", 1},
        {"no change in content", {1, 12}, {1, 12}, "p1 p12 stop stretch", 0},
        {"close all", {1, 12, 7}, {}, "stop stretch", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the column to the starting list first; the counts are reset afterwards so that
        // opening those panels is left out of the result.
        setIds(c.before);
        resetCounts();
        setIds(c.after);
        EXPECT_EQ(layoutText(), c.layout);
        EXPECT_EQ(shownCount(), c.shown);
        setIds({});
    }
}

TEST_F(PropertyEditorsWidgetTest, AnyChangeOfTheListLeavesThePanelsInItsOrder)
{
    // Random lists over ids with and without panels, each turned into the next.
    const std::vector<PropertyId> pool = {1, 2, 3, 4, 5, 7, 12, 13, 17, 18, 19, 21, 30};
    // The fixed seed makes a failing round repeatable with the same standard library; the shuffle
    // and the distribution may give other lists with another one.
    std::mt19937 random(20261220);
    PropertyWidgetIdList before;
    for (int round = 0; round < 300; ++round) {
        std::vector<PropertyId> shuffled = pool;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        // Both bounds are included, so anything from an empty list to all 13 ids can come up.
        const size_t count = std::uniform_int_distribution<size_t>(0, pool.size())(random);
        const PropertyWidgetIdList after(shuffled.begin(), shuffled.begin() + count);
        std::string expected;
        int panels = 0;
        int opened = 0;
        // Builds the expected text from the new order, leaving out ids without a panel: {4, 12,
        // 18, 1} gives "p12 p1 stop stretch".
        for (PropertyId id : after) {
            if (!column.editor(id))
                continue;
            expected += "p" + std::to_string(id) + " ";
            ++panels;
            // Compared with the previous round's list, because the column still shows that one
            // when the change arrives.
            if (!before.contains(id))
                ++opened;
        }
        expected += "stop stretch";
        resetCounts();
        setIds(after);
        ASSERT_EQ(layoutText(), expected) << "round " << round;
        // Every newly opened panel is shown once; a panel already open is shown again only when
        // it moved.
        EXPECT_GE(shownCount(), opened) << "round " << round;
        // The upper bound means no more shows than there are open panels, even if all of them
        // moved. The exact minimum is checked by the table of cases in the test above.
        EXPECT_LE(shownCount(), panels) << "round " << round;
        before = after;
    }
}

TEST_F(PropertyEditorsWidgetTest, TheFirstPanelShownIsScrolledIntoView)
{
    // Low enough that the panels do not all fit, so that bringing one into view requires
    // scrolling.
    column.resize(column.width(), 250);
    setIds({1, 2, 5, 7});
    // Only 13 is new in this second change, and it stands last, below the visible part.
    setIds({1, 2, 5, 7, 13});
    // Lets pending layout and scroll work finish, so that the panel's geometry can be trusted.
    QCoreApplication::processEvents();
    // In viewport coordinates a panel that is scrolled away lies outside the viewport's rectangle.
    // Touching it is enough; the panel may be partly cut off.
    const QRect shown(panel(13)->mapTo(column.viewport(), QPoint()), panel(13)->size());
    EXPECT_GT(column.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(column.viewport()->rect().intersects(shown));
    // Swapping: the moved panel is the one shown.
    setIds({2, 1, 5, 7, 13});
    const QRect moved(panel(1)->mapTo(column.viewport(), QPoint()), panel(1)->size());
    EXPECT_TRUE(column.viewport()->rect().intersects(moved));
}

TEST_F(PropertyEditorsWidgetTest, ActivationScrollsToAndFlashesThePanelsOfTheId)
{
    column.resize(column.width(), 250);
    setIds({17, 1, 2, 5, 7});
    // Panel 17 is at the top, so scrolling to the bottom first makes sure that its activation has
    // to scroll back.
    column.verticalScrollBar()->setValue(column.verticalScrollBar()->maximum());
    // Opening a panel does not flash it, so the flash seen below comes from selecting an id that
    // is already open.
    ASSERT_FALSE(panel(17)->isFlashing());
    list.select({17}, 1);
    EXPECT_TRUE(panel(17)->isFlashing());
    EXPECT_FALSE(panel(1)->isFlashing());
    const QRect shown(panel(17)->mapTo(column.viewport(), QPoint()), panel(17)->size());
    EXPECT_TRUE(column.viewport()->rect().intersects(shown));
    // An id without a panel is passed over.
    list.select({18}, 1);
    list.select({18}, 1);
    // The five open panels keep their places as well: these calls close nothing, unlike
    // select({13}, 5) in the pin test.
    EXPECT_EQ(layoutText(), "p17 p1 p2 p5 p7 stop stretch");
}

TEST_F(PropertyEditorsWidgetTest, PinsAndCloseGoToTheList)
{
    setIds({7, 12});
    // The panel's action changes the pin in the list, and the list is where the pinned state is
    // then looked up.
    panel(7)->pinAction()->trigger();
    EXPECT_TRUE(list.isPinned(7));
    EXPECT_TRUE(panel(7)->pinAction()->isChecked());
    // A click on a tile closes the unpinned panels only.
    list.select({13}, 5);
    // 12 was not pinned and goes; 7 is pinned and stays in front of the new 13.
    EXPECT_EQ(layoutText(), "p7 p13 stop stretch");
    // Closing a pinned panel drops its pin too, in the list and on the button, so 7 does not
    // remain pinned while closed.
    panel(7)->closeAction()->trigger();
    EXPECT_FALSE(list.contains(7));
    EXPECT_FALSE(list.isPinned(7));
    EXPECT_FALSE(panel(7)->pinAction()->isChecked());
    EXPECT_EQ(layoutText(), "p13 stop stretch");

    // Unchecking every pin (shown panels or not) also unpins them in the list.
    panel(12)->setPinChecked(true);
    // Panels exist even while closed, and setPinChecked signals a change just as a click does, so
    // the list records pins for panels that are not on screen.
    panel(21)->setPinChecked(true);
    EXPECT_TRUE(list.isPinned(12));
    column.uncheckAllPins();
    EXPECT_FALSE(panel(12)->pinAction()->isChecked());
    EXPECT_FALSE(panel(21)->pinAction()->isChecked());
    EXPECT_FALSE(list.isPinned(12));
    EXPECT_FALSE(list.isPinned(21));
}

TEST_F(PropertyEditorsWidgetTest, TheWidthIsThatOfTheWidestPanelAndDoesNotFollowTheShownOnes)
{
    int widest = 0;
    for (PropertyId id : {1, 2, 5, 7, 12, 13, 17, 19, 21})
        widest = std::max(widest, panel(id)->minimumSizeHint().width());
    // The widest double that gets built is 12 with 300. The 400 of id 3 does not count, since
    // without a model it has no panel.
    EXPECT_GE(widest, 300);
    // The scroll bar's width is part of the hint whether or not the bar is needed, along with a
    // margin on each side. The height is a constant 100.
    const QSize expected(widest + column.verticalScrollBar()->sizeHint().width() + 2 * int(dpiScaled(4)), 100);
    EXPECT_EQ(column.minimumSizeHint(), expected);
    EXPECT_EQ(column.sizeHint(), expected);
    // With only the 200 wide panel open the hint stays as it was; otherwise the column would
    // change its width whenever a panel opens or closes.
    setIds({1});
    EXPECT_EQ(column.minimumSizeHint(), expected);
    setIds({1, 12, 2});
    EXPECT_EQ(column.minimumSizeHint(), expected);
    setIds({});
    EXPECT_EQ(column.minimumSizeHint(), expected);
    EXPECT_EQ(column.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

// Counts the wheel events that get past the column.
class WheelCounter : public QWidget
{
public:
    int wheels = 0;

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        ++wheels;
        // Accepting ends the event's way up through the parents at this window.
        event->accept();
    }
};

TEST(PropertyEditorsWheel, TheWheelScrollsNothingAndGoesNoFurther)
{
    PropertyEditorsWidget::setEditorFactory(
        12, [](const std::shared_ptr<PlatformConfiguration> &, PropertyId id) { return new PanelDouble(id, 200); });
    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory{log};
    ZentavoAppEngine engine;
    PropertyWidgetList list{nullptr};
    WheelCounter window;
    // A child of the counting window, so that an event the column does not accept would reach
    // wheelEvent there. The fixture's column has no parent and could not show this.
    auto *column = new PropertyEditorsWidget(&list, &window);
    column->setPlatformConfiguration(std::make_shared<RegistryConfiguration>(engine, factory, std::vector<int>{12}));
    column->setGeometry(0, 0, 300, 200);
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Enough height to scroll: the panel's content grows.
    list.add(12);
    // Taller than the 200 high column, so there is something to scroll; without a scroll range, a
    // value of 0 at the end would prove nothing.
    column->editor(12)->setMinimumHeight(600);
    QCoreApplication::processEvents();
    ASSERT_GT(column->verticalScrollBar()->maximum(), 0);
    const auto turn = [](QWidget *widget, const QPoint &at) {
        QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // As from the window system, so that it would travel on to the parents.
        QSpontaneKeyEvent::setSpontaneous(&event);
        // notify is called directly because sendEvent clears the spontaneous flag, and a wheel
        // event without that flag is not passed on to the parents.
        qApp->notify(widget, &event);
    };
    // Over a panel and over the empty space below the panels.
    turn(static_cast<PanelDouble *>(column->editor(12))->contentWidget(), QPoint(5, 5));
    turn(column->viewport(), QPoint(5, 195));
    // The two zeros belong together: the bar did not move and the window received nothing, so the
    // column takes the wheel event and drops it.
    EXPECT_EQ(column->verticalScrollBar()->value(), 0);
    EXPECT_EQ(window.wheels, 0);
    delete column;
    PropertyEditorsWidget::setEditorFactory(12, {});
}

TEST_F(PropertyEditorsWidgetTest, ANewConfigurationReplacesThePanelsAndEmptiesTheList)
{
    setIds({1, 12});
    list.setPinned(12, true);
    // These pointers turn null when the panels are deleted. No events are processed before the
    // checks, so the old panels must be gone by the time setPlatformConfiguration returns.
    const QPointer<QWidget> first = column.editor(1);
    const QPointer<QWidget> scaler = column.editor(12);
    // Id 1 is in both configurations but still gets a new panel. For 12 the factory is still
    // installed, but the new registry does not name it, so it has none.
    column.setPlatformConfiguration(configuration({1, 19}));
    EXPECT_TRUE(list.ids().isEmpty());
    EXPECT_FALSE(list.isPinned(12));
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(scaler.isNull());
    ASSERT_TRUE(column.editor(1));
    EXPECT_EQ(column.editor(12), nullptr);
    EXPECT_TRUE(column.editor(19));
    EXPECT_EQ(layoutText(), "stop stretch");
    // The list and the column keep working together after the exchange, now with the new panels.
    setIds({19, 1});
    EXPECT_EQ(layoutText(), "p19 p1 stop stretch");

    const QPointer<QWidget> kept = column.editor(19);
    // A null configuration is accepted: it removes the panels, empties the list and leaves only
    // the drag stop and the stretch in the layout.
    column.setPlatformConfiguration(nullptr);
    EXPECT_TRUE(kept.isNull());
    EXPECT_EQ(column.editor(1), nullptr);
    EXPECT_TRUE(list.ids().isEmpty());
    EXPECT_EQ(layoutText(), "stop stretch");
}

TEST_F(PropertyEditorsWidgetTest, HoldingAButtonNearTheEdgeScrollsUntilReleased)
{
    column.resize(column.width(), 250);
    setIds({1, 2, 5, 7, 12, 13});
    QCoreApplication::processEvents();
    ASSERT_GT(column.verticalScrollBar()->maximum(), 0);
    QWidget *viewport = column.viewport();
    // Four pixels above the lower edge of the viewport, close enough for a held button to start
    // the scrolling.
    const QPoint nearBottom(viewport->width() / 2, viewport->height() - 4);
    // The real pointer is put where the events say it is, so that code reading QCursor::pos()
    // finds the same place.
    QCursor::setPos(viewport->mapToGlobal(nearBottom));
    // Takes the button that caused the event and the buttons held during it separately, because a
    // move has no causing button but may have a held one. The result tells whether the event was
    // accepted.
    const auto send = [viewport](QEvent::Type type, const QPoint &at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, viewport->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
        return event.isAccepted();
    };
    // A move without a button starts nothing.
    send(QEvent::MouseMove, nearBottom, Qt::NoButton, Qt::NoButton);
    // Leaves time for scrolling that should not happen; the check would pass trivially if it were
    // made at once.
    QTest::qWait(150);
    EXPECT_EQ(column.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(send(QEvent::MouseButtonPress, nearBottom, Qt::LeftButton, Qt::LeftButton))
        << "a press on the background stays with the column";
    send(QEvent::MouseMove, nearBottom, Qt::NoButton, Qt::LeftButton);
    // The bar moves only while events are processed, so the test waits in an event loop until the
    // first movement.
    EXPECT_TRUE(QTest::qWaitFor([&] { return column.verticalScrollBar()->value() > 0; }, 5000));
    send(QEvent::MouseButtonRelease, nearBottom, Qt::LeftButton, Qt::NoButton);
    // The position at the release is the reference: after another 150 ms of event processing the
    // bar must still be there.
    const int stopped = column.verticalScrollBar()->value();
    QTest::qWait(150);
    EXPECT_EQ(column.verticalScrollBar()->value(), stopped);
}

TEST_F(PropertyEditorsWidgetTest, ADraggedPanelKeepsItsPlaceAndNewOnesComeFromTheList)
{
    setIds({1, 2});
    QCoreApplication::processEvents();
    PanelDouble *first = panel(1);
    // The drag starts in the middle of panel 1 and goes down in steps of 10 pixels, to at most 40
    // pixels more than the panel's height, which takes it past panel 2.
    const QPoint start(first->width() / 2, first->height() / 2);
    QTest::mousePress(first, Qt::LeftButton, Qt::NoModifier, start);
    // Moves with the button held (QTest's own moves carry no buttons).
    for (int dy = 10; dy <= first->height() + 40; dy += 10) {
        const QPoint at = start + QPoint(0, dy);
        QMouseEvent move(QEvent::MouseMove, at, first->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(first, &move);
    }
    QTest::mouseRelease(first, Qt::LeftButton, Qt::NoModifier, start + QPoint(0, first->height() + 40));
    EXPECT_EQ(layoutText(), "p2 p1 stop stretch");
    // Dragging rearranges the column only; the list keeps its own order.
    EXPECT_EQ(list.ids(), PropertyWidgetIdList({1, 2}));
    // The next change adds 7 without sorting 1 and 2 back into list order, so the user's
    // arrangement survives.
    setIds({1, 2, 7});
    EXPECT_EQ(layoutText(), "p2 p1 p7 stop stretch");
}

TEST_F(PropertyEditorsWidgetTest, TheGrabShowsTheFramesTitlesAndTheActionsOfTheOpenPanels)
{
    setIds({1, 12, 7});
    QCoreApplication::processEvents();
    const QImage grab = Grabs::image(column.grab());
    const int margin = int(dpiScaled(4));
    const QColor accent(32, 64, 128);
    for (PropertyId id : {1, 12, 7}) {
        SCOPED_TRACE(id);
        PanelDouble *shown = panel(id);
        // A panel fills the viewport except for one margin on the left and one on the right,
        // whatever width its double asks for.
        EXPECT_EQ(shown->width(), column.viewport()->width() - 2 * margin);
        EXPECT_EQ(shown->x(), margin);
        EXPECT_EQ(shown->shownTitle(), QStringLiteral("Panel %1").arg(id));
        // The frame's left edge beside the content, below the title bar.
        const QPoint leftEdge = shown->mapTo(&column, QPoint(0, shown->height() - int(dpiScaled(10))));
        EXPECT_TRUE(Grabs::pixelIs(grab, leftEdge, accent, QStringLiteral("property-editors-column")));
        auto *bar = shown->findChild<QToolBar *>(QStringLiteral("titleBar"));
        ASSERT_TRUE(bar);
        QWidget *pin = bar->widgetForAction(shown->pinAction());
        QWidget *close = bar->widgetForAction(shown->closeAction());
        ASSERT_TRUE(close);
        EXPECT_TRUE(close->isVisible());
        EXPECT_TRUE(close->isEnabled());
        // The bar may have no widget for a hidden action, so a missing pin button counts as not
        // visible. Of the three ids only 1 has no pin.
        EXPECT_EQ(pin && pin->isVisible(), id != 1) << "no pin on a selection panel";
    }
    // The panels stand one below the other with the layout's spacing.
    EXPECT_EQ(panel(12)->y(), panel(1)->geometry().bottom() + 1 + margin);
    EXPECT_EQ(panel(7)->y(), panel(12)->geometry().bottom() + 1 + margin);
}

} // namespace property_editors_test
