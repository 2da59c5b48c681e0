/*
 * Fills a CanvasFixture canvas item from a small in-memory project, then reads its state back
 * through getters or paints it into an image and samples single pixels. FixtureProject supplies
 * the templates and ready-made fixtures; renderFixture paints one item without a scene, and
 * pixelNear compares a pixel and keeps the image when it differs. Because the item lands at a
 * fixed device position, the pixel coordinates in the tests follow from the template size and the
 * zoom. Several tests also use process-wide objects (the template lookup, the Mirel mode cache,
 * the selection and action managers), which have to be reset before the next test runs.
 */
#include "widgets/canvas/CanvasFixture.h"

#include "widgets/tests/CanvasContextMenuCapture.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "command_helpers/GeometryCache.h"
#include "command_helpers/ProjectTemplates.h"
#include "mirel/MirelModeCache.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/MirelItems.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "testing/Grabs.h"

#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

const FixTemplateKey PanelKey(1, 1, 0x100);
const FixTemplateKey SmallKey(2, 1, 0x100);
const FixTemplateKey TriangleKey(3, 1, 0x100);
const FixTemplateKey RootKey(4, 1, 0x100);
// Has no entry in the project's library, so the lookup answers it with a null pointer.
const FixTemplateKey UnknownKey(9, 9, 0x999);

// The two fill colours that the pixel tests expect; they are compared with what the item paints
// and are not passed to it.
const QColor NormalFill(0xc0, 0xc0, 0xc0);
const QColor SelectedFill(0x20, 0x40, 0x80);

// A project with four templates, found through the library lookup: a 40 x 30 panel, a 10 x 10
// panel, a 40 x 30 triangle and a root node of two ports.
struct FixtureProject
{
    object_test::ProjectTestDatabase database{{{MIREL_ITEMS_ARRAY_ID, 0x80000000u, QStringLiteral("mirel_items"), 2200},
                                               {LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 64}}};
    // Owns the templates. The lookup and add() hand out raw pointers into it, which stay valid
    // while the map grows because each template sits in its own heap object.
    std::map<FixTemplateKey, std::unique_ptr<FixtureTemplate>> library;
    // Database id of each template's stored copy. Fixtures refer to a template by this id, while
    // items and the library use the key.
    std::map<FixTemplateKey, quint32> objectIds;

    FixtureProject()
    {
        add(PanelKey, FixtureClass::Fixture, 40, 30, FixtureShape::Rectangle);
        add(SmallKey, FixtureClass::Fixture, 10, 10, FixtureShape::Rectangle);
        add(TriangleKey, FixtureClass::Fixture, 40, 30, FixtureShape::Triangle);
        // The port count is set through the returned pointer, after add() has finished. That is
        // why the root node's database copy is made on the next line and not inside add(), where
        // it would still lack the two ports.
        add(RootKey, FixtureClass::RootNode, 1, 1, FixtureShape::Rectangle)->portCount = 2;
        objectIds[RootKey] = addObject(*library[RootKey]);
        // The lookup is global and captures this project, so it must not outlive it; the
        // destructor takes it out again.
        setLibraryTemplateLookup([this](const FixTemplateKey &key) -> const FixtureTemplate * {
            const auto found = library.find(key);
            return found == library.end() ? nullptr : found->second.get();
        });
    }
    // Without this reset the global lookup would keep a pointer to a destroyed project, and the
    // next template search would read freed memory.
    ~FixtureProject() { setLibraryTemplateLookup(nullptr); }

    // Creates a template, gives it to the library and, except for a root node, stores a copy in
    // the database. The returned pointer is owned by the library and lets the caller adjust the
    // template further, but such changes do not reach a copy that was stored already.
    FixtureTemplate *add(const FixTemplateKey &key, FixtureClass kind, quint32 w, quint32 h, FixtureShape shape)
    {
        auto t = std::make_unique<FixtureTemplate>();
        t->key = key;
        t->fixtureClass = kind;
        t->setDimensions(w, h, w, h);
        t->setLdmCounts(2, 2);
        t->shape = shape;
        t->shapeOrientation =
            shape == FixtureShape::Triangle ? ShapeOrientation::BottomRight : ShapeOrientation::Symmetric;
        // Taken before the move on the next line, which leaves t empty.
        FixtureTemplate *raw = t.get();
        library[key] = std::move(t);
        if (kind != FixtureClass::RootNode)
            objectIds[key] = addObject(*raw);
        return raw;
    }
    quint32 addObject(const FixtureTemplate &t) { return database.add(FIXTURE_TEMPLATE_ARRAY_ID, t.clone()); }

    // Builds a fixture by value without storing it in the database. The key must have been
    // registered, since at() throws for a missing one. A node address of 0 counts as no address,
    // and the fixed layer 3 is what the first test reads back.
    Fixture fixture(const FixTemplateKey &key, quint32 id, quint32 group = Archive::INVALID_OBJECT,
                    quint64 nodeAddress = 0, qint32 zOrder = 0)
    {
        Fixture fixture(objectIds.at(key));
        fixture.setId(id);
        fixture.groupId = group;
        fixture.nodeAddress = nodeAddress;
        fixture.zOrder = zOrder;
        fixture.layerId = 3;
        return fixture;
    }
};

