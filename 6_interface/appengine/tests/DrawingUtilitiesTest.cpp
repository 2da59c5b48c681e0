/*
 * Checks the drawing helpers by comparing numbers, paths and rendered pixels with results worked
 * out by hand or drawn with plain QPainter calls, and a keyboard monitor by feeding it events. The
 * scale factors are fixed at their first use in a process, so other screen densities are tried by
 * starting this same program again with another DPI and reading the line it prints. Image files
 * are made in temporary directories, with a different colour and size per file so that a result
 * shows which one was loaded. Some tests change state of the whole application, such as a Qt
 * attribute or the pressed keys, and set it back themselves.
 */
#include "appengine/drawing/DrawingUtilities.h"
#include "appengine/drawing/KeyboardModifierMonitor.h"

#include "vortan_core/CubicSplineCurve.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The factor a screen of the given DPI gives; the lookups take it directly, while the cached
// factors are checked in child processes on screens of 144 and 120 DPI.
double factorOfScreen(qreal screenDpi)
{
    // The screen DPI is rounded first and then divided: 144 becomes 192 and gives 2, while 120
    // becomes 96 and gives 1. The divisor is a double, so the division is not cut to an integer.
    return roundedLogicalDpi(screenDpi) / 96.0;
}

// Writes a square image of one colour. The format is named, so it does not hang on the file's
// suffix; false means the file could not be saved.
bool writeImage(const QString &path, const QColor &colour, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    return image.save(path, "PNG");
}

TEST(DrawingUtilities, LogicalDpiRounding)
{
    struct Case
    {
        qreal screenDpi;
        int logical;
    };
    // The DPI goes to the nearest multiple of 96, with halves rounded up: 144 is 1.5 times 96 and
    // gives 192, 240 is 2.5 times and gives 288. There is no lower bound of 96, as 47 falls to 0.
    const std::vector<Case> cases = {
        {144, 192}, {120, 96}, {96, 96}, {72, 96}, {48, 96}, {47, 0}, {191.9, 192}, {240, 288},
    };
    for (const Case &c : cases)
        EXPECT_EQ(roundedLogicalDpi(c.screenDpi), c.logical) << c.screenDpi;
    EXPECT_EQ(factorOfScreen(144), 2.0);
    EXPECT_EQ(factorOfScreen(120), 1.0);
}

TEST(DrawingUtilities, LogicalDpiOfThePlatformScreen)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // The overall, horizontal and vertical values go through the same rounding, whatever screen
    // the tests run on.
    EXPECT_EQ(logicalDpi(), roundedLogicalDpi(screen->logicalDotsPerInch()));
    EXPECT_EQ(logicalDpiX(), roundedLogicalDpi(screen->logicalDotsPerInchX()));
    EXPECT_EQ(logicalDpiY(), roundedLogicalDpi(screen->logicalDotsPerInchY()));
    EXPECT_EQ(dpiScaled(16), 16 * logicalDpi() / 96.0);

    // With this attribute set the screen is disregarded. It holds for the whole process, so it is
    // reset before other tests depend on the DPI.
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
    EXPECT_EQ(logicalDpi(), 96);
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, false);
}

// Run in a child process of this program on a screen of the given DPI (the platform plugin takes
// it from QT_FONT_DPI): the values the scale factors give there, fixed at their first use.
TEST(DrawingUtilitiesScreenReport, ValuesAtThisScreen)
{
    const QString dir = qEnvironmentVariable("CORVANE_DPI_REPORT_DIR");
    const QString plain = dir + QStringLiteral("/icon.tar.png");
    // The parent process searches for this text, so its wording must match the strings in
    // ScaleFactorsFollowTheScreen. With %g a whole number prints without decimals, as 32.
    std::printf("report logicalDpi=%d dpiScaled16=%g hiDpi=%s\n", logicalDpi(), dpiScaled(16),
                qPrintable(QFileInfo(hiDpiFilePath(plain)).fileName()));
    EXPECT_EQ(dpiScaled(16), 16 * logicalDpi() / 96.0);
}

