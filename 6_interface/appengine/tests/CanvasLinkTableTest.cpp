/*
 * Exercises the canvas link table from its bookkeeping up to its pixels. One test runs scripted
 * changes on a single table and compares a text dump that also cross-checks the lookup views, so
 * an index that drifts shows up as a string mismatch. Another reads the geometry a new link is
 * given. The paint tests build small tables, render them through a common zoom and translation
 * onto a white 200 by 200 image and probe single pixels. The last test feeds segments straight to
 * the rectangle test.
 */
#include "appengine/tools/CanvasLinkTable.h"

#include "testing/Grabs.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr quint32 NoKey = CanvasLink::NoItem;

// The table in insertion order as "from.linkPoint>to", each view checked against it.
std::string describeLinks(const CanvasLinkTable &table)
{
    std::string text;
    for (const CanvasLink &link : table.links()) {
        if (!text.empty())
            text += ' ';
        // NoKey is written as -1, so a link from no item through point 255 to item 0 reads
        // "-1.255>0".
        text += std::to_string(qint64(link.from == NoKey ? -1 : qint64(link.from))) + '.' +
            std::to_string(link.linkPoint) + '>' + std::to_string(link.to == NoKey ? -1 : qint64(link.to));
        // Compares addresses, not contents: the lookup must reach this very element. A mismatch is
        // written into the text, so the caller's comparison fails and its message tells which view
        // broke.
        if (table.link(link.from, link.linkPoint) != &link)
            text += "(key view lost)";
        // Holds only while no two links share a `to`, because this lookup returns a single link.
        if (table.linkTo(link.to) != &link)
            text += "(to view lost)";
        // Several links may leave one item through different link points, so this view yields a
        // range, and the link has to turn up somewhere in it.
        const auto range = table.links().get<CanvasLinkViews::ByFrom>().equal_range(link.from);
        bool inFromView = false;
        for (auto it = range.first; it != range.second; ++it)
            inFromView = inFromView || &*it == &link;
        if (!inFromView)
            text += "(from view lost)";
    }
    return text;
}

// One scripted change and the dump expected after it. Remove and State ignore `to`, while RemoveTo
// reads nothing but `to`; the unused fields are filled with 0.
struct LinkStep
{
    enum Kind { Set, Remove, RemoveTo, State } kind;
    quint32 from;
    quint8 linkPoint;
    quint32 to;
    const char *after;
};

// Allows a difference of 2 per channel, which absorbs the rounding when half-transparent colours
// are blended over white.
bool linkNear(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
        std::abs(a.blue() - b.blue()) <= 2;
}

QImage linkBlank(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

// Paints the table under a zoom and a translation that puts scene point `at` at device (100, 100).
QImage paintAt(const CanvasLinkTable &table, double zoom, const QPointF &at, const QRectF &exposed = QRectF())
{
    QImage image = linkBlank(QSize(200, 200));
    QPainter painter(&image);
    // A scene point goes through these three calls from last to first: moved by -at, scaled, then
    // shifted to the middle. With zoom 4 and `at` (0, 0), scene (2, 0) lands on device (108, 100).
    painter.translate(100, 100);
    painter.scale(zoom, zoom);
    painter.translate(-at);
    // A null rectangle means no limit, so a square far larger than the test scenes is passed
    // instead.
    table.paint(painter, exposed.isNull() ? QRectF(-1e6, -1e6, 2e6, 2e6) : exposed);
    return image;
}

} // namespace

