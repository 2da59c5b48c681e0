// The beta warning label per version suffix, the processor render label per model, variant flag
// and missing configuration, and the corner-indicator button's tab (sizes with and without text,
// the LED pixels) and click reporting; the controlled property label's circle in its four states;
// with the application style's text styles and highlight colours beside them.
#include "widgets/labels/BetaWarningLabel.h"
#include "widgets/labels/ControlledPropertyLabel.h"
#include "widgets/labels/CornerIndicatorButton.h"
#include "widgets/labels/DeviceRenderLabel.h"
#include "widgets/style/ZentavoStyle.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "appengine/selection/PropertyWidgetList.h"
#include "appengine/tools/CanvasActiveArea.h"
#include "appengine/tools/PresetEditor.h"
#include "engine_record/ToolSet.h"
#include "engine_record/ZentavoAppEngine.h"
#include "platform_configurations/CreatePlatformConfiguration.h"
#include "platform_configurations/tests/RecordingModelFactory.h"
#include "testing/Grabs.h"
#include "vortan_core/SoftwareVersion.h"

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

// The cases share one named namespace with their fixtures: a case outside the anonymous
// namespace of its fixture trips GCC's subobject-linkage check.
namespace labels_test {

// A suffix of zero is the one case without a label. The others set the top two bits to 01, 10, 11
// and, with 0x05, to 00, so a label must not depend on those two bits alone.
TEST(BetaWarningLabel, CreatedForPreReleaseBuildsOnly)
{
    struct Case
    {
        quint8 suffix;
        bool label;
    };
    for (const Case &c : {Case{0x00, false}, Case{0x41, true}, Case{0x82, true}, Case{0xC3, true}, Case{0x05, true}}) {
        SCOPED_TRACE(int(c.suffix));
        // create() returns null when no label is due. A label it does make has no parent, so the
        // test has to own it.
        std::unique_ptr<BetaWarningLabel> label(BetaWarningLabel::create(SoftwareVersion(1, 2, 3, c.suffix)));
        ASSERT_EQ(label != nullptr, c.label);
        if (!label)
            continue;
        EXPECT_EQ(label->parentWidget(), nullptr);
        // Style 4 is the one that the style test below expects to be polished to bold text in the
        // error red.
        EXPECT_EQ(label->property("label_style").toInt(), 4);
        EXPECT_EQ(label->text(), QStringLiteral("Beta Build"));
        EXPECT_EQ(label->toolTip(), QStringLiteral("This is a beta build of Corvane and may not be show safe"));
    }
}

TEST(ZentavoStyle, TextStylesAndPolish)
{
    ZentavoStyle *style = ZentavoStyle::instance();
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(ZentavoStyle::colours().errorRed, QColor(225, 29, 37));

    QLabel label;
    label.setProperty("label_style", 4);
    // The label is not shown here, so polish() is called directly to make the style read the
    // label_style property.
    style->polish(&label);
    EXPECT_EQ(label.font().weight(), QFont::Bold);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(225, 29, 37));

    QLabel bold;
    ZentavoStyle::applyTextStyle(&bold, 1);
    EXPECT_EQ(bold.font().weight(), QFont::Bold);
    ZentavoStyle::applyTextStyle(&bold, 0);
    // Style 0 goes back to the application's font for this widget, so it undoes the bold that
    // style 1 set instead of leaving it.
    EXPECT_EQ(bold.font().weight(), QApplication::font(&bold).weight());
    const QFont before = bold.font();
    ZentavoStyle::applyTextStyle(&bold, 6); // unknown: nothing changes
    EXPECT_EQ(bold.font(), before);

    QLabel plainLabel;
    // Without the label_style property the label keeps the normal weight.
    style->polish(&plainLabel);
    EXPECT_EQ(plainLabel.font().weight(), QApplication::font(&plainLabel).weight());

    QFrame frame;
    frame.setFrameStyle(QFrame::HLine | QFrame::Sunken);
    style->polish(&frame);
    // Polishing replaces the sunken shadow of the line with a plain one.
    EXPECT_EQ(frame.frameShadow(), QFrame::Plain);
}