TEST(DrawingUtilities, ScaleFactorsFollowTheScreen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeImage(dir.filePath(QStringLiteral("icon.tar.png")), Qt::red, 16));
    // The dense file differs in name, size and colour; a child on a dense screen has to pick it by
    // name.
    ASSERT_TRUE(writeImage(dir.filePath(QStringLiteral("icon@2x.tar.png")), Qt::blue, 32));
    struct Case
    {
        int screenDpi;
        const char *report;
    };
    // At 144 DPI the logical value is 192 and the factor 2, so 16 becomes 32 and the @2x file is
    // chosen. At 120 the factor is 1 and nothing changes.
    const std::vector<Case> cases = {
        {144, "report logicalDpi=192 dpiScaled16=32 hiDpi=icon@2x.tar.png"},
        {120, "report logicalDpi=96 dpiScaled16=16 hiDpi=icon.tar.png"},
    };
    for (const Case &c : cases) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child needs no real display, and the offscreen platform takes its density from
        // QT_FONT_DPI.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_FONT_DPI"), QString::number(c.screenDpi));
        environment.insert(QStringLiteral("CORVANE_DPI_REPORT_DIR"), dir.path());
        child.setProcessEnvironment(environment);
        // Error output joins the normal output, so a failing child's messages show up in full in
        // the assertions below.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Starts this very program with a filter that admits the report test alone. Without the
        // filter the child would run this test too and start children in turn.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=DrawingUtilitiesScreenReport.*")});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // The test framework prints its own lines around the report, so the text is searched for
        // and not compared as a whole.
        EXPECT_TRUE(output.contains(QLatin1String(c.report))) << c.screenDpi << ":\n" << output.toStdString();
    }
}

TEST(DrawingUtilities, DoubleResolutionFileLookup)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath(QStringLiteral("icon.tar.png"));
    const QString dense = dir.filePath(QStringLiteral("icon@2x.tar.png"));
    const QString lonely = dir.filePath(QStringLiteral("alone.png"));
    ASSERT_TRUE(writeImage(plain, Qt::red, 16));
    ASSERT_TRUE(writeImage(dense, Qt::blue, 32));
    ASSERT_TRUE(writeImage(lonely, Qt::green, 16));

    struct Case
    {
        QString path;
        qreal screenDpi;
        QString expected;
    };
    // The dense path comes back when the factor is above 1.5 and that file exists. Otherwise the
    // path is returned as given, even for a file that is missing itself or a relative path.
    const std::vector<Case> cases = {
        {plain, 144, dense},
        {plain, 120, plain},
        {plain, 96, plain},
        {lonely, 144, lonely},
        {dir.filePath(QStringLiteral("missing.png")), 144, dir.filePath(QStringLiteral("missing.png"))},
        {QStringLiteral("icon.tar.png"), 120, QStringLiteral("icon.tar.png")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hiDpiFilePathFor(c.path, factorOfScreen(c.screenDpi)).toStdString(), c.expected.toStdString())
            << c.path.toStdString() << " at " << c.screenDpi;
    // A factor of exactly 1.5 is not dense.
    EXPECT_EQ(hiDpiFilePathFor(plain, 1.5), plain);
    // The platform screen here is not dense.
    EXPECT_EQ(hiDpiFilePath(plain), plain);
    // The plain image is 16 pixels wide and the dense one 32, so the size tells which was loaded.
    EXPECT_EQ(hiDpiPixmap(plain).size(), QSize(16, 16));
}

TEST(DrawingUtilities, IconsAndPixmapsFromFiles)
{
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("cancel_16x16.png"));
    const QString large = dir.filePath(QStringLiteral("cancel_22x22.png"));
    ASSERT_TRUE(writeImage(small, Qt::red, 16));
    ASSERT_TRUE(writeImage(large, Qt::blue, 22));

    EXPECT_TRUE(iconFromFiles({}).isNull());
    EXPECT_TRUE(iconFromFiles({dir.filePath(QStringLiteral("none.png")), QStringLiteral(":/none.png")}).isNull());
    // A file that cannot be found is passed over and the others still count, so the icon offers
    // both 16 and 22 pixels. With no usable file at all the icon is null.
    const QIcon icon = iconFromFiles({small, dir.filePath(QStringLiteral("none.png")), large});
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(22, 22)}));

    const QPixmap pixmap = pixmapFromFile(small, 16);
    // Stated through dpiScaled, so the check holds on a dense screen as well, where 16 becomes 32.
    EXPECT_EQ(pixmap.size(), QSize(int(dpiScaled(16)), int(dpiScaled(16))));
    EXPECT_EQ(pixmap.toImage().pixelColor(3, 3), QColor(Qt::red));
    // The icon keeps the image's aspect ratio inside the size asked for.
    EXPECT_EQ(pixmapFromFile(small, 10, 6).size(), QSize(int(dpiScaled(6)), int(dpiScaled(6))));
    EXPECT_TRUE(pixmapFromFile(dir.filePath(QStringLiteral("none.png")), 16).isNull());
}

