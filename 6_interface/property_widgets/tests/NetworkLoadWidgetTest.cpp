// The load gauge painted over a fake output model and the real platform definitions: bar fills
// and colours, the rows of untrunked, paired and trunked platforms, the tool tips and the sizes.

#include "property_widgets/NetworkLoadWidget.h"
#include "property_widgets/tests/FakePropertyModel.h"

#include "platform_definitions/DunloPlatformDefinition.h"
#include "platform_definitions/OrlenPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "property_models/OutputPropertyModel.h"
#include "testing/Grabs.h"
#include "testing/PaintCounter.h"
#include "zentavo_objects/IconFiles.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

using panel_testing::FakePropertyModel;
using Flags = AbstractPropertyModel::Flags;

// Compared with grabbed pixels for exact equality, so blended pixels at the edges of a bar or
// letter count for none of these colours.
const QColor green(0x00, 0xC0, 0x00);
const QColor red(0xE1, 0x1D, 0x25);
const QColor trough(0x12, 0x12, 0x12);
const QColor dim(0x40, 0x40, 0x40);

// The first property id of each family; adding a port or trunk number gives the id of that one
// property, as in load + 3 for port 3.
constexpr int inUse = OutputPropertyModel::OutputInUseFamily;
constexpr int load = OutputPropertyModel::OutputLoadFamily;
constexpr int trunkMode = OutputPropertyModel::TrunkDistributionFamily;

// Joins a platform definition, a fake model and the widget. Tests change the model through
// setLoops and portLoad, which announce to the widget, and then read the result from a grabbed
// image or from the size hints. The model is filled before setModel, so the widget never binds to
// a half-filled one.
struct Gauge
{
    explicit Gauge(std::shared_ptr<const PlatformDefinition> platform, bool systemRow = false)
        : definition(std::move(platform))
    {
        // Without a definition both counts are 0, so the model agrees with a gauge that has no
        // port rows.
        model.values[OutputPropertyModel::OutputCount] = definition ? definition->outputCount() : 0u;
        model.values[OutputPropertyModel::TrunkCount] = definition ? definition->trunkCount() : 0u;
        model.values[OutputPropertyModel::RedundantNetworkLoops] = 0u;
        model.values[OutputPropertyModel::EnabledRedundantLoopCount] = 0u;
        // The system row is controlled by this flag alone: visible gives the row, empty flags
        // remove it.
        model.flagValues[OutputPropertyModel::TotalNetworkLoad] =
            systemRow ? Flags(AbstractPropertyModel::Visible) : Flags();
        for (int port = 0; port < 64; ++port)
            model.flagValues[load + port] = Flags(AbstractPropertyModel::Visible);
        widget.setPlatformDefinition(definition);
        widget.setModel(&model);
        // At least 10 pixels high, because a gauge without rows may hint at no height, and there
        // would be nothing to grab.
        widget.resize(500, std::max(widget.sizeHint().height(), 10));
    }
    void setLoops(quint32 mask, quint32 count)
    {
        // The count is stored silently and only the mask is announced, so when the widget reacts
        // it finds both already in agreement. The new row count then needs a new height.
        model.values[OutputPropertyModel::EnabledRedundantLoopCount] = count;
        model.announce(OutputPropertyModel::RedundantNetworkLoops, mask);
        widget.resize(500, std::max(widget.sizeHint().height(), 10));
    }
    void portLoad(int port, double fraction, bool used = true, bool overloaded = false)
    {
        // Use and flags are written first and the load is announced last, so the one notice finds
        // the complete state of the port.
        model.values[inUse + port] = used;
        model.flagValues[load + port] = overloaded
            ? Flags(AbstractPropertyModel::Visible | AbstractPropertyModel::Indicator2)
            : Flags(AbstractPropertyModel::Visible);
        model.announce(load + port, fraction);
    }
    QImage grab() { return Grabs::image(widget.grab()); }

    std::shared_ptr<const PlatformDefinition> definition;
    FakePropertyModel model;
    // Declared after the model and so destroyed before it; the widget never holds a model that is
    // gone.
    NetworkLoadWidget widget;
};

// Counts exact matches on line y from the column "from" up to but not including "to"; a negative
// "to" stands for the full image width.
int countColour(const QImage &image, int y, const QColor &colour, int from = 0, int to = -1)
{
    if (to < 0)
        to = image.width();
    int count = 0;
    for (int x = from; x < to; ++x)
        count += image.pixelColor(x, y) == colour ? 1 : 0;
    return count;
}

