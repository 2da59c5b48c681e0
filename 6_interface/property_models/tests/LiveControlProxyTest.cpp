/*
 * Checks a proxy that lays live control over a source model: for the ids 11 to 14 it adds the live
 * value to the source's value, and it refuses their edits while live control drives them. The
 * source here holds fixed values and records edits. Live values come by direct calls or from value
 * objects in the project, whose commits reach the proxy through LiveControlTracker. refresh()
 * takes the switch, the canvas size and the assignments from the project, so tests make direct
 * assignments after it.
 */
#include "property_models/ScalerProxyPropertyModel.h"

#include "property_models/tests/PropertyModelTesting.h"

#include "commands/tests/CommandHarness.h"
#include "live_control/LiveControlTracker.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace property_model_test {
namespace {

using command_test::commitEdit;

// Infinity stands for an assigned parameter without a live value: the source's value stays, but
// the property still counts as driven.
constexpr double none = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// A source with stored values and flags whose edits are recorded.
class SourceModel : public AbstractPropertyModel
{
public:
    QVariant value(int property) const override
    {
        const auto found = values.find(property);
        return found == values.end() ? QVariant() : found->second;
    }
    // Accepts and records the edit but does not store it, so a later read still gives the old
    // value.
    bool setValue(int property, const QVariant &value) override
    {
        edits.push_back(std::to_string(property) + "=" + text(value));
        return true;
    }
    bool stepValue(int property, const QVariant &) override
    {
        edits.push_back(std::to_string(property) + " step");
        return true;
    }
    Flags flags(int) const override { return Flags(Enabled | Visible); }
    void retranslate() override { }
    void refresh() override { }

    std::map<int, QVariant> values{{11, 100}, {12, -20}, {13, 1900}, {14, 1000}, {15, 7}};
    std::vector<std::string> edits;
};

class LiveControlProxyTest : public command_test::CommandHarnessTest
{
protected:
    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        project().add(MISC_ARRAY_ID, std::make_unique<LiveControlProfile>(), liveControlProfileRef.objectId);
    }

    static void setLiveControl(bool enabled)
    {
        commitEdit([&] { Archive::editObject(liveControlProfileRef).as<LiveControlProfile>()->enabled = enabled; });
    }
    // A value object for the parameter code at the number.
    void addValue(Archive::ObjectId number, quint8 code, double value, quint8 target = 0)
    {
        // Adds to the project directly and not by a commit, so tests call it before they create
        // the proxy.
        auto object = std::make_unique<LiveControlValue>();
        object->code = code;
        object->target = target;
        object->value = value;
        project().add(LIVE_CONTROL_ARRAY_ID, std::move(object), number);
    }
    static void setDeskValue(Archive::ObjectId number, double value)
    {
        commitEdit([&] { Archive::editObject(LIVE_CONTROL_ARRAY_ID, number).as<LiveControlValue>()->value = value; });
    }

    SourceModel source;
};

