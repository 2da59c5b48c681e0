#pragma once
// A property widget over a stacking property model (properties 0 to 3: stack group, stacking
// mode, group enabled, group active) that works out whether its section follows the stack leader:
// the unit is a member (mode 1) and the group is active on it. stackingStateChanged is told on
// every binding and on every report of the mode or the active flag. A missing model or a value
// that does not convert counts as not following. Main thread only.

#include "property_widgets/AbstractPropertyWidget.h"

#include "zentavo_objects/StackingTypes.h"

// The mode a model value stands for: a StackingMode as it is, else the value as an integer;
// Disabled when it does not convert.
StackingMode stackingModeOf(const QVariant &value);
// The group a model value stands for: a StackGroup as it is, else the value as an integer; the
// fallback for an invalid value, group 0 when a valid value does not convert.
StackGroup stackGroupOf(const QVariant &value, StackGroup fallback);

class StackingPropertyWidget : public AbstractPropertyWidget
{
    Q_OBJECT

public:
    explicit StackingPropertyWidget(QWidget *parent = nullptr);

    // The model's mode is Member; false without a model.
    bool isStackingMember() const;
    // The model's active flag; false without a model or for an invalid value.
    bool isStackGroupActive() const;
    // stackingStateChanged with the model's state (the active flag read only for a member).
    void refreshStacking();

protected:
    virtual void stackingStateChanged(bool following);

    void updatePropertyValue(int property, const QVariant &value) override;
    void onModelChanged() override;
};
