// The breadcrumb widget on a shown window: the full width on push and pop, the elision table with
// crumbs of known widths from a delegate, the hit test, the press/move/release table, the states a
// delegate is asked to paint, drags over the crumbs, and the default painting in a grab.
#include "vortan_widgets/BreadcrumbWidget.h"
#include "vortan_widgets/BreadcrumbWidgetDelegate.h"

#include "testing/Grabs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace breadcrumb_test {

// Crumbs as wide as their texts say ("A:50" is 50 wide), 20 high; records what it paints.
class MeasuringDelegate : public BreadcrumbWidgetDelegate
{
public:
    // Draws nothing; the tests judge the painting by these records.
    void paintCrumb(QPainter *, const QRect &rect, const QString &text, const QIcon &, Position position,
                    QStyle::State state, QWidget *) override
    {
        painted.push_back({rect, text, position, state});
    }
    QSize crumbSize(const QString &text, const QIcon &, QWidget *) override
    {
        // The number after the colon is the width. The "..." of an elided crumb has none and would
        // measure 0, yet it is painted 25 wide, so that width does not come from here.
        return QSize(text.section(QLatin1Char(':'), 1).toInt(), 20);
    }
    void dragMoveOverCrumb(int index) override { draggedOver.push_back(index); }
    void dragLeave() override { ++left; }

    // One call of paintCrumb. The records are in painting order, which the tests rely on to find a
    // crumb's record by its index.
    struct Painted
    {
        QRect rect;
        QString text;
        Position position;
        QStyle::State state;
    };
    std::vector<Painted> painted;
    std::vector<int> draggedOver;
    int left = 0;
};

// A 400 x 20 breadcrumb widget in a larger shown window, with widths from the measuring delegate,
// so that positions can be worked out by hand and do not depend on a font.
class BreadcrumbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(600, 100);
        // A child of the window, which deletes it; the fixture keeps a plain pointer.
        crumbs = new BreadcrumbWidget(&window);
        crumbs->setObjectName(QStringLiteral("breadcrumbs"));
        // Set before the first crumb is pushed, so the default delegate's text widths never enter
        // the sums.
        crumbs->setDelegate(&delegate);
        crumbs->setGeometry(0, 0, 400, 20);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Each text is stored as the crumb's data as well, so data() can be checked against it.
    void push(std::initializer_list<const char *> texts)
    {
        for (const char *text : texts)
            crumbs->pushBack(QString::fromLatin1(text), QVariant(QString::fromLatin1(text)));
    }
    // One character per crumb from first to last, F for full and a dot for elided: "F..FF" has
    // crumbs 1 and 2 collapsed.
    std::string elision() const
    {
        std::string shown;
        for (int i = 0; i < crumbs->count(); ++i)
            shown += crumbs->isElided(i) ? "." : "F";
        return shown;
    }
    // The crumb states of the last full paint, one letter each: A active, H hovered, - none.
    std::string states()
    {
        // The old records go first, and repaint paints before it returns, so what is left belongs
        // to this one paint.
        delegate.painted.clear();
        crumbs->repaint();
        std::string text;
        for (const auto &p : delegate.painted)
            text += (p.state & QStyle::State_Active) ? "A" : (p.state & QStyle::State_MouseOver) ? "H" : "-";
        return text;
    }
    // Sends the event straight to the widget, so the real pointer plays no part. As in Qt, button
    // is the one that caused the event (none for a move) and buttons are those held once it has
    // happened.
    void mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint pos)
    {
        QMouseEvent event(type, pos, crumbs->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(crumbs, &event);
    }

    QWidget window;
    MeasuringDelegate delegate;
    BreadcrumbWidget *crumbs = nullptr;
};