// Paints the item alone with its rectangle's top-left corner at (10, 10) under the zoom.
QImage renderFixture(CanvasFixture &item, bool selected, double zoom = 1.0, const QColor &ground = Qt::white)
{
    // The transforms below act on an item point in reverse order: the rectangle's corner goes to
    // the origin, then comes the zoom, then the shift by 10. A 40 x 30 panel therefore covers x 10
    // to 50 and y 10 to 40 at zoom 1, and a 10 x 10 panel covers 10 to 30 both ways at zoom 2.
    QImage image(QSize(120, 120), QImage::Format_ARGB32);
    image.fill(ground);
    QPainter painter(&image);
    painter.translate(10, 10);
    painter.scale(zoom, zoom);
    painter.translate(-item.rect().topLeft());
    QStyleOptionGraphicsItem option;
    // Selection reaches paint() through the style option here; the item is in no scene and is not
    // selected itself.
    if (selected)
        option.state |= QStyle::State_Selected;
    item.paint(&painter, &option, nullptr);
    return image;
}

// Compares the channels one by one and leaves out alpha. The tolerance takes up rounding from
// blending and antialiasing, so tests on blended or slanted edges pass a larger one.
bool fixtureNear(const QColor &a, const QColor &b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
        std::abs(a.blue() - b.blue()) <= tolerance;
}

::testing::AssertionResult pixelNear(const QImage &image, const QPoint &at, const QColor &colour, const QString &name,
                                     int tolerance = 2)
{
    // The image is written out on failure only, under the given name, and the message says where
    // it went.
    if (fixtureNear(image.pixelColor(at), colour, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << at.x() << "," << at.y() << " is "
                                         << image.pixelColor(at).name().toStdString() << ", not "
                                         << colour.name().toStdString() << "; kept in "
                                         << Grabs::keep(image, name).toStdString();
}

} // namespace

TEST(CanvasFixture, FirstFillCopiesTheFixture)
{
    FixtureProject project;
    CanvasFixture item;
    EXPECT_EQ(item.type(), QGraphicsItem::UserType + 1);
    // A new item already has one state bit set, so the other tests mask the bits they ask about
    // instead of comparing the whole state.
    EXPECT_EQ(item.state(), 0x100000);
    item.updateFromFixture(project.fixture(PanelKey, 12, Archive::INVALID_OBJECT, 0xABCD, 7));
    EXPECT_EQ(item.fixtureId(), 12);
    EXPECT_EQ(item.layerId(), 3);
    EXPECT_EQ(item.groupId(), -1);
    EXPECT_EQ(item.templateKey(), PanelKey);
    EXPECT_EQ(item.templateClass(), 0);
    EXPECT_EQ(item.nodeAddress(), 0xABCDu);
    EXPECT_EQ(item.state() & CanvasFixture::HasNodeAddress, CanvasFixture::HasNodeAddress);
    EXPECT_EQ(item.zValue(), 7);
    // The item's origin is the centre of the first pixel. Pixel 0 spans -0.5 to 0.5, so a panel 40
    // pixels wide runs from -0.5 to 39.5.
    EXPECT_EQ(item.rect(), QRectF(-0.5, -0.5, 40, 30));
    EXPECT_EQ(item.boundingRect(), item.rect());

    // The same fixture id with another template, no node address and a new z order: the change
    // must also clear the address bit that the first fill set, not just add new bits.
    Fixture changed = project.fixture(SmallKey, 12, Archive::INVALID_OBJECT, 0, 9);
    item.updateFromFixtureChange(project.fixture(PanelKey, 12, Archive::INVALID_OBJECT, 0xABCD, 7), changed);
    EXPECT_EQ(item.templateKey(), SmallKey);
    EXPECT_EQ(item.rect(), QRectF(-0.5, -0.5, 10, 10));
    EXPECT_EQ(item.state() & CanvasFixture::HasNodeAddress, 0);
    EXPECT_EQ(item.zValue(), 9);
}

TEST(CanvasFixture, UnknownTemplateLeavesAnEmptyItem)
{
    FixtureProject project;
    CanvasFixture item;
    // A known template comes first, so the second call has a rectangle, a class and an outline to
    // take away.
    item.setTemplate(PanelKey);
    item.setTemplate(UnknownKey);
    EXPECT_EQ(item.fixtureClass(), 0);
    EXPECT_EQ(item.templateClass(), AssociationCanvasItem::NoTemplateClass);
    EXPECT_EQ(item.rect(), QRectF(0, 0, 0, 0));
    // The previous template's outline is gone, not kept under the empty one.
    EXPECT_TRUE(item.shape().boundingRect().isEmpty());
    // With the 40 x 30 panel still in place, the pixel at (30, 25) would lie inside its fill; with
    // an empty item it keeps the ground colour.
    const QImage image = renderFixture(item, false);
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(30, 25), Qt::white, "fixture-unknown"));
}