TEST(DrawingUtilities, PixmapsAreDrawnAtTheirPixelSize)
{
    QImage source(8, 8, QImage::Format_ARGB32);
    source.fill(Qt::black);
    QPixmap pixmap = QPixmap::fromImage(source);
    // With a ratio of 2 a plain QPainter call would draw these 8 pixels over 4 units. The helper
    // has to cover 8.
    pixmap.setDevicePixelRatio(2);
    QImage target(20, 20, QImage::Format_ARGB32);
    target.fill(Qt::white);
    {
        // The inner scope ends the painter before the target's pixels are read.
        QPainter painter(&target);
        drawPixmap(painter, 2.0, 3.0, pixmap);
        drawPixmap(painter, QPointF(12, 12), pixmap);
    }
    // The first pixmap starts at (2, 3) and covers 8 pixels each way, up to (9, 10); (10, 11) is
    // just outside. The second runs from (12, 12) to (19, 19), the last pixel of the target.
    EXPECT_EQ(target.pixelColor(2, 3), QColor(Qt::black));
    EXPECT_EQ(target.pixelColor(9, 10), QColor(Qt::black));
    EXPECT_EQ(target.pixelColor(10, 11), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(1, 3), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(19, 19), QColor(Qt::black));
}

TEST(DrawingUtilities, ColourBlending)
{
    const QColor red = Qt::red;
    const QColor blue = Qt::blue;
    // Blue in its components but with alpha 0, to show whether hidden colour leaks into a blend.
    const QColor clearBlue = QColor::fromRgbF(0, 0, 1, 0);
    struct Case
    {
        QColor first, second;
        double amount;
        QColor expected;
    };
    // The amount is the share of the first colour and is held between 0 and 1, so -0.5 acts as 0
    // and 2 as 1. With 0.25 the result has a quarter of red and three quarters of blue.
    const std::vector<Case> cases = {
        {red, blue, 0, blue},
        {red, blue, -0.5, blue},
        {red, blue, 1, red},
        {red, blue, 2, red},
        {red, blue, 0.5, QColor::fromRgbF(0.5, 0, 0.5, 1)},
        {red, blue, 0.25, QColor::fromRgbF(0.25, 0, 0.75, 1)},
        // A transparent colour adds no tint, only transparency.
        {red, clearBlue, 0.5, QColor::fromRgbF(1, 0, 0, 0.5)},
        {QColor(Qt::transparent), clearBlue, 0.5, QColor(Qt::transparent)},
    };
    for (const Case &c : cases) {
        const QColor blended = blendColours(c.first, c.second, c.amount);
        // Compared at 16 bits a channel, which is finer than the 8-bit hexadecimal names printed
        // on failure.
        EXPECT_EQ(blended.rgba64(), c.expected.rgba64())
            << c.amount << " gave " << blended.name(QColor::HexArgb).toStdString() << " not "
            << c.expected.name(QColor::HexArgb).toStdString();
    }
    // The four channels differ, and so do the high and low byte of each, so swapped channels or a
    // cut to 8 bits would be noticed.
    const QColor colour = QColor::fromRgba64(0x1234, 0x5678, 0x9abc, 0xdef0);
    EXPECT_EQ(colourFromRgba64(toRgba64(colour)), colour);
    EXPECT_EQ(toRgba64(colour), QRgba64::fromRgba64(0x1234, 0x5678, 0x9abc, 0xdef0));
}

