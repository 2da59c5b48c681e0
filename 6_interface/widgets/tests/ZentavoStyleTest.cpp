// The application style installed as the application's style and palette: the colour scheme, the
// palette, the text styles and the per-class polish on real widgets, the drawing of primitives and
// controls, metrics, sizes, hints and icons, the processor pictures, the painting helpers and the
// aligner of grid columns, and a sample form in a full-screen window compared on sizes, probe
// colours and texts.
#include "widgets/style/ZentavoStyle.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "testing/Grabs.h"
#include "vortan_widgets/DragValWidget.h"
#include "vortan_widgets/ElidedLabel.h"
#include "vortan_widgets/SegmentedControl.h"
#include "vortan_widgets/VortanSlider.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

// The pixel sizes here are those of a 96 DPI screen (the offscreen platform reports 100); set
// before the test program makes its application object. A run that sets a density keeps it.
static const int fontDpiSet = [] { return setenv("QT_FONT_DPI", "96", 0); }();

namespace {

const ZentavoStyle::Colours &colours()
{
    return ZentavoStyle::colours();
}

// Includes the alpha, as #aarrggbb, so comparing two descriptions is as strict as the 8-bit
// colours allow and a failure prints both values readably.
std::string describe(const QColor &colour)
{
    return colour.name(QColor::HexArgb).toStdString();
}

// Looks for an exact match, so blended pixels at the edge of a glyph do not count. The rectangle
// is first cut to the image; if nothing is left, the answer is false.
bool hasColour(const QImage &image, const QRect &rect, const QColor &colour)
{
    const QRect area = rect.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y) == colour)
                return true;
        }
    }
    return false;
}

// Some pixel of the rectangle has the colour (containsColour) or none has (lacksColour); the
// image is kept when the check fails.
::testing::AssertionResult containsColour(const QImage &image, const QRect &rect, const QColor &colour,
                                          const QString &name)
{
    // The grab is written only on the failing path. A rectangle wholly outside the image fails
    // here, as no pixel can match.
    if (hasColour(image, rect, colour))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no pixel of " << describe(colour) << " in the rectangle; grab "
                                         << Grabs::keep(image, name).toStdString();
}

::testing::AssertionResult lacksColour(const QImage &image, const QRect &rect, const QColor &colour,
                                       const QString &name)
{
    // The reverse of containsColour, with one difference to keep in mind: a rectangle outside the
    // image passes, because it holds no pixel at all. The callers therefore pass rectangles known
    // to lie inside.
    if (!hasColour(image, rect, colour))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "a pixel of " << describe(colour) << " in the rectangle; grab "
                                         << Grabs::keep(image, name).toStdString();
}

// A canvas of one known colour, in a format with plain 8-bit channels, so what a drawing call
// leaves untouched can be told from what it painted.
QImage filled(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

// Installs the style and its palette as the program does, with the tiles' font.
class ZentavoStyleTest : public ::testing::Test
{
protected:
    // Runs once before the first case of the suite. Style, palette and font belong to the whole
    // application and stay set, and the cases read QApplication::font and QApplication::palette
    // back as the plain look to compare with.
    static void SetUpTestSuite()
    {
        QApplication::setStyle(ZentavoStyle::instance());
        QApplication::setPalette(ZentavoStyle::instance()->standardPalette());
        QApplication::setFont(QFont(QStringLiteral("FreeSans"), 9));
    }

    ZentavoStyle *style() const { return ZentavoStyle::instance(); }
};

TEST_F(ZentavoStyleTest, ColourSchemeAndEarlierNames)
{
    struct Case
    {
        const char *name;
        QColor colour;
        // Written without alpha; the loop adds it.
        QRgb rgb;
    };
    const ZentavoStyle::Colours &c = colours();
    const Case cases[] = {
        {"window", c.window, 0x16181a},
        {"base", c.base, 0x121212},
        {"panel", c.panel, 0x202020},
        {"button", c.button, 0x404040},
        {"text", c.text, 0xc0c0c0},
        {"lightText", c.lightText, 0xe0e0e0},
        {"brightText", c.brightText, 0xffffff},
        {"disabledText", c.disabledText, 0xb4b4b4},
        {"editBase", c.editBase, 0x000000},
        {"highlight", c.highlight, 0x204080},
        {"accent", c.accent, 0x0079bf},
        {"good", c.good, 0x00c000},
        {"warning", c.warning, 0xff8000},
        {"error", c.error, 0xe11d25},
        // The earlier names read the same colours.
        {"white", c.white, 0xffffff},
        {"inactiveText", c.inactiveText, 0xc0c0c0},
        {"separator", c.separator, 0xb4b4b4},
        {"lightGrey", c.lightGrey, 0xe0e0e0},
        {"green", c.green, 0x00c000},
        {"errorRed", c.errorRed, 0xe11d25},
        {"blue", c.blue, 0x0079bf},
        {"darkGrey", c.darkGrey, 0x202020},
        {"dark", c.dark, 0x16181a},
        {"nearBlack", c.nearBlack, 0x121212},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Puts the opaque alpha into the top byte, so 0x16181a is compared as 0xff16181a.
        EXPECT_EQ(k.colour, QColor(QRgb(0xff000000u | k.rgb)));
        EXPECT_EQ(k.colour.alpha(), 255);
    }
}

// Compares the palette the style hands out with the scheme, role by role, and then checks that the
// application really uses it.
TEST_F(ZentavoStyleTest, StandardPalette)
{
    const ZentavoStyle::Colours &c = colours();
    const QPalette palette = style()->standardPalette();
    // The two-colour constructor takes a button colour and a window colour and computes the
    // remaining roles. Repeating it here gives the expected Light and Dark without copying the
    // toolkit's arithmetic into the table.
    const QPalette derived(c.text, c.window);
    struct Case
    {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        QColor colour;
    };
    // Most roles keep their colour in the groups listed, but the disabled texts change: Text takes
    // the window colour and ButtonText the edit base.
    const Case cases[] = {
        {QPalette::Active, QPalette::Window, c.window},
        {QPalette::Disabled, QPalette::Window, c.window},
        {QPalette::Active, QPalette::WindowText, c.text},
        {QPalette::Disabled, QPalette::WindowText, c.text},
        {QPalette::Active, QPalette::Base, c.base},
        {QPalette::Inactive, QPalette::Base, c.base},
        {QPalette::Active, QPalette::Text, c.brightText},
        {QPalette::Inactive, QPalette::Text, c.brightText},
        {QPalette::Disabled, QPalette::Text, c.window},
        {QPalette::Active, QPalette::Button, c.button},
        {QPalette::Disabled, QPalette::Button, c.button},
        {QPalette::Active, QPalette::ButtonText, c.brightText},
        {QPalette::Disabled, QPalette::ButtonText, c.editBase},
        {QPalette::Active, QPalette::Highlight, c.highlight},
        {QPalette::Disabled, QPalette::Highlight, c.highlight},
        // Derived by the toolkit from the two colours.
        {QPalette::Active, QPalette::Light, derived.color(QPalette::Active, QPalette::Light)},
        {QPalette::Active, QPalette::Dark, derived.color(QPalette::Active, QPalette::Dark)},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.group) << " " << int(k.role));
        EXPECT_EQ(describe(palette.color(k.group, k.role)), describe(k.colour));
        // A palette entry also has a pattern. With the right colour but no solid pattern, the area
        // would not be filled.
        EXPECT_EQ(palette.brush(k.group, k.role).style(), Qt::SolidPattern);
    }
    EXPECT_EQ(describe(QApplication::palette().color(QPalette::Window)), describe(c.window));
}