TEST(CanvasFixture, DisplayModesSetTheLookBits)
{
    FixtureProject project;
    struct Case
    {
        int mode;
        qint32 bits;
    };
    // Each row gives the bits left in the mask 0x30000. One item runs through the modes in order,
    // so a mode must also clear what the mode before it set: 5 sets 0x20000, and 6 has to end with
    // neither bit.
    const Case cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0x10000}, {4, 0x10000}, {5, 0x20000}, {6, 0}, {7, 0x10000}};
    CanvasFixture item;
    item.setTemplate(PanelKey);
    CanvasFixture root;
    root.setTemplate(RootKey);
    // Starts the root node with a look bit that modes 0 and 3 would change on a panel, which makes
    // it visible that setDisplayMode leaves these bits alone here. On a root node mode 1 turns on
    // mirroring instead, and every other mode in the table turns it off.
    root.setState(0x20000);
    for (const Case &c : cases) {
        item.setDisplayMode(c.mode);
        EXPECT_EQ(item.state() & 0x30000, c.bits) << c.mode;
        EXPECT_FALSE(item.mirrored());
        root.setDisplayMode(c.mode);
        EXPECT_EQ(root.mirrored(), c.mode == 1) << c.mode;
        EXPECT_EQ(root.state() & 0x30000, 0x20000) << "a root node keeps its bits";
    }
}

// Three levels of stacking: Placing wins over GroupSelected and Moving, which win over the
// fixture's own z order. When a bit goes, the item falls back to the highest level still in force.
TEST(CanvasFixture, StackingAndPlacingLook)
{
    FixtureProject project;
    CanvasFixture item;
    item.setZOrder(5);
    EXPECT_EQ(item.zValue(), 5);
    item.setState(CanvasFixture::GroupSelected);
    EXPECT_EQ(item.zValue(), CanvasFixture::RaisedZValue);
    item.setState(AssociationCanvasItem::Placing);
    EXPECT_EQ(item.zValue(), CanvasFixture::PlacingZValue);
    EXPECT_DOUBLE_EQ(item.opacity(), 0.75);
    EXPECT_TRUE(item.flags() & QGraphicsItem::ItemDoesntPropagateOpacityToChildren);
    // Another opacity is set by hand so that a second Placing, with the bit already on, would show
    // if it applied 0.75 again.
    item.setOpacity(0.5);
    item.setState(AssociationCanvasItem::Placing);
    EXPECT_DOUBLE_EQ(item.opacity(), 0.5) << "set once only";
    item.setOpacity(0.75);
    item.clearState(AssociationCanvasItem::Placing);
    EXPECT_DOUBLE_EQ(item.opacity(), 0.75) << "a preview is deleted, not restored";
    // GroupSelected is still set underneath, so the item drops to the raised level and not to z
    // order 5.
    EXPECT_EQ(item.zValue(), CanvasFixture::RaisedZValue);
    item.clearState(CanvasFixture::GroupSelected);
    item.setState(CanvasFixture::Moving);
    EXPECT_EQ(item.zValue(), CanvasFixture::RaisedZValue);
    item.clearState(CanvasFixture::Moving);
    EXPECT_EQ(item.zValue(), 5);

    // A fixture refilled while its group is selected stays raised.
    item.setState(CanvasFixture::GroupSelected);
    // This fixture has INVALID_OBJECT as its group, so the refill removes GroupSelected and the
    // new z order 4 takes effect.
    item.updateFromFixture(project.fixture(PanelKey, 1, Archive::INVALID_OBJECT, 0, 4));
    EXPECT_EQ(item.zValue(), 4) << "no group: the bit is cleared";
    // Group id 0 is a valid id and not a sign for "no group", so here the refill keeps the bit and
    // the item stays raised above its z order 4.
    Fixture grouped = project.fixture(PanelKey, 1, 0, 0, 4);
    item.setState(CanvasFixture::GroupSelected);
    item.updateFromFixture(grouped);
    EXPECT_EQ(item.zValue(), CanvasFixture::RaisedZValue);
}