TEST(CanvasLinkTable, InsertRemoveAndUpdateKeepTheFourViews)
{
    const std::vector<LinkStep> steps = {
        {LinkStep::Set, 0, 255, 1, "0.255>1"},
        {LinkStep::Set, 1, 255, 2, "0.255>1 1.255>2"},
        {LinkStep::Set, 5, 0, 6, "0.255>1 1.255>2 5.0>6"},
        {LinkStep::Set, 5, 1, 7, "0.255>1 1.255>2 5.0>6 5.1>7"},
        // Same (from, link point): replaced and moved to the end.
        {LinkStep::Set, 0, 255, 3, "1.255>2 5.0>6 5.1>7 0.255>3"},
        // Same to, other from: the other link goes.
        {LinkStep::Set, 9, 255, 6, "1.255>2 5.1>7 0.255>3 9.255>6"},
        // Both conflicts at once: two links give way to one.
        {LinkStep::Set, 1, 255, 7, "0.255>3 9.255>6 1.255>7"},
        {LinkStep::Remove, 4, 255, 0, "0.255>3 9.255>6 1.255>7"},
        {LinkStep::Remove, 9, 255, 0, "0.255>3 1.255>7"},
        {LinkStep::RemoveTo, 0, 0, 8, "0.255>3 1.255>7"},
        {LinkStep::RemoveTo, 0, 0, 3, "1.255>7"},
        // The root-node link of a chain and the cursor link that ends at no item.
        {LinkStep::Set, NoKey, 255, 0, "1.255>7 -1.255>0"},
        {LinkStep::Set, 1, 2, NoKey, "1.255>7 -1.255>0 1.2>-1"},
        {LinkStep::State, 1, 2, 0, "1.255>7 -1.255>0 1.2>-1"},
    };
    CanvasLinkTable table;
    // The steps share one table, so a step inserted in the middle changes the strings expected
    // from there on.
    for (const LinkStep &step : steps) {
        switch (step.kind) {
        case LinkStep::Set:
            table.setLink(step.from, step.linkPoint, step.to, QPointF(0, 0), QPointF(10, 0), QPointF(), QPointF());
            break;
        case LinkStep::Remove:
            table.removeLink(step.from, step.linkPoint);
            break;
        case LinkStep::RemoveTo:
            table.removeLinkTo(step.to);
            break;
        case LinkStep::State:
            table.setLinkState(step.from, step.linkPoint, CanvasLink::Highlighted);
            break;
        }
        EXPECT_EQ(describeLinks(table), step.after);
    }
    // Item 1 ends with two links, through points 255 and 2: this view must accept duplicates that
    // the key view tells apart by link point.
    EXPECT_EQ(table.links().get<CanvasLinkViews::ByFrom>().count(1), 2u);
    ASSERT_NE(table.link(1, 2), nullptr);
    EXPECT_EQ(table.link(1, 2)->state, CanvasLink::Highlighted);
    // The other link of the same item must stay untouched, which shows that the state change looks
    // at the link point as well as at `from`.
    EXPECT_EQ(table.link(1, 255)->state, CanvasLink::Normal);
    table.setLinkState(42, 255, CanvasLink::Added);
    EXPECT_EQ(table.link(42, 255), nullptr) << "no link is made by a state change";
}

TEST(CanvasLinkTable, NewLinkIsNormalVisibleAndCarriesItsArrow)
{
    CanvasLinkTable table;
    const QRectF repaint = table.setLink(1, 255, 2, QPointF(30, 40), QPointF(10, 0), QPointF(0, 0), QPointF(5, 5));
    // The returned area is the normalised box around both ends: from (30, 40) to (10, 0) gives x
    // 10, y 0, width 20, height 40.
    EXPECT_EQ(repaint, QRectF(10, 0, 20, 40));
    const CanvasLink &link = *table.link(1, 255);
    EXPECT_TRUE(link.visible);
    EXPECT_FALSE(link.hasError);
    EXPECT_EQ(link.state, CanvasLink::Normal);
    EXPECT_EQ(link.arrowPosition, QPointF(20, 20));
    // QLineF measures angles counter-clockwise, while a painter turns clockwise on screen, hence
    // the subtraction from 360. Here the line's angle is about 116.6, cut to 116, which gives 244.
    EXPECT_EQ(link.arrowAngle, 360 - int(std::trunc(QLineF(30, 40, 10, 0).angle())));

    // Start and end coincide: the arrow sits on the start and points from centre to centre.
    table.setLink(3, 255, 4, QPointF(7, 7), QPointF(7, 7), QPointF(0, 0), QPointF(0, 10));
    EXPECT_EQ(table.link(3, 255)->arrowPosition, QPointF(7, 7));
    // The centres run from (0, 0) to (0, 10), which QLineF calls 270 degrees, and 360 - 270 is 90.
    EXPECT_EQ(table.link(3, 255)->arrowAngle, 90) << "downwards on screen";
    EXPECT_EQ(table.setLink(5, 255, 6, QPointF(1, 1), QPointF(1, 1), QPointF(2, 2), QPointF(2, 2)), QRectF(1, 1, 0, 0));
    // With equal ends and equal centres there is no direction to point in, so the link has no
    // arrow. The angle of a zero-length line is 0, which leaves 360.
    EXPECT_FALSE(table.link(5, 255)->hasArrow());
    EXPECT_EQ(table.link(5, 255)->arrowAngle, 360);
}