// Writes a path as text, "M" for a move and "L" for any other element, followed by its
// coordinates. The default number format keeps six significant digits, which hides rounding noise
// such as 27.2000000001.
QString pathPoints(const QPainterPath &path)
{
    QStringList points;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        points << QStringLiteral("%1%2,%3").arg(e.isMoveTo() ? "M" : "L").arg(e.x).arg(e.y);
    }
    return points.join(' ');
}

TEST(DrawingUtilities, SplineCurvePathSamplesEveryColumn)
{
    // A straight line from (0, 0) to (1, 1): the value at t is t.
    const CubicSplineCurve line({SplinePoint{0, 0}, SplinePoint{1, 1}});
    // 10 columns from x 5, 8 rows from y 20: y = 20 + 8 (1 - t), t = 0, 0.1, ..., 0.9; the value
    // 0 lies one pixel below the bottom row.
    EXPECT_EQ(pathPoints(splineCurvePath(line, QRect(5, 20, 10, 8))).toStdString(),
              "M5,28 L6,27.2 L7,26.4 L8,25.6 L9,24.8 L10,24 L11,23.2 L12,22.4 L13,21.6 L14,20.8");
    // Values above 1 and below 0 are clamped.
    const CubicSplineCurve high({SplinePoint{0, 2}, SplinePoint{1, 2}});
    // With a height of 4, a value clamped to 1 lands on y 0 and one clamped to 0 on y 4.
    const CubicSplineCurve low({SplinePoint{0, -1}, SplinePoint{1, -1}});
    EXPECT_EQ(pathPoints(splineCurvePath(high, QRect(0, 0, 3, 4))).toStdString(), "M0,0 L1,0 L2,0");
    EXPECT_EQ(pathPoints(splineCurvePath(low, QRect(0, 0, 3, 4))).toStdString(), "M0,4 L1,4 L2,4");
    // A single column is sampled at t = 0, so the path is one move to y = 0 + 1 * (1 - 0) = 1 with
    // no line after it.
    EXPECT_EQ(pathPoints(splineCurvePath(line, QRect(0, 0, 1, 1))).toStdString(), "M0,1");
    // A rectangle without width or height gives an empty path.
    EXPECT_TRUE(splineCurvePath(line, QRect(0, 0, 0, 5)).isEmpty());
    EXPECT_TRUE(splineCurvePath(line, QRect(0, 0, 5, 0)).isEmpty());

    QImage image(12, 6, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::red);
        // The curve's value 2 is clamped to 1, so the line lies on the rectangle's top row, y 2,
        // where the black pixel is looked for.
        drawSplineCurve(painter, high, QRect(1, 2, 10, 3));
    }
    EXPECT_EQ(image.pixelColor(5, 2), QColor(Qt::black));
    // Stroked, never filled with the brush.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            EXPECT_NE(image.pixelColor(x, y), QColor(Qt::red));
}

// Wrapped text against the same lines drawn with plain QPainter::drawText calls.
class WrappedTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // In a fixed-pitch font the four-letter words are equally wide. The width takes nine
        // characters and a half, so "aaaa bbbb" fits and a tenth character does not, which makes
        // the line breaks known beforehand. The size is set in pixels so that it does not follow
        // the screen's DPI.
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(12);
        const QFontMetricsF metrics(font);
        lineHeight = metrics.lineSpacing();
        // Room for two words a line.
        width =
            metrics.horizontalAdvance(QStringLiteral("aaaa bbbb")) + metrics.horizontalAdvance(QLatin1Char('c')) / 2;
    }

    // Both the tested and the reference drawing start from this image, so they agree in size and
    // format and can be compared whole. It leaves room for six lines and a margin, so text drawn
    // outside the rectangle shows too.
    QImage blank() const
    {
        QImage image(int(width) + 20, int(lineHeight * 6) + 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        return image;
    }

    QImage wrapped(const QRectF &rect, int flags, int lines, const QString &drawn) const
    {
        QImage image = blank();
        QPainter painter(&image);
        painter.setFont(font);
        drawWrappedText(painter, rect, drawn, flags, lines);
        return image;
    }

    // Full lines (top, text) and the elided rest (top, text from which to elide).
    QImage reference(const QRectF &rect, const std::vector<std::pair<qreal, QString>> &fullLines, qreal restTop,
                     const QString &rest, int flags) const
    {
        QImage image = blank();
        QPainter painter(&image);
        painter.setFont(font);
        for (const auto &[top, line] : fullLines)
            painter.drawText(QRectF(rect.left(), top, rect.width(), lineHeight), Qt::AlignLeft | Qt::AlignTop, line);
        // Everything after the full lines is one string, shortened with an ellipsis to the
        // rectangle's width.
        const QString elided = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, rect.width());
        // The mask keeps the low five bits of the flags. Vertical flags such as Qt::AlignVCenter
        // drop out, so the rest sits at restTop.
        painter.drawText(QRectF(rect.left(), restTop, rect.width(), lineHeight), flags & 0x1F, elided);
        return image;
    }

    // Eight words at two a line make four lines when nothing is elided.
    const QString text = QStringLiteral("aaaa bbbb cccc dddd eeee ffff gggg hhhh");
    QFont font;
    qreal lineHeight = 0;
    qreal width = 0;
};

