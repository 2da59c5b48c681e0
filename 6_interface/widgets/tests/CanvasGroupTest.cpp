/*
 * Checks how a group's canvas item looks and reacts by building a small project, placing the item
 * in a scene and reading pixels back from a rendered image. GroupProject fills the test database
 * and then loads the shared geometry cache, which the item's polygon and bounds are compared with,
 * so a project has to exist before updateFromGroup is called. Drawing tests go through
 * addGroupItem and renderGroup, whose fixed 20 px margin lets them turn a polygon point into an
 * image pixel. Two tests need no scene and read the item's values directly.
 */
#include "widgets/canvas/CanvasGroup.h"

#include "widgets/canvas/CanvasGeometryCache.h"
#include "widgets/canvas/CanvasGroupAnchor.h"

#include "widgets/tests/CanvasContextMenuCapture.h"

#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"

#include "testing/Grabs.h"

#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One group of two 40 x 40 panels side by side, placed by the edit preset.
struct GroupProject
{
    object_test::ProjectTestDatabase database{{{LIVE_CONTROL_ARRAY_ID, 0x80000000u, QStringLiteral("control"), 512},
                                               {LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 64}}};
    quint32 templateId = 0;

    // The colour, rotation and name are the parts that tests vary. Group id 0 ties the rest
    // together: the placement, both fixtures' groupId and the stored group must agree on it.
    explicit GroupProject(const QColor &colour, double rotation = 0, const QString &name = QStringLiteral("Stage left"))
    {
        auto fixtureTemplate = std::make_unique<FixtureTemplate>();
        fixtureTemplate->setDimensions(40, 40, 40, 40);
        templateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(fixtureTemplate));
        auto preset = std::make_unique<EditPreset>();
        preset->positionPreset = std::make_unique<PositionPreset>();
        // The second point, (40, 20), is the middle of the 80 x 40 block formed by the two panels.
        // With the offset (5, 5) it puts the anchor at (45, 25), the position the tests expect.
        preset->positionPreset->addGroupPlacement(0, QPointF(5, 5), QPointF(40, 20), rotation);
        database.add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
        // The panels are 40 wide, so starting them at 0 and 40 makes them touch without
        // overlapping. They are added without an explicit id, and the group below refers to them
        // as 0 and 1.
        for (const double x : {0.0, 40.0}) {
            auto fixture = std::make_unique<Fixture>(templateId);
            fixture->position = QPointF(x, 0);
            fixture->groupId = 0;
            database.add(FIXTURE_ARRAY_ID, std::move(fixture));
        }
        auto group = std::make_unique<Group>();
        group->fixtures = {0, 1};
        group->colour = colour;
        group->name = name;
        database.add(GROUP_ARRAY_ID, std::move(group), 0);
        // Comes last, once the template, preset, fixtures and group are all stored, because the
        // cache is what supplies the geometry to the tests.
        CanvasGeometryCache::instance().reload();
    }
    // A destructor's body runs before its members are destroyed, so the cache is gone before the
    // database is. It also keeps one project's geometry from reaching the next test.
    ~GroupProject() { CanvasGeometryCache::destroyInstance(); }

    // Dereferences the lookup without a check, so it may be called only while group 0 is in the
    // archive. The reference should not be kept across its removal.
    const Group &group() const { return *Archive::getObject(GROUP_ARRAY_ID, 0).as<Group>(); }
};

// The scene drawn at the zoom, the scene origin at (20, 20) of the image.
QImage renderGroup(QGraphicsScene &scene, double zoom)
{
    QImage image(QSize(200, 120), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Dividing by the zoom makes the source shrink as the zoom grows, while the image stays 200 x
    // 120. A scene point p lands at 20 + p * zoom: at zoom 0.5 the source starts at (-40, -40) and
    // spans 400 x 240, so scene x = 40 is drawn at pixel 40.
    const QRectF source(-20 / zoom, -20 / zoom, 200 / zoom, 120 / zoom);
    scene.render(&painter, QRectF(image.rect()), source, Qt::IgnoreAspectRatio);
    return image;
}

// The group's item as the scene makes it, at the top level.
CanvasGroup *addGroupItem(QGraphicsScene &scene, const Group &group, bool showName = false)
{
    // The scene takes ownership in addItem, so the returned pointer is valid until the scene is
    // destroyed or the caller deletes the item.
    auto *item = new CanvasGroup;
    item->updateFromGroup(group);
    item->setShowName(showName);
    scene.addItem(item);
    return item;
}

int countGroupPixels(const QImage &image, const QRect &area, const std::function<bool(const QColor &)> &test)
{
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the
    // inclusive comparisons. An empty area gives 0, and the area must lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += test(image.pixelColor(x, y));
    }
    return count;
}

} // namespace