TEST(CanvasFixture, FillFollowsTheLookAndTheSelection)
{
    FixtureProject project;
    auto group = std::make_unique<Group>();
    group->colour = QColor(0, 0, 200);
    project.database.add(GROUP_ARRAY_ID, std::move(group), 0);

    struct Case
    {
        const char *name;
        qint32 bits;
        bool selected;
        QColor fill;
    };
    // The item's paler group colour worked out by hand: QColor(0, 0, 200) has saturation 255 and
    // value 200. Half the saturation gives 127, and twice the value gives 400, which is held at
    // 255.
    const QColor groupFill = QColor::fromHsv(QColor(0, 0, 200).hue(), 255 / 2, 255);
    // Selection takes precedence over the group colour: the same bit 0x1 gives groupFill
    // unselected and SelectedFill selected.
    const Case cases[] = {
        {"normal", 0, false, NormalFill},
        {"selected", 0, true, SelectedFill},
        {"group", 0x1, false, groupFill},
        {"group-and-selected", 0x1, true, SelectedFill},
        {"preset-group", 0x1000000 | 0x2000000, false, QColor(207, 86, 86)},
        {"video", 0x10000, false, Qt::white},
    };
    for (const Case &c : cases) {
        CanvasFixture item;
        item.updateFromFixture(project.fixture(PanelKey, 2, 0));
        // Clears the low 28 bits, among them the ones set by default or by the fill, so that the
        // row's bits alone decide the colour.
        item.clearState(0xFFFFFFF);
        item.setState(c.bits);
        const QImage image = renderFixture(item, c.selected);
        EXPECT_TRUE(pixelNear(image, QPoint(30, 30), c.fill, QStringLiteral("fixture-fill-%1").arg(c.name))) << c.name;
    }
    // A recording preset: an ungrouped fixture is filled normally, a grouped one striped.
    CanvasFixture ungrouped;
    ungrouped.setTemplate(PanelKey);
    ungrouped.setState(0x1000000);
    EXPECT_TRUE(pixelNear(renderFixture(ungrouped, false), QPoint(30, 30), NormalFill, "fixture-preset-ungrouped"));
    CanvasFixture striped;
    striped.updateFromFixture(project.fixture(PanelKey, 2, 0));
    striped.setState(0x1000000);
    // The stripes' position is not fixed by the test, so it walks along row 30 between the
    // outlines and counts pixels of each colour instead of sampling one point.
    const QImage stripes = renderFixture(striped, false);
    int white = 0;
    int tinted = 0;
    for (int x = 12; x < 48; ++x) {
        const QColor c = stripes.pixelColor(x, 30);
        white += c == QColor(Qt::white);
        // The tint is the preset colour (207, 86, 86) at half strength over white: (207 + 255) / 2
        // = 231 and (86 + 255) / 2 = 170.
        tinted += fixtureNear(c, QColor(231, 170, 170), 3);
    }
    EXPECT_GT(white, 4) << Grabs::keep(stripes, "fixture-preset-stripes").toStdString();
    EXPECT_GT(tinted, 4);
    // The video look with the selection: translucent stripes over the video.
    CanvasFixture video;
    video.setTemplate(PanelKey);
    video.setState(0x10000);
    // Painted over black so that pixels the item leaves untouched can be told from painted ones;
    // over the default white ground they could not be told from a white fill.
    const QImage videoStripes = renderFixture(video, true, 1.0, Qt::black);
    int clear = 0;
    int stripe = 0;
    for (int x = 12; x < 48; ++x) {
        const QColor c = videoStripes.pixelColor(x, 30);
        clear += c == QColor(Qt::black);
        // Equals (114, 159, 207) at half opacity over black, which is 57, 80 and 104 after
        // rounding.
        stripe += fixtureNear(c, QColor(57, 80, 104), 3);
    }
    EXPECT_GT(clear, 4) << Grabs::keep(videoStripes, "fixture-video-stripes").toStdString();
    EXPECT_GT(stripe, 4);
    // Heat map without a panel model: the white and grey stripes.
    CanvasFixture heat;
    heat.setTemplate(PanelKey);
    heat.setState(0x20000 | CanvasFixture::Online);
    const QImage heatStripes = renderFixture(heat, false);
    int grey = 0;
    for (int x = 12; x < 48; ++x)
        grey += heatStripes.pixelColor(x, 30) == NormalFill;
    EXPECT_GT(grey, 4) << Grabs::keep(heatStripes, "fixture-heat-stripes").toStdString();
}

TEST(CanvasFixture, StatusIndicatorBySizeOnScreen)
{
    FixtureProject project;
    struct Case
    {
        qint32 bits;
        QColor colour;
    };
    // The rows give the order of precedence: an error hides a warning, and a warning hides the
    // online state. The node address bit is added to each row below.
    const Case cases[] = {
        {0, Qt::lightGray},
        {CanvasFixture::Online, Qt::green},
        {CanvasFixture::Online | CanvasFixture::Warning, QColor(0xff, 0x80, 0x00)},
        {CanvasFixture::Warning | CanvasFixture::Error, Qt::red},
    };
    for (const Case &c : cases) {
        CanvasFixture large;
        large.setTemplate(PanelKey);
        large.setState(CanvasFixture::HasNodeAddress | c.bits);
        // The dot: 8 px at 2.5 px from the corner.
        const QImage dot = renderFixture(large, false);
        // The panel's corner is at device 10, so the dot spans 12.5 to 20.5 and its middle falls
        // in pixel 16. Pixel 22 is past its edge and shows the fill.
        EXPECT_TRUE(pixelNear(dot, QPoint(16, 16), c.colour, "fixture-status-dot"));
        EXPECT_TRUE(pixelNear(dot, QPoint(22, 22), NormalFill, "fixture-status-dot"));

        // 10 px is below 12 px on screen: the corner square of 10 px instead.
        CanvasFixture small;
        small.setTemplate(SmallKey);
        small.setState(CanvasFixture::HasNodeAddress | c.bits);
        const QImage square = renderFixture(small, false);
        // The square is as large as the whole 10 px panel, so this point is coloured although it
        // is near the far corner.
        EXPECT_TRUE(pixelNear(square, QPoint(17, 17), c.colour, "fixture-status-square"));
        // At twice the zoom the small panel is large enough for the dot.
        const QImage zoomed = renderFixture(small, false, 2.0);
        // The dot keeps its 8 px on screen when the item is zoomed, so it is found at the same
        // pixel as on the large panel, while the panel now reaches to 30 and shows its fill at 26.
        EXPECT_TRUE(pixelNear(zoomed, QPoint(16, 16), c.colour, "fixture-status-zoomed"));
        EXPECT_TRUE(pixelNear(zoomed, QPoint(26, 26), NormalFill, "fixture-status-zoomed"));
    }
    CanvasFixture hidden;
    hidden.setTemplate(PanelKey);
    hidden.setState(CanvasFixture::HasNodeAddress | CanvasFixture::Online);
    // Without ShowOnlineState no indicator is drawn, even though the item has an address and is
    // online.
    hidden.clearState(CanvasFixture::ShowOnlineState);
    EXPECT_TRUE(pixelNear(renderFixture(hidden, false), QPoint(16, 16), NormalFill, "fixture-status-hidden"));
}

