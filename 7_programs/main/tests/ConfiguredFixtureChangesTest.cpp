/*
 * Checks how a change to the configured fixtures object turns into difference sets, and how the
 * application passes those on to its receivers. The helpers build before and after objects and
 * wrap them in a change signal. The first cases hand that signal straight to the functions that
 * derive differences, the later ones deliver it to the application's handler. A recorder installed
 * by the fixture notes the calls in order, while an event filter collects the posted connection
 * events. Receivers run during delivery, but posted events arrive once the event loop is pumped,
 * so those cases call processEvents before looking at them.
 */
#include "main/tests/LaunchedApp.h"

#include "main/ApplicationEvents.h"
#include "main/ConfiguredFixtureChanges.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace configured_fixtures_test {

using Entry = ConfiguredFixtures::Entry;

// Output and frame rate have defaults so that a row spells out just the field it varies. Class 0
// is the one that turns the application's configured flag on in the commit case below.
Entry onPanel(quint32 panelId, qint32 output = 0, double maxFrameRate = 60.0)
{
    Entry entry;
    entry.fixtureClass = 0;
    entry.panelId = panelId;
    entry.interface = Panel::Interface(output, 0);
    entry.maxFrameRate = maxFrameRate;
    return entry;
}

// Leaving out the secondary map gives an object with fixtures in the first map alone. An empty
// object differs from a null pointer, which stands for no object at all.
std::shared_ptr<ConfiguredFixtures> configured(const std::map<quint32, Entry> &primary,
                                               const std::map<quint32, Entry> &secondary = {})
{
    auto object = std::make_shared<ConfiguredFixtures>();
    for (const auto &[id, entry] : primary)
        object->setFixture(id, entry);
    for (const auto &[id, entry] : secondary)
        object->setSecondaryFixture(id, entry);
    return object;
}

// Arguments read before, then after, but the signal takes the new object first and the old one
// second, so swapping them here would turn additions into removals. A null before means the object
// was created, a null after that it was removed.
Archive::ObjectChangeSignal changeOf(std::shared_ptr<ConfiguredFixtures> before,
                                     std::shared_ptr<ConfiguredFixtures> after)
{
    return Archive::ObjectChangeSignal(1, MISC_STATE_ARRAY_ID, configuredFixturesRef.objectId,
                                       Archive::ConstObjectPtr(std::move(after)),
                                       Archive::ConstObjectPtr(std::move(before)));
}

// The archive watch's way in: the handler is protected, for the watch and the processor side.
struct HandlerAccess : ManagementApp
{
    // A protected member may be named through the derived class, yet the resulting pointer has
    // type member of ManagementApp. It can therefore be called on app(), which is not a
    // HandlerAccess, without any cast.
    static void deliver(const Archive::ObjectChangeSignal &change)
    {
        (app().*(&HandlerAccess::onConfiguredFixturesChange))(change);
    }
};

void deliverChange(const Archive::ObjectChangeSignal &change)
{
    HandlerAccess::deliver(change);
}

// Writes a change set as one string, with added, removed and changed ids in that order behind +, -
// and ~. Fixture 2 added and fixture 1 removed gives "+2-1", and an empty set gives an empty
// string.
std::string keys(const ConfiguredFixturesChangeSet &set)
{
    std::string text;
    for (const auto &entry : set.added)
        text += "+" + std::to_string(entry.first);
    for (const auto &entry : set.removed)
        text += "-" + std::to_string(entry.first);
    for (const auto &entry : set.changed)
        text += "~" + std::to_string(entry.first);
    return text;
}

// Records every receiver in call order with what it received.
class RecordingReceivers : public ConfiguredFixtureReceivers
{
public:
    using ConfiguredFixtureReceivers::ConfiguredFixtureReceivers;

    // The cases compare positions in this list as well as its contents, so a call that moves in
    // the handler's sequence shows up as a failure.
    std::vector<std::string> calls;

protected:
    void networkLoad(const ConfiguredFixturesChangeSet &d1) override { calls.push_back("load " + keys(d1)); }
    void calvioSupport(const ConfiguredFixturesChangeSet &d1) override { calls.push_back("calvio " + keys(d1)); }
    void distributionUnits(const ConfiguredFixturesChangeSet &d1) override { calls.push_back("dorsk " + keys(d1)); }
    void platformConfiguration(const Archive::ObjectChangeSignal &change) override
    {
        // This receiver gets the raw signal instead of a difference set, so the counts are derived
        // here: fixtures added, fixtures removed, panels added, panels removed.
        const ConfiguredFixtureChanges derived = configuredSetChanges(change);
        calls.push_back("platform " + std::to_string(derived.fixturesAdded.size()) + "/" +
                        std::to_string(derived.fixturesRemoved.size()) + "/" +
                        std::to_string(derived.panelsAdded.size()) + "/" +
                        std::to_string(derived.panelsRemoved.size()));
    }
    void canvas(const ConfiguredFixturesDifferences &d) override
    {
        // The bar separates the first map's differences from the second's; with both empty the
        // entry is "canvas |".
        calls.push_back("canvas " + keys(d.primary) + "|" + keys(d.secondary));
    }
    void redundancyErrors(const Archive::ObjectChangeSignal &) override { calls.push_back("redundancy"); }
    void hook(const ConfiguredFixturesChangeSet &d2) override
    {
        calls.push_back("hook " + keys(d2));
        // This override and fixtureConnections go on to the base version after recording. The
        // other overrides stop at recording, so the work behind them stays out of these cases.
        ConfiguredFixtureReceivers::hook(d2);
    }
    void fixtureConnections(const std::set<quint32> &ids) override
    {
        calls.push_back("connections " + std::to_string(ids.size()));
        ConfiguredFixtureReceivers::fixtureConnections(ids);
    }
    void mirelAdjacency(const ConfiguredFixturesChangeSet &d1) override { calls.push_back("mirel " + keys(d1)); }
    void imageCache(const ConfiguredFixturesChangeSet &d1) override { calls.push_back("images " + keys(d1)); }
};

