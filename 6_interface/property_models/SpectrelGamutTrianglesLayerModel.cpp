/*
 * Turns the selected fixture templates into a list of gamut triangles for a chart. A selection
 * change resolves the selected ids to template keys and rebuilds the list, while a template state
 * change rebuilds it from the keys already held. Both the triangles and the point cloud walk the
 * states through forEachState, which goes from key to tracker index to state object. Closing the
 * project drops the keys as well as the triangles.
 */
#include "property_models/SpectrelGamutTrianglesLayerModel.h"

#include "property_models/ColourSpaceSelection.h"

#include "appengine/selection/IdChangeSet.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "zentavo_objects/FixtureTemplateState.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <algorithm>
#include <set>

namespace {

// QPointF has no less-than operator, so the set needs this order to sort polygons and to drop
// equal ones on insertion.
struct TriangleOrder
{
    bool operator()(const QPolygonF &a, const QPolygonF &b) const
    {
        return SpectrelGamutTrianglesLayerModel::triangleLess(a, b);
    }
};

} // namespace

SpectrelGamutTrianglesLayerModel::SpectrelGamutTrianglesLayerModel(QObject *parent, ZentavoSelectionManager *selection)
    : GamutTrianglesLayerModel(parent), m_selection(selection)
{
    m_defaultBrush = QBrush(Qt::NoBrush);
    m_defaultPen = QPen(QBrush(Qt::white), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    // A cosmetic pen keeps its width whatever the scale of the view, so the outline does not
    // thicken when the chart is enlarged.
    m_defaultPen.setCosmetic(true);
}

QPolygonF SpectrelGamutTrianglesLayerModel::polygon(size_t index) const
{
    return index < m_triangles.size() ? m_triangles[index] : QPolygonF();
}

bool SpectrelGamutTrianglesLayerModel::triangleLess(const QPolygonF &a, const QPolygonF &b)
{
    // The comparison is exact, without a tolerance: red corners at x 0.64 and 0.6401 make two
    // separate triangles.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](const QPointF &p, const QPointF &q) {
        return p.x() < q.x() || (p.x() == q.x() && p.y() < q.y());
    });
}

template<class Visit> void SpectrelGamutTrianglesLayerModel::forEachState(const Visit &visit) const
{
    const Archive::ConstObjectPtr trackerHolder = ColourSpaceSelection::pendingObject(fixtureUsageTrackerRef);
    const auto *tracker = trackerHolder.as<FixtureUsageTracker>();
    if (!tracker)
        return;
    for (const FixTemplateKey &key : m_shown) {
        // The tracker's index serves as the object id in the state array, so a negative one has no
        // object to look up.
        const qint32 index = tracker->templateIndex(key);
        if (index < 0)
            continue;
        const Archive::ConstObjectPtr holder = ColourSpaceSelection::pendingObject(
            Archive::ObjectRef(Archive::CURRENT_DATABASE, FIXTURE_TEMPLATE_STATE_ARRAY_ID, Archive::ObjectId(index)));
        if (const auto *state = holder.as<FixtureTemplateState>())
            visit(*state);
    }
}

void SpectrelGamutTrianglesLayerModel::onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    if (!deselected.hasType(ZentavoSelectionManager::FixtureTemplates) &&
        !selected.hasType(ZentavoSelectionManager::FixtureTemplates))
        return;
    // The whole selection is read again rather than patched with the two change sets, so the keys
    // cannot drift from it.
    m_shown = ColourSpaceSelection::templateKeys(
        ColourSpaceSelection::selectedIds(m_selection, ZentavoSelectionManager::FixtureTemplates));
    rebuildTriangles();
}

void SpectrelGamutTrianglesLayerModel::rebuildTriangles()
{
    std::set<QPolygonF, TriangleOrder> triangles;
    forEachState([&triangles](const FixtureTemplateState &state) {
        for (const Chromaticities &gamut : state.gamuts)
            triangles.insert(QPolygonF(QVector<QPointF>{gamut.red(), gamut.green(), gamut.blue()}));
    });
    // With equal sizes, one old triangle missing from the new set is enough to rebuild: {A, B}
    // against {A, C} differs at B.
    const bool same = triangles.size() == m_triangles.size() &&
        std::all_of(m_triangles.begin(), m_triangles.end(),
                    [&triangles](const QPolygonF &offered) { return triangles.count(offered) != 0; });
    if (same)
        return;
    m_triangles.resize(triangles.size());
    auto offered = m_triangles.begin();
    for (const QPolygonF &triangle : triangles) {
        if (*offered != triangle)
            *offered = triangle;
        ++offered;
    }
    // Emitted once the list is complete, and also when triangles changed but their number did not,
    // so a listener must not rely on the count alone.
    emit triangleCountChanged();
}

void SpectrelGamutTrianglesLayerModel::onFixtureTemplateStatesChanged()
{
    if (!m_shown.empty())
        rebuildTriangles();
}

void SpectrelGamutTrianglesLayerModel::clearTriangles()
{
    // The keys go even when there are no triangles; otherwise a later state change would rebuild
    // from types that are no longer shown.
    m_shown.clear();
    if (m_triangles.empty())
        return;
    m_triangles.clear();
    m_triangles.shrink_to_fit();
    emit triangleCountChanged();
}

std::vector<QPointF> SpectrelGamutTrianglesLayerModel::pointCloud(int channel) const
{
    std::vector<QPointF> points;
    // This reserves one point per type; the vector grows when types have several gamuts.
    points.reserve(m_shown.size());
    if (channel < Red || channel > White)
        return points;
    // Unlike the triangles, equal points are kept: two types with the same red primary give two
    // points.
    forEachState([&points, channel](const FixtureTemplateState &state) {
        for (const Chromaticities &gamut : state.gamuts) {
            switch (channel) {
            case Red:
                points.push_back(gamut.red());
                break;
            case Green:
                points.push_back(gamut.green());
                break;
            case Blue:
                points.push_back(gamut.blue());
                break;
            // The range check above leaves only White for this case.
            default:
                points.push_back(gamut.white());
                break;
            }
        }
    });
    return points;
}