TEST(CanvasGroup, TakesItsGeometryFromTheCache)
{
    GroupProject project(QColor(0, 0, 128));
    CanvasGroup item;
    EXPECT_EQ(item.zValue(), CanvasGroup::GroupZValue);
    // An exact comparison: the group itself can be selected but not moved. The movable flag
    // belongs to the anchor, checked below.
    EXPECT_EQ(item.flags(), QGraphicsItem::ItemIsSelectable);
    item.updateFromGroup(project.group());
    const CanvasGeometryCache &cache = CanvasGeometryCache::instance();
    EXPECT_EQ(item.groupId(), 0);
    EXPECT_EQ(item.polygon(), cache.groupPolygon(0));
    EXPECT_EQ(item.boundingRect(), cache.groupPolygon(0).boundingRect());
    EXPECT_EQ(item.memberBounds(), cache.fixturesBoundingRect(project.group().fixtureBitset(), false));
    EXPECT_EQ(item.memberBounds().size(), QSizeF(80, 40));
    EXPECT_EQ(item.outlinePen().color(), QColor(0, 0, 128, 128));
    EXPECT_EQ(item.outlinePen().widthF(), 3);
    // A cosmetic pen keeps its 3 px width whatever the zoom, instead of scaling with the scene.
    EXPECT_TRUE(item.outlinePen().isCosmetic());
    EXPECT_EQ(item.labelBrush().color(), QColor(0, 0, 128, 128));
    // The anchor: offset + anchor of the edit preset's placement, in the full group colour.
    EXPECT_EQ(item.anchor()->pos(), QPointF(45, 25));
    EXPECT_EQ(item.anchor()->groupId(), 0);
    EXPECT_EQ(item.anchor()->brush().color(), QColor(0, 0, 128));
    EXPECT_EQ(item.anchor()->rect(), QRectF(-5, -5, 10, 10));
    EXPECT_TRUE(item.anchor()->flags() & QGraphicsItem::ItemIgnoresTransformations);
    EXPECT_TRUE(item.anchor()->flags() & QGraphicsItem::ItemIsMovable);
    EXPECT_EQ(item.anchor()->pos(), cache.groupAnchorPosition(0));
}

TEST(CanvasGroup, AnchorShownOnlyWhileSelected)
{
    GroupProject project(QColor(0, 0, 128));
    QGraphicsScene scene;
    auto *item = addGroupItem(scene, project.group());
    EXPECT_FALSE(item->anchor()->isVisible());
    item->setSelected(true);
    EXPECT_TRUE(item->anchor()->isVisible());
    // The disc keeps 10 px on screen at any zoom.
    const QImage selected = renderGroup(scene, 0.5);
    // Anchor (45, 25) at zoom 0.5 lies 22.5 and 12.5 px from the origin; integer division and the
    // margin give pixel (42, 32).
    const QPoint centre(20 + 45 / 2, 20 + 25 / 2);
    EXPECT_TRUE(Grabs::pixelIs(selected, centre, QColor(0, 0, 128), "group-anchor"));
    // The 17 x 17 square reaches 8 px to each side of the centre, enough for a disc of radius 5.
    // Such a disc covers about 78 px; asking for more than 40 leaves room for blended edge pixels,
    // yet fails if the disc shrinks with the zoom to about 20 px.
    EXPECT_EQ(countGroupPixels(selected, QRect(centre - QPoint(8, 8), QSize(17, 17)),
                               [](const QColor &c) { return c == QColor(0, 0, 128); }) > 40,
              true);
    item->setSelected(false);
    EXPECT_FALSE(item->anchor()->isVisible());
}

