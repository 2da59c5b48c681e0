// The segmented control on the offscreen platform: its sizes and width distribution, a table of
// presses, hovers and setCurrentIndex calls with the index and signals they leave, bound actions,
// and the looks of selection, hover and the empty control checked on grabs.
#include "vortan_widgets/SegmentedControl.h"

#include "testing/Grabs.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace segmented_control_test {

const QColor BaseColour(10, 20, 30);
const QColor HighlightColour(200, 40, 40);
const QColor LightColour(40, 200, 40);
const QColor LineColour(90, 90, 90);

// A control in a shown window with distinct colours and every signal written down as it comes.
class SegmentedControlTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        QPalette palette = control.palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Base, BaseColour);
            palette.setColor(group, QPalette::Highlight, HighlightColour);
            palette.setColor(group, QPalette::Light, LightColour);
            palette.setColor(group, QPalette::Button, LineColour);
        }
        control.setPalette(palette);
        QObject::connect(&control, &SegmentedControl::clicked,
                         [this](int index) { signalsSeen << QStringLiteral("clicked %1").arg(index); });
        QObject::connect(&control, &SegmentedControl::currentIndexChanged,
                         [this](int index) { signalsSeen << QStringLiteral("changed %1").arg(index); });
    }

    void showAtMinimum(int extra = 0)
    {
        control.resize(control.minimumSizeHint().width() + extra, control.minimumSizeHint().height());
        control.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    }

    // The left edge of a segment as the hit test counts it.
    int segmentLeft(int index) const
    {
        int left = int(dpiScaled(4));
        for (int i = 0; i < index; ++i)
            left = int(left + control.itemWidth(i) + 1);
        return left;
    }
    QPoint segmentCentre(int index) const
    {
        return QPoint(segmentLeft(index) + int(control.itemWidth(index) / 2), control.height() / 2);
    }
    void press(int index) { QTest::mousePress(&control, Qt::LeftButton, Qt::NoModifier, segmentCentre(index)); }
    // The pointer over the control at the point: what the application marks and sends when it
    // enters and moves, independent of where earlier cases left the offscreen cursor.
    void hover(const QPoint &point)
    {
        control.setAttribute(Qt::WA_UnderMouse, true);
        QMouseEvent move(QEvent::MouseMove, point, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&control, &move);
    }

    QString seen() const { return signalsSeen.join(QLatin1Char(',')); }
    QImage grab() { return Grabs::image(control.grab()); }

    SegmentedControl control;
    QStringList signalsSeen;
};

TEST_F(SegmentedControlTest, MinimumWidthsAddTheContentMarginsCapsAndSeparators)
{
    const QFontMetricsF fm(control.font());
    const double r = dpiScaled(4);
    control.addItem(QStringLiteral("ab"));
    control.addItem(QStringLiteral("abcdefgh"));
    const double first = fm.horizontalAdvance(QStringLiteral("ab")) + 8;
    const double second = fm.horizontalAdvance(QStringLiteral("abcdefgh")) + 8;
    EXPECT_EQ(control.minimumSizeHint().width(), int(2 * r + first + second + 1));
    EXPECT_EQ(control.sizeHint(), control.minimumSizeHint());
    EXPECT_EQ(control.minimumSizeHint().height(), int(std::max(fm.height(), double(control.iconSize().height())) + 8));
    // Five more pixels: 3 to the first segment, 2 to the second (as 15 and 22 become 18 and 24).
    showAtMinimum(5);
    EXPECT_DOUBLE_EQ(control.itemWidth(0), first + 3);
    EXPECT_DOUBLE_EQ(control.itemWidth(1), second + 2);
    // An icon adds the icon width and the gap; an empty segment is 8 wide; the size follows edits.
    control.setItemIcon(0, QIcon(QPixmap(4, 4)));
    EXPECT_EQ(control.minimumSizeHint().width(), int(2 * r + first + control.iconSize().width() + 4 + second + 1));
    control.setItemText(1, QString());
    EXPECT_EQ(control.minimumSizeHint().width(), int(2 * r + first + control.iconSize().width() + 4 + 8 + 1));
}