int margin()
{
    return int(dpiScaled(7));
}

// The middle line of the horizontal bar of the first row (no system row).
int firstBarLine()
{
    // At a scale of 1 this is 7 + 20 / 2 = 17: the top margin plus half the height of the bar.
    return int(dpiScaled(7) + dpiScaled(20) / 2);
}

TEST(NetworkLoadGauge, BarFillFollowsFractionAndOverload)
{
    struct Case
    {
        const char *name;
        double fraction;
        bool used;
        bool overloaded;
        bool expectGreen;
        bool expectRed;
    };
    // The red bar comes from the overload flag, not from a high fraction, and a port not in use
    // stays empty even at 0.7.
    const Case cases[] = {
        {"half", 0.5, true, false, true, false},  {"overloaded", 0.9, true, true, false, true},
        {"zero", 0.0, true, false, false, false}, {"not-in-use", 0.7, false, false, false, false},
        {"tiny", 1e-6, true, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Gauge gauge(std::make_shared<OrlenPlatformDefinition>());
        gauge.portLoad(0, c.fraction, c.used, c.overloaded);
        const QImage image = gauge.grab();
        const int y = firstBarLine();
        const int greens = countColour(image, y, green);
        const int reds = countColour(image, y, red);
        const int troughs = countColour(image, y, trough);
        EXPECT_EQ(greens > 0, c.expectGreen)
            << Grabs::keep(image, QStringLiteral("gauge-%1").arg(c.name)).toStdString();
        EXPECT_EQ(reds > 0, c.expectRed);
        if (QString(c.name) == "half") {
            // The inner bar is the trough less 2 pixels each side; half of it is green.
            const int inner = greens + troughs - 4;
            // For a bar 204 pixels wide, green and trough together count 204, the inner part is
            // 200, and half load must paint 100 of them, give or take one for rounding.
            EXPECT_NEAR(greens, inner / 2.0, 1.0);
        }
        if (QString(c.name) == "tiny") {
            // A millionth of the bar is far less than a pixel, yet any load above zero must stay
            // visible, so at least one pixel is painted.
            EXPECT_GE(greens, 1);
        }
    }
}

TEST(NetworkLoadGauge, UntrunkedRowsAndLoopsChangeTheHeight)
{
    Gauge gauge(std::make_shared<OrlenPlatformDefinition>());
    const double row = dpiScaled(34);
    const double spacing = dpiScaled(4);
    // Eight rows have seven gaps: at a scale of 1 that is 8 * 34 + 7 * 4 = 300.
    EXPECT_EQ(gauge.widget.minimumSizeHint().height(), int(8 * row + 7 * spacing));
    EXPECT_EQ(gauge.widget.sizeHint(), gauge.widget.minimumSizeHint());
    gauge.setLoops(0x1, 1);
    // One enabled loop joins two outputs in a single row, which leaves 7 * 34 + 6 * 4 = 262.
    EXPECT_EQ(gauge.widget.minimumSizeHint().height(), int(7 * row + 6 * spacing));
    gauge.model.announceFlags(OutputPropertyModel::TotalNetworkLoad, Flags(AbstractPropertyModel::Visible));
    // The system row adds its own height and one gap, 262 + 34 + 4 = 300 at a scale of 1.
    EXPECT_EQ(gauge.widget.minimumSizeHint().height(), int(7 * row + 6 * spacing + row + spacing));
    // The fixed part of the width is never scaled.
    const double labelWidth = gauge.widget.minimumSizeHint().width() - 200 - 3 * dpiScaled(7);
    QFont names = gauge.widget.font();
    names.setPointSizeF(names.pointSizeF() * 2);
    // What remains of the width is the label, and it must hold the widest pair text in the doubled
    // font. The added 1 makes up for the fraction lost in the whole-number size hint.
    EXPECT_GE(labelWidth + 1, QFontMetricsF(names).horizontalAdvance(QStringLiteral("1&1")));
}

TEST(NetworkLoadGauge, PairLabelLightsTheEndInUse)
{
    Gauge gauge(std::make_shared<OrlenPlatformDefinition>());
    // Mask 0x1 pairs the first two ports in one row, so the label has one end in use and one idle.
    gauge.setLoops(0x1, 1);
    gauge.portLoad(0, 0.3, true);
    gauge.portLoad(1, 0.0, false);
    const QImage image = gauge.grab();
    const QColor lit = gauge.widget.palette().color(QPalette::WindowText);
    const int rowHeight = int(dpiScaled(34));
    int litPixels = 0;
    int dimPixels = 0;
    // Text is antialiased and its exact place depends on the font, so the whole label area of the
    // row is searched for pixels of each colour, leaving out the outermost lines.
    for (int y = 1; y < rowHeight - 1; ++y) {
        litPixels += countColour(image, y, lit, margin(), margin() + 60);
        dimPixels += countColour(image, y, dim, margin(), margin() + 60);
    }
    auto kept = [&] { return Grabs::keep(image, "gauge-pair").toStdString(); };
    EXPECT_GT(litPixels, 0) << kept();
    EXPECT_GT(dimPixels, 0) << kept();
    // The pair row shows the load of its first port.
    EXPECT_GT(countColour(image, firstBarLine(), green), 0) << kept();
}

TEST(NetworkLoadGauge, OneOutputPlatformHasOneRowAndNoSystemRow)
{
    Gauge gauge(std::make_shared<DunloPlatformDefinition>());
    // One row has no gap: n rows take n * 34 + (n - 1) * 4, which is 34 for n = 1 at a scale of 1.
    EXPECT_EQ(gauge.widget.minimumSizeHint().height(), int(dpiScaled(34)));
}

TEST(NetworkLoadGauge, NoSizeBeforeAModelAndNoRowsWithoutDefinition)
{
    NetworkLoadWidget unbound;
    unbound.setPlatformDefinition(std::make_shared<OrlenPlatformDefinition>());
    // The definition alone is not enough for a size; the widget reports an empty one until it has
    // a model.
    EXPECT_EQ(unbound.minimumSizeHint(), QSize(0, 0));

    Gauge gauge(nullptr, true);
    gauge.portLoad(0, 0.5);
    gauge.model.announce(OutputPropertyModel::TotalNetworkLoad, 0.5);
    // Taller than the single row, so that a wrongly painted second row would land inside the
    // image.
    gauge.widget.resize(500, 100);
    const QImage image = gauge.grab();
    // Only the system row: its bar is green, nothing below it.
    EXPECT_GT(countColour(image, firstBarLine(), green), 0) << Grabs::keep(image, "gauge-nodef").toStdString();
    // The middle line of the bar a second row would have: 34 + 4 + 7 + 10 = 55 at a scale of 1.
    // Even an idle bar would paint its trough there.
    const int below = int(dpiScaled(34) + dpiScaled(4) + dpiScaled(7) + dpiScaled(10));
    EXPECT_EQ(countColour(image, below, trough), 0) << Grabs::keep(image, "gauge-nodef").toStdString();
}

TEST(NetworkLoadGauge, TrunkRowsShowPortBarsOrOneTrunkBar)
{
    Gauge gauge(std::make_shared<VarroPlatformDefinition>());
    // The mode is set for each trunk separately, so both ways of drawing are checked in one image:
    // trunk 0 with one bar, trunk 1 with a bar for each port.
    gauge.model.values[trunkMode + 0] = true;
    gauge.model.values[trunkMode + 1] = false;
    const auto direct = gauge.definition->trunkPorts(OutputPortKind::TrunkDirectPort, 0);
    ASSERT_TRUE(direct && !direct->empty());
    gauge.portLoad(int(direct->front()), 0.5);
    const auto trunkB = gauge.definition->trunkPorts(OutputPortKind::TrunkOutput, 1);
    ASSERT_TRUE(trunkB && trunkB->size() == 10);
    // Full load makes each vertical bar green over its height, so the sampled line does not have
    // to match a fill level.
    for (quint32 port : *trunkB)
        gauge.portLoad(int(port), 1.0);
    gauge.widget.resize(500, gauge.widget.sizeHint().height());
    const QImage image = gauge.grab();
    auto kept = [&] { return Grabs::keep(image, "gauge-trunks").toStdString(); };
    const double lineHeight = QFontMetricsF(gauge.widget.font()).height();
    const double rowHeight = lineHeight + dpiScaled(56);
    // Trunk A: one centred horizontal bar, half green.
    const int centre = int(rowHeight / 2);
    EXPECT_GT(countColour(image, centre, green), 100) << kept();
    // Trunk B: ten separate vertical bars full of green.
    const int barLine = int(rowHeight + dpiScaled(4) + dpiScaled(7) + dpiScaled(21));
    int runs = 0;
    bool inRun = false;
    for (int x = 0; x < image.width(); ++x) {
        const bool isGreen = image.pixelColor(x, barLine) == green;
        // Counts only the step from another colour to green, so a bar counts once however wide it
        // is: green, green, other, green gives 2.
        runs += isGreen && !inRun ? 1 : 0;
        inRun = isGreen;
    }
    EXPECT_EQ(runs, 10) << kept();
}

TEST(NetworkLoadGauge, TrunkedSizeHints)
{
    Gauge varro(std::make_shared<VarroPlatformDefinition>(), true);
    Gauge orlen(std::make_shared<OrlenPlatformDefinition>());
    const double lineHeight = QFontMetricsF(varro.widget.font()).height();
    const double spacing = dpiScaled(4);
    EXPECT_EQ(varro.widget.minimumSizeHint().height(),
              int(4 * (dpiScaled(56) + lineHeight) + 3 * spacing + dpiScaled(34) + spacing));
    // Ten bars of 16 with nine gaps of 4 instead of the fixed 200.
    const double trunked = 10 * dpiScaled(16) + 9 * spacing;
    // Ten bars take 10 * 16 + 9 * 4 = 196 at a scale of 1, so the trunked gauge is 4 narrower than
    // one with the fixed 200; label and margins cancel out in the subtraction.
    EXPECT_NEAR(orlen.widget.minimumSizeHint().width() - varro.widget.minimumSizeHint().width(), 200 - trunked, 1.0);
    varro.setLoops(0x1, 1);
    // The loop pairs two of the four trunks, so three trunk rows with two gaps remain, and the
    // system row with its own gap stays.
    EXPECT_EQ(varro.widget.minimumSizeHint().height(),
              int(3 * (dpiScaled(56) + lineHeight) + 2 * spacing + dpiScaled(34) + spacing));
}

TEST(NetworkLoadGauge, ToolTipsShowLoadOrOverload)
{
    Gauge gauge(std::make_shared<OrlenPlatformDefinition>(), true);
    gauge.model.announce(OutputPropertyModel::TotalNetworkLoad, 0.575);
    gauge.portLoad(0, 0.9, true, true);
    gauge.widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gauge.widget));
    gauge.grab();
    // One margin in from the right end of the bar, so the point is over the bar even where its
    // fill does not reach.
    const int x = gauge.widget.width() - 2 * margin();
    struct Case
    {
        int y;
        QString text;
    };
    // The first point is on the system row, where 0.575 must read 57% and not 58%. The second is
    // one row and gap lower, 34 + 4 = 38 at a scale of 1, on port 0, whose overload text replaces
    // the 90%.
    const Case cases[] = {
        {firstBarLine(), QStringLiteral("57%")},
        {int(dpiScaled(38)) + firstBarLine(), QStringLiteral("Overloaded")},
    };
    for (const Case &c : cases) {
        // Clears the tip of the previous case, so an old text cannot satisfy the comparison.
        QToolTip::hideText();
        const QPoint at(x, c.y);
        QHelpEvent help(QEvent::ToolTip, at, gauge.widget.mapToGlobal(at));
        // The event is reported as not handled even though the tip has been set, so the result of
        // sendEvent says nothing about whether a tip was shown.
        EXPECT_FALSE(QApplication::sendEvent(&gauge.widget, &help));
        EXPECT_EQ(QToolTip::text(), c.text);
    }
    QToolTip::hideText();
}

TEST(NetworkLoadGauge, ManyLoadChangesPaintOnce)
{
    Gauge gauge(std::make_shared<VarroPlatformDefinition>(), true);
    gauge.widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gauge.widget));
    QApplication::processEvents();
    PaintCounter counter;
    // Installed after the events of the first showing have been processed, so those paints are not
    // counted.
    gauge.widget.installEventFilter(&counter);
    // Each pass changes the load silently and announces the use, giving 48 notices with no event
    // processing between them.
    for (int port = 0; port < 48; ++port) {
        gauge.model.values[load + port] = 0.25;
        gauge.model.announce(inUse + port, true);
    }
    QApplication::processEvents();
    // The widget has to ask for its repaints with update(), which Qt merges into one paint event;
    // repainting directly in each notice would count up to 48.
    EXPECT_EQ(counter.counts[&gauge.widget], 1);
}

} // namespace