// Builds one label per row, lets showing the window polish them all, and then reads fonts and
// palettes back. The label's text style comes in through the dynamic property label_style.
TEST_F(ZentavoStyleTest, LabelStylesWhenPolished)
{
    const ZentavoStyle::Colours &c = colours();
    const QColor plain = QApplication::palette().color(QPalette::WindowText);
    struct Case
    {
        // A variant, so the table can also hold a property of the wrong type or none at all.
        QVariant labelStyle;
        bool bold;
        QColor windowText;
    };
    const Case cases[] = {
        {0u, false, plain},
        {1u, true, plain},
        {2u, false, c.brightText},
        {3u, true, c.brightText},
        {4u, true, c.error},
        {5u, true, c.warning},
        {6u, false, plain}, // not a style: nothing changes
        {QStringLiteral("x"), false, plain}, // not a number: reads as 0
        {QVariant(), false, plain}, // no property
    };
    QWidget window;
    window.resize(1920, 1080);
    auto *layout = new QVBoxLayout(&window);
    std::vector<QLabel *> labels;
    for (const Case &k : cases) {
        auto *label = new QLabel(QStringLiteral("Text"), &window);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // An invalid variant stands for a label on which the property was never set.
        if (k.labelStyle.isValid())
            label->setProperty("label_style", k.labelStyle);
        layout->addWidget(label);
        labels.push_back(label);
    }
    // Showing the window polishes its children, so each property must be in place before this
    // line.
    window.show();
    for (size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "row " << i);
        EXPECT_EQ(labels[i]->font().bold(), cases[i].bold);
        // 75 is the weight Qt 5 gives to bold. Labels without a bold style must keep exactly the
        // application font's weight.
        EXPECT_EQ(labels[i]->font().weight(), cases[i].bold ? 75 : QApplication::font().weight());
        EXPECT_EQ(labels[i]->font().family(), QApplication::font().family());
        EXPECT_EQ(describe(labels[i]->palette().color(QPalette::WindowText)), describe(cases[i].windowText));
        // A style's colour holds for the disabled group too, so an error label stays red when
        // disabled. A label without a colour of its own keeps the application's disabled text.
        EXPECT_EQ(describe(labels[i]->palette().color(QPalette::Disabled, QPalette::WindowText)),
                  describe(cases[i].windowText == plain
                               ? QApplication::palette().color(QPalette::Disabled, QPalette::WindowText)
                               : cases[i].windowText));
        // Polishing does flatten the frame of the scroll area in PolishTableOnRealWidgets; labels
        // are left out of that.
        EXPECT_EQ(labels[i]->frameShadow(), QFrame::Sunken) << "labels keep their frame shadow";
    }
}

// Applies several styles in turn to one label that starts with its own font size and its own red
// window colour, so each step shows which of the two it keeps, changes or drops.
TEST_F(ZentavoStyleTest, TextStylesReplaceOrKeepTheWidgetsOwn)
{
    const ZentavoStyle::Colours &c = colours();
    QLabel label;
    // Twenty points differ from the application's 9, so a font that was replaced and not just made
    // bold shows in the size.
    QFont big = label.font();
    big.setPointSize(20);
    label.setFont(big);
    QPalette own = label.palette();
    own.setColor(QPalette::Window, Qt::red);
    label.setPalette(own);

    // Bold keeps the point size; Error changes only WindowText of the own palette.
    ZentavoStyle::applyTextStyle(&label, ZentavoStyle::Error);
    EXPECT_EQ(label.font().pointSize(), 20);
    EXPECT_TRUE(label.font().bold());
    EXPECT_EQ(label.palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(label.palette().color(QPalette::WindowText), c.error);

    // Bright takes the default font back, keeps the own palette and makes its text bright.
    ZentavoStyle::applyTextStyle(&label, ZentavoStyle::Bright);
    EXPECT_EQ(label.font(), QApplication::font());
    EXPECT_EQ(label.palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(label.palette().color(QPalette::WindowText), c.brightText);

    // Normal drops both.
    label.setFont(big);
    ZentavoStyle::applyTextStyle(&label, ZentavoStyle::Normal);
    EXPECT_EQ(label.font(), QApplication::font());
    EXPECT_EQ(label.palette().color(QPalette::Window), c.window);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), c.text);

    // A null widget is accepted, and the call simply returns.
    ZentavoStyle::applyTextStyle(nullptr, ZentavoStyle::Bold);

    // An elided label with style 1 becomes bold; its palette is unchanged.
    ElidedLabel elided(QStringLiteral("Elided"), nullptr);
    elided.setProperty("label_style", 1);
    // Taken before the polish, which is what reads the property and makes the label bold.
    const QPalette before = elided.palette();
    // Polishes the label without showing it.
    elided.ensurePolished();
    EXPECT_TRUE(elided.font().bold());
    EXPECT_EQ(elided.palette(), before);
}