TEST(CanvasLinkTable, ArrowKeepsItsScreenSizeAtEveryZoom)
{
    const QColor grey(92, 92, 92);
    // The probes below are device pixels and stay the same for the three zooms. Even at 0.25 the
    // link spans 200 pixels, the full image width.
    for (const double zoom : {0.25, 1.0, 4.0}) {
        SCOPED_TRACE(zoom);
        CanvasLinkTable table;
        // A long link to the right whose arrow sits at scene (0, 0).
        table.setLink(1, 255, 2, QPointF(-400, 0), QPointF(400, 0), QPointF(), QPointF());
        const QImage image = paintAt(table, zoom, QPointF(0, 0));
        const QString name = QStringLiteral("link-arrow-%1").arg(zoom);
        // Tip 8 px ahead of the arrow position, base 4 px behind, 10 px wide at the base.
        EXPECT_TRUE(Grabs::pixelIs(image, QPoint(105, 100), grey, name));
        EXPECT_TRUE(Grabs::pixelIs(image, QPoint(97, 103), grey, name));
        EXPECT_TRUE(Grabs::pixelIs(image, QPoint(97, 97), grey, name));
        // Compared with the arrow's grey and not with white, because the link's own line runs
        // through this pixel and the next one.
        EXPECT_FALSE(image.pixelColor(110, 100) == grey) << "beyond the tip";
        EXPECT_FALSE(image.pixelColor(94, 100) == grey) << "behind the base";
        EXPECT_FALSE(image.pixelColor(100, 107) == grey) << "beside the head";
    }
}

TEST(CanvasLinkTable, PenAndArrowFollowStateAndError)
{
    struct Case
    {
        qint32 state;
        bool error;
        QColor line; // over white, at a line pixel away from the arrow
        QColor arrow;
    };
    // Alpha-128 colours over white.
    const QColor halfRed(240, 142, 146);
    const QColor halfBlack(127, 127, 127);
    const QColor red(225, 29, 37);
    const QColor grey(92, 92, 92);
    const std::vector<Case> cases = {
        {CanvasLink::Normal, false, halfBlack, grey},
        {CanvasLink::Normal, true, red, QColor(255, 0, 0)},
        {CanvasLink::Added, true, halfRed, grey},
        {CanvasLink::Highlighted, false, red, grey},
    };
    // The error look is expected on the Normal link; the Added row has its error set too and still
    // expects its own line colour and a grey arrow.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        CanvasLinkTable table;
        table.setLink(1, 255, 2, QPointF(-90, 0), QPointF(90, 0), QPointF(), QPointF());
        table.link(1, 255)->state = c.state;
        table.link(1, 255)->hasError = c.error;
        const QImage image = paintAt(table, 1.0, QPointF(0, 0));
        const QString name = QStringLiteral("link-state-%1-%2").arg(c.state).arg(c.error);
        EXPECT_TRUE(Grabs::pixelIs(image, QPoint(104, 100), c.arrow, name));
        // The dashed error hairline: some pixels of the line red, some white.
        bool lineSeen = false;
        bool gapSeen = false;
        // The line starts at device x 10 and the arrow's base is at 96, so this stretch meets the
        // line alone.
        for (int x = 20; x < 90; ++x) {
            lineSeen = lineSeen || linkNear(image.pixelColor(x, 100), c.line);
            gapSeen = gapSeen || image.pixelColor(x, 100) == QColor(Qt::white);
        }
        EXPECT_TRUE(lineSeen) << Grabs::keep(image, name).toStdString();
        if (c.error && c.state == CanvasLink::Normal) {
            EXPECT_TRUE(gapSeen) << "dashed";
            EXPECT_EQ(image.pixelColor(40, 101), QColor(Qt::white)) << "a hairline";
        }
    }
}