TEST_F(SegmentedControlTest, AnEmptyControlIsAsWideAsItsCapsAndHighlightsItsRightCap)
{
    EXPECT_EQ(control.minimumSizeHint().width(), int(2 * dpiScaled(4)));
    control.resize(40, control.minimumSizeHint().height());
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    const QImage image = grab();
    const int middle = control.minimumSizeHint().height() / 2;
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(3, middle), BaseColour, QStringLiteral("segmented-empty")));
    EXPECT_TRUE(
        Grabs::pixelIs(image, QPoint(image.width() - 4, middle), HighlightColour, QStringLiteral("segmented-empty")));
}

struct EventCase
{
    const char *name;
    std::function<void(SegmentedControlTest &)> act;
    int current;
    const char *signalsSeen;
};

// A failure prints the case as its name, not as the row's bytes.
void PrintTo(const EventCase &c, std::ostream *os)
{
    *os << c.name;
}

class SegmentedControlEvents : public SegmentedControlTest, public ::testing::WithParamInterface<EventCase>
{ };

// Three segments "One", "Two", "Three"; the second is disabled; the first is current.
TEST_P(SegmentedControlEvents, LeaveTheIndexAndSignals)
{
    control.addItem(QStringLiteral("One"), 1);
    control.addItem(QStringLiteral("Two"), 2);
    control.addItem(QStringLiteral("Three"), 3);
    control.setItemEnabled(1, false);
    control.setCurrentIndex(0);
    showAtMinimum(12);
    signalsSeen.clear();
    GetParam().act(*this);
    EXPECT_EQ(control.currentIndex(), GetParam().current);
    EXPECT_EQ(seen().toStdString(), GetParam().signalsSeen);
}

const EventCase eventCases[] = {
    {"PressOnAnotherSegment", [](SegmentedControlTest &t) { t.press(2); }, 2, "changed 2,clicked 2"},
    {"PressOnTheCurrentSegment", [](SegmentedControlTest &t) { t.press(0); }, 0, "clicked 0"},
    {"PressOnADisabledSegment", [](SegmentedControlTest &t) { t.press(1); }, 0, "clicked 1"},
    {"PressOnTheLeftCap",
     [](SegmentedControlTest &t) {
         QTest::mousePress(&t.control, Qt::LeftButton, Qt::NoModifier, QPoint(1, t.control.height() / 2));
     },
     0, ""},
    {"PressPastTheLastSegment",
     [](SegmentedControlTest &t) {
         QTest::mousePress(&t.control, Qt::LeftButton, Qt::NoModifier,
                           QPoint(t.control.width() - 1, t.control.height() / 2));
     },
     0, ""},
    {"ARightButtonPressSelectsToo",
     [](SegmentedControlTest &t) {
         QTest::mousePress(&t.control, Qt::RightButton, Qt::NoModifier, t.segmentCentre(2));
     },
     2, "changed 2,clicked 2"},
    {"HoverChangesNothing",
     [](SegmentedControlTest &t) {
         t.hover(t.segmentCentre(2));
         t.hover(t.segmentCentre(1));
     },
     0, ""},
    {"SetCurrentIndexToAnother", [](SegmentedControlTest &t) { t.control.setCurrentIndex(2); }, 2, "changed 2"},
    {"SetCurrentIndexToTheCurrent", [](SegmentedControlTest &t) { t.control.setCurrentIndex(0); }, 0, ""},
    {"SetCurrentIndexToADisabledSegment", [](SegmentedControlTest &t) { t.control.setCurrentIndex(1); }, 1,
     "changed 1"},
    {"SetCurrentIndexToNone", [](SegmentedControlTest &t) { t.control.setCurrentIndex(-1); }, -1, "changed -1"},
    {"SetCurrentIndexToMinusTwo", [](SegmentedControlTest &t) { t.control.setCurrentIndex(-2); }, 0, ""},
    {"SetCurrentIndexToTheCount", [](SegmentedControlTest &t) { t.control.setCurrentIndex(3); }, 0, ""},
    {"InsertionBeforeTheCurrentKeepsTheIndex",
     [](SegmentedControlTest &t) {
         EXPECT_EQ(t.control.insertItem(0, QStringLiteral("Zero"), 0), 0);
         EXPECT_EQ(t.control.currentData(), QVariant(0));
     },
     0, ""},
    {"RemovalKeepsTheIndex",
     [](SegmentedControlTest &t) {
         t.control.removeItem(0);
         t.control.removeItem(7);
         EXPECT_EQ(t.control.currentData(), QVariant(2));
     },
     0, ""},
};

