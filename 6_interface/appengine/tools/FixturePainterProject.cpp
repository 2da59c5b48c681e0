/*
 * Answers the painter's queries by looking objects up at call time and copying what is needed into
 * plain value structs, so callers hold no pointers into the object database. A failed lookup is
 * reported in the result itself: found stays false, ids come back as 0xFFFFFFFF and ports as 255,
 * and the pitch falls back to 1.0. Templates are looked up by key, while a fixture leads to its
 * template through the stored template id. Apart from the topology pointer, the reader keeps no
 * state between calls.
 */
#include "appengine/tools/FixturePainterProject.h"

#include "command_helpers/FixtureEditHelpers.h"
#include "command_helpers/GeometryCache.h"
#include "command_helpers/ProjectTemplates.h"
#include "fixture_library/FixtureLibrary.h"
#include "fixture_library/FixtureLibraryModels.h"
#include "topology/FixtureTopology.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QSortFilterProxyModel>

FixturePainterProject::~FixturePainterProject() = default;

// Not pure, unlike the other queries, so a reader that has no discovered panels need not override
// it.
std::pair<quint32, quint8> FixturePainterProject::resolveNodeAddress(quint64) const
{
    return {0xFFFFFFFF, 255};
}

namespace {

PainterTemplate painterTemplate(const FixtureTemplate &t)
{
    PainterTemplate p;
    p.found = true;
    p.fixtureClass = qint32(t.fixtureClass);
    p.pixelCount = t.horizontalPixels * t.verticalPixels;
    p.portCount = t.portCount;
    p.maxFixturesPerPort = t.maxDevicesPerPort;
    p.maxPixelsPerPort = t.maxPixelsPerPort;
    p.subDevices = t.subDevices;
    // The rectangle has to be set before the link points, because both are computed from p.rect.
    p.rect = GeometryCache::instance().templateRect(t, false);
    p.linkIn = alignedPoint(qint32(t.topologyLinks.linkIn), p.rect, qint32(t.shape), qint32(t.shapeOrientation));
    p.linkOut = alignedPoint(qint32(t.topologyLinks.linkOut), p.rect, qint32(t.shape), qint32(t.shapeOrientation));
    return p;
}

} // namespace

PainterTemplate ArchivePainterProject::fixtureTemplate(const FixTemplateKey &key) const
{
    // An incomplete key gives a default template with found false, without a search.
    if (!key.isComplete())
        return {};
    const std::shared_ptr<const FixtureTemplate> t = findFixtureTemplate(key, nullptr);
    return t ? painterTemplate(*t) : PainterTemplate();
}

PainterFixture ArchivePainterProject::fixture(quint32 id) const
{
    PainterFixture p;
    const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_ARRAY_ID, id);
    const auto *fixture = object.as<Fixture>();
    if (!fixture)
        return p;
    const Archive::ConstObjectPtr templateObject = Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture->templateId);
    const auto *t = templateObject.as<FixtureTemplate>();
    if (!t)
        return p;
    // Set only once both the fixture and its template are resolved; a fixture whose template is
    // absent counts as not found.
    p.found = true;
    p.templateKey = t->key;
    p.templateObjectId = fixture->templateId;
    p.rect = GeometryCache::instance().fixtureRect(*fixture);
    p.transform = GeometryCache::instance().fixtureTransform(*fixture, false);
    return p;
}

std::pair<quint32, quint8> ArchivePainterProject::feedingPort(quint32 id) const
{
    if (!m_topology)
        return {0xFFFFFFFF, 255};
    return m_topology->feedingPort(id);
}

quint32 ArchivePainterProject::downstreamFixture(quint32 id, quint8 linkPoint) const
{
    return m_topology ? m_topology->downstreamFixture(id, linkPoint) : 0xFFFFFFFF;
}

bool ArchivePainterProject::isInLibrary(const FixTemplateKey &key) const
{
    FixtureLibrary *library = FixtureLibrary::instance();
    if (!library || !key.isComplete())
        return false;
    const auto *proxy = qobject_cast<const QSortFilterProxyModel *>(library->fixtureLibraryProxyModel());
    return proxy && indexOfFixture(*proxy, key, 0).isValid();
}

double ArchivePainterProject::pixelPitch() const
{
    const Archive::ConstObjectPtr object = Archive::getObject(canvasPropertiesRef);
    const auto *canvas = object.as<CanvasProperties>();
    // A missing canvas object and a zero or negative pitch both give 1.0, so the result is always
    // positive.
    return canvas && canvas->pixelPitch > 0.0 ? canvas->pixelPitch : 1.0;
}

std::pair<quint32, quint8> ArchivePainterProject::resolveNodeAddress(quint64 nodeAddress) const
{
    SubDeviceLocation location;
    try {
        location = locateSubDevice(nodeAddress);
    } catch (const Archive::archive_exception &) {
        // Only archive exceptions become "no root node"; other exception types pass through to the
        // caller.
        return {0xFFFFFFFF, 255};
    }
    // Tested before the cast to unsigned: -1 would become 0xFFFFFFFF, but -2 would become
    // 0xFFFFFFFE and pass for a real id.
    if (location.fixtureId < 0)
        return {0xFFFFFFFF, 255};
    return {quint32(location.fixtureId), location.port};
}