// Puts one widget of each kind into a window, polishes them by showing it and compares their
// palettes with the table. Frames and font weights follow, along with the widgets that must stay
// as they were.
TEST_F(ZentavoStyleTest, PolishTableOnRealWidgets)
{
    const ZentavoStyle::Colours &c = colours();
    QWidget window;
    window.resize(1920, 1080);
    auto *layout = new QVBoxLayout(&window);
    auto *spin = new QSpinBox(&window);
    auto *combo = new QComboBox(&window);
    auto *check = new QCheckBox(QStringLiteral("Check"), &window);
    auto *tree = new QTreeView(&window);
    auto *scroll = new QScrollArea(&window);
    // Set to Sunken explicitly, so the Plain shadow checked at the end can only come from the
    // polish.
    scroll->setFrameShadow(QFrame::Sunken);
    auto *edit = new QLineEdit(&window);
    auto *drag = new DragValWidget(&window);
    auto *segments = new SegmentedControl(&window);
    auto *slider = new VortanSlider(&window);
    for (QWidget *widget : std::vector<QWidget *>{spin, combo, check, tree, scroll, edit, drag, segments, slider})
        layout->addWidget(widget);
    QMenu menu;
    const QPalette application = QApplication::palette();
    window.show();
    // The menu is a window of its own and is not reached by showing the other one, so it is
    // polished by hand.
    menu.ensurePolished();

    struct Case
    {
        const char *what;
        const QWidget *widget;
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        QColor colour;
    };
    const QPalette::ColorGroup all[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};
    // The rows pair what changes with what must not. The tree greys its disabled text while the
    // scroll area keeps the application's, and the check box changes its base only when disabled.
    // The slider's disabled highlight is at half brightness: darker(200) turns 0x204080 into
    // 0x102040.
    const Case cases[] = {
        {"spin box", spin, QPalette::Active, QPalette::Base, c.editBase},
        {"spin box", spin, QPalette::Disabled, QPalette::Base, c.editBase},
        {"combo list", combo->view(), QPalette::Active, QPalette::Text, c.text},
        {"combo list", combo->view(), QPalette::Inactive, QPalette::Text, c.text},
        // The list view's own polish as an item view then greys its disabled text.
        {"combo list", combo->view(), QPalette::Disabled, QPalette::Text, c.button},
        {"combo list", combo->view(), QPalette::Active, QPalette::Window, c.button},
        {"check box", check, QPalette::Disabled, QPalette::Base, c.button},
        {"check box", check, QPalette::Active, QPalette::Base, c.base},
        {"tree", tree, QPalette::Disabled, QPalette::Text, c.button},
        {"tree", tree, QPalette::Active, QPalette::Text, c.brightText},
        {"scroll area", scroll, QPalette::Disabled, QPalette::Text,
         application.color(QPalette::Disabled, QPalette::Text)},
        {"line edit", edit, QPalette::Active, QPalette::Base, c.editBase},
        {"line edit", edit, QPalette::Disabled, QPalette::Text, c.button},
        {"menu", &menu, QPalette::Active, QPalette::Base, c.button},
        {"menu", &menu, QPalette::Disabled, QPalette::Base, c.button},
        {"drag value", drag, QPalette::Active, QPalette::WindowText, c.brightText},
        {"drag value", drag, QPalette::Disabled, QPalette::WindowText, c.disabledText},
        {"segments", segments, QPalette::Active, QPalette::Base, c.editBase},
        {"segments", segments, QPalette::Active, QPalette::Button, c.highlight},
        {"segments", segments, QPalette::Active, QPalette::Light, c.button},
        {"segments", segments, QPalette::Active, QPalette::Text, c.lightText},
        {"segments", segments, QPalette::Active, QPalette::HighlightedText, c.lightText},
        {"segments", segments, QPalette::Disabled, QPalette::Highlight, c.button},
        {"segments", segments, QPalette::Disabled, QPalette::Button, c.button},
        {"segments", segments, QPalette::Disabled, QPalette::Text, c.disabledText},
        {"segments", segments, QPalette::Disabled, QPalette::HighlightedText, c.disabledText},
        {"segments", segments, QPalette::Active, QPalette::Highlight, c.highlight},
        {"slider", slider, QPalette::Disabled, QPalette::Highlight, c.highlight.darker(200)},
        {"slider", slider, QPalette::Active, QPalette::Highlight, c.highlight},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.what << " " << int(k.group) << " " << int(k.role));
        EXPECT_EQ(describe(k.widget->palette().color(k.group, k.role)), describe(k.colour));
    }
    for (const QPalette::ColorGroup group : all)
        EXPECT_EQ(combo->view()->palette().brush(group, QPalette::Text).style(), Qt::SolidPattern);

    // Zero means neither a frame shape nor a shadow.
    EXPECT_EQ(tree->frameStyle(), 0);
    EXPECT_EQ(scroll->frameShadow(), QFrame::Plain);
    // Only the shadow of the scroll area changes; its shape is still the one it was made with.
    EXPECT_EQ(scroll->frameShape(), QFrame::StyledPanel);
    EXPECT_EQ(edit->font().weight(), 75);
    EXPECT_EQ(drag->font().weight(), 75);
    // The spin box and scroll area show that the bold weight goes to the line edit and the drag
    // value, not to everything that is polished.
    EXPECT_EQ(spin->font().weight(), QApplication::font().weight());
    EXPECT_EQ(scroll->font().weight(), QApplication::font().weight());
}