INSTANTIATE_TEST_SUITE_P(SegmentedControl, SegmentedControlEvents, ::testing::ValuesIn(eventCases),
                         [](const ::testing::TestParamInfo<EventCase> &info) { return std::string(info.param.name); });

TEST_F(SegmentedControlTest, DataAndOutOfRangeIndices)
{
    EXPECT_EQ(control.addItem(QStringLiteral("a"), QStringLiteral("first")), 0);
    EXPECT_EQ(control.insertItem(9, QStringLiteral("b"), 2), 1);
    EXPECT_EQ(control.insertItem(-3, QIcon(), QStringLiteral("c")), 2);
    EXPECT_EQ(control.findData(2), 1);
    EXPECT_EQ(control.findData(3), -1);
    EXPECT_FALSE(control.currentData().isValid());
    EXPECT_FALSE(control.itemData(3).isValid());
    control.setItemData(1, 5);
    control.setItemData(3, 5);
    EXPECT_EQ(control.itemData(1), QVariant(5));
    control.setItemToolTip(-1, QStringLiteral("x"));
    control.setItemText(3, QStringLiteral("x"));
    EXPECT_EQ(control.count(), 3);
    EXPECT_EQ(control.itemText(2), QStringLiteral("c"));
}

TEST_F(SegmentedControlTest, BoundActionsDriveTheirSegments)
{
    QAction first(QStringLiteral("First"));
    first.setData(11);
    QAction second(QStringLiteral("Second"));
    second.setCheckable(true);
    second.setChecked(true);
    EXPECT_EQ(control.addAction(&first), 0);
    EXPECT_TRUE(first.isCheckable());
    EXPECT_EQ(control.currentIndex(), -1);
    EXPECT_EQ(control.itemData(0), QVariant(11));
    EXPECT_EQ(control.insertAction(0, &second), 0);
    EXPECT_EQ(control.currentIndex(), 0);
    EXPECT_EQ(control.addAction(&second), -1);
    EXPECT_EQ(control.addAction(nullptr), -1);
    EXPECT_EQ(control.indexOfAction(&first), 1);
    EXPECT_EQ(control.indexOfAction(nullptr), -1);
    showAtMinimum();

    // The action's text, icon and checked state follow; unchecking keeps the selection.
    const int before = control.minimumSizeHint().width();
    first.setText(QStringLiteral("First and longer"));
    EXPECT_EQ(control.itemText(1), QStringLiteral("First and longer"));
    EXPECT_GT(control.minimumSizeHint().width(), before);
    first.setChecked(true);
    EXPECT_EQ(control.currentIndex(), 1);
    first.setChecked(false);
    EXPECT_EQ(control.currentIndex(), 1);

    // A press triggers the bound action, also that of the current segment.
    QSignalSpy triggered(&second, &QAction::triggered);
    control.resize(control.minimumSizeHint());
    press(0);
    press(0);
    EXPECT_EQ(triggered.count(), 2);
    EXPECT_EQ(control.currentIndex(), 0);

    // Removing the action from the widget, or deleting it, removes its segment.
    control.removeAction(&second);
    EXPECT_EQ(control.count(), 1);
    EXPECT_EQ(control.itemText(0), QStringLiteral("First and longer"));
    {
        QAction third(QStringLiteral("Third"));
        control.addAction(&third);
        EXPECT_EQ(control.count(), 2);
    }
    EXPECT_EQ(control.count(), 1);
}