TEST_F(WrappedTextTest, FullLinesThenTheElidedRest)
{
    // Four lines high and away from the origin, so a forgotten offset would shift the text and
    // fail the comparison.
    const QRectF rect(4, 6, width, 4 * lineHeight);
    const qreal top = rect.top();
    const qreal h = lineHeight;
    struct Case
    {
        const char *name;
        int flags;
        int lines;
        std::vector<std::pair<qreal, QString>> fullLines;
        qreal restTop;
        QString rest;
    };
    // Aligned to the top, a count of 2 draws two full lines and puts the rest on a third. Centred,
    // the block of two lines starts at (4h - 2h) / 2 = h below the top and has one full line
    // before the rest. Counts of 0 and -1 act like 1, and 9 gives two full lines and the rest.
    const std::vector<Case> cases = {
        {"top-aligned, two lines",
         Qt::AlignLeft | Qt::AlignTop,
         2,
         {{top, "aaaa bbbb"}, {top + h, "cccc dddd"}},
         top + 2 * h,
         "eeee ffff gggg hhhh"},
        {"centred, two lines",
         Qt::AlignLeft | Qt::AlignVCenter,
         2,
         {{top + h, "aaaa bbbb"}},
         top + 2 * h,
         "cccc dddd eeee ffff gggg hhhh"},
        {"one line", Qt::AlignLeft, 1, {{top, "aaaa bbbb"}}, top + h, "cccc dddd eeee ffff gggg hhhh"},
        {"a count of 0 draws one line",
         Qt::AlignLeft,
         0,
         {{top, "aaaa bbbb"}},
         top + h,
         "cccc dddd eeee ffff gggg hhhh"},
        {"more lines than fit",
         Qt::AlignLeft,
         9,
         {{top, "aaaa bbbb"}, {top + h, "cccc dddd"}},
         top + 2 * h,
         "eeee ffff gggg hhhh"},
        {"centred with no line count stays at the top",
         Qt::AlignLeft | Qt::AlignVCenter,
         -1,
         {{top, "aaaa bbbb"}},
         top + h,
         "cccc dddd eeee ffff gggg hhhh"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage drawn = wrapped(rect, c.flags, c.lines, text);
        // Rules out that two empty images pass as equal.
        EXPECT_FALSE(drawn == blank());
        EXPECT_TRUE(drawn == reference(rect, c.fullLines, c.restTop, c.rest, c.flags));
    }
}

TEST_F(WrappedTextTest, ShortTextIsDrawnWhole)
{
    const QRectF rect(0, 0, width, 4 * lineHeight);
    // The text fits its line, so no rest remains: the reference gets an empty string, which draws
    // nothing.
    EXPECT_TRUE(wrapped(rect, Qt::AlignLeft, 2, QStringLiteral("aaaa")) ==
                reference(rect, {{0, "aaaa"}}, lineHeight, QString(), Qt::AlignLeft));
    EXPECT_FALSE(wrapped(rect, Qt::AlignLeft, 2, QStringLiteral("aaaa")) == blank());
    // Bottom alignment places the block so that it ends one pixel below the rectangle.
    const QRectF tall(0, 0, width, 3 * lineHeight);
    // With h as the line height, the single line starts at 3h - h + 1 = 2h + 1.
    EXPECT_TRUE(wrapped(tall, Qt::AlignLeft | Qt::AlignBottom, 1, QStringLiteral("aaaa")) ==
                reference(tall, {{2 * lineHeight + 1, "aaaa"}}, 3 * lineHeight + 1, QString(), Qt::AlignLeft));
}

TEST(KeyboardModifierMonitorTest, KeyEventsCarryTheirModifiers)
{
    KeyboardModifierMonitor monitor;
    QSignalSpy changed(&monitor, &KeyboardModifierMonitor::modifiersChanged);
    struct Step
    {
        QEvent::Type type;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        Qt::KeyboardModifiers expected;
    };
    // The state follows the modifiers of real key events. An auto-repeated press or release is
    // passed over even when it carries Control as well, so Shift stays the state until the fifth
    // step.
    const std::vector<Step> steps = {
        {QEvent::KeyPress, Qt::ShiftModifier, false, Qt::ShiftModifier},
        {QEvent::KeyPress, Qt::ShiftModifier, false, Qt::ShiftModifier}, // no change, no signal
        {QEvent::KeyPress, Qt::ShiftModifier | Qt::ControlModifier, true, Qt::ShiftModifier}, // auto-repeat
        {QEvent::KeyRelease, Qt::ShiftModifier | Qt::ControlModifier, true, Qt::ShiftModifier},
        {QEvent::KeyPress, Qt::ShiftModifier | Qt::ControlModifier, false, Qt::ShiftModifier | Qt::ControlModifier},
        {QEvent::KeyRelease, Qt::NoModifier, false, Qt::NoModifier},
    };
    for (const Step &step : steps) {
        // The event is handed straight to the monitor and does not pass through the application,
        // so the result can come from the event's own modifiers.
        const QKeyEvent event(step.type, Qt::Key_A, step.modifiers, QString(), step.autoRepeat);
        monitor.handleEvent(&event);
        EXPECT_EQ(monitor.modifiers(), step.expected);
    }
    // The signals come from the first press, the added Control and the final release; the other
    // three steps change nothing. The count is asserted because the next line reads the third
    // signal.
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed[2][0].value<Qt::KeyboardModifiers>(), Qt::NoModifier);
}