// Calls the style's drawing functions directly on small images and probes single pixels, so no
// window or layout has a part in the result.
TEST_F(ZentavoStyleTest, PrimitivesAndControls)
{
    const ZentavoStyle::Colours &c = colours();
    // A colour that does not occur in the scheme, so a style that paints where it should not
    // leaves a visible trace.
    const QColor paper(1, 2, 3);
    const QSize size(40, 20);
    QWidget widget;

    // Draws with a plain style option over paper and tells whether the paper stayed untouched.
    const auto drawsNothing = [&](const std::function<void(const QStyleOption &, QPainter &)> &draw,
                                  const QString &name) {
        QImage image = filled(size, paper);
        QPainter painter(&image);
        QStyleOption option;
        option.initFrom(&widget);
        // initFrom has just set the rectangle to the widget's own, so the image's must be put in
        // afterwards.
        option.rect = image.rect();
        draw(option, painter);
        // Ends the painting before the image is read, since a painter still at work may not have
        // finished with it.
        painter.end();
        return Grabs::regionIs(image, image.rect(), paper, name);
    };

    // No focus rectangle, tab bar base or menu bar panel; no indicator without a button option.
    for (const QStyle::PrimitiveElement element :
         {QStyle::PE_FrameFocusRect, QStyle::PE_FrameTabBarBase, QStyle::PE_PanelMenuBar, QStyle::PE_IndicatorCheckBox,
          QStyle::PE_IndicatorRadioButton}) {
        // Each element gets a plain QStyleOption. The two indicators need a button option to know
        // what to draw, and must stay blank without one.
        EXPECT_TRUE(
            drawsNothing([&](const QStyleOption &option,
                             QPainter &painter) { style()->drawPrimitive(element, &option, &painter, &widget); },
                         QStringLiteral("style_nothing_drawn")))
            << int(element);
    }

    // A check box indicator with a button option is drawn.
    {
        QImage image = filled(size, paper);
        QPainter painter(&image);
        QStyleOptionButton option;
        option.initFrom(&widget);
        option.rect = QRect(0, 0, 16, 16);
        // Makes it a checked box, so its centre at (8, 8) has the mark or fill in it.
        option.state |= QStyle::State_On;
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, &widget);
        painter.end();
        EXPECT_NE(image.pixelColor(8, 8), paper);
    }

    // The menu frame: a highlight border around a button fill; the painter's pen and brush kept.
    {
        QImage image = filled(size, paper);
        QPainter painter(&image);
        // An unusual pen and brush, so a style that forgets to restore either one is caught by the
        // comparison after the call.
        painter.setPen(QPen(Qt::green, 3));
        painter.setBrush(Qt::yellow);
        QStyleOption option;
        option.rect = QRect(0, 0, 20, 10);
        style()->drawPrimitive(QStyle::PE_FrameMenu, &option, &painter, nullptr);
        // Checked before end, while the painter still has its state.
        EXPECT_EQ(painter.pen(), QPen(Qt::green, 3));
        EXPECT_EQ(painter.brush(), QBrush(Qt::yellow));
        painter.end();
        // The frame is 20 by 10: (0, 0) and (10, 0) are on its border, (10, 5) is in the middle
        // and (30, 5) lies outside, where the paper must show.
        EXPECT_TRUE(Grabs::pixelIs(image, QPoint(0, 0), c.highlight, QStringLiteral("style_menu_frame")));
        EXPECT_TRUE(Grabs::pixelIs(image, QPoint(10, 0), c.highlight, QStringLiteral("style_menu_frame")));
        EXPECT_TRUE(Grabs::pixelIs(image, QPoint(10, 5), c.button, QStringLiteral("style_menu_frame")));
        EXPECT_TRUE(Grabs::pixelIs(image, QPoint(30, 5), paper, QStringLiteral("style_menu_frame")));
    }

    // Tabs: the selected one filled with highlight, both with the button line on the right.
    for (const bool selected : {true, false}) {
        SCOPED_TRACE(selected);
        QImage image = filled(size, paper);
        QPainter painter(&image);
        QStyleOptionTab option;
        option.rect = QRect(0, 0, 30, 20);
        if (selected)
            option.state |= QStyle::State_Selected;
        style()->drawControl(QStyle::CE_TabBarTabShape, &option, &painter, nullptr);
        painter.end();
        // A tab that is not selected gets no fill, so what lies behind it shows through.
        EXPECT_TRUE(Grabs::pixelIs(image, QPoint(10, 10), selected ? c.highlight : paper, QStringLiteral("style_tab")));
        // The tab covers x from 0 to 29, so the line is its last column, and the pixel at 35 below
        // lies outside.
        EXPECT_TRUE(Grabs::regionIs(image, QRect(29, 0, 1, 20), c.button, QStringLiteral("style_tab")));
        EXPECT_TRUE(Grabs::pixelIs(image, QPoint(35, 10), paper, QStringLiteral("style_tab")));
    }

    // A menu bar item: the button fill when selected, the line and the centred text.
    {
        QImage image = filled(QSize(60, 20), paper);
        QPainter painter(&image);
        QStyleOptionMenuItem option;
        option.rect = QRect(0, 0, 60, 20);
        option.state |= QStyle::State_Selected;
        option.text = QStringLiteral("File");
        option.palette = QApplication::palette();
        style()->drawControl(QStyle::CE_MenuBarItem, &option, &painter, nullptr);
        painter.end();
        // Near the corner, clear of the centred text, so only the fill can be seen there.
        EXPECT_TRUE(Grabs::pixelIs(image, QPoint(2, 2), c.button, QStringLiteral("style_menu_bar_item")));
        EXPECT_TRUE(Grabs::regionIs(image, QRect(59, 0, 1, 20), c.button, QStringLiteral("style_menu_bar_item")));
        // The rectangle covers the middle of the item and leaves out the line at x 59. One pixel
        // in the full text colour is enough, as the glyph edges are blended.
        EXPECT_TRUE(containsColour(image, QRect(15, 3, 30, 14), c.text, QStringLiteral("style_menu_bar_item")));
    }

    // Options of the wrong kind draw nothing.
    for (const QStyle::ControlElement element :
         {QStyle::CE_MenuBarItem, QStyle::CE_ToolButtonLabel, QStyle::CE_ShapedFrame}) {
        // The plain option is not the type any of these controls expects. The style has to notice
        // that and leave the paper alone, rather than read fields that are not there.
        EXPECT_TRUE(drawsNothing([&](const QStyleOption &option,
                                     QPainter &painter) { style()->drawControl(element, &option, &painter, &widget); },
                                 QStringLiteral("style_wrong_option")))
            << int(element);
    }

    // The text of a disabled auto-raised tool button that is not raised is disabledText; a raised
    // one keeps the palette's disabled button text.
    for (const bool raised : {false, true}) {
        SCOPED_TRACE(raised);
        QImage image = filled(QSize(80, 20), paper);
        QPainter painter(&image);
        QStyleOptionToolButton option;
        option.rect = image.rect();
        option.text = QStringLiteral("Tool");
        option.toolButtonStyle = Qt::ToolButtonTextOnly;
        option.palette = QApplication::palette();
        // AutoRaise alone is a flat button, AutoRaise with Raised is one standing out.
        // State_Enabled is absent in both, so the button counts as disabled.
        option.state = QStyle::State_AutoRaise | (raised ? QStyle::State_Raised : QStyle::State_None);
        // Colour lookups that name no group now read the disabled colours. For the button text
        // that is the edit base, 0x000000, which cannot be mistaken for disabledText, 0xb4b4b4.
        option.palette.setCurrentColorGroup(QPalette::Disabled);
        style()->drawControl(QStyle::CE_ToolButtonLabel, &option, &painter, nullptr);
        painter.end();
        const auto name = QStringLiteral("style_tool_button_label");
        if (raised) {
            EXPECT_TRUE(lacksColour(image, image.rect(), c.disabledText, name));
        } else {
            EXPECT_TRUE(containsColour(image, image.rect(), c.disabledText, name));
        }
    }

    // A separator line is drawn in button grey.
    {
        QImage image = filled(size, paper);
        QPainter painter(&image);
        QStyleOptionFrame option;
        option.rect = QRect(0, 0, 40, 3);
        option.frameShape = QFrame::HLine;
        option.lineWidth = 1;
        option.palette = QApplication::palette();
        style()->drawControl(QStyle::CE_ShapedFrame, &option, &painter, nullptr);
        painter.end();
        EXPECT_TRUE(containsColour(image, QRect(0, 0, 40, 3), c.button, QStringLiteral("style_separator")));
    }
}