TEST_F(BreadcrumbTest, FullWidthFollowsPushAndPop)
{
    EXPECT_EQ(crumbs->fullWidth(), 0);
    EXPECT_EQ(crumbs->sizeHint().width(), 0);
    EXPECT_EQ(crumbs->minimumSizeHint(), QApplication::globalStrut());
    push({"A:50"});
    EXPECT_EQ(crumbs->fullWidth(), 50);
    push({"B:30"});
    // Two crumbs and the 4 pixel separator between them make 84.
    EXPECT_EQ(crumbs->fullWidth(), 50 + 4 + 30);
    EXPECT_EQ(crumbs->sizeHint(), QSize(84, 20));
    push({"C:60"});
    // The least width keeps the first and last crumb in full and gives each middle one 25: 50 + 60
    // + 25 = 135, with no separators in the sum.
    EXPECT_EQ(crumbs->minimumSizeHint(), QSize(50 + 60 + 25, 20));
    crumbs->popBack();
    crumbs->popBack();
    EXPECT_EQ(crumbs->fullWidth(), 50);
    EXPECT_EQ(crumbs->minimumSizeHint(), QSize(50, 20));
    crumbs->popBack();
    // One pop more than there are crumbs; on an empty widget it has to change nothing.
    crumbs->popBack();
    EXPECT_EQ(crumbs->fullWidth(), 0);
    EXPECT_TRUE(crumbs->isEmpty());
    push({"A:50", "B:30"});
    EXPECT_EQ(crumbs->data(1).toString(), QStringLiteral("B:30"));
    // An index past the end gives an invalid value.
    EXPECT_FALSE(crumbs->data(2).isValid());
    crumbs->setData(1, 7);
    // There is no crumb 5; the call has to leave the data of crumb 1 alone.
    crumbs->setData(5, 7);
    EXPECT_EQ(crumbs->data(1).toInt(), 7);
    crumbs->clear();
    EXPECT_EQ(crumbs->count(), 0);
    EXPECT_EQ(crumbs->fullWidth(), 0);
}

TEST_F(BreadcrumbTest, MiddleCrumbsNearestTheFirstCollapseFirst)
{
    // All middle crumbs elided: 50 + 50 + 3 x 25 = 175; D in full 190, C as well 225, B as well 230.
    push({"A:50", "B:30", "C:60", "D:40", "E:50"});
    struct Case
    {
        int width;
        const char *shown;
    };
    // At 200 D fits and C does not; B is elided too although it alone would fit in C's place.
    for (const Case &c : {Case{400, "FFFFF"}, Case{230, "FFFFF"}, Case{229, "F.FFF"}, Case{225, "F.FFF"},
                          Case{200, "F..FF"}, Case{190, "F..FF"}, Case{189, "F...F"}, Case{10, "F...F"}}) {
        // The elision is read without a repaint, so the resize itself has to bring it up to date.
        crumbs->resize(c.width, 20);
        EXPECT_EQ(elision(), c.shown) << c.width;
    }
    crumbs->resize(200, 20);
    delegate.painted.clear();
    crumbs->repaint();
    // Elided crumbs are painted as well, so there are five records, and the indexing below depends
    // on that.
    ASSERT_EQ(delegate.painted.size(), 5u);
    EXPECT_EQ(delegate.painted[1].text, QStringLiteral("..."));
    // Crumb 1 starts after A's 50 pixels and a separator of 4, at 54, and takes the 25 of an
    // elided crumb.
    EXPECT_EQ(delegate.painted[1].rect, QRect(54, 0, 25, 20));
    EXPECT_EQ(delegate.painted[0].position, BreadcrumbWidgetDelegate::First);
    EXPECT_EQ(delegate.painted[2].position, BreadcrumbWidgetDelegate::Middle);
    EXPECT_EQ(delegate.painted[4].position, BreadcrumbWidgetDelegate::Last);
}

TEST_F(BreadcrumbTest, OneOrTwoCrumbsNeverCollapse)
{
    // Together 300 wide in a widget of 50: only middle crumbs collapse, and here there are none.
    push({"A:150", "B:150"});
    crumbs->resize(50, 20);
    EXPECT_EQ(elision(), "FF");
}

