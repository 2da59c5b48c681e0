// The canvas drawn into an image, checked by pixel probes on a small project: white bodies on the
// background, the black frame one unit outside and the corner triangle, the rear view's mirror,
// an interpolated canvas at half the positions, group fills and outlines (a group marked by a
// root node that is not drawn), the labels' spiral placement, the topology arrow, the active
// area, and group ids a damaged project may hold.
#include "widgets/devices/CanvasImageRenderer.h"

#include "ExportTesting.h"

#include "appengine/tools/CanvasActiveArea.h"
#include "testing/Grabs.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/EditTransaction.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <set>

namespace canvas_image_renderer_test {

using R = CanvasImageRenderer;

// Probes tell the background from white bodies and black frames by this colour. Its three channels
// differ and its qGray is about 18, far from the grey range the arrow probe accepts.
const QColor Background(10, 20, 30);

// A project with one visible layer, a 20 x 10 panel template (40 x 20 units when the canvas is
// interpolated at pitch 2) and a root node of two ports.
class RenderProject : public ::testing::Test
{
protected:
    // Templates and the layer are stored before a test body runs, because addFixture() refers to
    // them by the ids kept here. Fixtures and groups are left to each test.
    RenderProject()
    {
        // The cache outlives a single test, so it is emptied here before this project is built and
        // again in the destructor.
        export_testing::layerCache().clear();
        auto panel = std::make_unique<FixtureTemplate>();
        panel->setDimensions(20, 10, 40, 20);
        panelId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(panel));
        auto root = std::make_unique<FixtureTemplate>();
        root->fixtureClass = FixtureClass::RootNode;
        root->portCount = 2;
        rootId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(root));
        auto layer = std::make_unique<Layer>();
        layer->visible = true;
        layerId = database.add(LAYER_ARRAY_ID, std::move(layer));
        // The first call finds no canvas object under canvasPropertiesRef and adds one; later
        // calls from a test edit that object. Pitch 0.0 means not interpolated.
        setCanvas(QSize(800, 400), 0.0);
    }
    // The destructor body runs before the members are destroyed, so the cache is emptied while the
    // database still exists.
    ~RenderProject() override { export_testing::layerCache().clear(); }

    // Sets the canvas of the project, whether or not it has one yet. A pitch above zero also
    // switches interpolation on; zero or less switches it off and stores a pitch of 1.
    void setCanvas(QSize resolution, double interpolatedPitch)
    {
        auto canvas = std::make_unique<CanvasProperties>();
        canvas->capacity.resolution = resolution;
        canvas->interpolated = interpolatedPitch > 0.0;
        canvas->pixelPitch = interpolatedPitch > 0.0 ? interpolatedPitch : 1.0;
        // Once the canvas object exists, its three fields are changed inside a transaction and
        // committed. The early return keeps the add below from running a second time for the same
        // id.
        if (Archive::getObject(canvasPropertiesRef)) {
            Archive::EditTransaction transaction(database.id());
            auto *edited = Archive::editObject(MISC_ARRAY_ID, canvasPropertiesRef.objectId).as<CanvasProperties>();
            edited->capacity = canvas->capacity;
            edited->interpolated = canvas->interpolated;
            edited->pixelPitch = canvas->pixelPitch;
            transaction.commit();
            return;
        }
        // The fixed id matters: the lookup above goes through canvasPropertiesRef, so an object
        // stored under another id would not be found.
        database.add(MISC_ARRAY_ID, std::move(canvas), canvasPropertiesRef.objectId);
    }
    // The group id is written to the fixture only. For a real group the test must also call
    // addGroup() with the same id and the returned fixture id, as both sides of the link are
    // stored separately. The default stands for no group.
    quint32 addFixture(QPointF position, quint32 groupId = Archive::INVALID_OBJECT, bool rootNode = false)
    {
        auto fixture = std::make_unique<Fixture>(rootNode ? rootId : panelId);
        fixture->position = position;
        fixture->layerId = layerId;
        fixture->groupId = groupId;
        return database.add(FIXTURE_ARRAY_ID, std::move(fixture));
    }
    // The id is given by the caller instead of being assigned, so that it matches the groupId the
    // member fixtures were already created with.
    void addGroup(quint32 id, const std::set<quint32> &members, QColor colour, const QString &name = QString())
    {
        auto group = std::make_unique<Group>();
        group->fixtures = members;
        group->colour = colour;
        group->name = name;
        database.add(GROUP_ARRAY_ID, std::move(group), id);
    }
    // Clears and reloads the layer cache before drawing, so objects added or edited since the last
    // call can reach the picture. Tests may therefore change the project between two renders. The
    // active area is handed over by address, so rectangles set on it beforehand count too.
    QImage render(quint32 options)
    {
        export_testing::layerCache().clear();
        export_testing::layerCache().reload();
        CanvasImageRenderer renderer;
        renderer.options = options;
        renderer.background = Background;
        renderer.activeArea = &activeArea;
        return renderer.render();
    }

    // Declared first, so it is constructed before the active area and destroyed after it.
    object_test::ProjectTestDatabase database{{{LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 64}}};
    quint32 panelId = 0;
    quint32 rootId = 0;
    quint32 layerId = 0;
    CanvasActiveArea activeArea{nullptr};
};