TEST_F(LiveControlProxyTest, ValuesAndFlagsFollowTheControlState)
{
    struct Case
    {
        bool liveControl;
        int state;
        double liveValue;
        const char *value;
        uint flags;
    };
    // Bit 0x1000 marks an assigned property. With live control on, 0x2000 is added and bit 0x1 is
    // dropped, which turns 0x1003 into 0x3002.
    const uint assigned = 0x1003;
    const uint driven = 0x3002;
    // The live value is cut to an integer before it is added: -50.9 becomes -50, and 100 - 50 is
    // 50, not 49. Huge values stop at the int limits, first the live value and then the sum: 1e12
    // gives 2147483647, and -1e12 gives -2147483648 + 100 = -2147483548. NaN changes nothing.
    // State 2 assigns two live values to the property, and then no value is shown while live
    // control is on.
    const Case cases[] = {
        {false, 0, 50, "100", 3},
        {false, 1, 50, "100", assigned},
        {false, 2, 50, "100", assigned},
        {false, 1, none, "100", assigned},
        {true, 0, 50, "100", 3},
        {true, 1, none, "100", driven},
        {true, 1, 50, "150", driven},
        {true, 1, -50.9, "50", driven},
        {true, 1, 1e12, "2147483647", driven},
        {true, 1, -1e12, "-2147483548", driven},
        {true, 1, notANumber, "100", driven},
        {true, 2, 50, "-", driven},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.liveControl ? "on" : "off") + " state " + std::to_string(c.state) + " live " +
                     std::to_string(c.liveValue));
        setLiveControl(c.liveControl);
        ScalerProxyPropertyModel proxy(&source, nullptr);
        proxy.refresh();
        if (c.state == 1)
            proxy.setControlled(11, c.liveValue, 40);
        else if (c.state == 2)
            proxy.setControlled(11, std::vector<std::pair<double, quint32>>{{c.liveValue, 40}, {c.liveValue, 41}});
        EXPECT_EQ(text(proxy.value(11)), c.value);
        EXPECT_EQ(uint(proxy.flags(11)), c.flags);
        // Uncontrolled neighbours and ids outside the controllable range pass through.
        EXPECT_EQ(text(proxy.value(12)), "-20");
        EXPECT_EQ(text(proxy.value(15)), "7");
        EXPECT_EQ(uint(proxy.flags(15)), 3u);
        // While live control drives the property its edits are refused; otherwise they reach the
        // source unchanged.
        source.edits.clear();
        const bool drivenNow = c.liveControl && c.state != 0;
        EXPECT_EQ(proxy.setValue(11, 120), !drivenNow);
        EXPECT_EQ(proxy.stepValue(11, 1), !drivenNow);
        EXPECT_TRUE(proxy.setValue(15, 8));
        // The edit of id 15 reaches the source in both cases; the set and the step of id 11 add
        // two more when it is not driven.
        EXPECT_EQ(source.edits.size(), drivenNow ? 1u : 3u);
    }
}

TEST_F(LiveControlProxyTest, TheProfileAssignsTheGlobalActiveAreaParameters)
{
    // Code 10 belongs to id 11 and code 12 to id 13. 100 + 5 is 105; 1900 + 50 is 1950, which is
    // cut to the canvas width of 1920. The other three objects have another target or a code
    // without a property, so ids 12 and 14 keep the source's values.
    addValue(0, 10, 5);
    addValue(1, 12, 50);
    addValue(2, 11, 9, 1); // a video input's value object
    addValue(3, 13, 9, 2); // a group's
    addValue(4, 3, 9); // a code the scaler has no property for
    setLiveControl(true);
    ScalerProxyPropertyModel proxy(&source, nullptr);
    SignalRecord record(proxy);
    proxy.refresh();
    // Every controllable property is announced, values first.
    EXPECT_EQ(record.take(), "v11=105 v12=-20 v13=1920 v14=1000 f11=0x3002 f12=0x3 f13=0x3002 f14=0x3");
    EXPECT_EQ(proxy.canvasSize(), QSize(1920, 1080));

    // Without a profile nothing is controlled.
    commitEdit([] { Archive::removeObject(MISC_ARRAY_ID, Archive::getObject(liveControlProfileRef)); });
    proxy.refresh();
    // The value objects are still in the project, but without the profile they assign nothing, so
    // values and flags are the source's again.
    EXPECT_EQ(record.take(), "v11=100 v12=-20 v13=1900 v14=1000 f11=0x3 f12=0x3 f13=0x3 f14=0x3");
}