TEST_F(BreadcrumbTest, HitTestBySeparatorsAndRows)
{
    push({"A:50", "B:30", "C:60"});
    struct Case
    {
        QPoint point;
        int crumb;
    };
    // A covers columns 0 to 49, B 54 to 83 and C 88 to 147. A separator belongs to the crumb after
    // it, so 50 to 53 hit B and 84 hits C. Left of the widget the first crumb is hit, but past the
    // last one, or outside rows 0 to 19, the result is -1.
    for (const Case &c : {Case{{0, 5}, 0}, Case{{49, 5}, 0}, Case{{50, 5}, 1}, Case{{53, 5}, 1}, Case{{54, 5}, 1},
                          Case{{84, 5}, 2}, Case{{86, 5}, 2}, Case{{147, 5}, 2}, Case{{148, 5}, -1}, Case{{-10, 5}, 0},
                          Case{{10, -1}, -1}, Case{{10, 20}, -1}, Case{{10, 19}, 0}}) {
        EXPECT_EQ(crumbs->crumbAt(c.point), c.crumb) << c.point.x() << "," << c.point.y();
    }
}

TEST_F(BreadcrumbTest, AClickNeedsPressAndReleaseOnOneCrumbWithTheLeftButton)
{
    push({"A:50", "B:30", "C:60", "D:40"});
    QSignalSpy clicked(crumbs, &BreadcrumbWidget::breadcrumbClicked);
    // With the separators C covers columns 88 to 147 and D 152 to 191.
    const QPoint onC(100, 10), onD(160, 10);
    struct Case
    {
        const char *name;
        Qt::MouseButton button;
        Qt::MouseButtons held;
        QPoint press;
        QPoint release;
        int clicked;
    };
    // The value -1 stands for no click. The held buttons include the one just pressed, so a left
    // press with the right button down differs from a plain one only there.
    const Case cases[] = {
        {"press on C, release on D", Qt::LeftButton, Qt::LeftButton, onC, onD, -1},
        {"press and release on C", Qt::LeftButton, Qt::LeftButton, onC, onC, 2},
        {"right button", Qt::RightButton, Qt::RightButton, onC, onC, -1},
        {"left while right held", Qt::LeftButton, Qt::LeftButton | Qt::RightButton, onC, onC, -1},
        {"past the last crumb", Qt::LeftButton, Qt::LeftButton, QPoint(300, 10), QPoint(300, 10), -1},
    };
    for (const Case &c : cases) {
        clicked.clear();
        mouse(QEvent::MouseButtonPress, c.button, c.held, c.press);
        // The released button is taken out of the held ones, as Qt reports a release; in the
        // fourth case the right button remains held.
        mouse(QEvent::MouseButtonRelease, c.button, c.held & ~Qt::MouseButtons(c.button), c.release);
        if (c.clicked < 0) {
            EXPECT_EQ(clicked.count(), 0) << c.name;
        } else {
            ASSERT_EQ(clicked.count(), 1) << c.name;
            EXPECT_EQ(clicked.at(0).at(0).toInt(), c.clicked) << c.name;
        }
    }
    // A real click through QTest on crumb B.
    clicked.clear();
    // Column 60 lies in B, which covers 54 to 83.
    QTest::mouseClick(crumbs, Qt::LeftButton, Qt::NoModifier, QPoint(60, 10));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 1);
}

TEST_F(BreadcrumbTest, ThePressedCrumbIsActiveOnlyWhileThePointerIsOverIt)
{
    push({"A:50", "B:30", "C:60", "D:40"});
    const QPoint onC(100, 10), onD(160, 10);
    mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, onC);
    EXPECT_EQ(states(), "--H-");
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, onC);
    // The pressed crumb changes from hovered to active without a further move.
    EXPECT_EQ(states(), "--A-");
    // Away from it: no crumb is drawn hovered while one is pressed.
    mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, onD);
    EXPECT_EQ(states(), "----");
    // Coming back makes the crumb active again, so moving away has not made the widget forget the
    // press.
    mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, onC);
    EXPECT_EQ(states(), "--A-");
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, onC);
    // After the release the pointer is still over C, so hovering shows again without a new move.
    EXPECT_EQ(states(), "--H-");
    // No move event follows when the pointer leaves the widget, so the hover has to be cleared by
    // the leave event.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(crumbs, &leave);
    EXPECT_EQ(states(), "----");
}