// A 20 x 10 body at (100, 50) covers x 100 to 119 and y 50 to 59; the probes sit on both sides of
// these limits. One project is drawn with three option sets, so the differences come from the
// options alone.
TEST_F(RenderProject, BodiesFramesAndTheCornerMarker)
{
    addFixture({100, 50});
    addFixture({300, 200}, Archive::INVALID_OBJECT, true);

    const QImage plain = render(0);
    ASSERT_EQ(plain.size(), QSize(800, 400));
    ASSERT_EQ(plain.format(), QImage::Format_ARGB32);
    const struct
    {
        QPoint at;
        QColor colour;
        const char *what;
    } plainProbes[] = {
        {{100, 50}, Qt::white, "the body's first pixel"},      {{119, 59}, Qt::white, "the body's last pixel"},
        {{99, 55}, Background, "no frame without the option"}, {{120, 55}, Background, "nothing right of the body"},
        {{310, 210}, Background, "the root node is left out"},
    };
    for (const auto &p : plainProbes) {
        EXPECT_TRUE(Grabs::pixelIs(plain, p.at, p.colour, QStringLiteral("render_plain"))) << p.what;
    }

    // The frame surrounds the body at x 99 and 120 and y 49 and 60, so x 98 must be background
    // again. The marker lies inside the body at its top-left corner, which is why (101, 51) is
    // black while (117, 57) stays white.
    const QImage framed = render(R::ShowFixtureOutline);
    const struct
    {
        QPoint at;
        QColor colour;
        const char *what;
    } framedProbes[] = {
        {{99, 55}, Qt::black, "left edge one unit outside"},
        {{120, 55}, Qt::black, "right edge"},
        {{110, 49}, Qt::black, "top edge"},
        {{110, 60}, Qt::black, "bottom edge"},
        {{98, 55}, Background, "the frame is one unit wide"},
        {{101, 51}, Qt::black, "the corner triangle"},
        {{104, 50}, Qt::black, "the triangle along the top edge"},
        {{108, 50}, Qt::white, "past the marker's seven units"},
        {{117, 57}, Qt::white, "the body's far corner has no marker"},
        {{310, 210}, Background, "the root node stays out with outlines on"},
    };
    for (const auto &p : framedProbes) {
        EXPECT_TRUE(Grabs::pixelIs(framed, p.at, p.colour, QStringLiteral("render_framed"))) << p.what;
    }

    // The same point that was background in both pictures above turns white, which shows that the
    // root node covers it and was left out by choice of options.
    const QImage withRoot = render(R::ShowRootNodes);
    EXPECT_TRUE(Grabs::pixelIs(withRoot, {310, 210}, Qt::white, QStringLiteral("render_root_nodes")));
}

// On an 800 wide image, column x moves to 799 - x while rows stay. The body's columns 100 to 119
// become 699 down to 680, and its old place at (110, 55) must be background.
TEST_F(RenderProject, RearViewMirrorsTheBodies)
{
    addFixture({100, 50});
    const QImage rear = render(R::RearView);
    EXPECT_TRUE(Grabs::pixelIs(rear, {800 - 1 - 100, 50}, Qt::white, QStringLiteral("render_rear")));
    EXPECT_TRUE(Grabs::pixelIs(rear, {800 - 1 - 119, 59}, Qt::white, QStringLiteral("render_rear")));
    EXPECT_TRUE(Grabs::pixelIs(rear, {110, 55}, Background, QStringLiteral("render_rear")));
}