TEST(CanvasGroup, OutlineAndLabelColourByLuminance)
{
    struct Case
    {
        QColor colour;
        bool whiteText;
    };
    // The green is brighter than the navy but still takes white text, so the cases pin the switch
    // to dark text somewhere between this green and yellow.
    const Case cases[] = {{QColor(0, 0, 128), true}, {QColor(255, 255, 0), false}, {QColor(30, 160, 30), true}};
    for (const Case &c : cases) {
        GroupProject project(c.colour, 0, QStringLiteral("WWW"));
        QGraphicsScene scene;
        auto *item = addGroupItem(scene, project.group(), true);
        const QImage image = renderGroup(scene, 1.0);
        const QString name = QStringLiteral("group-label-%1").arg(c.colour.name());
        const QPointF p0 = item->polygon().at(0);
        const QPoint corner(int(20 + p0.x()), int(20 + p0.y()));
        // The label box starts at the outline's first point; test inside it, away from its edges.
        const QRect box(corner + QPoint(3, 3), QSize(18, 8));
        QColor fill = c.colour;
        fill.setAlpha(128);
        // The half-transparent fills have lightness of about 159, 191 and 175, so none of them can
        // pass for text: white needs more than 240 and dark text less than 60.
        const auto textLike = [&c](const QColor &p) { return c.whiteText ? p.lightness() > 240 : p.lightness() < 60; };
        EXPECT_GT(countGroupPixels(image, box, textLike), 4) << Grabs::keep(image, name).toStdString();
        // Alpha 128 over the white background is close to the mean of the colour and 255. Navy (0,
        // 0, 128) becomes (127, 127, 191); the tolerance of 6, summed over the channels, absorbs
        // rounding in the blend.
        const QColor labelFill((c.colour.red() + 255) / 2, (c.colour.green() + 255) / 2, (c.colour.blue() + 255) / 2);
        const auto filled = [&labelFill](const QColor &p) {
            return std::abs(p.red() - labelFill.red()) + std::abs(p.green() - labelFill.green()) +
                std::abs(p.blue() - labelFill.blue()) <=
                6;
        };
        EXPECT_GT(countGroupPixels(image, box, filled), 30) << "the label's box";
        // The outline: the group colour at half alpha, 3 px wide, along the bottom edge.
        const QPointF p2 = item->polygon().at(2);
        // Samples 20 px left of the third corner, on the edge but well away from where two edges
        // meet.
        const QColor edge = image.pixelColor(int(20 + p2.x()) - 20, int(20 + p2.y()));
        const QColor expected((c.colour.red() + 255) / 2, (c.colour.green() + 255) / 2, (c.colour.blue() + 255) / 2);
        EXPECT_LE(std::abs(edge.red() - expected.red()) + std::abs(edge.blue() - expected.blue()), 6)
            << Grabs::keep(image, name).toStdString();
    }
}

TEST(CanvasGroup, LabelHiddenWhenTheGroupIsShorterThanIt)
{
    GroupProject project(QColor(0, 0, 128));
    QGraphicsScene scene;
    auto *item = addGroupItem(scene, project.group());
    // 40 units high: at 25 % the group is 10 px high, below a label of the font's height + 4.
    const QImage plain = renderGroup(scene, 0.25);
    item->setShowName(true);
    const QImage named = renderGroup(scene, 0.25);
    // Turning the name on must not change a single drawn detail at this zoom, so the image without
    // it serves as the reference.
    EXPECT_TRUE(Grabs::sameImage(named, plain, "group-label-hidden"));
    // At 400 % the label shows.
    item->setShowName(false);
    const QImage zoomedPlain = renderGroup(scene, 4.0);
    item->setShowName(true);
    EXPECT_FALSE(renderGroup(scene, 4.0) == zoomedPlain);
}

