// The colour picker engine: a table of (starting colour, call) -> (16-bit colour, every
// component's level, colourChanged count), the spin boxes it keeps in step (only the affected
// ones, with their signals blocked, a level below 0 shown as 0 by a hexadecimal box), and bit
// depths changing ranges only; swatch labels follow every colour and report nothing back.
#include "vortan_widgets/ColourPickerEngine.h"

#include "vortan_widgets/ColourLabel.h"
#include "vortan_widgets/ColourSpinBoxBases.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace colour_picker_engine_test {

using namespace ColourComponent;

// Calls the engine directly, without a picker around it, and reads back its 16-bit colour, its
// levels and its signals. The two forms of a colour differ: a level may be absent or lie outside 0
// to 1, while the colour stays within 16 bits. Spin boxes and labels are added by pointer, get the
// current state at once and are updated after later calls. Boxes also report edits to the engine
// through levelChanged, whereas labels only receive. Each test builds its own engine, so no state
// passes between them.
const QRgba64 black = QRgba64::fromRgba64(0, 0, 0, 0xFFFF);
const QRgba64 red = QRgba64::fromRgba64(0xFFFF, 0, 0, 0xFFFF);

// Spin boxes whose range follows the bit depth, as the picker's concrete boxes do.
class DecimalBox : public DoubleColourSpinBoxBase
{
public:
    // The component comes before the bit depth because setBitDepth() reads it to choose the range.
    // The virtual call made inside this constructor reaches the override below, as a class's own
    // constructor dispatches to its own version.
    explicit DecimalBox(Component component)
    {
        setComponent(component);
        setDecimals(0);
        setBitDepth(8);
    }
    // The base class records the depth, which bitDepth() then returns, and the range follows: 8
    // bits give 0 to 255, 10 bits give 0 to 1023. Hue is in degrees and ends at 360 at any depth.
    void setBitDepth(uint8_t bits) override
    {
        DoubleColourSpinBoxBase::setBitDepth(bits);
        setRange(0, component() == Hue ? 360 : (1 << bits) - 1);
    }
};

class HexBox : public HexColourSpinBoxBase
{
public:
    explicit HexBox(Component component)
    {
        setComponent(component);
        setBitDepth(8);
    }
    // As in the decimal box, except that hue ends at 359 here. The shift needs a depth below 32.
    void setBitDepth(uint8_t bits) override
    {
        HexColourSpinBoxBase::setBitDepth(bits);
        setRange(0, component() == Hue ? 359 : (1u << bits) - 1);
    }
};

// Expected levels in the order the table lists them. Cyan, magenta and yellow are left out because
// the loop derives them as 1 minus red, green and blue.
struct Levels
{
    float red, green, blue, hue, saturation, intensity, alpha;
};