// Position (200, 100) divided by pitch 2 gives (100, 50). The panel's 40 x 20 interpolated units
// also halve, so the body still covers 20 x 10 pixels, ending at (119, 59).
TEST_F(RenderProject, AnInterpolatedCanvasHalvesThePositionsAtPitchTwo)
{
    setCanvas(QSize(800, 400), 2.0);
    addFixture({200, 100});
    const QImage image = render(0);
    ASSERT_EQ(image.size(), QSize(800, 400)) << "the image keeps the canvas resolution";
    EXPECT_TRUE(Grabs::pixelIs(image, {100, 50}, Qt::white, QStringLiteral("render_pitch_two")));
    EXPECT_TRUE(Grabs::pixelIs(image, {119, 59}, Qt::white, QStringLiteral("render_pitch_two")));
    EXPECT_TRUE(Grabs::pixelIs(image, {120, 55}, Background, QStringLiteral("render_pitch_two")));
    // This point would be white if the position were used undivided, as the body would then start
    // at (200, 100).
    EXPECT_TRUE(Grabs::pixelIs(image, {210, 105}, Background, QStringLiteral("render_pitch_two")));
}

TEST_F(RenderProject, GroupFillsAndOutlines)
{
    // Saturation 200 and value 100 are chosen so that halving one and doubling the other gives 100
    // and 200, both within the 0 to 255 range without clamping.
    const QColor colour = QColor::fromHsv(120, 200, 100);
    const quint32 member = addFixture({100, 50}, 3);
    const quint32 loose = addFixture({300, 50});
    addGroup(3, {member}, colour);

    const QImage filled = render(R::ColourByGroup);
    EXPECT_TRUE(Grabs::pixelIs(filled, {110, 55}, QColor::fromHsv(120, 100, 200), QStringLiteral("render_group_fill")))
        << "saturation halved, value doubled";
    EXPECT_TRUE(Grabs::pixelIs(filled, {310, 55}, Qt::white, QStringLiteral("render_group_fill")))
        << "a fixture in no group stays white";
    (void)loose;

    // Without ColourByGroup the body itself stays white, so a pixel on its top row that is not
    // white must come from the outline. Only the balance of green over red is checked, not an
    // exact colour.
    const QImage outlined = render(R::ShowGroups);
    const QRgb edge = outlined.pixel(110, 50);
    EXPECT_NE(edge, QColor(Qt::white).rgba())
        << Grabs::keep(outlined, QStringLiteral("render_group_outline")).toStdString();
    EXPECT_GT(qGreen(edge), qRed(edge)) << "the outline is drawn in the group colour";
}

// The outline must follow the members' geometry even when the members are not drawn. Probe (310,
// 100) lies on the top edge of the root node and (310, 120) below it, inside the group, where
// nothing may be filled.
TEST_F(RenderProject, AGroupOfHiddenRootNodesStillGetsItsOutline)
{
    const quint32 root = addFixture({300, 100}, 5, true);
    addGroup(5, {root}, Qt::red);
    const QImage image = render(R::ShowGroups);
    EXPECT_TRUE(Grabs::pixelIs(image, {310, 120}, Background, QStringLiteral("render_root_group")))
        << "the root node itself is not drawn";
    // The background's red is 10, so the edge has to exceed 50 to count as drawn in the group's
    // red.
    const QRgb edge = image.pixel(310, 100);
    EXPECT_GT(qRed(edge), qRed(Background.rgb()) + 40)
        << Grabs::keep(image, QStringLiteral("render_root_group")).toStdString();
}

// Labels without ink (em spaces), so the probes see the label fills only.
TEST_F(RenderProject, LabelsStartingTogetherMoveAlongTheSpiral)
{
    // An em space has an advance width but no visible glyph, so the label gets a width and its
    // fill is not covered by text.
    const QString blank(2, QChar(0x2003));
    // Both fixtures share one position, so both labels want to start at the same corner and the
    // second has to give way.
    std::set<quint32> firstMembers{addFixture({400, 200}, 0)};
    std::set<quint32> secondMembers{addFixture({400, 200}, 1)};
    addGroup(0, firstMembers, Qt::red, blank);
    addGroup(1, secondMembers, Qt::blue, blank);
    const QImage image = render(R::ShowGroups | R::ShowGroupNames);
    QFont font;
    // Must match the size the labels are drawn with, the canvas height over 80: 400 / 80 = 5
    // points. The probe rows below are computed from this font's height.
    font.setPointSize(400 / 80);
    const QFontMetricsF metrics(font);
    const int height = int(metrics.height());
    // Two pixels in from the left edge and half a label height down, well inside the fill; the
    // second probe is one full height lower. Red is compared with blue, so the exact fill shade
    // does not matter.
    const QPoint inFirst(402, 200 + height / 2);
    const QPoint inSecond(402, 200 + height + height / 2);
    EXPECT_GT(qRed(image.pixel(inFirst)), qBlue(image.pixel(inFirst)))
        << Grabs::keep(image, QStringLiteral("render_spiral_two")).toStdString();
    EXPECT_GT(qBlue(image.pixel(inSecond)), qRed(image.pixel(inSecond)))
        << "the second label one height down: "
        << Grabs::keep(image, QStringLiteral("render_spiral_two")).toStdString();
}

