// The action tool tips with shortcuts, the screen placement of rectangles and full-screen windows
// on the offscreen screen, the colour mix, the layout item alignment, the font loader's refusals and the spin-box
// special-value selection driven by QTest presses.
#include "vortan_widgets/WidgetHelpers.h"
#include "vortan_widgets/FullScreen.h"
#include "vortan_widgets/SpecialValueTextSelector.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace widget_helpers_test {

TEST(SetActionToolTip, AppendsTheShortcutAfterThreeSpaces)
{
    const QString ctrlK = QKeySequence(QStringLiteral("Ctrl+K")).toString(QKeySequence::NativeText);
    const QString ctrlJ = QKeySequence(QStringLiteral("Ctrl+J")).toString(QKeySequence::NativeText);
    QAction withShortcut(QStringLiteral("Cut"));
    withShortcut.setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
    withShortcut.setToolTip(QStringLiteral("Cut the selection"));
    setActionToolTip(&withShortcut);
    EXPECT_EQ(withShortcut.toolTip(), QStringLiteral("Cut the selection   ") + ctrlK);
    // Again: the existing tip already holds the shortcut, which is appended once more.
    setActionToolTip(&withShortcut);
    EXPECT_EQ(withShortcut.toolTip(), QStringLiteral("Cut the selection   ") + ctrlK + QStringLiteral("   ") + ctrlK);
    // The action's own shortcut wins over the sequence; a given text over the current tip.
    setActionToolTip(&withShortcut, QKeySequence(QStringLiteral("Ctrl+J")), QStringLiteral("Cut"));
    EXPECT_EQ(withShortcut.toolTip(), QStringLiteral("Cut   ") + ctrlK);

    QAction plain(QStringLiteral("Paste"));
    plain.setToolTip(QStringLiteral("Paste here"));
    setActionToolTip(&plain, QKeySequence(QStringLiteral("Ctrl+J")));
    EXPECT_EQ(plain.toolTip(), QStringLiteral("Paste here   ") + ctrlJ);
    plain.setToolTip(QStringLiteral("Paste here"));
    setActionToolTip(&plain, QKeySequence(), QStringLiteral("Paste the clipboard"));
    EXPECT_EQ(plain.toolTip(), QStringLiteral("Paste the clipboard"));
    setActionToolTip(&plain);
    EXPECT_EQ(plain.toolTip(), QStringLiteral("Paste the clipboard"));
}

TEST(ScreenRects, CentreBoundsTheSizeAndEnsureMovesOnlyARectOffEveryScreen)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();

    QRect larger(-50, -50, available.width() + 500, available.height() + 300);
    centreRectOnScreen(larger, nullptr);
    EXPECT_EQ(larger, available);
    QWidget widget;
    QRect small(5, 5, 100, 60);
    centreRectOnScreen(small, &widget);
    EXPECT_EQ(small.size(), QSize(100, 60));
    EXPECT_EQ(small.center(), available.center());

    QRect onScreen(available.right() - 10, available.top() + 10, 100, 100);
    const QRect kept = onScreen;
    ensureRectOnScreen(onScreen);
    EXPECT_EQ(onScreen, kept);
    QRect offScreen(available.right() + 5000, available.bottom() + 5000, 120, 80);
    ensureRectOnScreen(offScreen);
    EXPECT_EQ(offScreen.size(), QSize(120, 80));
    EXPECT_EQ(offScreen.center(), available.center());
}

// A full-screen window covers the screen before it is shown (so that it maps at that size where
// no window manager resizes it), again when shown after a resize, and no longer once it left the
// state.
TEST(SetFullScreen, CoversThePrimaryScreenWhileTheStateHolds)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget window;
    window.resize(300, 200);
    window.setWindowFlags(window.windowFlags() | Qt::FramelessWindowHint);
    // With its platform window made, where a new geometry leaves the full-screen state.
    window.winId();
    setFullScreen(window);
    setFullScreen(window);
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint)) << "the flags stay";
    EXPECT_EQ(window.geometry(), screen);
    EXPECT_EQ(window.findChildren<QObject *>(QStringLiteral("fullScreenCover")).size(), 1);

    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.geometry(), screen);

    window.setWindowState(Qt::WindowNoState);
    window.setGeometry(10, 20, 300, 200);
    QApplication::processEvents();
    EXPECT_EQ(window.geometry(), QRect(10, 20, 300, 200));
}