// The press triggers the action, which a bound segment makes checkable; the action, now checked,
// then selects its segment as any checked action does.
TEST_F(SegmentedControlTest, ADisabledSegmentTriggersItsAction)
{
    QAction action(QStringLiteral("Act"));
    control.addItem(QStringLiteral("Plain"));
    control.addAction(&action);
    control.setItemEnabled(1, false);
    showAtMinimum();
    QSignalSpy triggered(&action, &QAction::triggered);
    press(1);
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_EQ(seen(), QStringLiteral("clicked 1,changed 1"));
    EXPECT_EQ(control.currentIndex(), 1);
}

// A probe pixel inside a segment's fill, clear of its text: near its left edge, just below the
// top border.
QPoint fillProbe(const SegmentedControlTest &t, int index)
{
    return QPoint(t.segmentLeft(index) + 2, 2);
}

TEST_F(SegmentedControlTest, TheCurrentSegmentIsHighlightedAndTheHoveredOneLit)
{
    control.addItem(QStringLiteral("One"));
    control.addItem(QStringLiteral("Two"));
    control.addItem(QStringLiteral("Three"));
    control.setItemEnabled(2, false);
    showAtMinimum(30);
    control.setCurrentIndex(0);
    hover(segmentCentre(1));
    QImage image = grab();
    const QString name = QStringLiteral("segmented-hover");
    EXPECT_TRUE(Grabs::pixelIs(image, fillProbe(*this, 0), HighlightColour, name));
    EXPECT_TRUE(Grabs::pixelIs(image, fillProbe(*this, 1), LightColour, name));
    EXPECT_TRUE(Grabs::pixelIs(image, fillProbe(*this, 2), BaseColour, name));
    // A disabled segment shows no hover look; leaving clears it.
    hover(segmentCentre(2));
    image = grab();
    EXPECT_TRUE(Grabs::pixelIs(image, fillProbe(*this, 1), BaseColour, QStringLiteral("segmented-hover-disabled")));
    EXPECT_TRUE(Grabs::pixelIs(image, fillProbe(*this, 2), BaseColour, QStringLiteral("segmented-hover-disabled")));
    hover(segmentCentre(1));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&control, &leave);
    image = grab();
    EXPECT_TRUE(Grabs::pixelIs(image, fillProbe(*this, 1), BaseColour, QStringLiteral("segmented-left")));
}

TEST_F(SegmentedControlTest, ToolTipsShowOverTheirSegmentsOnly)
{
    control.addItem(QStringLiteral("One"));
    control.addItem(QStringLiteral("Two"));
    control.setItemToolTip(1, QStringLiteral("The second mode"));
    EXPECT_EQ(control.itemToolTip(1), QStringLiteral("The second mode"));
    showAtMinimum();
    const auto help = [this](const QPoint &point) {
        QHelpEvent event(QEvent::ToolTip, point, control.mapToGlobal(point));
        return QApplication::sendEvent(&control, &event);
    };
    EXPECT_TRUE(help(segmentCentre(1)));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("The second mode"));
    // Without a tool tip of its own the event goes on to the widget, which shows its own.
    control.setToolTip(QStringLiteral("Modes"));
    help(segmentCentre(0));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Modes"));
}

TEST_F(SegmentedControlTest, ASmallPixmapIsScaledUpToTheIconSize)
{
    QPixmap small(2, 2);
    small.fill(Qt::magenta);
    control.setIconSize(QSize(int(dpiScaled(12)), int(dpiScaled(12))));
    control.addItem(QIcon(small));
    showAtMinimum();
    const QImage image = grab();
    // An icon-only segment at its minimum width: the content starts 4 pixels into the segment.
    const int x = segmentLeft(0) + 4;
    EXPECT_TRUE(Grabs::regionIs(image, QRect(x, 4, control.iconSize().width(), control.iconSize().height()),
                                QColor(Qt::magenta), QStringLiteral("segmented-icon")));
}

} // namespace segmented_control_test