// Compares with a Fusion style made for the purpose: the values this style sets are checked as
// numbers, and one it does not set in each area must equal Fusion's.
TEST_F(ZentavoStyleTest, MetricsHintsSizesAndIcons)
{
    // The factory hands the new style over to the caller, so the pointer has to own it.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const QStyle::PixelMetric metric : {QStyle::PM_MenuBarItemSpacing, QStyle::PM_MenuBarHMargin,
                                             QStyle::PM_TabBarTabShiftVertical, QStyle::PM_ToolBarFrameWidth}) {
        EXPECT_EQ(style()->pixelMetric(metric), 0) << int(metric);
    }
    EXPECT_EQ(style()->pixelMetric(QStyle::PM_ButtonMargin), fusion->pixelMetric(QStyle::PM_ButtonMargin));

    struct HintCase
    {
        QStyle::StyleHint hint;
        int value;
    };
    for (const HintCase &k :
         {HintCase{QStyle::SH_LineEdit_PasswordCharacter, 8226},
          HintCase{QStyle::SH_DialogButtonBox_ButtonsHaveIcons, 1}, HintCase{QStyle::SH_EtchDisabledText, 0},
          HintCase{QStyle::SH_Menu_SubMenuPopupDelay, 0}}) {
        EXPECT_EQ(style()->styleHint(k.hint), k.value) << int(k.hint);
    }
    EXPECT_EQ(style()->styleHint(QStyle::SH_Menu_Scrollable), fusion->styleHint(QStyle::SH_Menu_Scrollable));

    // Tabs are never lower than 20 pixels, as wide as their contents.
    const int tabHeight = int(dpiScaled(20));
    // A height of 5 is raised to the minimum while the width stays at 37.
    EXPECT_EQ(style()->sizeFromContents(QStyle::CT_TabBarTab, nullptr, QSize(37, 5), nullptr), QSize(37, tabHeight));
    // A height of 40 is above the minimum and stays; a negative width becomes 0.
    EXPECT_EQ(style()->sizeFromContents(QStyle::CT_TabBarTab, nullptr, QSize(-3, 40), nullptr), QSize(0, 40));

    // A spin box with a special value text is wider than Fusion makes it.
    QSpinBox plain;
    QSpinBox special;
    special.setSpecialValueText(QStringLiteral("Off"));
    QStyleOptionSpinBox option;
    // The same option is used for both spin boxes, so the four extra pixels can only come from the
    // widget that is passed along, not from the option.
    option.initFrom(&special);
    const QSize contents(50, 20);
    EXPECT_EQ(style()->sizeFromContents(QStyle::CT_SpinBox, &option, contents, &special).width(),
              fusion->sizeFromContents(QStyle::CT_SpinBox, &option, contents, &special).width() + int(dpiScaled(4)));
    EXPECT_EQ(style()->sizeFromContents(QStyle::CT_SpinBox, &option, contents, &plain),
              fusion->sizeFromContents(QStyle::CT_SpinBox, &option, contents, &plain));

    // Menu bar items are as large as tool buttons.
    const QSize item(30, 4);
    // What the tool button has to be asked for to match a menu bar item: the item's width plus the
    // horizontal space of a tab, and a height raised from 4 to the tool bar's icon size if that is
    // larger.
    const QSize grown(30 + style()->pixelMetric(QStyle::PM_TabBarTabHSpace),
                      std::max(4, style()->pixelMetric(QStyle::PM_ToolBarIconSize)));
    EXPECT_EQ(style()->sizeFromContents(QStyle::CT_MenuBarItem, nullptr, item, nullptr),
              style()->sizeFromContents(QStyle::CT_ToolButton, nullptr, grown, nullptr));

    // Pairs a standard icon with the picture it must show. Several buttons share one picture, such
    // as OK, Apply and Yes.
    struct IconCase
    {
        QStyle::StandardPixmap pixmap;
        const char *file;
    };
    const IconCase icons[] = {
        {QStyle::SP_MessageBoxWarning, ":/icons/warning_16x16.png"},
        {QStyle::SP_MessageBoxCritical, ":/icons/error_16x16.png"},
        {QStyle::SP_ToolBarHorizontalExtensionButton, ":/icons/more_22x22.png"},
        {QStyle::SP_DialogOkButton, ":/icons/done_16x16.png"},
        {QStyle::SP_DialogApplyButton, ":/icons/done_16x16.png"},
        {QStyle::SP_DialogYesButton, ":/icons/done_16x16.png"},
        {QStyle::SP_DialogCancelButton, ":/icons/cancel_16x16.png"},
        {QStyle::SP_DialogNoButton, ":/icons/cancel_16x16.png"},
        {QStyle::SP_DialogCloseButton, ":/icons/close_16x16.png"},
        {QStyle::SP_DialogDiscardButton, ":/icons/close_16x16.png"},
        {QStyle::SP_DialogResetButton, ":/icons/reset_to_defaults_16x16.png"},
    };
    for (const IconCase &k : icons) {
        SCOPED_TRACE(k.file);
        const QIcon icon = style()->standardIcon(k.pixmap);
        ASSERT_FALSE(icon.isNull());
        const QImage file(QString::fromLatin1(k.file));
        ASSERT_FALSE(file.isNull());
        // The pixmap is asked for at the file's own size, so no scaling comes between them, and
        // both sides are brought to one pixel format before they are compared.
        EXPECT_TRUE(Grabs::sameImage(Grabs::image(icon.pixmap(file.size())),
                                     file.convertToFormat(QImage::Format_ARGB32), QStringLiteral("style_icon")));
    }
    // The message boxes' icons hold the large picture too (and the double-resolution files on a
    // dense screen).
    const int files = hiDpiFilePath(QStringLiteral(":/icons/warning_16x16.png")).contains(QLatin1String("@2x")) ? 4 : 2;
    for (const QStyle::StandardPixmap pixmap : {QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical}) {
        const QIcon icon = style()->standardIcon(pixmap);
        // Two sizes, the small and the large picture, or four when each also has its
        // double-resolution file.
        EXPECT_EQ(icon.availableSizes().size(), files);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
    }
    // An icon the style has no picture of its own for must still come from the base style.
    EXPECT_FALSE(style()->standardIcon(QStyle::SP_DirIcon).isNull());
}

