// The canvas fixture items: a full repaint of 2,200 items at 1:1 in a 1920 x 1080 view (goal:
// under 33 ms, one frame at 30 Hz), beside a scene of 2,200 plain rectangle items painted the same
// way; and building the 2,200 items from their fixtures (goal: under 10 ms).

#include "widgets/canvas/CanvasFixture.h"

#include "command_helpers/ProjectTemplates.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr quint32 Fixtures = 2200;
const FixTemplateKey WallKey(1, 1, 0x100);
const QRectF View(0, 0, 1920, 1080);

// 2,200 panels of 32 x 16 pixels in 40 rows of 55, every one online.
struct WallOfItems
{
    // Declared before the template, so it is destroyed after it.
    object_test::ProjectTestDatabase database;
    FixtureTemplate wallTemplate;

    WallOfItems()
    {
        // The key is set before cloning, so the database's copy and the member that the lookup
        // returns carry the same one.
        wallTemplate.key = WallKey;
        wallTemplate.setDimensions(32, 16, 32, 16);
        const quint32 templateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, wallTemplate.clone());
        // The lookup captures this object and hands out a pointer to its member, so the wall must
        // stay where it was built for as long as the lookup is installed.
        setLibraryTemplateLookup(
            [this](const FixTemplateKey &key) { return key == WallKey ? &wallTemplate : nullptr; });
        for (quint32 f = 0; f < Fixtures; ++f) {
            auto fixture = std::make_unique<Fixture>(templateId);
            // Steps of 34 and 18 leave 2 pixels between panels. The last fixture, 2199, is in
            // column 54 of row 39 at (1836, 702) and ends at (1868, 718), so the whole wall lies
            // inside the view and nothing is clipped away.
            fixture->position = QPointF(f % 55 * 34, f / 55 * 18);
            // Gives each fixture an address of its own, from 0x1000 to 0x1897.
            fixture->nodeAddress = 0x1000 + f;
            database.add(FIXTURE_ARRAY_ID, std::move(fixture), f);
        }
    }
    // The installed lookup points into this object and would dangle if it stayed.
    ~WallOfItems() { setLibraryTemplateLookup(nullptr); }

    // The scene's item creation for every fixture.
    void createItems(QGraphicsScene &scene) const
    {
        // The scene owns each item from the moment it is added, so clearing or destroying the
        // scene frees them. The fixture is dereferenced unchecked, which relies on the constructor
        // having stored ids 0 to 2199 without a gap.
        for (quint32 f = 0; f < Fixtures; ++f) {
            auto *item = new CanvasFixture;
            scene.addItem(item);
            item->updateFromFixture(*Archive::getObject(FIXTURE_ARRAY_ID, f).as<Fixture>());
            item->setState(CanvasFixture::Online);
            item->setDisplayMode(0);
        }
    }
};

// Source and target rectangles are equal, so the scene is painted at 1:1. The fill wipes the
// previous pass and is timed in both repaint benchmarks alike.
void repaint(QGraphicsScene &scene, QImage &image)
{
    image.fill(Qt::black);
    QPainter painter(&image);
    scene.render(&painter, View, View);
}

void canvasFixturesRepaint(benchmark::State &state)
{
    WallOfItems wall;
    QGraphicsScene scene(View);
    wall.createItems(scene);
    QImage image(View.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        repaint(scene, image);
    // Checked once after the loop, outside the timing. The scene's list includes child items, so
    // the check also fails if a fixture item brings children of its own.
    if (scene.items().size() != int(Fixtures))
        state.SkipWithError("items missing");
}
BENCHMARK(canvasFixturesRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void plainRectanglesRepaint(benchmark::State &state)
{
    QGraphicsScene scene(View);
    for (quint32 f = 0; f < Fixtures; ++f) {
        // The half-pixel shift in the rectangle and the one in the position cancel out: item 0
        // covers (0, 0) to (32, 16), the same grid as the fixtures. A pen of width 0 is cosmetic,
        // one pixel wide at any scale.
        auto *item = scene.addRect(QRectF(-0.5, -0.5, 32, 16), QPen(Qt::black, 0), QBrush(QColor(0xc0, 0xc0, 0xc0)));
        item->setPos(f % 55 * 34 + 0.5, f / 55 * 18 + 0.5);
    }
    QImage image(View.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        repaint(scene, image);
}
BENCHMARK(plainRectanglesRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void canvasFixturesCreation(benchmark::State &state)
{
    WallOfItems wall;
    for (auto _ : state) {
        QGraphicsScene scene(View);
        wall.createItems(scene);
        benchmark::DoNotOptimize(scene.items().size());
        // Deleting the items is kept out of the creation time. The scene's own destructor still
        // runs timed at the end of the pass, but by then it is empty.
        state.PauseTiming();
        scene.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(canvasFixturesCreation)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