TEST(ZentavoStyle, HighlightAnimationMixesFromHighlightToBase)
{
    QObject owner;
    QVariantAnimation *animation = ZentavoStyle::createHighlightAnimation(&owner);
    EXPECT_EQ(animation->parent(), &owner);
    EXPECT_EQ(animation->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(animation->duration(), 400);
    EXPECT_EQ(animation->easingCurve().type(), QEasingCurve::Linear);
    const QColor base(22, 24, 26);
    const QColor highlight(32, 64, 128);
    // The animation is still stopped; setCurrentTime() moves it to a chosen point, so the colours
    // can be checked without waiting on a clock.
    animation->setCurrentTime(0);
    EXPECT_EQ(ZentavoStyle::animatedColour(animation, base, highlight), highlight);
    animation->setCurrentTime(200);
    // Half of the 400 ms on a linear curve gives the mean of each channel: (32 + 22) / 2 = 27, (64
    // + 24) / 2 = 44, (128 + 26) / 2 = 77.
    EXPECT_EQ(ZentavoStyle::animatedColour(animation, base, highlight), QColor(27, 44, 77));
    animation->setCurrentTime(400);
    EXPECT_EQ(ZentavoStyle::animatedColour(animation, base, highlight), base);
    // Alpha is mixed as well: between two fully transparent colours the result must stay
    // transparent, not become opaque black.
    EXPECT_EQ(ZentavoStyle::animatedColour(animation, QColor(0, 0, 0, 0), QColor(0, 0, 0, 0)).alpha(), 0);
}

QImage renderFile(const QString &name)
{
    return QImage(hiDpiFilePath(QStringLiteral(":/images/processors/") + name));
}

// Configurations without models; the tiles they make connect to the property widget list and
// the canvas active area, which the test owns.
class DeviceRenderLabelTest : public ::testing::Test
{
protected:
    // The engine's owning pointers are pointed at members of this fixture so that tiles find them;
    // only the tool set itself is really handed over. The destructor has to take the members back.
    DeviceRenderLabelTest()
    {
        engine.toolSet = std::make_unique<ToolSet>();
        engine.toolSet->propertyWidgetList.reset(&propertyWidgets);
        engine.toolSet->canvasActiveArea.reset(&activeArea);
        engine.presetEditor.reset(&presetEditor);
    }
    // Releases the borrowed objects before the members are destroyed. Otherwise the engine and its
    // tool set would delete objects that live inside the fixture and were not allocated on their
    // own.
    ~DeviceRenderLabelTest() override
    {
        (void)engine.toolSet->propertyWidgetList.release();
        (void)engine.toolSet->canvasActiveArea.release();
        (void)engine.presetEditor.release();
    }

    std::shared_ptr<PlatformConfiguration> configuration(quint32 model, bool variant)
    {
        return createPlatformConfiguration(model, variant, false, engine, factory);
    }

    // The order of the members matters: the factory refers to the log and the active area is given
    // the preset editor's address, so each comes after what it uses. The engine is last and is
    // therefore destroyed first.
    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory{log};
    PresetEditor presetEditor;
    PropertyWidgetList propertyWidgets{nullptr};
    CanvasActiveArea activeArea{&presetEditor};
    ZentavoAppEngine engine;
};

TEST_F(DeviceRenderLabelTest, PicturePerModelVariantAndMissingConfiguration)
{
    DeviceRenderLabel label;
    // 7 is what the label reports with no platform; the end of the test expects it again after a
    // null definition.
    EXPECT_EQ(label.platformModel(), 7);
    ASSERT_FALSE(label.pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(Grabs::sameImage(label.pixmap(Qt::ReturnByValue).toImage(), renderFile("render_outline.png"),
                                 "render-outline"));
    // The picture is scaled by whole steps: at a scale of 2 the expected size is 1280 x 360.
    const QSize expectedSize = QSize(640, 180) * int(dpiScaled(1));
    EXPECT_EQ(label.pixmap(Qt::ReturnByValue).size(), expectedSize);

    struct Case
    {
        quint32 model;
        bool variant;
        const char *file;
    };
    // Model 3 appears twice: the variant flag alone swaps its own picture for the outline, while
    // platformModel() still reports 3.
    for (const Case &c :
         {Case{0, false, "render_0.png"}, Case{1, false, "render_1.png"}, Case{2, false, "render_2.png"},
          Case{3, false, "render_3.png"}, Case{6, false, "render_6.png"}, Case{3, true, "render_outline.png"}}) {
        SCOPED_TRACE(c.file);
        const auto platform = configuration(c.model, c.variant);
        ASSERT_NE(platform, nullptr);
        label.setPlatform(platform->definition(), platform->variant());
        EXPECT_EQ(label.platformModel(), int(c.model));
        EXPECT_EQ(label.variant(), c.variant);
        EXPECT_TRUE(Grabs::sameImage(label.pixmap(Qt::ReturnByValue).toImage(), renderFile(c.file),
                                     QStringLiteral("render-%1-%2").arg(c.model).arg(c.variant)));
    }
    label.setPlatform(nullptr, false);
    EXPECT_EQ(label.platformModel(), 7);
    // The call passes false, yet a missing definition is reported as a variant: without one the
    // flag passed in does not count.
    EXPECT_TRUE(label.variant());
    EXPECT_TRUE(
        Grabs::sameImage(label.pixmap(Qt::ReturnByValue).toImage(), renderFile("render_outline.png"), "render-null"));
}

TEST_F(DeviceRenderLabelTest, SamePlatformDoesNotReload)
{
    DeviceRenderLabel label;
    const auto platform = configuration(3, false);
    label.setPlatform(platform->definition(), platform->variant());
    label.setPixmap(QPixmap()); // a reload would put the picture back
    // A separately created configuration with the same model and flag counts as no change, so the
    // emptied picture stays empty.
    label.setPlatform(configuration(3, false)->definition(), false);
    EXPECT_TRUE(label.pixmap(Qt::ReturnByValue).isNull());
    // A different model does reload, which shows that the empty picture above came from the
    // skipped reload and not from a label that had stopped loading.
    label.setPlatform(configuration(2, false)->definition(), false);
    EXPECT_FALSE(label.pixmap(Qt::ReturnByValue).isNull());
}

class CornerButtonTest : public ::testing::Test
{
protected:
    // The button is a child of the window, which deletes it. The window has to be exposed before
    // the tests run, because the click test sends its events through the native window handle.
    void SetUp() override
    {
        window.resize(int(dpiScaled(200)), int(dpiScaled(200)));
        button = new CornerIndicatorButton(&window);
        button->setGeometry(20, 20, side, side);
        button->setIconSize(QSize(icon, icon));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Works the tab out separately from the button: its right edge lies on the icon's right edge
    // and it grows to the left. At scale 1 the icon ends at 32 + (60 - 32) / 2 = 46; without text
    // the tab is 12 + 0 + 2 = 14 wide and 12 + 2 = 14 high, so it is (32, 3, 14, 14). A text 14
    // wide gives a width of 32 and moves the left edge to 14.
    QRect expectedTab(int textWidth) const
    {
        const int s = int(dpiScaled(12));
        const int pad = int(dpiScaled(textWidth ? 6 : 2));
        const int textHeight = textWidth ? QFontMetrics(button->font()).height() : 0;
        const int h = std::max(s, textHeight) + int(dpiScaled(2));
        const int w = s + textWidth + pad;
        return QRect(icon + (side - icon) / 2 - w, 3, w, h);
    }

    // The pixels where the two grabs differ.
    static QRect differing(const QImage &a, const QImage &b)
    {
        // Starts as a null rectangle, which uniting ignores, so the box grows from the first
        // differing pixel and stays null for equal images. Both images must have the same size,
        // since only the first one's bounds are used.
        QRect box;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    box |= QRect(x, y, 1, 1);
        return box;
    }

    const int side = int(dpiScaled(60));
    const int icon = int(dpiScaled(32));
    QWidget window;
    CornerIndicatorButton *button = nullptr;
};

TEST_F(CornerButtonTest, TabSizesWithAndWithoutText)
{
    for (const QString &text : {QString(), QStringLiteral("12")}) {
        SCOPED_TRACE(text.toStdString());
        button->setCornerText(text);
        const int textWidth = text.isEmpty() ? 0 : QFontMetrics(button->font()).horizontalAdvance(text);
        EXPECT_EQ(button->cornerTabRect(), expectedTab(textWidth));
        // Grabbing with the indicator hidden and then shown leaves the tab as the sole difference.
        // The box round the changed pixels must equal the computed rectangle, so drawing outside
        // it fails just as drawing too little does.
        button->setIndicatorHidden(1);
        const QImage plain = Grabs::image(button->grab());
        button->setIndicatorHidden(0);
        const QImage tabbed = Grabs::image(button->grab());
        const QRect drawn = differing(plain, tabbed);
        // The streamed part is evaluated only when the check fails, so the picture is kept only
        // then.
        EXPECT_EQ(drawn, expectedTab(textWidth)) << Grabs::keep(tabbed, "corner-tab").toStdString();
    }
}

TEST_F(CornerButtonTest, LedPixelsFollowTheLitState)
{
    for (bool lit : {false, true}) {
        button->setLit(lit);
        const QImage grab = Grabs::image(button->grab());
        const QImage led(hiDpiFilePath(lit ? QStringLiteral(":/images/style/led_white.png")
                                           : QStringLiteral(":/images/style/led_off.png")));
        const QPoint centre(led.width() / 2, led.height() / 2);
        // The sampled pixel must be opaque, or the button behind it would mix into the grab and
        // the colours could not be compared directly.
        ASSERT_EQ(qAlpha(led.pixel(centre)), 255);
        EXPECT_TRUE(Grabs::pixelIs(grab, button->ledRect().topLeft() + centre, QColor(led.pixel(centre)),
                                   QStringLiteral("corner-led-%1").arg(lit)));
    }
}

TEST_F(CornerButtonTest, ClickTable)
{
    QSignalSpy single(button, &CornerIndicatorButton::singleClicked);
    QSignalSpy doubled(button, &CornerIndicatorButton::doubleClicked);
    QSignalSpy clicked(button, &QToolButton::clicked);
    QStringList order;
    QObject::connect(button, &CornerIndicatorButton::singleClicked, [&] { order << "single"; });
    QObject::connect(button, &CornerIndicatorButton::doubleClicked, [&] { order << "double"; });
    // The events go to the native window, so Qt itself picks the receiving widget and positions
    // are in window coordinates. The button's geometry is relative to the window and fits without
    // mapping.
    QWindow *handle = window.windowHandle();
    const QPoint inside = button->geometry().center();
    // Still inside the window but off the button, near the bottom right corner.
    const QPoint outside(window.width() - 5, window.height() - 5);

    QTest::mouseClick(handle, Qt::RightButton, {}, inside);
    EXPECT_TRUE(order.isEmpty());
    EXPECT_FALSE(button->isDown());

    // Press on the button, drag off it and release: the button must come up again without
    // reporting a click.
    QTest::mousePress(handle, Qt::LeftButton, {}, inside);
    EXPECT_TRUE(button->isDown());
    QTest::mouseMove(handle, outside);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, outside);
    EXPECT_TRUE(order.isEmpty());
    EXPECT_FALSE(button->isDown());

    QTest::mouseClick(handle, Qt::LeftButton, {}, inside);
    EXPECT_EQ(order, QStringList({"single"}));
    order.clear();

    QTest::mouseDClick(handle, Qt::LeftButton, {}, inside);
    // A double click arrives as single, double, single, so a receiver of singleClicked runs twice
    // for it and must cope with that.
    EXPECT_EQ(order, QStringList({"single", "double", "single"}));
    // The spy has watched since the start, so none of the gestures above, not even the plain
    // click, emits the inherited clicked(). Code that uses this button has to connect to
    // singleClicked or doubleClicked.
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_FALSE(button->isChecked());
}

// ----- Controlled property label

// Counts its paints.
class CountingControlledLabel : public ControlledPropertyLabel
{
public:
    int paints = 0;

protected:
    // Counts first and then lets the base class draw, so the grabs still show the real label. A
    // grab() paints too and raises the count.
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        ControlledPropertyLabel::paintEvent(event);
    }
};

class ControlledPropertyLabelTest : public ::testing::Test
{
protected:
    ControlledPropertyLabelTest()
    {
        // On the panels' dark background, where the white outline shows.
        QPalette palette = label.palette();
        palette.setColor(QPalette::Window, QColor(18, 18, 18));
        label.setPalette(palette);
        label.setAutoFillBackground(true);
        label.setText(QStringLiteral("A"));
        label.resize(100, 20);
        label.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&label));
        // Taken before any control state is set, as the picture without a circle that the others
        // are compared with.
        plain = Grabs::image(label.grab());
    }
    // The grab of the label in the state, with the pixels outside the circle's square (one pixel
    // of antialiasing around it) checked against the plain label's.
    QImage grabIn(bool controlled, bool active, const QString &name)
    {
        label.setControlState(controlled, active);
        QImage image = Grabs::image(label.grab());
        QImage outside = image;
        QImage plainOutside = plain;
        // The circle's rectangle runs from (92, 7) to (98, 13); one pixel more on each side gives
        // 91 to 99 by 6 to 14, which is 9 x 9. It fits only the 100 x 20 label, so a test that
        // resizes cannot use this helper.
        const QRect around(91, 6, 9, 9);
        // Covers the same square in both copies with one colour, so only pixels outside it can
        // differ. The painter ends with each pass, before the images are compared.
        for (QImage *each : {&outside, &plainOutside}) {
            QPainter painter(each);
            painter.fillRect(around, Qt::magenta);
        }
        EXPECT_TRUE(Grabs::sameImage(outside, plainOutside, name));
        return image;
    }

    CountingControlledLabel label;
    QImage plain;
};

