#pragma once
// The live-control proxy of the group model. While a lighting desk drives the X offset, Y offset
// or rotation of the selected groups, it shows the plain model's value plus the desk's (the
// offsets scaled by the canvas step size, the rotation wrapped into (-180, 180]), marks those
// properties (Indicator2 while assigned; with live control on also Indicator3 and not Enabled)
// and, with live control on, refuses their edits and those of the rotation centre while any
// selected group has a driven position. Groups driven by differing desk values show no value.
//
// The controls are rebuilt from the live-control values on every selection change that involves
// groups and every profile change; each new desk value updates one entry and announces one
// property. A desk value that is no finite number counts as none (0). Main thread.

#include "property_models/PropertyModelRoles.h"

#include <QtGlobal>

#include <array>
#include <limits>
#include <utility>
#include <vector>

class GroupPropertyModel;
class ZentavoSelectionManager;

class GroupProxyPropertyModel : public GroupProxyModelRole
{
    Q_OBJECT

public:
    static constexpr double NoLiveValue = std::numeric_limits<double>::infinity();

    struct Control
    {
        // 0 not controlled, 1 by one desk value, 2 by several that differ.
        qint32 state = 0;
        double liveValue = NoLiveValue;
    };

    // The selection manager is the application's unless one is given.
    GroupProxyPropertyModel(AbstractPropertyModel *source, QObject *parent,
                            ZentavoSelectionManager *selection = nullptr);
    ~GroupProxyPropertyModel() override;

    QVariant value(int property) const override;
    Flags flags(int property) const override;
    bool setValue(int property, const QVariant &value) override;
    bool stepValue(int property, const QVariant &steps) override;
    // Everything the proxy adds comes from its hooks.
    void refresh() override { }

    // The project opened: the step size and the live-control switch; nothing is rebuilt.
    void attach();
    void projectOpened() override { attach(); }
    void selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected) override;
    void liveControlProfileChanged(const Archive::ObjectChangeSignal &change) override;

    // Property 2, 3 or 4 and its desk values as (value, value number) pairs.
    void setControlled(int property, const std::vector<std::pair<double, quint32>> &values);
    void onLiveValue(int property, double liveValue);
    void resetLiveControls();
    void rebuildLiveControls();

    bool isLiveControlEnabled() const { return m_liveControlEnabled; }
    bool anyPositionControlled() const { return m_anyPositionControlled; }
    double stepSize() const { return m_stepSize; }

private:
    ZentavoSelectionManager *selection() const;
    const Control *control(int property) const;
    // Whether live control now keeps the user from editing the property.
    bool isLocked(int property) const;
    // The rest of a selection or profile change: position flag, rebuild, announcements.
    void update();

    double m_stepSize = 1.0;
    std::array<Control, 3> m_controls;
    bool m_liveControlEnabled = false;
    bool m_anyPositionControlled = false;
    ZentavoSelectionManager *m_selection;
};
