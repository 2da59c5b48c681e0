#pragma once
// The chart layer of the gamuts recorded for the panel types selected in the interface: one
// triangle (red, green, blue primary) per distinct gamut of their template states, equal
// triangles of several types shown once, in ascending order (point by point, x then y), drawn
// unfilled with a white hairline. The chart is told (triangleCountChanged) only when the set of
// triangles really changed. It also gives the calibration view the point cloud of one channel
// over the same gamuts. A type not in use, or without a template state, contributes nothing.
// Main thread only.

#include "property_models/PropertyModelRoles.h"
#include "vortan_widgets/GamutTrianglesLayerModel.h"

#include "zentavo_objects/FixTemplateKey.h"

#include <QPointF>

#include <vector>

class FixtureTemplateState;
class ZentavoSelectionManager;

class SpectrelGamutTrianglesLayerModel : public GamutTrianglesLayerModel, public SpectrelGamutTrianglesLayerRole
{
    Q_OBJECT

public:
    enum Channel { Red = 0, Green = 1, Blue = 2, White = 3 };

    // The selection manager is the application's unless one is given.
    explicit SpectrelGamutTrianglesLayerModel(QObject *parent, ZentavoSelectionManager *selection = nullptr);

    size_t count() const override { return m_triangles.size(); }
    // An implicitly shared copy; an empty polygon for an index at or past the count.
    QPolygonF polygon(size_t index) const override;

    void onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);
    void rebuildTriangles();
    void onFixtureTemplateStatesChanged();
    void clearTriangles();
    // The points of the channel in every gamut of every shown type, in type order and, within a
    // type, in the order of its gamuts; nothing for another channel.
    std::vector<QPointF> pointCloud(int channel) const;

    const std::vector<FixTemplateKey> &shownTemplates() const { return m_shown; }

    // The steps of the configuration; a project opened needs nothing.
    void projectOpened() override { }
    void projectClosed() override { clearTriangles(); }
    void selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected) override
    {
        onSelectionChanged(deselected, selected);
    }
    void fixtureTemplateStatesChanged(const Archive::ArrayChangeSignal &) override { onFixtureTemplateStatesChanged(); }

    // The triangle order: point by point, a smaller x first, then a smaller y; a prefix first.
    static bool triangleLess(const QPolygonF &a, const QPolygonF &b);

private:
    // The template states of the shown types, as the open transaction sees them.
    template<class Visit> void forEachState(const Visit &visit) const;

    ZentavoSelectionManager *m_selection;
    std::vector<FixTemplateKey> m_shown;
    std::vector<QPolygonF> m_triangles;
};