TEST(CanvasLinkTable, PaintsOnlyLinksThatMeetTheExposedArea)
{
    CanvasLinkTable table;
    // Crosses the exposed rectangle without an end point in it.
    table.setLink(1, 255, 2, QPointF(-50, -20), QPointF(50, -20), QPointF(), QPointF());
    // Lies 12 units beyond it (more than half an arrow at lod 1).
    table.setLink(3, 255, 4, QPointF(-50, 32), QPointF(50, 32), QPointF(), QPointF());
    // Hidden.
    table.setLink(5, 255, 6, QPointF(-50, 0), QPointF(50, 0), QPointF(), QPointF());
    table.link(5, 255)->visible = false;
    // The exposed area spans y -30 to 20, so the link at y 32 is outside. Scene x -40 maps to
    // device x 60, clear of the arrows at x 100.
    const QImage image = paintAt(table, 1.0, QPointF(0, 0), QRectF(-10, -30, 20, 50));
    const QColor halfBlack(127, 127, 127);
    EXPECT_TRUE(linkNear(image.pixelColor(60, 80), halfBlack)) << Grabs::keep(image, "link-cull").toStdString();
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(60, 132), Qt::white, "link-cull"));
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(60, 100), Qt::white, "link-cull"));
    // A degenerate link draws no line; with coinciding centres nothing at all.
    CanvasLinkTable still;
    still.setLink(1, 255, 2, QPointF(0, 0), QPointF(0, 0), QPointF(0, 0), QPointF(0, 0));
    const QImage empty = paintAt(still, 1.0, QPointF(0, 0));
    EXPECT_TRUE(Grabs::regionIs(empty, empty.rect(), Qt::white, "link-nothing"));
}

TEST(CanvasLinkTable, SegmentTestIncludesTheBorder)
{
    struct Case
    {
        QLineF segment;
        bool meets;
    };
    // Touching counts: the segment from (-5, 5) to (5, -5) meets only the corner (0, 0) and
    // passes. The one from (-5, 3) to (3, -5) misses although its bounding box overlaps, so
    // comparing boxes is not enough. Zero-length segments act as points.
    const QRectF rect(0, 0, 10, 10);
    const std::vector<Case> cases = {
        {QLineF(2, 2, 3, 3), true},      {QLineF(-5, 5, 15, 5), true},    {QLineF(-5, -5, 15, 15), true},
        {QLineF(10, -5, 10, 15), true},  {QLineF(-5, -5, -1, -1), false}, {QLineF(11, 0, 20, 0), false},
        {QLineF(-5, 5, 5, -5), true},    {QLineF(-5, 3, 3, -5), false},   {QLineF(5, 5, 5, 5), true},
        {QLineF(12, 12, 12, 12), false}, {QLineF(5, 20, 5, 11), false},   {QLineF(0, 10, 0, 10), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(segmentMeetsRect(c.segment, rect), c.meets)
            << c.segment.x1() << "," << c.segment.y1() << " " << c.segment.x2() << "," << c.segment.y2();
}
