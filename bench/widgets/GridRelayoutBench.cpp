// Re-laying out 2,200 fixtures in 20 grids of 11 x 10 panels (every fifth grid turned by 30
// degrees) after a change of their template from 64 x 32 to 128 x 64 pixels, as the fixture type
// change does: the grids recognised from the project and every new position computed (goal:
// within one 40 ms engine tick), beside capturing the same fixtures' positions alone.

#include "widgets/canvas/GridManipulation.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QTransform>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr quint32 Grids = 20;
constexpr int Columns = 11;
constexpr int Rows = 10;

struct Wall
{
    object_test::ProjectTestDatabase database;
    Bitvector ids{2200};

    Wall()
    {
        auto fixtureTemplate = std::make_unique<FixtureTemplate>();
        fixtureTemplate->setDimensions(64, 32, 500, 250);
        const quint32 templateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(fixtureTemplate));
        quint32 id = 0;
        for (quint32 g = 0; g < Grids; ++g) {
            const double angle = g % 5 == 0 ? 30.0 : 0.0;
            const QTransform turn = QTransform().rotate(angle);
            const QPointF corner(g % 4 * 1000.0 + 0.5, g / 4 * 400.0);
            for (int row = 0; row < Rows; ++row)
                for (int column = 0; column < Columns; ++column) {
                    auto fixture = std::make_unique<Fixture>(templateId);
                    fixture->position = corner + turn.map(QPointF(column * 64, row * 32));
                    fixture->rotation = angle;
                    ids.set(database.add(FIXTURE_ARRAY_ID, std::move(fixture), id++));
                }
        }
    }
};

void gridRelayoutAfterTypeChange(benchmark::State &state)
{
    Wall wall;
    const double size[2] = {128, 64};
    for (auto _ : state) {
        const GridManipulation::GridSet grids(wall.ids);
        benchmark::DoNotOptimize(grids.relayout(size));
    }
}
BENCHMARK(gridRelayoutAfterTypeChange)->Unit(benchmark::kMillisecond)->UseRealTime();

void capturePositionsAlone(benchmark::State &state)
{
    Wall wall;
    const FixtureLayout plain;
    for (auto _ : state)
        benchmark::DoNotOptimize(plain.layoutForTemplateSize(plain.capture(wall.ids), 128, 64));
}
BENCHMARK(capturePositionsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