TEST_F(ControlledPropertyLabelTest, CircleAtTheRightEdge)
{
    EXPECT_EQ(label.indent(), 12);
    // The corners are inclusive, so the circle is 7 x 7 with its centre 5 pixels in from the width
    // and at half the height rounded down. Heights 20 and 21 both give 10, hence the same
    // rectangle below; 50 x 30 gives a centre of (45, 15) and a top left of (42, 12).
    EXPECT_EQ(label.indicatorRect(), QRect(QPoint(92, 7), QPoint(98, 13)));
    label.resize(100, 21);
    EXPECT_EQ(label.indicatorRect(), QRect(QPoint(92, 7), QPoint(98, 13)));
    label.resize(50, 30);
    EXPECT_EQ(label.indicatorRect(), QRect(QPoint(42, 12), QPoint(48, 18)));
}

TEST_F(ControlledPropertyLabelTest, FourStates)
{
    // The middle of the circle's rectangle and two points on its edge, where the outline has to be
    // drawn.
    const QPoint centre(95, 10), left(92, 10), top(95, 7);
    const QColor background = plain.pixelColor(centre);
    // Not controlled: no circle, active or not.
    EXPECT_TRUE(Grabs::sameImage(grabIn(false, true, QStringLiteral("controlled_label_active_only")), plain,
                                 QStringLiteral("controlled_label_active_only")));
    EXPECT_TRUE(Grabs::sameImage(grabIn(false, false, QStringLiteral("controlled_label_none")), plain,
                                 QStringLiteral("controlled_label_none")));
    // Controlled: a white outline round an empty middle.
    QImage image = grabIn(true, false, QStringLiteral("controlled_label_outline"));
    EXPECT_TRUE(Grabs::pixelIs(image, centre, background, QStringLiteral("controlled_label_outline")));
    // Antialiasing keeps the edge from being pure white, so it need only be clearly brighter: on
    // the background of 18, 18, 18 the grey value must exceed 78.
    for (QPoint edge : {left, top})
        EXPECT_GT(qGray(image.pixel(edge)), qGray(background.rgb()) + 60) << edge.x() << "," << edge.y();
    // Driven: filled red inside the same outline.
    image = grabIn(true, true, QStringLiteral("controlled_label_driven"));
    EXPECT_TRUE(Grabs::pixelIs(image, centre, QColor(225, 29, 37), QStringLiteral("controlled_label_driven")));
    // The red has a grey value of 97, so the edge must exceed 127: the outline has to stay visible
    // round the fill and not be covered by it.
    EXPECT_GT(qGray(image.pixel(left)), qGray(QColor(225, 29, 37).rgb()) + 30);
}

TEST_F(ControlledPropertyLabelTest, RepaintsOnlyOnAChange)
{
    // Handles the paints still pending from showing and grabbing first, so that the count below
    // starts from a settled label.
    QApplication::processEvents();
    const int before = label.paints;
    // This is already the state of a new label, so setting it must not cause a paint.
    label.setControlState(false, false);
    QApplication::processEvents();
    EXPECT_EQ(label.paints, before);
    label.setControlState(true, false);
    QApplication::processEvents();
    EXPECT_EQ(label.paints, before + 1);
    EXPECT_TRUE(label.isControlled());
    EXPECT_FALSE(label.isActive());
    label.setControlState(true, false);
    QApplication::processEvents();
    EXPECT_EQ(label.paints, before + 1);
    // Only the active flag changes here, and that alone must cause one more paint.
    label.setControlState(true, true);
    QApplication::processEvents();
    EXPECT_EQ(label.paints, before + 2);
}

} // namespace labels_test