TEST(CanvasFixture, StatusDotTurnedMirroredAndBetweenPixels)
{
    FixtureProject project;
    CanvasFixture item;
    item.setTemplate(PanelKey);
    item.setState(CanvasFixture::HasNodeAddress | CanvasFixture::Online);
    const struct
    {
        const char *name;
        QTransform turn;
    } cases[] = {
        {"plain", QTransform()},
        {"turned-90", QTransform().rotate(90)},
        {"turned-30", QTransform().rotate(30)},
        {"mirrored", QTransform().scale(-1, 1)},
        {"between-pixels", QTransform().translate(0.37, 0.62)},
        {"sheared", QTransform().shear(0.2, 0)},
    };
    for (const auto &c : cases) {
        QImage image(QSize(120, 120), QImage::Format_ARGB32);
        image.fill(Qt::white);
        // Qt applies the leftmost matrix first: the item's centre goes to the origin, the case's
        // transform acts about it, and the result moves to the middle of the 120 x 120 image, so
        // the turned panel stays within the image.
        const QTransform world = QTransform::fromTranslate(-item.rect().center().x(), -item.rect().center().y()) *
            c.turn * QTransform::fromTranslate(60, 60);
        {
            // The inner block ends the painter before the image's pixels are read.
            QPainter painter(&image);
            painter.setWorldTransform(world);
            QStyleOptionGraphicsItem option;
            item.paint(&painter, &option, nullptr);
        }
        // The dot: 8 px at 2.5 px from the item's corner, its middle wherever the item is turned.
        const QPointF centre = world.map(item.rect().topLeft() + QPointF(6.5, 6.5));
        const QString name = QStringLiteral("fixture-status-dot-%1").arg(QLatin1String(c.name));
        EXPECT_TRUE(pixelNear(image, centre.toPoint(), Qt::green, name, 8)) << c.name;
        // The dot ends 10.5 px from the corner, so 14 px along both axes is outside it in every
        // case and still inside the panel.
        const QPointF outside = world.map(item.rect().topLeft() + QPointF(14, 14));
        EXPECT_TRUE(pixelNear(image, outside.toPoint(), NormalFill, name, 8)) << c.name;
    }
}

TEST(CanvasFixture, OrientationCornerIdentifyAndShapeOutline)
{
    FixtureProject project;
    CanvasFixture item;
    item.setTemplate(PanelKey);
    // The corner mark contrasts with the fill: black on the normal grey, and the normal grey on
    // the dark selected fill. It ends before pixel 17.
    EXPECT_TRUE(pixelNear(renderFixture(item, false), QPoint(11, 11), Qt::black, "fixture-corner"));
    EXPECT_TRUE(pixelNear(renderFixture(item, true), QPoint(11, 11), NormalFill, "fixture-corner-selected"));
    EXPECT_TRUE(pixelNear(renderFixture(item, false), QPoint(17, 11), NormalFill, "fixture-corner"));

    item.setState(CanvasFixture::Identifying);
    const QImage identify = renderFixture(item, false);
    // min(30, 40) / 4 clamps to 2.5: a band of 2.5 px inside the outline.
    EXPECT_TRUE(pixelNear(identify, QPoint(30, 11), QColor(41, 191, 255), "fixture-identify"));
    EXPECT_TRUE(pixelNear(identify, QPoint(30, 16), NormalFill, "fixture-identify"));

    CanvasFixture triangle;
    triangle.setTemplate(TriangleKey);
    const QImage shaped = renderFixture(triangle, false);
    // The dashed bounding rectangle also runs where the triangle's outline does not: every edge
    // of the rectangle (rows 9-10 and 39-40, columns 9-10 and 49-50) has dark pixels.
    const auto darkIn = [&shaped](const QRect &band) {
        // Counts the pixels darker than lightness 64. The fill has 192, so fill pixels do not
        // count as part of a line.
        int dark = 0;
        for (int y = band.top(); y <= band.bottom(); ++y) {
            for (int x = band.left(); x <= band.right(); ++x)
                dark += shaped.pixelColor(x, y).lightness() < 64;
        }
        return dark;
    };
    // Each band is two pixels across, because an edge on a whole coordinate can fall on either
    // side of it. The bands stop short of the corners, where the lines of a neighbouring edge
    // would be counted as well.
    const QRect bands[] = {QRect(14, 9, 32, 2), QRect(14, 39, 32, 2), QRect(9, 16, 2, 20), QRect(49, 16, 2, 20)};
    // Larger than a band can reach (32 x 2 = 64 pixels), so the first band replaces it.
    int fewest = 1000;
    for (const QRect &band : bands) {
        EXPECT_GT(darkIn(band), 6) << Grabs::keep(shaped, "fixture-triangle").toStdString();
        fewest = std::min(fewest, darkIn(band));
    }
    EXPECT_LT(fewest, 30) << "an edge only the dashed rectangle draws";
}