TEST(ColourPickerEngineTest, CallsGiveTheseColoursAndLevels)
{
    struct Case
    {
        const char *name;
        QRgba64 start;
        // Takes the engine as a parameter because the loop makes a new one for each row, after the
        // table exists.
        std::function<void(ColourPickerEngine &)> call;
        QRgba64 colour;
        Levels levels;
        int emitted;
    };
    // Half red is 0.5 * 65535 = 32767.5, cut to 32767. Hue is a fraction of the circle: 0.25 is 90
    // degrees, midway from yellow to green, so red is half and green full; magenta is 300 degrees,
    // 5/6. A red reached through its channels has hue 1, but white keeps its hue 0 when saturation
    // is raised, which gives the same red.
    const Case cases[] = {
        {"same colour again",
         black,
         [](ColourPickerEngine &e) { e.setColour(black); },
         black,
         {0, 0, 0, 0, 0, 0, 1},
         0},
        {"pure red", black, [](ColourPickerEngine &e) { e.setColour(red); }, red, {1, 0, 0, 1, 1, 1, 1}, 1},
        {"half red truncates",
         black,
         [](ColourPickerEngine &e) { e.handleLevelChange(Red, 0.5f); },
         QRgba64::fromRgba64(32767, 0, 0, 0xFFFF),
         {0.5f, 0, 0, 1, 1, 0.5f, 1},
         1},
        {"red above 1 is stored, committed as full",
         black,
         [](ColourPickerEngine &e) { e.handleLevelChange(Red, 1.5f); },
         red,
         {1.5f, 0, 0, 1, 1, 1, 1},
         1},
        {"picked hue on black is fully bright",
         black,
         [](ColourPickerEngine &e) { e.handleColourPicker(0.25f, 1); },
         QRgba64::fromRgba64(32767, 0xFFFF, 0, 0xFFFF),
         {0.5f, 1, 0, 0.25f, 1, 1, 1},
         1},
        {"magenta from yellow",
         red,
         [](ColourPickerEngine &e) { e.handleLevelChange(Yellow, 0.0f); },
         QRgba64::fromRgba64(0xFFFF, 0, 0xFFFF, 0xFFFF),
         {1, 0, 1, 5.0f / 6, 1, 1, 1},
         1},
        {"alpha alone",
         black,
         [](ColourPickerEngine &e) { e.handleLevelChange(Alpha, 0.0f); },
         QRgba64::fromRgba64(0, 0, 0, 0),
         {0, 0, 0, 0, 0, 0, 0},
         1},
        {"saturation of white",
         QRgba64::fromRgba64(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF),
         [](ColourPickerEngine &e) { e.handleLevelChange(Saturation, 1.0f); },
         red,
         {1, 0, 0, 0, 1, 1, 1},
         1},
        {"unknown component",
         red,
         [](ColourPickerEngine &e) { e.handleLevelChange(None, 0.0f); },
         red,
         {1, 0, 0, 1, 1, 1, 1},
         0},
    };
    for (const Case &c : cases) {
        ColourPickerEngine engine(c.start);
        std::vector<QRgba64> emitted;
        // Connected after construction, so the count covers the call alone.
        QObject::connect(&engine, &ColourPickerEngine::colourChanged,
                         [&emitted](QRgba64 colour) { emitted.push_back(colour); });
        c.call(engine);
        EXPECT_EQ(quint64(engine.colour()), quint64(c.colour)) << c.name;
        // Has to stop the test on a mismatch, since back() on an empty vector below is undefined.
        ASSERT_EQ(int(emitted.size()), c.emitted) << c.name;
        if (c.emitted) {
            EXPECT_EQ(quint64(emitted.back()), quint64(c.colour)) << c.name;
        }
        // The complements hold outside the normal range too: red stored as 1.5 expects cyan at
        // -0.5.
        const std::pair<Component, float> expected[] = {
            {Red, c.levels.red},         {Green, c.levels.green},           {Blue, c.levels.blue},
            {Hue, c.levels.hue},         {Saturation, c.levels.saturation}, {Intensity, c.levels.intensity},
            {Alpha, c.levels.alpha},     {Cyan, 1 - c.levels.red},          {Magenta, 1 - c.levels.green},
            {Yellow, 1 - c.levels.blue},
        };
        for (const auto &[component, level] : expected) {
            // Levels are optional, so presence is asserted before the value is read.
            ASSERT_TRUE(engine.level(component).has_value()) << c.name << " component " << component;
            EXPECT_NEAR(*engine.level(component), level, 1e-6) << c.name << " component " << component;
        }
        EXPECT_FALSE(engine.level(None).has_value());
    }
}

TEST(ColourPickerEngineTest, AnAbsentCyanLeavesRedAndTheHueAsTheyWere)
{
    ColourPickerEngine engine(red);
    QSignalSpy changed(&engine, &ColourPickerEngine::colourChanged);
    // A default ColourLevel holds no value. Red is the complement of cyan and becomes absent with
    // it, while the colour keeps its last red and nothing is emitted.
    engine.handleLevelChange(Cyan, ColourLevel());
    EXPECT_FALSE(engine.level(Red).has_value());
    EXPECT_FALSE(engine.level(Cyan).has_value());
    EXPECT_EQ(engine.colour().red(), 0xFFFF);
    EXPECT_FLOAT_EQ(*engine.level(Hue), 1.0f);
    EXPECT_FLOAT_EQ(*engine.level(Saturation), 1.0f);
    EXPECT_FLOAT_EQ(*engine.level(Intensity), 1.0f);
    EXPECT_EQ(changed.count(), 0);
}