TEST_F(BreadcrumbTest, DragsAreAcceptedOverEveryCrumbButTheLast)
{
    push({"A:50", "B:30", "C:60"});
    crumbs->setAcceptDrops(true);
    // The delegate's list decides which data the widget takes: a drag of text/plain is refused on
    // entering, while one of this type is accepted.
    delegate.acceptedMimeTypes = QStringList{QStringLiteral("application/x-crumb")};
    QMimeData refused;
    refused.setData(QStringLiteral("text/plain"), "x");
    QDragEnterEvent wrongType(QPoint(10, 10), Qt::CopyAction, &refused, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(crumbs, &wrongType);
    EXPECT_FALSE(wrongType.isAccepted());
    QMimeData crumbData;
    crumbData.setData(QStringLiteral("application/x-crumb"), "x");
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &crumbData, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(crumbs, &enter);
    EXPECT_TRUE(enter.isAccepted());
    struct Case
    {
        QPoint point;
        bool accepted;
    };
    // The three points lie on A, B and C. C is the last crumb, so the move over it is refused.
    for (const Case &c : {Case{{10, 10}, true}, Case{{60, 10}, true}, Case{{100, 10}, false}}) {
        QDragMoveEvent move(c.point, Qt::CopyAction, &crumbData, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(crumbs, &move);
        EXPECT_EQ(move.isAccepted(), c.accepted) << c.point.x();
    }
    // The delegate is told of the last crumb too, although the drag is not accepted there.
    EXPECT_EQ(delegate.draggedOver, (std::vector<int>{0, 1, 2}));
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(crumbs, &leave);
    // Just the one leave event counts; the refused drag before it has not been reported as a
    // leave.
    EXPECT_EQ(delegate.left, 1);
    // Without accepting drops the widget refuses every drag.
    crumbs->setAcceptDrops(false);
    QDragEnterEvent again(QPoint(10, 10), Qt::CopyAction, &crumbData, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(crumbs, &again);
    EXPECT_FALSE(again.isAccepted());
}

// Outside the fixture, as no delegate is set here and the widget's default one does the painting
// and measuring.
TEST(BreadcrumbDefaults, PaintsCrumbsOnTheButtonColourAndMeasuresTheText)
{
    QWidget window;
    window.resize(400, 60);
    auto *crumbs = new BreadcrumbWidget(&window);
    QPalette palette = crumbs->palette();
    palette.setColor(QPalette::Button, QColor(10, 200, 30));
    palette.setColor(QPalette::Window, QColor(255, 255, 255));
    crumbs->setPalette(palette);
    // Fills the widget with the Window colour, here white, so that a place left unpainted can be
    // told from a crumb in the Button colour.
    crumbs->setAutoFillBackground(true);
    for (const char *text : {"Root", "Devices", "Wall one", "Panels", "Left"})
        crumbs->pushBack(QString::fromLatin1(text));
    const QFontMetrics metrics(crumbs->font());
    const int first = metrics.horizontalAdvance(QStringLiteral("Root"));
    const int last = metrics.horizontalAdvance(QStringLiteral("Left"));
    EXPECT_EQ(crumbs->minimumSizeHint(), QSize(first + last + 3 * 25, metrics.height()));
    // Only 2 pixels more than the collapsed row needs, so a middle crumb could be full only if its
    // text were at most 27 wide.
    crumbs->setGeometry(0, 0, first + last + 3 * 25 + 2, metrics.height());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(crumbs->isElided(1) && crumbs->isElided(2) && crumbs->isElided(3));
    const QImage grab = Grabs::image(crumbs->grab());
    // The crumbs' corners are the button colour; the separator after the first is left unpainted.
    EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(0, 0), QColor(10, 200, 30), QStringLiteral("breadcrumbs-elided")));
    // The separator covers the 4 columns from first on, and this is its second one.
    EXPECT_TRUE(
        Grabs::pixelIs(grab, QPoint(first + 1, 0), QColor(255, 255, 255), QStringLiteral("breadcrumbs-elided")));
    // The elided crumb begins right after the separator and is 25 wide, so this column and the one
    // 24 further on are its two ends.
    EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(first + 4, 0), QColor(10, 200, 30), QStringLiteral("breadcrumbs-elided")));
    EXPECT_TRUE(
        Grabs::pixelIs(grab, QPoint(first + 4 + 24, 0), QColor(10, 200, 30), QStringLiteral("breadcrumbs-elided")));
}

} // namespace breadcrumb_test