TEST(CanvasFixture, AssociationMarkerCircleOrBoxAndOpacity)
{
    FixtureProject project;
    struct Case
    {
        qint32 bits;
        bool full;
    };
    // Bits 0x10 and 0x80 give the marker at full strength, 0x40 and 0x100 at half. When both kinds
    // are set, the full one wins.
    const Case cases[] = {{0x10, true}, {0x80, true}, {0x40, false}, {0x100, false}, {0x10 | 0x40, true}};
    for (const Case &c : cases) {
        CanvasFixture item;
        item.setTemplate(PanelKey);
        item.setState(c.bits);
        const QImage image = renderFixture(item, false);
        // A 20 px circle about the centre (29.5, 24.5) with a 2 px blue pen.
        const QString name = QStringLiteral("fixture-marker-%1").arg(c.bits);
        // The sampled point lies on the left side of the ring. At half opacity blue over the grey
        // fill gives (192 + 0) / 2 = 96 for red and green and (192 + 255) / 2 = 223 for blue.
        if (c.full) {
            EXPECT_TRUE(pixelNear(image, QPoint(19, 24), Qt::blue, name)) << c.bits;
        } else {
            EXPECT_TRUE(pixelNear(image, QPoint(19, 24), QColor(96, 96, 223), name, 8)) << c.bits;
        }
        // The circle is not filled, so the panel's fill shows in its middle.
        EXPECT_TRUE(pixelNear(image, QPoint(29, 25), NormalFill, name));
    }
    CanvasFixture small;
    small.setTemplate(SmallKey);
    small.setState(0x80);
    // Too small for the circle: the translucent blue box over the fill.
    EXPECT_TRUE(pixelNear(renderFixture(small, false), QPoint(15, 15), QColor(96, 96, 223), "fixture-marker-box"));
    // Four times larger on screen it has room for the circle: the centre shows the fill.
    const QImage zoomed = renderFixture(small, false, 4.0);
    // The panel now covers 10 to 50 and its centre is at 30. The circle is still 20 px across on
    // screen, so its left side is near x = 20; the wide tolerance on the next line allows for the
    // antialiased edge.
    EXPECT_TRUE(pixelNear(zoomed, QPoint(30, 30), NormalFill, "fixture-marker-zoomed"));
    EXPECT_TRUE(pixelNear(zoomed, QPoint(19, 30), Qt::blue, "fixture-marker-zoomed", 40));
}

TEST(CanvasFixture, RootNodePortsAndMirroredNumbers)
{
    FixtureProject project;
    CanvasFixture root;
    root.setTemplate(RootKey);
    EXPECT_EQ(root.fixtureClass(), 1);
    EXPECT_EQ(root.portCount(), 2);
    // The size comes from the port count and not from the template's 1 x 1 pixels: 20 wide and 20
    // high for each port, so 40 for two.
    EXPECT_EQ(root.rect(), QRectF(-0.5, -0.5, 20, 40));
    // Port n has its point 15 from the left and 20 * n + 10 from the top of the rectangle, which
    // itself starts at -0.5.
    EXPECT_EQ(root.outputPoint(0), QPointF(-0.5 + 15, -0.5 + 10));
    EXPECT_EQ(root.outputPoint(1), QPointF(-0.5 + 15, -0.5 + 30));

    // Counts dark pixels in the columns x0 up to but not including x1, on rows 16 to 47. The
    // callers choose columns between the outline and the port circles, so that neither is counted
    // as text.
    const auto textPixels = [](const QImage &image, int x0, int x1) {
        int dark = 0;
        for (int y = 16; y < 48; ++y) {
            for (int x = x0; x < x1; ++x)
                dark += image.pixelColor(x, y).lightness() < 100;
        }
        return dark;
    };
    // lod 1: the 5 px circles are too small for numbers (5 < 7).
    const QImage plain = renderFixture(root, false, 1.0);
    EXPECT_EQ(textPixels(plain, 11, 20), 0) << Grabs::keep(plain, "root-lod1").toStdString();
    // lod 2: numbers right-aligned before the circles.
    const QImage numbered = renderFixture(root, false, 2.0);
    // At zoom 2 a circle's centre is at x = 10 + 2 * 15 = 40 and its 5 px have grown to 10, past
    // the limit of 7. The number belongs in the columns before it.
    const int front = textPixels(numbered, 12, 30);
    EXPECT_GT(front, 5) << Grabs::keep(numbered, "root-lod2").toStdString();
    root.setDisplayMode(1);
    const QImage mirrored = renderFixture(root, false, 2.0);
    EXPECT_FALSE(mirrored == numbered) << Grabs::keep(mirrored, "root-mirrored").toStdString();
}

