/*
 * Drives the highlight tool through its mode and its layers (port colours, identification, string
 * and panel codes, blind mode) and compares the parameter writes it causes with expected text. A
 * small state machine stands in for the interface: entering its second state activates the tool,
 * leaving it clears the layers. The writes land in a recording application object, and reading
 * them with take() also empties the record, so each comparison covers what happened since the
 * previous one. The later tests look at the colours the tool assigns to chains, ports and
 * sub-devices instead, and add a usage tracker so that nodes can be associated with fixtures.
 */
#include "appengine/wall/HighlightTool.h"

#include "appengine/selection/SelectionManager.h"
#include "appengine/tests/WallTesting.h"
#include "appengine/wall/PanelOsdController.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureUsageTracker.h"

#include <QAction>
#include <QCoreApplication>
#include <QFinalState>
#include <QState>
#include <QStateMachine>

#include <gtest/gtest.h>

namespace wall_test {
namespace {

// The interface's add-online-fixtures state, entered and left by two triggers.
struct ModeMachine
{
    // QStateMachine::start() only queues the start, so the events are run here. Without that the
    // machine would not be in idle yet and the first enter trigger would find no active
    // transition.
    ModeMachine()
    {
        idle = new QState(&machine);
        addOnlineFixtures = new QState(QState::ParallelStates, &machine);
        idle->addTransition(&enter, &QAction::triggered, addOnlineFixtures);
        addOnlineFixtures->addTransition(&leave, &QAction::triggered, idle);
        machine.setInitialState(idle);
        machine.start();
        QCoreApplication::processEvents();
    }
    void enterMode()
    {
        // Events are run before returning so that work queued by the state change is done when the
        // test looks at the writes.
        enter.trigger();
        QCoreApplication::processEvents();
    }
    void leaveMode()
    {
        leave.trigger();
        QCoreApplication::processEvents();
    }

    QStateMachine machine;
    // Both states are children of the machine, which deletes them.
    QState *idle;
    QState *addOnlineFixtures;
    QAction enter;
    QAction leave;
};

// The tool starts inactive and knows panels 1 to 3 as one string and panel 10 as another. Expected
// writes read "node: parameter=hex value", with a node's parameters separated by spaces and the
// nodes by semicolons.
class HighlightToolTest : public ::testing::Test
{
protected:
    HighlightToolTest()
    {
        // Three cards on output 0 and one card with the new firmware on output 1.
        tool.applyPanelChanges(project.addString(1, 3, 0));
        tool.applyPanelChanges(
            project.add({{10, node(10), panelKey, link(10), link(11), {1, 0}, 8, QByteArray("\x03\x00\x00\x00", 4)}}));
    }

    // Drops the writes of entering itself, so a test's first take() starts after the string codes
    // have been shown. Those codes still count as written: later differences are relative to them.
    void enter()
    {
        modes.enterMode();
        app.take();
    }
    std::string take() { return app.take(); }