TEST(MixColours, EndsInvalidColoursAndTheLinearMix)
{
    const QColor red(255, 0, 0), blue(0, 0, 255, 55);
    struct Case
    {
        const char *name;
        QColor a;
        QColor b;
        double t;
        QColor expected;
    };
    const Case cases[] = {
        {"t 0 is a", red, blue, 0, red},
        {"t below 0 is a", red, blue, -1, red},
        {"t 1 is b", red, blue, 1, blue},
        {"equal colours", red, red, 0.5, red},
        {"invalid a", QColor(), blue, 0.25, QColor::fromRgbF(0, 0, 1, 0.25)},
        {"invalid b", red, QColor(), 0.25, QColor::fromRgbF(1, 0, 0, 0.75)},
        {"half way", red, blue, 0.5, QColor::fromRgbF(0.5, 0, 0.5, (1 + 55 / 255.0) / 2)},
    };
    for (const Case &c : cases) {
        const QColor mixed = mixColours(c.a, c.b, c.t);
        EXPECT_EQ(mixed.rgba(), c.expected.rgba()) << c.name;
    }
    EXPECT_FALSE(mixColours(QColor(), QColor(), 0.5).isValid());
}

TEST(SetLayoutItemAlignment, AlignsTheWidgetsItemOnly)
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *first = new QLabel(QStringLiteral("first"));
    auto *second = new QLabel(QStringLiteral("second"));
    layout->addWidget(first);
    layout->addWidget(second);
    setLayoutItemAlignment(layout, second, Qt::AlignTop | Qt::AlignRight);
    EXPECT_EQ(layout->itemAt(1)->alignment(), Qt::AlignTop | Qt::AlignRight);
    EXPECT_EQ(layout->itemAt(0)->alignment(), Qt::Alignment());
    QLabel stranger;
    setLayoutItemAlignment(layout, &stranger, Qt::AlignBottom);
    setLayoutItemAlignment(nullptr, second, Qt::AlignBottom);
    EXPECT_EQ(layout->itemAt(1)->alignment(), Qt::AlignTop | Qt::AlignRight);
}

TEST(LoadApplicationFont, AMissingOrUnreadableFileChangesNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    loadApplicationFont(folder.filePath(QStringLiteral("missing.ttf")));
    loadApplicationFont(folder.path());
    QFile garbage(folder.filePath(QStringLiteral("garbage.ttf")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a font");
    garbage.close();
    loadApplicationFont(garbage.fileName());
    SUCCEED();
}

class SpecialValueTextSelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(200, 80);
        spinBox = new QSpinBox(&window);
        spinBox->setGeometry(10, 10, 120, 30);
        spinBox->setRange(0, 100);
        spinBox->setSpecialValueText(QStringLiteral("Auto"));
        spinBox->setValue(0);
        installSpecialValueTextSelector(spinBox);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        lineEdit = spinBox->findChild<QLineEdit *>();
        ASSERT_NE(lineEdit, nullptr);
    }

    QWidget window;
    QSpinBox *spinBox = nullptr;
    QLineEdit *lineEdit = nullptr;
};

TEST_F(SpecialValueTextSelectorTest, APressOnTheSpecialTextSelectsItAll)
{
    ASSERT_EQ(lineEdit->text(), QStringLiteral("Auto"));
    lineEdit->deselect();
    QTest::mouseClick(lineEdit, Qt::LeftButton, Qt::NoModifier, QPoint(5, lineEdit->height() / 2));
    EXPECT_EQ(lineEdit->selectedText(), QStringLiteral("Auto"));
}

TEST_F(SpecialValueTextSelectorTest, OrdinaryTextAndADisabledBoxPassThrough)
{
    spinBox->setValue(42);
    ASSERT_EQ(lineEdit->text(), QStringLiteral("42"));
    QTest::mousePress(lineEdit, Qt::LeftButton, Qt::NoModifier, QPoint(lineEdit->width() - 2, lineEdit->height() / 2));
    QTest::mouseRelease(lineEdit, Qt::LeftButton, Qt::NoModifier,
                        QPoint(lineEdit->width() - 2, lineEdit->height() / 2));
    EXPECT_TRUE(lineEdit->selectedText().isEmpty());

    // The filter itself: a press on the special text of a disabled box is not consumed.
    SpecialValueTextSelector selector(spinBox);
    spinBox->setValue(0);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(selector.eventFilter(lineEdit, &press));
    spinBox->setEnabled(false);
    EXPECT_FALSE(selector.eventFilter(lineEdit, &press));
    spinBox->setEnabled(true);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_FALSE(selector.eventFilter(lineEdit, &release));
    EXPECT_FALSE(selector.eventFilter(spinBox, &press));
}

TEST(SpecialValueTextSelector, WithoutALineEditItStaysInert)
{
    SpecialValueTextSelector selector(nullptr);
    QObject watched;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(selector.eventFilter(&watched, &press));
}

} // namespace widget_helpers_test