TEST(ColourPickerEngineTest, OnlyTheAffectedSpinBoxesTakeTheNewLevels)
{
    ColourPickerEngine engine(black);
    DecimalBox redBox(Red), greenBox(Green), hueBox(Hue), alphaBox(Alpha);
    HexBox redHex(Red), cyanHex(Cyan);
    for (DecimalBox *box : {&redBox, &greenBox, &hueBox, &alphaBox})
        engine.addDoubleSpinBox(box);
    engine.addHexSpinBox(&redHex);
    engine.addHexSpinBox(&cyanHex);
    // Adding a box fills it at once: opaque alpha is 255, and black has cyan 1, shown as 0xFF.
    EXPECT_EQ(alphaBox.value(), 255);
    EXPECT_EQ(cyanHex.text(), QStringLiteral("0xFF"));

    // A shown value the engine must not touch when green is not affected.
    greenBox.setValue(7);
    QSignalSpy redLevels(&redBox, &DoubleColourSpinBoxBase::levelChanged);
    // QOverload picks the signal that carries a double, in case valueChanged has other overloads.
    QSignalSpy redValues(&redBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged));
    engine.handleLevelChange(Red, 0.5f);
    EXPECT_EQ(redBox.value(), 128); // 127.5 shown with no decimals
    // The hexadecimal box cuts 0.5 * 255 = 127.5 to 127, 0x7F, where the decimal box rounds to
    // 128. Cyan is 1 - 0.5 and shows the same.
    EXPECT_EQ(redHex.text(), QStringLiteral("0x7F"));
    EXPECT_EQ(cyanHex.text(), QStringLiteral("0x7F"));
    // Hue 360 also shows that the 7 put in the green box never became a level: with some green in
    // the colour the hue would be a few degrees.
    EXPECT_EQ(hueBox.value(), 360);
    EXPECT_EQ(greenBox.value(), 7);
    EXPECT_EQ(redValues.count(), 0) << "the engine blocks the boxes' signals";
    EXPECT_EQ(redLevels.count(), 0);

    // Cyan 1.5 gives red -0.5: the hexadecimal box shows 0, not a wrapped-around number.
    engine.handleLevelChange(Cyan, 1.5f);
    EXPECT_EQ(redHex.text(), QStringLiteral("0x0"));
    // The level is below 0, but the colour's red stops at 0.
    EXPECT_EQ(engine.colour().red(), 0);

    greenBox.setValue(7); // cyan reached every red-green-blue box; alpha reaches none of them
    engine.handleLevelChange(Alpha, 0.0f);
    EXPECT_EQ(alphaBox.value(), 0);
    EXPECT_EQ(greenBox.value(), 7);

    // A box's own edit comes in as a level.
    emit greenBox.levelChanged(Green, 1.0f);
    EXPECT_EQ(engine.colour().green(), 0xFFFF);
    EXPECT_EQ(greenBox.value(), 255);
}

TEST(ColourPickerEngineTest, BitDepthsChangeRangesOnly)
{
    ColourPickerEngine engine(red);
    DecimalBox redBox(Red), hueBox(Hue);
    engine.addDoubleSpinBox(&redBox);
    engine.addDoubleSpinBox(&hueBox);
    QSignalSpy changed(&engine, &ColourPickerEngine::colourChanged);
    engine.setBitDepth(10);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(redBox.bitDepth(), 10);
    EXPECT_EQ(redBox.maximum(), 1023);
    // The level is a fraction and does not depend on the depth. It becomes 1023 in the box when
    // the widgets are refreshed below.
    EXPECT_FLOAT_EQ(*engine.level(Red), 1.0f);
    engine.refreshWidgets();
    EXPECT_EQ(redBox.value(), 1023);

    // Built for 8 bits, this box takes the engine's current depth on being added.
    DecimalBox late(Blue);
    engine.addDoubleSpinBox(&late);
    EXPECT_EQ(late.bitDepth(), 10);

    // A hue shows in degrees at every depth.
    for (uint8_t bits : {uint8_t(8), uint8_t(12)}) {
        engine.setBitDepth(bits);
        engine.handleLevelChange(Hue, 0.25f);
        // 0.25 * 360 = 90, whatever the depth.
        EXPECT_EQ(hueBox.value(), 90) << int(bits);
    }
}

// Labels get the colour when added and after every change, whichever component changed (alpha
// affects no other component but still reaches them); a click on a label changes nothing.
TEST(ColourPickerEngineTest, LabelsShowEveryColour)
{
    ColourPickerEngine engine(red);
    ColourLabel first(nullptr), second(nullptr);
    engine.addLabel(&first);
    EXPECT_EQ(first.colour(), red);
    engine.addLabel(&second);
    engine.addLabel(&second); // once more: still one entry, nothing connected

    struct Step
    {
        const char *name;
        std::function<void()> call;
        QRgba64 colour;
    };
    // The steps build on one another: alpha 0 from the second is still there after the wheel,
    // whose hue 2/3 is 240 degrees, blue. Setting black replaces all four channels and makes the
    // colour opaque again.
    const Step steps[] = {
        {"green level", [&] { engine.handleLevelChange(Green, 1.0f); }, QRgba64::fromRgba64(0xFFFF, 0xFFFF, 0, 0xFFFF)},
        {"alpha 0", [&] { engine.handleLevelChange(Alpha, 0.0f); }, QRgba64::fromRgba64(0xFFFF, 0xFFFF, 0, 0)},
        {"wheel", [&] { engine.handleColourPicker(2.0f / 3.0f, 1.0f); }, QRgba64::fromRgba64(0, 0, 0xFFFF, 0)},
        {"set colour", [&] { engine.setColour(black); }, black},
    };
    for (const Step &step : steps) {
        step.call();
        EXPECT_EQ(engine.colour(), step.colour) << step.name;
        EXPECT_EQ(first.colour(), step.colour) << step.name;
        EXPECT_EQ(second.colour(), step.colour) << step.name;
    }

    QSignalSpy changed(&engine, &ColourPickerEngine::colourChanged);
    // Red differs from the current black, so a label wired back to the engine would show up as a
    // change.
    emit second.clicked(red);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(engine.colour(), black);
}

} // namespace colour_picker_engine_test