    WallProject project;
    RecordingApp app;
    SelectionManager selection{{{PANEL_ARRAY_ID, 2048}}};
    PanelOsdController osd{&selection};
    ModeMachine modes;
    // Declared after modes, osd and project because its initializer uses them,
    // modes.addOnlineFixtures being set in that member's constructor. Being later also means the
    // tool is destroyed before them.
    HighlightTool tool{modes.addOnlineFixtures, &osd, &project.topology};
    const QColor portA{0x10, 0x20, 0x30};
    const QColor portB{0x40, 0x50, 0x60};
    const QColor portA2{0x11, 0x22, 0x33};
};

TEST_F(HighlightToolTest, EnteringTheModeSwitchesTheDisplayOffAndShowsTheStringCodes)
{
    modes.enterMode();
    EXPECT_TRUE(tool.isActive());
    ASSERT_EQ(app.singles.size(), 1u);
    EXPECT_EQ(app.singles[0].pid, PID(25, 0));
    // The three cards of the first string and panel 10.
    EXPECT_EQ(app.singles[0].nodes.size(), 4u);
    // Only the first card of a string carries its code. The value is the code in two bytes and
    // then the number of digits: 000101 is code 1 with one digit, 000201 is code 2.
    EXPECT_EQ(take(), "1: 23=000101; 10: 23=000201");
    EXPECT_EQ(app.checkValidFlags.size(), 0u);

    // Leaving restores every panel in one batch; a second clear writes nothing.
    modes.leaveMode();
    EXPECT_FALSE(tool.isActive());
    // Code 0 means off; the digit count stays in the last byte.
    EXPECT_EQ(take(), "1: 23=000001; 10: 23=000001");
    tool.clear();
    EXPECT_EQ(take(), "");
}

TEST_F(HighlightToolTest, EnteringBlindLeavesTheDisplayAndWritesNothing)
{
    // Set before the mode is entered, so that entering already finds the tool blind.
    HighlightTool::blindModeAction->setChecked(true);
    modes.enterMode();
    EXPECT_TRUE(app.singles.empty());
    tool.setPortColours({{{0, false}, portA}});
    tool.identifyPanel(2);
    // The layers are recorded although nothing is written. Panel 2 is in both of them, and the
    // identification wins over the port colour once the display is shown.
    EXPECT_EQ(take(), "");
    // Switching blind mode off shows the layers in one batch.
    HighlightTool::blindModeAction->setChecked(false);
    EXPECT_EQ(take(), "1: 7=02 8=102030 23=000101; 2: 7=02 8=c0c0c0; 3: 7=02 8=102030; 10: 23=000201");
}

TEST_F(HighlightToolTest, LayersWriteOnlyTheirDifferences)
{
    enter();
    struct Step
    {
        const char *what;
        std::function<void()> act;
        const char *writes;
    };
    // The steps build on each other, so their order matters: each expected text holds only what
    // differs from the state the previous steps left. A parameter whose value stays the same is
    // left out, as in "1: 8=112233", where pattern 2 is already set. A panel in no colour layer
    // gets pattern 0 and ffffff.
    const Step steps[] = {
        {"port colours",
         [&] {
             tool.setPortColours({{{0, false}, portA}, {{1, false}, portB}});
         },
         "1: 7=02 8=102030; 2: 7=02 8=102030; 3: 7=02 8=102030; 10: 7=06 8=405060"},
        {"identify a coloured panel", [&] { tool.identifyPanel(2); }, "2: 7=02 8=c0c0c0"},
        {"colour change skips the identified panel",
         [&] {
             // Port B keeps its colour, so panel 10 gets no write. Panel 2 takes the new colour
             // only when its identification ends, in the next step.
             tool.setPortColours({{{0, false}, portA2}, {{1, false}, portB}});
         },
         "1: 8=112233; 3: 8=112233"},
        {"the next identification returns it to its colour", [&] { tool.identifyPanel(10); },
         "2: 8=112233; 10: 7=06 8=c0c0c0"},
        {"the same identification again", [&] { tool.identifyPanel(10); }, ""},
        {"identify nothing", [&] { tool.identifyNode(0); }, "10: 8=405060"},
        {"an uncoloured node", [&] { tool.identifyNode(node(77)); }, "77: 7=02 8=c0c0c0"},
        {"it goes dark again", [&] { tool.identifyPanel(-1); }, "77: 7=00 8=ffffff"},
        {"a chain", [&] { tool.identifyChain(1); }, "1: 7=02 8=c0c0c0; 2: 7=02 8=c0c0c0; 3: 7=02 8=c0c0c0"},
        {"a panel id without a panel empties the layer", [&] { tool.identifyPanel(55); },
         "1: 8=112233; 2: 8=112233; 3: 8=112233"},
        {"panel codes along the chain", [&] { tool.setCodePanel(1); },
         "1: 23=000001 24=0001; 2: 24=0002; 3: 24=0003; 10: 23=000001"},
        {"string codes again", [&] { tool.setCodePanel(-1); },
         "1: 23=000101 24=0000; 2: 24=0000; 3: 24=0000; 10: 23=000201"},
        {"port colours off", [&] { tool.setPortColours({}); },
         "1: 7=00 8=ffffff; 2: 7=00 8=ffffff; 3: 7=00 8=ffffff; 10: 7=00 8=ffffff"},
    };
    // Taking the record after each step keeps a stray write from being counted in a later one.
    for (const Step &step : steps) {
        step.act();
        EXPECT_EQ(take(), step.writes) << step.what;
    }
}

TEST_F(HighlightToolTest, RefreshBlindModeAndLeavingTheMode)
{
    enter();
    tool.setPortColours({{{0, false}, portA}});
    tool.identifyPanel(2);
    // Panel codes replace the string codes, so parameter 23 goes off on panels 1 and 10 while
    // parameter 24 numbers the chain 1, 2, 3.
    tool.setCodePanel(1);
    take();

    // One batch a second with every layer.
    tool.refresh();
    // A refresh repeats values that did not change. Panel 10 is missing because it has no colour
    // and its string code is off.
    EXPECT_EQ(take(), "1: 7=02 8=102030 24=0001; 2: 7=02 8=c0c0c0 24=0002; 3: 7=02 8=102030 24=0003");

    // Blind: one batch with everything off (the identified, coloured panel too; the string codes
    // kept while panel codes show go off once more), layers kept.
    HighlightTool::blindModeAction->setChecked(true);
    EXPECT_EQ(take(),
              "1: 7=00 8=ffffff 23=000001 24=0000; 2: 7=00 8=ffffff 24=0000; 3: 7=00 8=ffffff 24=0000; "
              "10: 23=000001");
    EXPECT_EQ(tool.identifiedNodes().size(), 1u);
    EXPECT_EQ(tool.nodeColours().size(), 3u);
    // Blind mode is already on, so this must not write the off values again. The two layer changes
    // after it are kept for the moment the display is shown.
    tool.setBlindMode(true);
    tool.refresh();
    tool.identifyPanel(3);
    tool.setPortColours({{{0, false}, portA2}});
    EXPECT_EQ(take(), "");

    // Shown again: the current layers in one batch.
    HighlightTool::blindModeAction->setChecked(false);
    // Identification moved from panel 2 to panel 3 while blind: panel 2 comes back in the new port
    // colour and panel 3 in the identification colour.
    EXPECT_EQ(take(), "1: 7=02 8=112233 24=0001; 2: 7=02 8=112233 24=0002; 3: 7=02 8=c0c0c0 24=0003");

    // Leaving restores every touched panel in one batch and stops the refresh.
    modes.leaveMode();
    // Panel 10 is restored too, because it showed a string code when the mode was entered.
    EXPECT_EQ(take(),
              "1: 7=00 8=ffffff 23=000001 24=0000; 2: 7=00 8=ffffff 24=0000; "
              "3: 7=00 8=ffffff 24=0000; 10: 23=000001");
    tool.refresh();
    EXPECT_EQ(take(), "") << "inactive";
    EXPECT_TRUE(tool.nodeColours().empty());
    EXPECT_TRUE(tool.stringCodes().empty());
    EXPECT_FALSE(HighlightTool::blindModeAction->isChecked());
}

TEST_F(HighlightToolTest, FirstValueOfABatchWins)
{
    enter();
    {
        // While the lock is held the writes are collected. Node 5 is first given the
        // identification colour and then 7=00 8=ffffff for going dark; the batch sent at the end
        // of the scope keeps the first value, although the layer is empty by then.
        ScopeLock lock(tool);
        tool.identifyNode(node(5));
        tool.identifyNode(0);
        EXPECT_EQ(take(), "") << "held until the last release";
    }
    EXPECT_EQ(take(), "5: 7=02 8=c0c0c0");
}

TEST_F(HighlightToolTest, ACodeLengthChangeRewritesEveryCodeAndSwitchesLostCodesOff)
{
    // Eight more single strings: codes 1 to 10 with one digit up to 9.
    tool.applyPanelChanges(project.addString(20, 1, 2));
    // Each card has link numbers of its own, so none is cabled to another and each forms a string.
    // With panels 1, 10 and 20 that makes nine strings, and one digit is enough.
    for (quint32 id = 21; id <= 26; ++id)
        tool.applyPanelChanges(project.add({{id, node(id), panelKey, link(100 * id), link(100 * id + 1), {2, 0}}}));
    enter();
    ASSERT_EQ(project.topology.stringCodeLength(), 1u);
    ASSERT_EQ(tool.stringCodes().size(), 9u);

    // Card 30 is cabled in front of card 26, whose string loses its code; two more strings make
    // the highest code 11.
    tool.applyPanelChanges(project.add({{30, node(30), panelKey, link(3000), link(2600), {2, 0}},
                                        {31, node(31), panelKey, link(3100), link(3101), {2, 0}},
                                        {32, node(32), panelKey, link(3200), link(3201), {2, 0}}}));
    QCoreApplication::processEvents();
    tool.updateStringCodes(false);
    ASSERT_EQ(project.topology.stringCodeLength(), 2u);
    // Three cases are picked out: card 26 lost its code and gets code 0, card 1 keeps code 1 but
    // is rewritten for the new digit count, and card 30 gets code 10 (000a in hex).
    const std::string writes = take();
    EXPECT_NE(writes.find("26: 23=000002"), std::string::npos) << writes;
    EXPECT_NE(writes.find("1: 23=000102"), std::string::npos) << writes;
    EXPECT_NE(writes.find("30: 23=000a02"), std::string::npos) << writes;
    EXPECT_EQ(tool.stringCodes().count(node(26)), 0u);
    modes.leaveMode();
    EXPECT_EQ(take().find("26:"), std::string::npos) << "nothing left to restore on card 26";
}

TEST(HighlightPatternTest, FirmwareVersionChoosesThePattern)
{
    struct Row
    {
        SoftwareVersion firmware;
        bool pattern6;
    };
    // In these rows the pattern is taken from 2.1.0 on. Within 2.1.0 the fourth byte matters when
    // its top bit is set: 0x85 and 0xC7 are refused and 0x86 is accepted, while 0x05 and 0x47,
    // without that bit, are accepted. In 2.1.1 and 2.2.0 a set top bit no longer refuses it.
    const Row rows[] = {
        {{2, 1, 0, 0x85}, false}, {{2, 1, 0, 0x86}, true}, {{2, 1, 0, 0xC7}, false}, {{2, 1, 0, 0x47}, true},
        {{2, 1, 0, 0x05}, true},  {{2, 1, 0, 0}, true},    {{2, 1, 1, 0xC0}, true},  {{3, 0, 0, 0}, true},
        {{2, 2, 0, 0xC1}, true},  {{2, 0, 9, 0}, false},   {{1, 9, 9, 0}, false},    {{0, 0, 0, 0}, false},
    };
    for (const Row &row : rows) {
        PanelVersionInfo version;
        version.firmware = row.firmware;
        EXPECT_EQ(HighlightTool::takesNewPattern(version), row.pattern6) << row.firmware.toString(true).toStdString();
    }
}

TEST_F(HighlightToolTest, PatternOfAddedPanelsAndRemovedPanelsForgotten)
{
    // The pattern is noted when panels are added, before the mode is entered.
    EXPECT_EQ(tool.newPatternNodes(), std::set<quint64>{node(10)});
    enter();
    tool.identifyNode(node(10));
    EXPECT_EQ(take(), "10: 7=06 8=c0c0c0");
    Archive::ArrayChange<Panel> removal;
    removal.removed.push_back(project.panels[10]);
    tool.applyPanelChanges(removal);
    EXPECT_TRUE(tool.newPatternNodes().empty());
    EXPECT_TRUE(tool.identifiedNodes().empty());
    EXPECT_EQ(tool.stringCodes().count(node(10)), 0u);
    EXPECT_EQ(take(), "") << "panel changes write nothing";
    tool.identifyNode(node(10));
    // With the panel gone its node falls back to pattern 2. The colour is written again although
    // it was the last one sent, so the remembered values of the node were dropped as well.
    EXPECT_EQ(take(), "10: 7=02 8=c0c0c0");
}

// Colour assignment

class HighlightColoursTest : public HighlightToolTest
{
protected:
    HighlightColoursTest()
    {
        // Three more strings on output 3.
        for (quint32 id : {40u, 41u, 42u})
            tool.applyPanelChanges(project.add({{id, node(id), panelKey, link(100 * id), link(100 * id + 1), {3, 0}}}));
        auto tracker = std::make_unique<FixtureUsageTracker>();
        trackerObject = tracker.get();
        // Stored under the id of fixtureUsageTrackerRef, because associate() edits the tracker
        // through that reference.
        project.database.add(USAGE_TRACKER_ARRAY_ID, std::move(tracker), fixtureUsageTrackerRef.objectId);
    }