// Catches the FixtureConnectionEvents posted to the application.
class ConnectionEvents : public QObject
{
public:
    // The filter sits on the application object itself, so it sees what is sent to that object
    // from construction until the destructor takes it off again.
    ConnectionEvents() { app().installEventFilter(this); }
    ~ConnectionEvents() override { app().removeEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The type is tested first because the static cast below checks nothing. Returning true
        // ends the delivery, so the application does not handle the caught event as well.
        if (event->type() == FixtureConnectionEvent::eventType()) {
            received.push_back(static_cast<FixtureConnectionEvent *>(event)->fixtureIds);
            return true;
        }
        return false;
    }
    std::vector<std::set<quint32>> received;
};

class ConfiguredFixtureChangesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LaunchedApp::launched();
        // What earlier cases posted to the application is delivered before a case listens.
        QCoreApplication::sendPostedEvents();
        // The application takes ownership of the recorder and the fixture keeps a plain pointer
        // for reading the calls. That pointer must not be used once TearDown has replaced the
        // receivers.
        auto owned = std::make_unique<RecordingReceivers>(app());
        receivers = owned.get();
        app().setConfiguredFixtureReceivers(std::move(owned));
    }
    void TearDown() override { app().setConfiguredFixtureReceivers(nullptr); }

    RecordingReceivers *receivers = nullptr;
};

// Null on either side yields empty sets, so creating or removing the whole object reports no
// single fixtures. A new frame rate alone is no change either, while a new panel or a new output
// is.
TEST_F(ConfiguredFixtureChangesTest, TheDifferencesOfBothMaps)
{
    const struct
    {
        const char *what;
        std::shared_ptr<ConfiguredFixtures> before;
        std::shared_ptr<ConfiguredFixtures> after;
        const char *primary;
        const char *secondary;
    } rows[] = {
        {"only the last field", configured({{1, onPanel(10, 0, 60.0)}}), configured({{1, onPanel(10, 0, 120.0)}}), "",
         ""},
        {"created", nullptr, configured({{1, onPanel(10)}}), "", ""},
        {"removed", configured({{1, onPanel(10)}}), nullptr, "", ""},
        {"moved to another panel", configured({{1, onPanel(10)}, {2, onPanel(11)}}),
         configured({{1, onPanel(12)}, {2, onPanel(11)}}), "~1", ""},
        {"moved on the second map", configured({}, {{3, onPanel(10, 1)}}), configured({}, {{3, onPanel(10, 2)}}), "",
         "~3"},
        {"added and removed", configured({{1, onPanel(10)}}, {{4, onPanel(20)}}),
         configured({{2, onPanel(11)}}, {{5, onPanel(21)}}), "+2-1", "+5-4"},
    };
    for (const auto &row : rows) {
        const auto differences = ConfiguredFixturesDifferences::of(changeOf(row.before, row.after));
        EXPECT_EQ(keys(differences.primary), row.primary) << row.what;
        EXPECT_EQ(keys(differences.secondary), row.secondary) << row.what;
    }

    // A move keeps both records.
    const auto moved =
        ConfiguredFixturesDifferences::of(changeOf(configured({{1, onPanel(10)}}), configured({{1, onPanel(12)}})));
    ASSERT_EQ(moved.primary.changed.count(1), 1u);
    EXPECT_EQ(moved.primary.changed.at(1).first.panelId, 10u);
    EXPECT_EQ(moved.primary.changed.at(1).second.panelId, 12u);
}

TEST_F(ConfiguredFixtureChangesTest, TheConfiguredSetOverBothMaps)
{
    // Fixture 1 moves from the first map to the second: still configured, its panel kept.
    const auto changes = configuredSetChanges(
        changeOf(configured({{1, onPanel(10)}, {2, onPanel(11)}}), configured({{3, onPanel(12)}}, {{1, onPanel(10)}})));
    EXPECT_EQ(changes.fixturesAdded, (std::set<Archive::ObjectId>{3}));
    EXPECT_EQ(changes.fixturesRemoved, (std::set<Archive::ObjectId>{2}));
    EXPECT_EQ(changes.panelsAdded, (std::set<Archive::ObjectId>{12}));
    EXPECT_EQ(changes.panelsRemoved, (std::set<Archive::ObjectId>{11}));
}