TEST_F(ZentavoStyleTest, ProcessorPictures)
{
    struct Case
    {
        int model;
        const char *file;
    };
    // The numbers with a picture of their own are 0 to 3 and 6. The gap at 4 and 5, a number far
    // too large and a negative one all get the outline, so no model number leaves the caller
    // without a picture.
    const Case cases[] = {
        {0, "Casko"},
        {1, "Dunlo"},
        {2, "Ferro"},
        {3, "Varro"},
        {6, "Orlen"},
        {4, "processor_outline"},
        {5, "processor_outline"},
        {99, "processor_outline"},
        {-1, "processor_outline"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.model);
        const QPixmap first = ZentavoStyle::processorRender(k.model);
        const QPixmap second = ZentavoStyle::processorRender(k.model);
        // Copies of a pixmap share one cache key until one of them is changed, so equal keys show
        // that the second call did not load the file again.
        EXPECT_EQ(first.cacheKey(), second.cacheKey()) << "loaded once, then copied";
        // The picture is 640 by 180, or 1280 by 360 when the helper picks the double-resolution
        // file. One file is asked for all rows, so the whole set must come in the same resolution.
        EXPECT_EQ(
            first.size(),
            QSize(640, 180) *
                (hiDpiFilePath(QStringLiteral(":/renders/Casko_640x180.png")).contains(QLatin1String("@2x")) ? 2 : 1));
        const QImage file(hiDpiFilePath(QStringLiteral(":/renders/%1_640x180.png").arg(QLatin1String(k.file))));
        EXPECT_TRUE(Grabs::sameImage(Grabs::image(first), file.convertToFormat(QImage::Format_ARGB32),
                                     QStringLiteral("style_render")));
    }
    // Guards against every number giving the same picture, which the size and cache checks would
    // not notice.
    EXPECT_NE(ZentavoStyle::processorRender(0).toImage(), ZentavoStyle::processorRender(4).toImage());
}

// Before the animation starts, its current value is already the start value of 20, and at 20 the
// colour is wholly the second one given. A widget painted between making and starting the
// animation therefore shows the full highlight and not the resting colour.
TEST_F(ZentavoStyleTest, HighlightAnimationReadsTwentyBeforeItRuns)
{
    // Owns the animation as its parent and deletes it at the end of the case.
    QObject owner;
    QVariantAnimation *animation = ZentavoStyle::createHighlightAnimation(&owner);
    EXPECT_EQ(animation->startValue(), QVariant(20));
    EXPECT_EQ(animation->endValue(), QVariant(0));
    EXPECT_EQ(ZentavoStyle::animatedColour(animation, Qt::black, Qt::white), QColor(Qt::white));
}

TEST_F(ZentavoStyleTest, ArrowPainting)
{
    const QColor paper(Qt::white);
    QImage image = filled(QSize(120, 40), paper);
    QPainter painter(&image);
    // Shifts everything by (5, 10), so the line from (0, 10) to (100, 10) lies in the image from x
    // 5 to 105 at y 20. It also gives the function a transform to keep.
    const QTransform transform = QTransform::fromTranslate(5, 10);
    painter.setTransform(transform);
    painter.setPen(QPen(Qt::cyan, 2));
    painter.setBrush(Qt::magenta);
    const QPen pen(QColor(255, 0, 0), 2);
    const QBrush brush(QColor(0, 0, 255));
    // The head is 10 long and 8 wide, and its length is taken off the shaft, not added to the
    // line.
    drawArrow(&painter, pen, brush, QLineF(0, 10, 100, 10), false, 10, 8);
    EXPECT_EQ(painter.pen(), QPen(Qt::cyan, 2));
    EXPECT_EQ(painter.brush(), QBrush(Qt::magenta));
    EXPECT_EQ(painter.transform(), transform);
    // Drawing may switch smoothing on for the slanted sides of the head, but must not leave it on
    // for the caller.
    EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));
    painter.end();
    // Shaft from x 0 to 90 (image 5 to 95) at y 20, head from 90 to the tip at 100, 8 wide.
    const auto name = QStringLiteral("style_arrow");
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(50, 20), QColor(255, 0, 0), name));
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(8, 20), QColor(255, 0, 0), name));
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(96, 20), QColor(0, 0, 255), name));
    // The head begins at x 95 and ends at 105. Two pixels in, it still reaches 4 * 8 / 10 = 3.2
    // pixels to either side of y 20, so y 18 is inside and y 12 is outside.
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(97, 18), QColor(0, 0, 255), name));
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(97, 12), paper, name));
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(108, 20), paper, name));
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(2, 20), paper, name));

    // Double-headed: a second tip at the first point, the shaft between the heads.
    QImage both = filled(QSize(120, 40), paper);
    QPainter second(&both);
    drawArrow(&second, pen, brush, QLineF(10, 20, 110, 20), true, 10, 8);
    second.end();
    // The heads cover x 10 to 20 and 100 to 110, so 14 and 106 are in the heads, 60 is on the
    // shaft and 5 lies before the first tip. This painter has no transform, so line and image
    // coordinates are the same.
    EXPECT_TRUE(Grabs::pixelIs(both, QPoint(14, 20), QColor(0, 0, 255), QStringLiteral("style_double_arrow")));
    EXPECT_TRUE(Grabs::pixelIs(both, QPoint(60, 20), QColor(255, 0, 0), QStringLiteral("style_double_arrow")));
    EXPECT_TRUE(Grabs::pixelIs(both, QPoint(106, 20), QColor(0, 0, 255), QStringLiteral("style_double_arrow")));
    EXPECT_TRUE(Grabs::pixelIs(both, QPoint(5, 20), paper, QStringLiteral("style_double_arrow")));
}