TEST_F(LiveControlProxyTest, WidthAndHeightStayWithinTheCanvas)
{
    setLiveControl(true);
    ScalerProxyPropertyModel proxy(&source, nullptr);
    proxy.refreshLiveControl();
    // The sums are 1900 + 50 = 1950 and 1000 - 5000 = -4000. Once the canvas is known the first
    // stops at 1920, while the second stays at the lower limit of 1.
    proxy.setControlled(13, 50, 0);
    proxy.setControlled(14, -5000, 1);
    // The canvas size is unknown until a canvas is read: at least 1 wins.
    EXPECT_EQ(text(proxy.value(13)), "1");
    EXPECT_EQ(text(proxy.value(14)), "1");

    auto canvas = std::make_shared<CanvasProperties>();
    canvas->capacity.resolution = QSize(1920, 1080);
    proxy.canvasPropertiesChanged(changeTo(canvas));
    EXPECT_EQ(text(proxy.value(13)), "1920");
    EXPECT_EQ(text(proxy.value(14)), "1");
    proxy.onLiveValue(14, -400);
    EXPECT_EQ(text(proxy.value(14)), "600");
    // Another class in the canvas change is ignored.
    proxy.canvasPropertiesChanged(changeTo(std::make_shared<LiveControlValue>()));
    EXPECT_EQ(proxy.canvasSize(), QSize(1920, 1080));
}

TEST_F(LiveControlProxyTest, DeskValuesArriveOnceAcrossProfileChanges)
{
    addValue(0, 10, none);
    ScalerProxyPropertyModel proxy(&source, nullptr);
    ArrayFollower values(LIVE_CONTROL_ARRAY_ID, [](const Archive::ArrayChangeSignal &change) {
        LiveControlTracker::instance().handleValuesChanged(change);
    });
    // Both followers are declared after the proxy, so they are destroyed before it and cannot call
    // it too late.
    ObjectFollower profile(liveControlProfileRef,
                           [&](const Archive::ObjectChangeSignal &change) { proxy.liveControlProfileChanged(change); });
    setLiveControl(true);
    SignalRecord record(proxy);

    setDeskValue(0, 20);
    EXPECT_EQ(record.take(), "v11=120");
    setDeskValue(0, 20);
    EXPECT_EQ(record.take(), "");

    setLiveControl(false);
    EXPECT_EQ(record.take(), "v11=100 v12=-20 v13=1900 v14=1000 f11=0x1003 f12=0x3 f13=0x3 f14=0x3");
    // While live control is off the desk value is kept but not shown.
    setDeskValue(0, 30);
    EXPECT_EQ(record.take(), "");
    setLiveControl(true);
    // The 30 that was set while live control was off shows up as 100 + 30 without a new desk
    // value.
    EXPECT_EQ(record.take(), "v11=130 v12=-20 v13=1900 v14=1000 f11=0x3002 f12=0x3 f13=0x3 f14=0x3");
    setDeskValue(0, 40);
    EXPECT_EQ(record.take(), "v11=140");
    // The profile change made the proxy take its assignments again; a second subscription would
    // have brought the desk value in twice.
    EXPECT_EQ(LiveControlTracker::instance().subscriptionCount(0), 1u);

    // The source's own changes come through re-read by the proxy.
    source.values[11] = 200;
    source.emitValueChanged(11);
    source.emitFlagsChanged(11);
    // The proxy announces its own reading, 200 + 40 with the driven flags, and not the source's
    // 200 and 3.
    EXPECT_EQ(record.take(), "v11=240 f11=0x3002");
}

TEST_F(LiveControlProxyTest, WithoutASourceNothingIsShownOrEdited)
{
    ScalerProxyPropertyModel proxy(nullptr, nullptr);
    proxy.refresh();
    EXPECT_EQ(text(proxy.value(11)), "-");
    EXPECT_EQ(uint(proxy.flags(11)), 0u);
    EXPECT_FALSE(proxy.setValue(11, 1));
    EXPECT_FALSE(proxy.stepValue(11, 1));
    EXPECT_EQ(proxy.action(0), nullptr);
    EXPECT_TRUE(proxy.title().isEmpty());
    // Taking the source away stops its signals.
    ScalerProxyPropertyModel withSource(&source, nullptr);
    SignalRecord record(withSource);
    withSource.setSourceModel(nullptr);
    source.emitValueChanged(11);
    // The record stays empty for the removal of the source as well, not just for the signal after
    // it.
    EXPECT_EQ(record.take(), "");
}

} // namespace
} // namespace property_model_test