TEST(CanvasFixture, HeatColoursRunFromColdToHot)
{
    // Sample entries of the 256-entry colour table, from black at the cold end to white at the hot
    // end, with the turning colours between.
    const std::pair<int, QColor> anchors[] = {
        {0, QColor(0, 0, 0)},       {16, QColor(9, 0, 110)},     {64, QColor(146, 0, 155)},
        {96, QColor(201, 17, 134)}, {128, QColor(231, 72, 19)},  {160, QColor(245, 126, 0)},
        {192, QColor(254, 185, 0)}, {224, QColor(255, 233, 67)}, {255, QColor(255, 255, 255)},
    };
    for (const auto &[index, colour] : anchors)
        EXPECT_EQ(QColor(CanvasFixture::heatColours()[size_t(index)]), colour) << index;
    // The range 10..50 widens to 0..70: 35 maps to entry 127.
    EXPECT_EQ(CanvasFixture::heatColour(35, 10, 50), QColor(CanvasFixture::heatColours()[127]));
    // A cold panel below 0 stays at the cold end, never white-hot.
    EXPECT_EQ(CanvasFixture::heatColour(-20, -20, 50), QColor(0, 0, 0));
    // Below the reported minimum as well, so the index has to be held at 0 instead of running off
    // the front of the table.
    EXPECT_EQ(CanvasFixture::heatColour(-25, -20, 50), QColor(0, 0, 0)) << "clamped";
    // The upper end of the range widened from 10..50 is 70, so 90 is beyond it and takes the last
    // entry.
    EXPECT_EQ(CanvasFixture::heatColour(90, 10, 50), QColor(255, 255, 255)) << "clamped to 70";
    // No valid temperature in the model: the range it reports is (max, lowest).
    EXPECT_EQ(CanvasFixture::heatColour(35, std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()),
              QColor(CanvasFixture::heatColours()[127]));
}

TEST(CanvasFixture, GroupBrushIsAPalerBrighterGroupColour)
{
    FixtureProject project;
    Group group;
    group.colour = QColor::fromHsv(200, 201, 100);
    CanvasFixture item;
    item.setGroupColour(group);
    // Saturation is halved as an integer, 201 / 2 = 100, and the value is doubled from 100 to 200.
    // In the second colour the value 200 would become 400 and stops at 255.
    EXPECT_EQ(item.groupBrush().color(), QColor::fromHsv(200, 100, 200));
    group.colour = QColor::fromHsv(10, 50, 200);
    item.setGroupColour(group);
    EXPECT_EQ(item.groupBrush().color(), QColor::fromHsv(10, 25, 255));
}

TEST(CanvasFixture, MirelSeamModuleAndPanelViews)
{
    FixtureProject project;
    project.database.add(MISC_ARRAY_ID, std::make_unique<CanvasProperties>(), canvasPropertiesRef.objectId);
    // A 40 x 30 panel of 2 x 2 modules (20 x 15 px each) at fixture id 0.
    const Fixture fixture = project.fixture(PanelKey, 0);
    project.database.add(FIXTURE_ARRAY_ID, std::make_unique<Fixture>(fixture), 0);
    auto items = std::make_unique<MirelItems>(0, project.objectIds.at(PanelKey), 2, 2);
    // Seams carry a direction and a grid position. The vertical seam (1, 0) is the inner column
    // line beside the top row; the horizontal seam (0, 1) is the inner row line under the left
    // column.
    for (MirelSeam &seam : items->seams) {
        if (seam.vertical && seam.x == 1 && seam.y == 0)
            seam.selected = true;
        if (!seam.vertical && seam.x == 0 && seam.y == 1)
            seam.highlighted = true;
    }
    for (MirelModule &module : items->modules)
        module.selected = module.x == 1 && module.y == 1;
    items->panelItem.highlighted = true;
    project.database.add(MIREL_ITEMS_ARRAY_ID, std::move(items), 0);
    // The mode cache is rebuilt once the Mirel items are in the database, and the item painted
    // below takes its seams from that cache.
    MirelModeCache::instance().rebuild();
    // 2 x 2 modules have 3 vertical lines of 2 seams and 3 horizontal lines of 2 seams, 12 in all.
    // A wrong count would make the pixel checks below meaningless, so the test stops here.
    ASSERT_EQ(MirelModeCache::instance().entry(0).seams.size(), 12u);

    CanvasFixture item;
    item.updateFromFixture(fixture);
    item.setState(CanvasFixture::MirelSeamView);
    const QImage seams = renderFixture(item, false);
    // Device x = 10 + 20 column, y = 10 + 15 row.
    EXPECT_TRUE(pixelNear(seams, QPoint(30, 17), QColor(114, 159, 207), "mirel-seams")) << "selected";
    EXPECT_TRUE(pixelNear(seams, QPoint(20, 25), Qt::black, "mirel-seams")) << "highlighted";
    EXPECT_TRUE(pixelNear(seams, QPoint(30, 33), QColor(0xb4, 0xb4, 0xb4), "mirel-seams")) << "inner, regular";
    EXPECT_TRUE(pixelNear(seams, QPoint(10, 17), QColor(0x40, 0x40, 0x40), "mirel-seams")) << "outline, on top";

    // One view bit is cleared before the next is set, so each image shows a single view.
    item.clearState(CanvasFixture::MirelSeamView);
    item.setState(CanvasFixture::MirelModuleView);
    const QImage modules = renderFixture(item, false);
    // Module (1, 1) covers x 30 to 50 and y 25 to 40. Its colour is the selection colour (114,
    // 159, 207) at half strength over the grey 192, for example (114 + 192) / 2 = 153.
    EXPECT_TRUE(pixelNear(modules, QPoint(40, 33), QColor(153, 175, 200), "mirel-modules", 3)) << "selected module";
    EXPECT_TRUE(pixelNear(modules, QPoint(20, 17), NormalFill, "mirel-modules"));
    EXPECT_TRUE(pixelNear(modules, QPoint(30, 20), Qt::black, "mirel-modules")) << "cell edge";

    item.clearState(CanvasFixture::MirelModuleView);
    item.setState(CanvasFixture::MirelPanelView);
    const QImage panel = renderFixture(item, false);
    EXPECT_TRUE(pixelNear(panel, QPoint(20, 17), QColor(160, 160, 160), "mirel-panel", 3)) << "highlighted panel";
    EXPECT_TRUE(pixelNear(panel, QPoint(30, 20), QColor(160, 160, 160), "mirel-panel", 3)) << "no cell edges";
    // The mode cache lives for the whole process and would otherwise carry this panel's entry into
    // later tests.
    MirelModeCache::instance().clear();
}

