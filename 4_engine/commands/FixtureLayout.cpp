/*
 * Picks the layout object in use and runs the two steps of a type change through it. The free
 * functions go to instance(), which returns the installed object or a built-in fallback, and what
 * capture gathers is then handed to layoutForTemplateSize.
 */
#include "commands/FixtureLayout.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

namespace {

FixtureLayout *installed = nullptr;

} // namespace

FixtureLayout::~FixtureLayout() = default;

FixtureLayout &FixtureLayout::instance()
{
    static FixtureLayout builtIn;
    return installed ? *installed : builtIn;
}

void FixtureLayout::install(FixtureLayout *layout)
{
    // Only the raw pointer is kept, so an installed layout has to be replaced, or cleared with
    // null, before it is destroyed.
    installed = layout;
}

CapturedFixtureLayout FixtureLayout::capture(const Bitvector &fixtureIds) const
{
    CapturedFixtureLayout layout;
    for (const quint32 id : fixtureIds) {
        const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_ARRAY_ID, id);
        // An id without a Fixture gets no entry, so the built-in layout returns no position for
        // it.
        if (const auto *fixture = object.as<Fixture>())
            layout.fixtures[id] = {fixture->position, fixture->rotation, fixture->templateId};
    }
    return layout;
}

std::map<quint32, QPointF> FixtureLayout::layoutForTemplateSize(const CapturedFixtureLayout &layout, quint32,
                                                                quint32) const
{
    std::map<quint32, QPointF> positions;
    for (const auto &[id, entry] : layout.fixtures)
        positions[id] = entry.position;
    return positions;
}

CapturedFixtureLayout captureFixtureLayout(const Bitvector &fixtureIds)
{
    return FixtureLayout::instance().capture(fixtureIds);
}

std::map<quint32, QPointF> layoutForTemplateSize(const CapturedFixtureLayout &layout, quint32 width, quint32 height)
{
    return FixtureLayout::instance().layoutForTemplateSize(layout, width, height);
}