TEST_F(ConfiguredFixtureChangesTest, EveryReceiverInOrderEvenForEmptyDifferences)
{
    ConnectionEvents events;
    // The frame rate goes from 60 to 120, which leaves the difference sets empty. The ten calls
    // still come in their fixed order, and one connection event with no ids is still posted.
    deliverChange(changeOf(configured({{1, onPanel(10, 0, 60.0)}}), configured({{1, onPanel(10, 0, 120.0)}})));
    const std::vector<std::string> expected{"load ",      "calvio ", "dorsk ",        "platform 0/0/0/0", "canvas |",
                                            "redundancy", "hook ",   "connections 0", "mirel ",           "images "};
    EXPECT_EQ(receivers->calls, expected);
    QCoreApplication::processEvents();
    ASSERT_EQ(events.received.size(), 1u);
    EXPECT_TRUE(events.received[0].empty());
}

TEST_F(ConfiguredFixtureChangesTest, TheConnectionEventNamesTheFixturesAddedToTheFirstMap)
{
    ConnectionEvents events;
    deliverChange(changeOf(
        configured({{1, onPanel(10)}}, {{8, onPanel(30)}}),
        configured({{1, onPanel(12)}, {4, onPanel(11)}, {6, onPanel(13)}}, {{8, onPanel(30)}, {9, onPanel(31)}})));
    EXPECT_EQ(receivers->calls[0], "load +4+6~1");
    // Over both maps, fixtures {1, 8} become {1, 4, 6, 8, 9}: three added, none removed. Panels
    // {10, 30} become {11, 12, 13, 30, 31}: four added, and panel 10 removed because fixture 1
    // left it.
    EXPECT_EQ(receivers->calls[3], "platform 3/0/4/1");
    EXPECT_EQ(receivers->calls[4], "canvas +4+6~1|+9");
    // The hook receives the second map's differences, so it sees fixture 9 and neither 4 nor 6.
    // The connection event below is the reverse: it names 4 and 6, but not 9 nor the moved fixture
    // 1.
    EXPECT_EQ(receivers->calls[6], "hook +9");
    QCoreApplication::processEvents();
    ASSERT_EQ(events.received.size(), 1u);
    EXPECT_EQ(events.received[0], (std::set<quint32>{4, 6}));
}

TEST_F(ConfiguredFixtureChangesTest, TheFlagFollowsTheCommittedObjectsCount)
{
    ConnectionEvents events;
    // Class 0 comes first and must raise the flag; class 1 must then lower it again, although the
    // object still holds a fixture.
    for (const qint32 fixtureClass : {0, 1}) {
        auto object = configured({});
        Entry entry = onPanel(10);
        entry.fixtureClass = fixtureClass;
        object->setFixture(1, entry);
        // Both passes add an object under the same fixed id, so the previous one has to be gone
        // first.
        Archive::clearDatabase();
        {
            Archive::EditTransaction transaction;
            Archive::ObjectId id = configuredFixturesRef.objectId;
            // The archive gets a clone, which leaves the local object free to serve as the after
            // side of the signal.
            Archive::addObject(MISC_STATE_ARRAY_ID, id, Archive::ObjectPtr(object->clone()));
            transaction.commit();
        }
        // Created by the commit: no differences, the flag from the object's count of display fixtures.
        deliverChange(changeOf(nullptr, object));
        EXPECT_EQ(app().hasConfiguredFixtures(), fixtureClass == 0);
        EXPECT_EQ(receivers->calls.size(), 10u);
        EXPECT_EQ(receivers->calls[0], "load ");
        // Emptied so that the count of ten and the index 0 hold for the next pass too.
        receivers->calls.clear();
    }
    Archive::clearDatabase();
    deliverChange(changeOf(configured({{1, onPanel(10)}}), nullptr));
    EXPECT_FALSE(app().hasConfiguredFixtures());
}

// The engine's own receivers, with whatever the running program has built.
TEST(ConfiguredFixtureReceiversTest, TheEnginesReceiversTakeAChange)
{
    // This case has no fixture class behind it, so it launches the application itself. It records
    // nothing: passing means that no exception escapes the handler.
    LaunchedApp::launched();
    app().setConfiguredFixtureReceivers(nullptr);
    EXPECT_NO_THROW(deliverChange(changeOf(configured({{1, onPanel(10)}}), configured({{1, onPanel(10, 0, 30.0)}}))));
    // Events posted by the receivers are delivered here, inside the case that caused them, and not
    // in a later one.
    QCoreApplication::processEvents();
}

} // namespace configured_fixtures_test
