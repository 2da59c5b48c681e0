#pragma once
// The parameters of the fixture array being drawn (a grid, a ring or radial spokes of one panel
// type) as numbered properties: counts, spacings, rotations, origin and position, radius, the
// template with its size, grouping, whether the project has room for the array, and how many
// fixtures the association tool's chain already holds. Also the array tool's actions: commit,
// discard, the three shape actions bound to the shape states of the interface state machine, and
// the 25 wiring-order actions in one exclusive group per shape.
//
// The model runs no commands: setValue stores and announces, and nothing touches the project but
// the reading of the canvas settings and the capacity check. The fixture painter commits the
// array. One instance, owned by the tool set; main thread only.

#include "property_model_core/AbstractPropertyModel.h"

#include "commands/ArrayTopology.h"
#include "zentavo_objects/FixTemplateKey.h"

#include "archive/ObjectChangeSignal.h"

#include <QEvent>
#include <QPointF>
#include <QSize>
#include <QSizeF>

#include <array>
#include <map>

class CanvasProperties;
class PlatformDefinition;
class QActionGroup;
class QState;

// The interface state machine's array shape states, to which the shape actions are bound, and the
// events that move the machine to each shape.
struct ArrayShapeStates
{
    QState *grid = nullptr;
    QState *circle = nullptr;
    QState *radial = nullptr;
    QEvent::Type gridEvent = QEvent::None;
    QEvent::Type circleEvent = QEvent::None;
    QEvent::Type radialEvent = QEvent::None;
};

class ArrayToolPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT

public:
    enum Property {
        CanvasSize = 0,
        UnitScale = 1,
        Width = 2,
        Height = 3,
        HSpace = 4,
        VSpace = 5,
        FixtureRotation = 6,
        GridRotation = 7,
        XOrigin = 8,
        YOrigin = 9,
        XPosition = 10,
        YPosition = 11,
        Radius = 12,
        TemplateKey = 13,
        FixtureSize = 14,
        FixtureOffset = 15,
        GroupFixtures = 16,
        CapacityAvailable = 17,
        PendingFixtureCount = 18,
    };
    // The low eight bits of an action id; with TopologyAction the value sits in the bits above.
    enum ActionId {
        CommitAction = 0,
        DiscardAction = 1,
        GridShapeAction = 2,
        CircleShapeAction = 3,
        RadialShapeAction = 4,
        TopologyAction = 5,
    };

    explicit ArrayToolPropertyModel(const ArrayShapeStates &states);

    QVariant value(int property) const override;
    bool setValue(int property, const QVariant &value) override;
    bool stepValue(int property, const QVariant &steps) override;
    Flags flags(int property) const override;
    QAction *action(int id) override;
    void retranslate() override;
    // Re-reads the canvas settings.
    void refresh() override;

    QAction *findAction(ArrayTopology topology) const;
    void setRotationSupport(const PlatformDefinition &platform);
    void updateCanvas(const CanvasProperties &canvas);
    void onCanvasPropertiesChanged(const Archive::ObjectChangeSignal &change);
    void setFixtureTemplateKey(const FixTemplateKey &key);
    // 0 grid, 1 circle, 2 radial; any other value: no array is being drawn.
    void setShape(int shape);
    void reset();
    void resetKeepingTemplate();

    int shape() const { return m_shape; }
    double canvasWidth() const { return m_canvasWidth; }
    // The radius at which Width fixtures of the template stand side by side on a ring.
    double naturalRadius() const { return m_naturalRadius; }

signals:
    void gridTopologyChanged(ArrayTopology topology);
    void circleTopologyChanged(ArrayTopology topology);
    void radialTopologyChanged(ArrayTopology topology);

private:
    void createActions(const ArrayShapeStates &states);
    void addTopologyAction(const QString &iconPath, ArrayTopology topology, QActionGroup *group);
    void updateCapacity();
    void emitAllValues();
    void resetValues();
    void updateNaturalRadius();
    void emitValue(int property) { emit valueChanged(property, value(property)); }
    double &stored(int property) { return m_doubles[size_t(property - HSpace)]; }
    double stored(int property) const { return m_doubles[size_t(property - HSpace)]; }
    // Strictly inside the band of 1 % around the natural radius.
    bool nearNaturalRadius(double radius) const;

    quint32 m_rotationSupport = 2;
    QSize m_canvasSize;
    double m_unitScale = 0.0;
    QPointF m_fixtureOffset;
    double m_naturalRadius = 0.0;
    double m_canvasWidth = 0.0;
    QSizeF m_fixtureSize{-1.0, -1.0};
    FixTemplateKey m_fixtureTemplate;
    quint32 m_width = 1;
    quint32 m_height = 1;
    // HSpace to Radius.
    std::array<double, 9> m_doubles{};
    bool m_groupFixtures = false;
    bool m_capacityAvailable = true;
    int m_pendingFixtureCount = 0;
    int m_shape = -1;
    QAction *m_commitAction = nullptr;
    QAction *m_discardAction = nullptr;
    QAction *m_gridShapeAction = nullptr;
    QAction *m_circleShapeAction = nullptr;
    QAction *m_radialShapeAction = nullptr;
    std::map<ArrayTopology, QAction *> m_topologyActions;
    QActionGroup *m_gridGroup = nullptr;
    QActionGroup *m_circleGroup = nullptr;
    QActionGroup *m_radialGroup = nullptr;
};