TEST(CanvasFixture, SelectedGroupRaisesItsMembers)
{
    FixtureProject project;
    auto group = std::make_unique<Group>();
    group->colour = QColor(200, 0, 0);
    project.database.add(GROUP_ARRAY_ID, std::move(group), 4);
    ZentavoSelectionManager *selection = ZentavoSelectionManager::createInstance(nullptr, nullptr);
    // The group is selected before the item is filled, because updateFromFixture() reads the
    // selection at that moment to set GroupSelected.
    selection->select(ZentavoSelectionManager::Groups, 4, SelectionManager::Select);
    CanvasFixture item;
    item.updateFromFixture(project.fixture(PanelKey, 3, 4, 0, 11));
    EXPECT_EQ(item.groupId(), 4);
    EXPECT_EQ(item.state() & CanvasFixture::GroupSelected, CanvasFixture::GroupSelected);
    EXPECT_EQ(item.zValue(), CanvasFixture::RaisedZValue);
    EXPECT_TRUE(
        pixelNear(renderFixture(item, false), QPoint(30, 30), item.groupBrush().color(), "fixture-group-brush"));
    // Leaving the group clears the bit and returns the item to its z order.
    item.updateFromFixtureChange(project.fixture(PanelKey, 3, 4, 0, 11),
                                 project.fixture(PanelKey, 3, Archive::INVALID_OBJECT, 0, 11));
    EXPECT_EQ(item.state() & CanvasFixture::GroupSelected, 0);
    EXPECT_EQ(item.zValue(), 11);
    // Takes the global selection away again, so that no later test finds group 4 selected.
    ZentavoSelectionManager::destroyInstance();
}

TEST(CanvasFixture, TransformAndLinkPointsFromTheGeometry)
{
    FixtureProject project;
    // Changes the library's template and not the copy stored in the database when the project was
    // built. The first link is where the fixture's input is expected, the second where its output
    // is.
    project.library[PanelKey]->topologyLinks = {LinkAlignment::Left, LinkAlignment::Right};
    Fixture placed = project.fixture(PanelKey, 0);
    placed.position = QPointF(100, 50);
    placed.rotation = 90;
    project.database.add(FIXTURE_ARRAY_ID, std::make_unique<Fixture>(placed), 0);
    CanvasFixture item;
    item.updateFromFixture(placed);
    EXPECT_EQ(item.transform(), GeometryCache::instance().fixtureTransform(0u, true));
    // Without this check the comparison above would also hold if both sides were merely the
    // identity.
    EXPECT_FALSE(item.transform().isIdentity());
    // Link points are in the item's own coordinates, so the rotation by 90 does not show in them.
    // The rectangle runs from -0.5 to 39.5 and -0.5 to 29.5, which puts the middle of the left
    // side at (-0.5, 14.5).
    EXPECT_EQ(item.inputPoint(), QPointF(-0.5, 14.5));
    EXPECT_EQ(item.outputPoint(255), QPointF(39.5, 14.5));
    EXPECT_EQ(item.linkOutPoint(255), item.outputPoint(255));
    EXPECT_EQ(item.linkInPoint(), item.inputPoint());
    EXPECT_EQ(item.pointForAlignment(int(LinkAlignment::Top)), QPointF(19.5, -0.5));
}

TEST(CanvasFixture, ContextMenuOpensTheFixtureMenu)
{
    FixtureProject project;
    QGraphicsScene scene;
    auto *item = new CanvasFixture;
    item->updateFromFixture(project.fixture(PanelKey, 6));
    // The scene takes ownership of the item and deletes it.
    scene.addItem(item);
    QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
    event.setScenePos(QPointF(3, 4));
    // Starts the event as not accepted, so that the check below proves the item's handler accepted
    // it.
    event.ignore();
    const CapturedContextMenu menu = sendContextMenu(scene, item, event);
    EXPECT_TRUE(event.isAccepted());
    // The target is meaningful only when a menu was shown, so the test stops here otherwise.
    ASSERT_TRUE(menu.shown);
    EXPECT_EQ(menu.target.arrayId, FIXTURE_ARRAY_ID);
    EXPECT_EQ(menu.target.objectId, 6u);
    EXPECT_TRUE(menu.target.hasScenePosition);
    EXPECT_EQ(menu.target.scenePosition, QPointF(3, 4));
    ActionManager::destroyInstance();
}