// The tile is twice the stripe width on each side, 32 for a width of 16, and the stripes run
// diagonally, so the tile repeats without a seam.
TEST_F(ZentavoStyleTest, StripedBrush)
{
    const QColor stripe(200, 10, 10);
    const QColor ground(10, 10, 200);
    struct Case
    {
        QPoint point;
        bool onStripe;
    };
    // Inside the quadrilateral (16,0) (32,0) (0,32) (0,16), inside the corner triangle, and off both.
    const Case cases[] = {{{16, 8}, true}, {{4, 20}, true}, {{28, 28}, true}, {{4, 4}, false}, {{24, 20}, false}};
    for (const bool twoColours : {false, true}) {
        SCOPED_TRACE(twoColours);
        // The meaning of the first colour depends on the second. With an invalid second colour the
        // first is the stripe on a transparent ground; with a valid one the first is the ground
        // and the second the stripe.
        const QBrush brush = stripedBrush(16, twoColours ? ground : stripe, twoColours ? stripe : QColor());
        const QImage texture = brush.textureImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(texture.size(), QSize(32, 32));
        for (const Case &k : cases) {
            SCOPED_TRACE(testing::Message() << k.point.x() << "," << k.point.y());
            const QColor off = twoColours ? ground : QColor(0, 0, 0, 0);
            EXPECT_TRUE(Grabs::pixelIs(texture, k.point, k.onStripe ? stripe : off, QStringLiteral("style_stripes")));
        }
    }
}

TEST_F(ZentavoStyleTest, AlignmentAndCorners)
{
    struct AlignCase
    {
        Qt::Alignment alignment;
        QPointF topLeft;
    };
    const QRectF rect(10, 20, 100, 50);
    const QSizeF size(20, 10);
    // The rectangle ends at x 110 and y 70, so right gives 110 - 20 = 90, bottom 70 - 10 = 60, and
    // the centres 10 + 80 / 2 = 50 and 20 + 40 / 2 = 40. When flags conflict, right wins over the
    // horizontal centre and the vertical centre over bottom; flags that name no side count as left
    // and top.
    const AlignCase cases[] = {
        {Qt::AlignLeft | Qt::AlignTop, {10, 20}},
        {Qt::AlignRight | Qt::AlignTop, {90, 20}},
        {Qt::AlignHCenter | Qt::AlignVCenter, {50, 40}},
        {Qt::AlignRight | Qt::AlignHCenter, {90, 20}},
        {Qt::AlignBottom, {10, 60}},
        {Qt::AlignVCenter | Qt::AlignBottom, {10, 40}},
        {Qt::AlignJustify | Qt::AlignBaseline, {10, 20}},
    };
    for (const AlignCase &k : cases)
        EXPECT_EQ(alignRect(k.alignment, size, rect), QRectF(k.topLeft, size)) << int(k.alignment);

    struct CornerCase
    {
        int corner;
        int alignment;
        QPoint point;
    };
    // The corner points are expected at left + width = 12 and top + height = 23, one past the last
    // pixel that QRect::right and QRect::bottom report. A corner number beyond 3, here 7, is
    // treated as 3, the bottom right.
    const QRect box(2, 3, 10, 20);
    for (const CornerCase &k : {CornerCase{0, 0x21, {2, 3}}, CornerCase{1, 0x22, {12, 3}}, CornerCase{2, 0x41, {2, 23}},
                                CornerCase{3, 0x42, {12, 23}}, CornerCase{7, 0x42, {12, 23}}}) {
        EXPECT_EQ(int(cornerAlignment(k.corner)), k.alignment) << k.corner;
        EXPECT_EQ(cornerPoint(k.corner, box), k.point) << k.corner;
    }
}

TEST_F(ZentavoStyleTest, GridLabelColumnsLineUp)
{
    // Two stacked forms whose first columns hold labels of different widths and indents.
    const auto form = [](const QString &label, int indent, QWidget *parent) {
        auto *widget = new QWidget(parent);
        auto *grid = new QGridLayout(widget);
        auto *title = new QLabel(label, widget);
        title->setIndent(indent);
        // Ten pixels per character fix the widths whatever the font: 20 for the narrow form and 90
        // for the wide one.
        title->setFixedWidth(label.size() * 10);
        grid->addWidget(title, 0, 0);
        grid->addWidget(new QLineEdit(widget), 0, 1);
        // Keeps the default indent, so the check on row 1 shows that a label that never set an
        // indent is brought into line too.
        auto *second = new QLabel(QStringLiteral("x"), widget);
        grid->addWidget(second, 1, 0);
        return widget;
    };
    QWidget window;
    window.resize(1920, 1080);
    auto *layout = new QVBoxLayout(&window);
    QWidget *narrow = form(QStringLiteral("Id"), 2, &window);
    QWidget *wide = form(QStringLiteral("Long name"), 5, &window);
    auto *plain = new QWidget(&window); // no grid: skipped
    new QVBoxLayout(plain);
    layout->addWidget(narrow);
    layout->addWidget(wide);
    layout->addWidget(plain);
    window.show();

    // The cast is unchecked, so only widgets made by form may be passed; the plain one has a box
    // layout.
    const auto grid = [](QWidget *widget) { return static_cast<QGridLayout *>(widget->layout()); };
    const auto labelAt = [&](QWidget *widget, int row) {
        return qobject_cast<QLabel *>(grid(widget)->itemAtPosition(row, 0)->widget());
    };

    // One form alone, a negative column or a column no form has change nothing.
    alignGridLabelColumn({narrow, nullptr, plain}, 0);
    alignGridColumnWidth({narrow, wide}, -1);
    alignGridColumnWidth({narrow, wide}, 5);
    EXPECT_EQ(grid(narrow)->columnMinimumWidth(0), 0);
    EXPECT_EQ(labelAt(narrow, 0)->indent(), 2);

    // The group takes the same mixed list, so a caller need not filter out nulls or widgets
    // without a grid.
    GridLayoutGroup group({narrow, wide, plain, nullptr});
    EXPECT_EQ(group.maxColumnWidth(0), 90);
    // Neither grid has a third column, and the answer is then 0.
    EXPECT_EQ(group.maxColumnWidth(2), 0);

    alignGridLabelColumn({narrow, wide}, 0);
    for (QWidget *widget : {narrow, wide}) {
        EXPECT_EQ(grid(widget)->columnMinimumWidth(0), 90);
        // Both forms take the larger of the indents 2 and 5, so the texts line up along with the
        // columns.
        EXPECT_EQ(labelAt(widget, 0)->indent(), 5);
        EXPECT_EQ(labelAt(widget, 1)->indent(), 5);
    }
    // The new minimum widths take effect only when the layouts run again, which this lets happen
    // before the positions are compared.
    QApplication::processEvents();
    EXPECT_EQ(grid(narrow)->cellRect(0, 1).left(), grid(wide)->cellRect(0, 1).left());
}

