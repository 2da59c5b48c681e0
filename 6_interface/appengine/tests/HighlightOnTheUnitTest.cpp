// The highlight tool through the real panel controller on a simulated panel network (veth pairs in
// network namespaces, simulated receiver cards): the frames on the wire, one refresh batch per
// second, and no change of the project's panels or fixtures by the highlight writes.

#include "appengine/selection/SelectionManager.h"
#include "appengine/wall/HighlightTool.h"
#include "appengine/wall/PanelOsdController.h"
#include "mirel/PanelParameterHooks.h"

#include "panel_comms/tests/PanelTestSystem.h"

#include "topology/PanelTopology.h"

#include "command_helpers/ProjectTemplates.h"

#include "archive/ConstArrayIterator.h"
#include "archive/ObjectIterator.h"

#include <QAction>
#include <QState>
#include <QStateMachine>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace panel_test {
namespace {

const FixTemplateKey PanelKey(0x01, 0x01, 0x0ca1);

// The unit's application object: the writes go to the panel controller.
class ControllerApp : public PanelParameterHooks
{
public:
    explicit ControllerApp(PanelController &controller) : m_controller(controller)
    {
        PanelParameterHooks::install(this);
    }
    ~ControllerApp() override { PanelParameterHooks::install(nullptr); }
    void writePanelParameterLists(const ParameterWriteList &writes, bool checkValid) override
    {
        m_controller.writeParameterList(writes, checkValid);
    }

private:
    PanelController &m_controller;
};

// The PIDs of a parameter write frame: items of id (2 bytes), instance, size and value from byte 8.
std::map<quint16, QByteArray> writtenParameters(const SentFrame &frame)
{
    std::map<quint16, QByteArray> items;
    const int count = quint8(frame.payload[7]);
    int at = 8;
    for (int i = 0; i < count && at + 4 <= frame.payload.size(); ++i) {
        const quint16 id = quint16(quint8(frame.payload[at]) << 8 | quint8(frame.payload[at + 1]));
        const int size = quint8(frame.payload[at + 3]);
        items[id] = frame.payload.mid(at + 4, size);
        at += 4 + size;
    }
    return items;
}

class HighlightOnTheUnit : public PanelSystem
{ };

TEST_F(HighlightOnTheUnit, OneBatchASecondReachesTheCardsAndNothingReachesTheProject)
{
    const quint32 flags = Parameter::Cacheable | Parameter::Persistent;
    const Archive::ObjectId type = project_->addTemplate(
        PanelKey, FixtureClass::Fixture,
        {definition(7, 1, Parameter::Access::ReadWrite, flags), definition(8, 3, Parameter::Access::ReadWrite, flags),
         definition(23, 3, Parameter::Access::ReadWrite, flags), definition(24, 2, Parameter::Access::ReadWrite, flags),
         definition(25, 1, Parameter::Access::ReadWrite)});
    const Archive::ObjectId fixtureId = project_->addFixture(type, nodeOf(1).value);
    ASSERT_NO_FATAL_FAILURE(startWall({testCard(1, 4, 0, PanelKey), testCard(2, 4, 1, PanelKey)}));
    ASSERT_TRUE(waitForPanels(2));
    network_->pump(300);

    // The interface side finds the panel types where the controller does.
    setLibraryTemplateLookup(project_->lookup());
    struct LookupReset
    {
        ~LookupReset() { setLibraryTemplateLookup(nullptr); }
    } lookupReset;
    PanelTopology topology;
    Archive::ArrayChange<Panel> panels;
    Archive::ObjectIterator<Panel> it(Archive::ConstArrayIterator::committed(PANEL_ARRAY_ID));
    while (it.next())
        panels.added.push_back(it.shared());
    topology.applyPanelChanges(panels);

    ControllerApp app(*controller_);
    SelectionManager selection({{PANEL_ARRAY_ID, 2048}});
    PanelOsdController osd(&selection);
    QStateMachine machine;
    auto *idle = new QState(&machine);
    auto *mode = new QState(QState::ParallelStates, &machine);
    QAction enter;
    idle->addTransition(&enter, &QAction::triggered, mode);
    machine.setInitialState(idle);
    HighlightTool tool(mode, &osd, &topology);
    machine.start();
    network_->pump(50);
    enter.trigger();
    network_->pump(50);
    ASSERT_TRUE(tool.isActive());
    tool.setPortColours({{{-1, 0}, QColor(0x10, 0x20, 0x30)}});
    network_->pump(300);
    ASSERT_EQ(tool.nodeColours().size(), 2u);
    ASSERT_EQ(tool.stringCodes().size(), 2u);

    // The project as it stands with the highlight shown.
    std::map<quint32, const void *> before;
    Archive::ObjectIterator<Panel> shown(Archive::ConstArrayIterator::committed(PANEL_ARRAY_ID));
    while (shown.next())
        before[shown.id()] = shown.object();
    const Archive::ConstObjectPtr fixtureBefore = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId);

    network_->frames().clear();
    network_->pump(3200);
    std::map<quint8, int> refreshes;
    for (const SentFrame &frame : network_->frames()) {
        if (!isParameterFrame(frame, 2))
            continue;
        const auto items = writtenParameters(frame);
        EXPECT_EQ(items.count(7), 1u);
        if (items.count(7)) {
            EXPECT_EQ(items.at(7).toHex().toStdString(), "02");
        }
        if (items.count(8)) {
            EXPECT_EQ(items.at(8).toHex().toStdString(), "102030");
        }
        EXPECT_EQ(items.count(23), 1u) << "each card is its own string with its code";
        ++refreshes[quint8(frame.destination[5])];
    }
    ASSERT_EQ(refreshes.size(), 2u);
    for (const auto &[card, count] : refreshes)
        EXPECT_TRUE(count >= 3 && count <= 4) << "card " << int(card) << ": " << count << " in 3.2 s";

    // Neither the written values nor a stored fixture value changed the project.
    Archive::ObjectIterator<Panel> after(Archive::ConstArrayIterator::committed(PANEL_ARRAY_ID));
    while (after.next())
        EXPECT_EQ(before[after.id()], after.object()) << "panel " << after.id();
    EXPECT_EQ(Archive::getObject(FIXTURE_ARRAY_ID, fixtureId).get(), fixtureBefore.get());

    // Leaving the mode switches everything off in one write per card.
    network_->frames().clear();
    machine.stop();
    tool.clear();
    network_->pump(300);
    int offs = 0;
    for (const SentFrame &frame : network_->frames()) {
        if (!isParameterFrame(frame, 2))
            continue;
        const auto items = writtenParameters(frame);
        if (items.count(7) && items.at(7).toHex() == "00" && items.count(8) && items.at(8).toHex() == "ffffff")
            ++offs;
    }
    EXPECT_EQ(offs, 2);
}

} // namespace
} // namespace panel_test
