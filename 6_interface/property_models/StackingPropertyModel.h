#pragma once
// The base of the property models whose feature can follow a stack leader when several units act
// as one. Each belongs to one stack group, fixed when it is made, and shows the stacking state of
// that group as its properties 0 to 3 (its subclass numbers its own from 4): the group, the
// project's stacking mode, whether the group is among the stack's enabled groups and whether the
// leader drives it on this unit now. Property 2 is switched by SetStackGroupEnabledCommand, which
// only the leader may run; the others are read-only.
//
// The configuration tells the model of the two stacking objects through StackingHandlers; a model
// takes them into onStackingPropertiesChanged and onStackingMemberStateChanged, and reload re-reads
// both from the project (a subclass calls this base first, then re-reads its own objects). The
// base never changes its subclass's values or flags because of stacking: a subclass that must
// asks isStackFollower in its own flags. Main thread.

#include "property_model_core/AbstractPropertyModel.h"

#include "zentavo_objects/StackingTypes.h"

#include <QMetaType>

class StackingMemberState;
class StackingProperties;

class StackingPropertyModel : public AbstractPropertyModel, public virtual StackingHandlers
{
    Q_OBJECT

public:
    enum Property {
        StackGroupProperty = 0,
        StackingModeProperty = 1,
        StackGroupEnabledProperty = 2,
        StackGroupActiveProperty = 3,
        FirstOwnProperty = 4,
    };

    // Mode disabled, the group neither enabled nor active.
    StackingPropertyModel(StackGroup group, QObject *parent);
    // A model of no group (255): one without a display name.
    explicit StackingPropertyModel(QObject *parent);

    // Properties 0 to 3 (a StackGroup, a StackingMode, two bools); invalid for any other id.
    QVariant value(int property) const override;
    // Property 2 runs SetStackGroupEnabledCommand with the value as a bool and returns the
    // executor's answer; a value that is not a bool and every other id are refused.
    bool setValue(int property, const QVariant &value) override;

    // Re-reads both stacking objects of the project.
    virtual void reload();
    // A committed change of StackingProperties, or of this unit's StackingMemberState; an absent
    // object or one of another class counts as the defaults.
    virtual void onStackingPropertiesChanged(const Archive::ObjectChangeSignal &change);
    virtual void onStackingMemberStateChanged(const Archive::ObjectChangeSignal &change);

    // The leader drives the group on this unit: the group is active and the unit a member.
    bool isStackFollower() const;

    StackGroup group() const { return m_group; }
    StackingMode stackingMode() const { return m_stackingMode; }
    bool isGroupEnabled() const { return m_groupEnabled; }
    bool isGroupActive() const { return m_groupActive; }

private:
    void applyStackingProperties(const StackingProperties *properties);
    void applyMemberState(const StackingMemberState *state);

    StackGroup m_group;
    StackingMode m_stackingMode = StackingMode::Disabled;
    bool m_groupEnabled = false;
    bool m_groupActive = false;
};

Q_DECLARE_METATYPE(StackGroup)