// Twenty-five groups start at one corner. The first 24 labels, all red, use up the places of the
// spiral, so the last one, blue, has none left and goes back to the start.
TEST_F(RenderProject, TheTwentyFifthLabelFallsBackOntoTheFirst)
{
    const QString blank(2, QChar(0x2003));
    for (quint32 g = 0; g < 25; ++g) {
        addGroup(g, {addFixture({400, 200}, g)}, g == 24 ? Qt::blue : Qt::red, blank);
    }
    const QImage image = render(R::ShowGroupNames | R::ShowGroups);
    QFont font;
    font.setPointSize(400 / 80);
    const QPoint inFirst(402, 200 + int(QFontMetricsF(font).height()) / 2);
    EXPECT_GT(qBlue(image.pixel(inFirst)), 60) << "the 25th label lies over the first: "
                                               << Grabs::keep(image, QStringLiteral("render_spiral_25")).toStdString();

    // The spiral's 24 steps visit 24 cells of a 5 x 5 square and never the 25th, (2, 2).
    QPoint cell;
    // The set starts with the origin and the loop adds the positions after the first 23 steps,
    // leaving out the last step. A size of 24 therefore proves that no cell is visited twice.
    // Writing the bound as i + 1 also avoids an unsigned wrap if the list were empty.
    std::set<std::pair<int, int>> cells{{0, 0}};
    for (size_t i = 0; i + 1 < R::spiralSteps().size(); ++i) {
        cell += R::spiralSteps()[i];
        cells.insert({cell.x(), cell.y()});
    }
    EXPECT_EQ(R::spiralSteps().size(), 24u);
    EXPECT_EQ(cells.size(), 24u);
    EXPECT_EQ(cells.count({2, 2}), 0u);
}

TEST_F(RenderProject, RearViewKeepsTheNamesReadable)
{
    // The tall canvas gives a font of 1600 / 80 = 20 points, large enough for the letters to leave
    // clearly countable ink.
    setCanvas(QSize(800, 1600), 0.0);
    const QString name(QStringLiteral("MMMM"));
    addGroup(0, {addFixture({100, 200}, 0)}, Qt::red, name);
    const QImage front = render(R::ShowGroupNames);
    const QImage rear = render(R::ShowGroupNames | R::RearView);
    QFont font;
    font.setPointSize(1600 / 80);
    const QFontMetricsF metrics(font);
    const QRect box(0, 0, int(metrics.horizontalAdvance(name)), int(metrics.height()));
    // Front: the label from the outline's top-left corner (100, 200); rear: from the mirrored
    // corner 800 - 120, reading left to right over the mirrored body.
    const QImage frontLabel = front.copy(box.translated(100, 200));
    const QImage rearLabel = rear.copy(box.translated(800 - 120, 200));
    // Counts nearly white pixels in the front label. Without this the comparison below could also
    // succeed on two labels that carry no text.
    int ink = 0;
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x) {
            ink += qGray(frontLabel.pixel(x, y)) > 230;
        }
    }
    EXPECT_GT(ink, 10) << "white text on the red label: "
                       << Grabs::keep(front, QStringLiteral("render_names_front")).toStdString();
    EXPECT_TRUE(Grabs::sameImage(rearLabel, frontLabel, QStringLiteral("render_names_rear")))
        << "the label reads as in front, at the mirrored place";
    // The mirrored copy must differ, otherwise the equality above would say nothing about the
    // reading direction.
    EXPECT_FALSE(
        Grabs::sameImage(rearLabel.mirrored(true, false), frontLabel, QStringLiteral("render_names_mirrored")));
}