TEST(KeyboardModifierMonitorTest, PointerEventsTakeTheApplicationsModifiers)
{
    QWindow window;
    window.resize(50, 50);
    window.show();
    // The window must be on screen before key events are sent to it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Through the window system, so the application's modifier state follows.
    QTest::keyPress(&window, Qt::Key_Shift, Qt::ShiftModifier);
    // What follows compares the application's state with that of the events, which proves nothing
    // unless Shift is really held here.
    ASSERT_EQ(QGuiApplication::keyboardModifiers(), Qt::ShiftModifier);

    KeyboardModifierMonitor monitor;
    QSignalSpy changed(&monitor, &KeyboardModifierMonitor::modifiersChanged);
    const QFocusEvent focus(QEvent::FocusIn);
    // A focus event is neither key nor pointer input, so the held Shift is not picked up yet.
    monitor.handleEvent(&focus);
    EXPECT_EQ(changed.count(), 0);
    // The event's own modifiers do not count for pointer input.
    const QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    monitor.handleEvent(&move);
    EXPECT_EQ(monitor.modifiers(), Qt::ShiftModifier);
    // A signal here also shows that the new monitor did not start with Shift, although the key was
    // already down.
    EXPECT_EQ(changed.count(), 1);

    QTest::keyRelease(&window, Qt::Key_Shift, Qt::NoModifier);
    // The reverse of the mouse move: the event claims Shift while the application has released it,
    // and again the application's state wins.
    const QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ShiftModifier,
                            Qt::NoScrollPhase, false);
    monitor.handleEvent(&wheel);
    EXPECT_EQ(monitor.modifiers(), QGuiApplication::keyboardModifiers());
    EXPECT_EQ(monitor.modifiers(), Qt::NoModifier);
    EXPECT_EQ(changed.count(), 2);
}

} // namespace