    // Associates the node with a new fixture of a template of that key.
    void associate(quint64 address, const FixTemplateKey &key, bool withFixture = true)
    {
        // One number serves as the id of both the fixture and its template. They live in different
        // arrays, so they do not collide.
        const quint32 fixtureId = nextFixture++;
        auto fixtureTemplate = makeTemplate(key, FixtureClass::Fixture);
        const quint32 templateId = fixtureId;
        project.database.add(FIXTURE_TEMPLATE_ARRAY_ID, fixtureTemplate->clone(), templateId);
        // Without the fixture the tracker still names its id, which gives a node associated with
        // something that does not exist.
        if (withFixture)
            project.database.add(FIXTURE_ARRAY_ID, std::make_unique<Fixture>(templateId), fixtureId);
        Archive::EditTransaction transaction(project.database.id());
        Archive::ObjectPtr held = Archive::editObject(fixtureUsageTrackerRef);
        held.as<FixtureUsageTracker>()->moveFixtureNode(fixtureId, 0, address);
        transaction.commit();
    }

    // Lists the coloured nodes as "panel:#rrggbb", or "panel.sub:#rrggbb" when the low 16 bits of
    // the address are not zero. Bits 16 to 31 give the panel number, so node(60, 129) reads
    // 60.129.
    std::string hues() const
    {
        QStringList texts;
        for (const auto &[address, colour] : tool.nodeColours())
            texts << ((address & 0xFFFF)
                          ? QStringLiteral("%1.%2:%3").arg((address >> 16) & 0xFFFF).arg(address & 0xFFFF)
                          : QStringLiteral("%1:%2").arg((address >> 16) & 0xFFFF))
                         .arg(colour.name());
        return texts.join(' ').toStdString();
    }