TEST_F(RenderProject, TopologyArrowsAndTheActiveArea)
{
    // The target is stored first because its id is needed for the link.
    const quint32 to = addFixture({300, 300});
    {
        // Built by hand instead of through addFixture(), so that the link is already set when the
        // fixture goes into the database.
        auto from = std::make_unique<Fixture>(panelId);
        from->position = QPointF(100, 300);
        from->layerId = layerId;
        from->setLinkTarget(to, 255);
        database.add(FIXTURE_ARRAY_ID, std::move(from));
    }
    activeArea.setActiveRects(QRectF(20, 20, 200, 100), QRect(20, 20, 200, 100));

    const QImage image = render(R::ShowTopology | R::ShowActiveArea);
    // Centre to centre: (110, 305) to (310, 305), the arrow at the midpoint with a = 400 / 200.
    const bool lineDrawn = qGray(image.pixel(160, 305)) < 40 || qGray(image.pixel(160, 304)) < 40;
    EXPECT_TRUE(lineDrawn) << Grabs::keep(image, QStringLiteral("render_topology")).toStdString();
    // One pixel right of the midpoint (210, 305). The lower bound rejects the background and a
    // black line, the upper bound a white body.
    const QRgb arrow = image.pixel(211, 305);
    EXPECT_TRUE(qGray(arrow) > 60 && qGray(arrow) < 200) << "dark grey arrow head, gray " << qGray(arrow);
    EXPECT_TRUE(Grabs::pixelIs(image, {21, 20}, Qt::white, QStringLiteral("render_active_area")));

    // With no options both probes fall back to the background: (160, 305) lies between the two
    // bodies and (21, 20) is clear of them.
    const QImage without = render(0);
    EXPECT_TRUE(Grabs::pixelIs(without, {160, 305}, Background, QStringLiteral("render_no_topology")));
    EXPECT_TRUE(Grabs::pixelIs(without, {21, 20}, Background, QStringLiteral("render_no_topology")));
}

// No group is added, so both ids lead nowhere. The second one, 0xFFFFFFF0, would become -16 if
// narrowed to a signed 32-bit index. The group options are switched on together so that their
// lookups all meet these ids, and the bodies must stay white.
TEST_F(RenderProject, GroupIdsPastTheGroupTableAreDrawnWithoutGroup)
{
    addFixture({100, 50}, 250);
    addFixture({200, 50}, 0xFFFFFFF0u);
    const QImage image = render(R::ColourByGroup | R::ShowGroups | R::ShowGroupNames | R::ShowFixtureOutline);
    EXPECT_TRUE(Grabs::pixelIs(image, {110, 55}, Qt::white, QStringLiteral("render_group_250")));
    EXPECT_TRUE(Grabs::pixelIs(image, {210, 55}, Qt::white, QStringLiteral("render_group_250")));
}

// The pitches are positive, so setCanvas() treats them as interpolated. Position 100 divided by
// 1e-9 is 1e11, past the 32-bit integer range, and by 1e-300 it is 1e302; 1e300 shrinks it to
// almost nothing. The picture's content is left open, its size is not.
TEST_F(RenderProject, ADamagedPitchDrawsWithoutFault)
{
    addGroup(0, {addFixture({100, 50}, 0)}, Qt::red, QStringLiteral("A"));
    for (const double pitch : {1e300, 1e-300, 1e-9}) {
        setCanvas(QSize(200, 100), pitch);
        const QImage image = render(R::ShowFixtureOutline | R::ShowGroups | R::ShowGroupNames | R::ShowTopology);
        EXPECT_EQ(image.size(), QSize(200, 100)) << pitch;
    }
}

TEST(CanvasImageRenderer, CanvasSizesThePlatformsAllow)
{
    // Both a side and the area can rule a size out: 4097 x 100 fails by width although it is
    // small, while 3000 x 3001 (9,003,000 pixels) fails with modest sides and 4094 x 2196
    // (8,990,424) passes. The last case has a product of 10^10, which does not fit in a 32-bit
    // integer.
    const struct
    {
        QSize size;
        bool fits;
    } cases[] = {
        {{1920, 1080}, true},  {{3840, 2160}, true},      {{4096, 2160}, true}, {{4094, 2196}, true},
        {{7680, 4320}, false}, {{4097, 100}, false},      {{0, 1080}, false},   {{-5, 10}, false},
        {{3000, 3001}, false}, {{100000, 100000}, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(R::fitsPlatforms(c.size), c.fits) << c.size.width() << " x " << c.size.height();
    }
}

} // namespace canvas_image_renderer_test