TEST(CanvasGroup, LabelAlongALeftwardEdgeReadsLeftToRight)
{
    // Turned half round, the first edge points left; the label is turned back upright and lies
    // up and left of the first point, over the group.
    GroupProject upright(QColor(0, 0, 128), 0, QStringLiteral("WWW"));
    QGraphicsScene scene;
    auto *item = addGroupItem(scene, upright.group(), true);
    const QImage first = renderGroup(scene, 1.0);
    const QPointF p0 = item->polygon().at(0);
    // Starts 2 px inside the label's corner. The turned label is sampled with the same inset and
    // size, so the two text counts cover the same part of the label.
    const QRect uprightBox(int(20 + p0.x()) + 2, int(20 + p0.y()) + 2, 20, 10);
    const auto white = [](const QColor &p) { return p.lightness() > 240; };
    const int uprightText = countGroupPixels(first, uprightBox, white);
    const auto labelFill = [](const QColor &p) {
        return std::abs(p.blue() - 191) <= 3 && std::abs(p.red() - 127) <= 3;
    };
    EXPECT_GT(countGroupPixels(first, uprightBox, labelFill), 30);
    // Deleting an item also takes it out of its scene, so the second image shows only the turned
    // group. The cache is then dropped before the next project loads its own geometry.
    delete item;
    CanvasGeometryCache::destroyInstance();

    GroupProject turned(QColor(0, 0, 128), 180, QStringLiteral("WWW"));
    auto *turnedItem = addGroupItem(scene, turned.group(), true);
    const QPointF q0 = turnedItem->polygon().at(0);
    // QLineF measures angles from the positive x axis, so 180 means that the first edge runs
    // straight to the left.
    EXPECT_NEAR(QLineF(q0, turnedItem->polygon().at(1)).angle(), 180, 1e-6);
    const QImage second = renderGroup(scene, 1.0);
    // The first point is now the group's bottom-right corner; the label ends there.
    const QFontMetricsF metrics([] {
        QFont font;
        font.setPointSizeF(10.5);
        return font;
    }());
    const int w = int(metrics.horizontalAdvance(QStringLiteral("WWW")) + 4);
    const int h = int(metrics.height() + 4);
    // The label ends at q0, so its top-left corner is q0 minus (w, h).
    const QRect turnedBox(int(20 + q0.x()) - w + 2, int(20 + q0.y()) - h + 2, 20, 10);
    EXPECT_GT(uprightText, 4) << Grabs::keep(first, "group-label-upright").toStdString();
    EXPECT_GT(countGroupPixels(second, turnedBox, labelFill), 30)
        << Grabs::keep(second, "group-label-turned").toStdString();
    // Glyphs may fall differently on the pixel grid after the turn, so the count may differ by a
    // quarter plus 2: with 20 text pixels upright, 13 to 27 pass.
    EXPECT_NEAR(countGroupPixels(second, turnedBox, white), uprightText, uprightText / 4 + 2)
        << Grabs::keep(second, "group-label-turned").toStdString();
}

TEST(CanvasGroup, UnselectedGroupLeavesTheContextMenuToWhatLiesBelow)
{
    GroupProject project(QColor(0, 0, 128));
    QGraphicsScene scene;
    auto *item = addGroupItem(scene, project.group());
    QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
    event.setScenePos(QPointF(20, 10));
    // Accepted beforehand, so that finding it unaccepted afterwards proves the item ignored it.
    // The selected case below starts from ignored for the same reason.
    event.accept();
    scene.sendEvent(item, &event);
    EXPECT_FALSE(event.isAccepted());

    // Selected, it opens the group menu.
    item->setSelected(true);
    event.ignore();
    const CapturedContextMenu menu = sendContextMenu(scene, item, event);
    EXPECT_TRUE(event.isAccepted());
    ASSERT_TRUE(menu.shown);
    EXPECT_EQ(menu.target.arrayId, GROUP_ARRAY_ID);
    EXPECT_EQ(menu.target.objectId, 0u);
    EXPECT_EQ(menu.target.scenePosition, QPointF(20, 10));
    ActionManager::destroyInstance();
}

TEST(CanvasGroup, BoundsKeptWhenTheGroupIsGone)
{
    GroupProject project(QColor(0, 0, 128));
    CanvasGroup item;
    item.updateFromGroup(project.group());
    const QRectF bounds = item.memberBounds();
    ASSERT_TRUE(Archive::runEditTransaction([] {
        Archive::removeObject(GROUP_ARRAY_ID, Archive::getPendingObject(GROUP_ARRAY_ID, 0));
        return true;
    }));
    // Confirms that the removal took effect; with the group still present, unchanged bounds would
    // prove nothing.
    ASSERT_EQ(Archive::getObject(GROUP_ARRAY_ID, 0).as<Group>(), nullptr);
    item.updateBounds();
    EXPECT_EQ(item.memberBounds(), bounds);
}

TEST(CanvasGroup, NarrowGroupElidesItsNameToItsWidth)
{
    GroupProject project(QColor(0, 0, 128), 0,
                         QStringLiteral("A group name far longer than eighty pixels of its group"));
    QGraphicsScene scene;
    auto *item = addGroupItem(scene, project.group(), true);
    const QImage image = renderGroup(scene, 1.0);
    const QPointF p0 = item->polygon().at(0);
    const int y = int(20 + p0.y()) + 3;
    const int left = int(20 + p0.x());
    // The label box is as wide as the 80-unit group on screen, no wider.
    const auto isLabel = [](const QColor &p) { return std::abs(p.blue() - 191) <= 3 && std::abs(p.red() - 127) <= 3; };
    EXPECT_TRUE(isLabel(image.pixelColor(left + 78, y))) << Grabs::keep(image, "group-label-elided").toStdString();
    // The outline has the same colour as the label's fill and reaches about 1.5 px past the
    // group's right edge at 80, so the outside sample is taken at 84, clear of both.
    EXPECT_FALSE(isLabel(image.pixelColor(left + 84, y)));
}