    FixtureUsageTracker *trackerObject = nullptr;
    quint32 nextFixture = 1;
};

TEST_F(HighlightColoursTest, ChainsOfAPortKeepTheirHues)
{
    enter();
    tool.showPortChains({3, false}, false);
    // Three chains share the colour circle evenly: hues 0, 120 and 240 degrees.
    EXPECT_EQ(hues(), "40:#ff0000 41:#00ff00 42:#0000ff");
    EXPECT_EQ(tool.colourForPanel(41).name().toStdString(), "#00ff00");
    EXPECT_EQ(tool.colourForPanel(1).name().toStdString(), "#ff0000") << "no port colours: red";

    // The middle chain is associated meanwhile: returning keeps red and blue.
    associate(node(41), panelKey);
    take();
    tool.showPortChains({3, false}, false);
    EXPECT_EQ(hues(), "40:#ff0000 42:#0000ff");
    // The association alone left card 41 lit; it goes dark when the port is shown again.
    EXPECT_EQ(take(), "41: 7=00 8=ffffff");

    // The other include flag reassigns from hue 0.
    tool.showPortChains({3, false}, true);
    // Two chains are left to share the circle, so the second gets 180 degrees.
    EXPECT_EQ(hues(), "40:#ff0000 42:#00ffff");
}

TEST_F(HighlightColoursTest, ForgottenChainsGetFreshHues)
{
    // The mode is not entered here: the colour layers are filled even while the tool is inactive.
    tool.showPortChains({3, false}, false);
    EXPECT_EQ(tool.chainColours().size(), 3u);
    associate(node(41), panelKey);
    tool.forgetPortChains();
    EXPECT_TRUE(tool.chainColours().empty());
    // The same port again assigns from hue 0 over the strings left, where keeping would prune.
    tool.showPortChains({3, false}, false);
    EXPECT_EQ(hues(), "40:#ff0000 42:#00ffff");
}

TEST_F(HighlightColoursTest, AFixtureOrTemplateThatIsGoneCountsAsNotAssociated)
{
    associate(node(40), panelKey, false);
    // The fixture exists, but its template key is not that of the panel at node 41.
    associate(node(41), otherKey);
    tool.showPortChains({3, false}, false);
    EXPECT_EQ(hues(), "40:#ff0000 41:#00ff00 42:#0000ff") << "a missing fixture and a wrong type stay coloured";
}

TEST_F(HighlightColoursTest, GradientAlongAChain)
{
    tool.applyPanelChanges(project.addString(50, 4, 4));
    // The second card is associated: it is left out and takes no step.
    associate(node(51), panelKey);
    tool.addChain(50, QColor::fromHsvF(0.5, 1.0, 1.0));
    std::vector<double> values;
    for (quint64 card : {50, 52, 53})
        values.push_back(tool.nodeColours().at(node(card)).valueF());
    EXPECT_EQ(tool.nodeColours().count(node(51)), 0u);
    // Three cards remain, so the brightness falls from 1.0 to 0.4 in two steps of 0.3. Had card 51
    // been counted, the steps would be 0.2. The comparison allows a small difference because
    // QColor stores its components as 16-bit integers.
    EXPECT_NEAR(values[0], 1.0, 1e-3);
    EXPECT_NEAR(values[1], 0.7, 1e-3);
    EXPECT_NEAR(values[2], 0.4, 1e-3);
    EXPECT_NEAR(tool.nodeColours().at(node(50)).hsvHueF(), 0.5, 1e-3);
    // A chain of one at full brightness, added beside what is shown.
    tool.addChain(10, QColor(Qt::blue));
    EXPECT_NEAR(tool.nodeColours().at(node(10)).valueF(), 1.0, 1e-3);
    // The three cards of the gradient and panel 10.
    EXPECT_EQ(tool.nodeColours().size(), 4u);
}

TEST_F(HighlightColoursTest, PortColoursAndColourForPanel)
{
    tool.setPortColours({{{0, false}, portA}, {{3, false}, portB}});
    EXPECT_EQ(tool.colourForPanel(2), portA);
    EXPECT_EQ(tool.colourForPanel(41), portB);
    // Panel 10 is on output 1, which was given no colour, so the answer is the red default. The
    // six coloured nodes are the three cards of output 0 and the three of output 3.
    EXPECT_EQ(tool.colourForPanel(10), QColor(Qt::red));
    EXPECT_EQ(tool.nodeColours().size(), 6u);
}

TEST_F(HighlightColoursTest, SubDevicesKeepTheirHueSlots)
{
    // A root node whose template lists four sub-devices, of which the first and third are present.
    tool.applyPanelChanges(project.add({{60, node(60), rootKey, link(6000), link(6001), {5, 0}},
                                        {61, node(60, 1), subKey, 0, 0, {5, 0}},
                                        {63, node(60, 129), subKey, 0, 0, {5, 0}}}));
    // Checks first that the topology finds the sub-device under its root; the colours below depend
    // on it.
    ASSERT_EQ(project.topology.subDevicePanelId(60, 0, 4), 61u);
    tool.showSubDevices(60);
    // Four slots are 90 degrees apart, and an absent sub-device keeps its slot: the third one gets
    // 180 degrees, not the 120 it would have if three shared the circle.
    EXPECT_EQ(hues(), "60.1:#ff0000 60.129:#00ffff");
    tool.showSubFixturePanels(60);
    EXPECT_EQ(hues(), "60:#ff0000");
    // An unknown panel shows nothing.
    tool.showSubDevices(99);
    EXPECT_EQ(hues(), "");

    // Forgetting empties a level's table until it is shown again.
    tool.showSubDevices(60);
    EXPECT_EQ(tool.subDeviceColours().size(), 2u);
    tool.forgetSubDevices();
    EXPECT_TRUE(tool.subDeviceColours().empty());
    tool.showSubDevices(60);
    EXPECT_EQ(hues(), "60.1:#ff0000 60.129:#00ffff");
    // The sub-fixture table is separate: forgetting the sub-devices left its entry in place.
    EXPECT_EQ(tool.subFixtureColours().size(), 1u);
    tool.forgetSubFixturePanels();
    EXPECT_TRUE(tool.subFixtureColours().empty());
}

} // namespace
} // namespace wall_test