// Puts the labels, a line edit, tabs and a separator into one window and renders it once, so the
// style is seen through real layout and painting and not through single drawing calls.
TEST_F(ZentavoStyleTest, SampleFormScreenshot)
{
    const ZentavoStyle::Colours &c = colours();
    QWidget window;
    window.resize(1920, 1080);
    auto *layout = new QVBoxLayout(&window);
    // Aligned to the top left so the layout does not stretch the widgets; the labels' sizes are
    // later compared with their font metrics.
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    const char *texts[] = {"Normal text", "Bold text", "Bright text", "Bold bright text", "Error text", "Warning text"};
    std::vector<QLabel *> labels;
    // The index is at once the style number, the place in texts and the place in textColours
    // further down, so the three must keep the same order.
    for (unsigned style = 0; style < 6; ++style) {
        auto *label = new QLabel(QString::fromLatin1(texts[style]), &window);
        label->setProperty("label_style", style);
        layout->addWidget(label, 0, Qt::AlignLeft);
        labels.push_back(label);
    }
    auto *edit = new QLineEdit(QStringLiteral("Edit"), &window);
    edit->setFixedWidth(200);
    auto *tabs = new QTabBar(&window);
    tabs->addTab(QStringLiteral("First"));
    tabs->addTab(QStringLiteral("Second"));
    tabs->setCurrentIndex(0);
    // Without scroll buttons both tabs are laid out in full, and their rectangles can be probed.
    tabs->setUsesScrollButtons(false);
    auto *separator = new QFrame(&window);
    separator->setFrameShape(QFrame::HLine);
    separator->setFixedWidth(200);
    layout->addWidget(edit);
    layout->addWidget(tabs, 0, Qt::AlignLeft);
    layout->addWidget(separator);
    window.show();
    QApplication::processEvents();

    const QImage grab = Grabs::image(window.grab());
    const auto name = QStringLiteral("style_sample_form");
    // Fatal, because each probe below uses window coordinates as image coordinates, which holds
    // only at a scale of one.
    ASSERT_EQ(grab.size(), QSize(1920, 1080));

    // The window background; texts in their colours, bold where the style says.
    EXPECT_TRUE(Grabs::regionIs(grab, QRect(1800, 1000, 100, 60), c.window, name));
    const QColor textColours[] = {c.text, c.text, c.brightText, c.brightText, c.error, c.warning};
    for (unsigned style = 0; style < 6; ++style) {
        SCOPED_TRACE(style);
        QLabel *label = labels[style];
        EXPECT_EQ(label->text(), QString::fromLatin1(texts[style]));
        // Only Normal (0) and Bright (2) are not bold.
        EXPECT_EQ(label->font().bold(), style != 0 && style != 2);
        const QFontMetrics metrics(label->font());
        EXPECT_EQ(label->height(), metrics.height());
        EXPECT_GE(label->width(), metrics.horizontalAdvance(label->text()));
        // Allows two pixels beyond the text's advance, so extra margin or padding added to labels
        // would fail here.
        EXPECT_LE(label->width(), metrics.horizontalAdvance(label->text()) + 2);
        EXPECT_TRUE(containsColour(grab, label->geometry(), textColours[style], name));
        // No other style's text colour inside the label.
        for (const QColor &other : {c.error, c.warning, c.brightText}) {
            // Skips the label's own colour. For the two plain text styles none of the three is
            // skipped, so all three must be absent.
            if (other != textColours[style]) {
                EXPECT_TRUE(lacksColour(grab, label->geometry(), other, name));
            }
        }
    }
    // A bold label is wider than the same text in the plain font.
    EXPECT_GT(labels[1]->width(), QFontMetrics(QApplication::font()).horizontalAdvance(labels[1]->text()));

    // The line edit: bold text on the edit base.
    EXPECT_EQ(edit->text(), QStringLiteral("Edit"));
    EXPECT_TRUE(edit->font().bold());
    const QRect editRect = edit->geometry();
    // The line edit is 200 wide and its text is short, so ten pixels from the right end there is
    // only background.
    EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(editRect.right() - 10, editRect.center().y()), c.editBase, name));
    EXPECT_TRUE(containsColour(grab, editRect, c.brightText, name));

    // Tabs at least 20 pixels high; the current one filled with highlight, the other not, each
    // with the button line on its right.
    const QRect first = tabs->tabRect(0).translated(tabs->pos());
    // tabRect is relative to the tab bar, so it is shifted by the bar's position to match the grab
    // of the window.
    const QRect second = tabs->tabRect(1).translated(tabs->pos());
    EXPECT_GE(first.height(), 20);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("First"));
    EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(first.left() + 2, first.top() + 2), c.highlight, name));
    // The second tab is not filled, so the window's background shows through it.
    EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(second.left() + 2, second.top() + 2), c.window, name));
    // QRect::right is the last column inside the tab, the one in which the line is drawn.
    EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(first.right(), first.center().y()), c.button, name));
    EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(second.right(), second.center().y()), c.button, name));

    // The separator line in button grey.
    EXPECT_TRUE(containsColour(grab, separator->geometry(), c.button, name));
}
