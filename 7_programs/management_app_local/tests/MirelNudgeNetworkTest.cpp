// A seam nudge of the Mirel mode tool end to end: the tool asks the application's hooks, the
// application's seam engine writes the selected seam's parameter through the panel controller,
// and the simulated receiver card keeps the new value. Needs root (a network namespace with veth
// pairs).
#include "management_app_local/tests/LocalTestSupport.h"

#include "main/CanvasMirelTool.h"
#include "widgets/canvas/MirelModeTool.h"
#include "widgets/canvas/MirelToolHooks.h"

#include "mirel/tests/MirelNetworkProject.h"
#include "testing/Bytes.h"

#include <QAction>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

using namespace mirel_test;
using panel_test::nodeOf;

const FixTemplateKey NudgedPanelKey(0x02, 0x01, 0x0ca2);
constexpr quint16 Columns = 2;
constexpr quint16 Rows = 1;
// Seam luminance: horizontal seams 512 (instances 0..3), vertical ones 513 (instances 0..2).
constexpr quint16 HorizontalLuminance = 512;
constexpr quint16 VerticalLuminance = 513;
const QByteArray Untouched = QByteArray::fromHex("0101");

std::vector<Parameter> luminanceDefinitions()
{
    std::vector<Parameter> definitions;
    const auto add = [&](quint16 id, int instances) {
        for (int instance = 0; instance < instances; ++instance)
            definitions.push_back(Parameter::define(PID(id, quint16(instance)), 2, Parameter::Access::ReadWrite,
                                                    Parameter::Type::SignedInt, Parameter::Unit::Dimensionless,
                                                    Parameter::Cacheable, Parameter::Scope::All));
    };
    add(HorizontalLuminance, Columns * (Rows + 1));
    add(VerticalLuminance, (Columns + 1) * Rows);
    return definitions;
}

class MirelNudgeNetwork : public ::testing::Test, protected MirelNetworkProject
{
protected:
    void SetUp() override
    {
        SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
        launched();
        ASSERT_NO_FATAL_FAILURE(create(1, NudgedPanelKey, luminanceDefinitions(), Columns, Rows));
        fixture = addFixture({type, QPointF(0, 0), 0.0, 0, nodeOf(1).value, false});
        SimulatedCard card = panel_test::testCard(1, 4, 0, NudgedPanelKey);
        addSeamRegisters(card, 0, Columns, Rows);
        for (int instance = 0; instance < Columns * (Rows + 1); ++instance)
            card.parameters[0][{HorizontalLuminance, quint8(instance)}] = Untouched;
        for (int instance = 0; instance < (Columns + 1) * Rows; ++instance)
            card.parameters[0][{VerticalLuminance, quint8(instance)}] = Untouched;
        ASSERT_NO_FATAL_FAILURE(start({card}, 1));
        // The application's own hooks over this project's seam engine.
        std::swap(app().engine().mirelInterface, mirel);
        swapped = true;
        previousHooks = MirelToolHooks::install(std::make_unique<CanvasMirelHooks>(app()));
    }
    void TearDown() override
    {
        if (previousHooks)
            MirelToolHooks::install(std::move(previousHooks));
        if (swapped)
            std::swap(app().engine().mirelInterface, mirel);
        tearDown();
        // Back to the application object's own panel parameter hooks.
        PanelParameterHooks::install(&app());
    }

    quint32 fixture = 0;
    bool swapped = false;
    std::unique_ptr<MirelToolHooks> previousHooks;
};

TEST_F(MirelNudgeNetwork, ASeamNudgeReachesTheCardAsTheSeamLuminanceWrite)
{
    // In a 2 x 1 grid the inner vertical seam (column 1, row 0) has the local number 1 and the
    // parameter instance 1.
    select(fixture, {qint32(fixture) * 1024 + 1});

    MirelModeTool tool(nullptr);
    const bool seamCorrection = MirelModeTool::seamCorrectionAction->isChecked();
    MirelModeTool::seamCorrectionAction->setChecked(true);
    // One coarse step is 50.
    tool.nudgeAdjustment(Zentavo::MirelAdjustmentType::SeamLuminance, 1);
    MirelModeTool::seamCorrectionAction->setChecked(seamCorrection);

    ASSERT_TRUE(network->waitUntil([&] { return reg(0, VerticalLuminance, 1) != Untouched; }, 10000));
    EXPECT_EQ(reg(0, VerticalLuminance, 1).toHex(), QByteArray("0032"));
    // Nothing else of the card was written.
    network->pump(200);
    for (quint8 instance : {0, 2})
        EXPECT_EQ(reg(0, VerticalLuminance, instance), Untouched) << int(instance);
    for (quint8 instance = 0; instance < Columns * (Rows + 1); ++instance)
        EXPECT_EQ(reg(0, HorizontalLuminance, instance), Untouched) << int(instance);
}

} // namespace
