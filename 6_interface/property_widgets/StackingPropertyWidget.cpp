/*
 * Reduces the stacking properties of a model to one question, whether this widget follows the
 * leader, and hands the answer to stackingStateChanged. A new model and a single changed property
 * both end there, so a subclass overrides that one method.
 */
#include "property_widgets/StackingPropertyWidget.h"

#include "property_models/StackingPropertyModel.h"

StackingMode stackingModeOf(const QVariant &value)
{
    // A number is cast without a range check, so 7 gives a mode equal to neither Member nor
    // Leader; a value that is no number gives Disabled.
    if (value.userType() == qMetaTypeId<StackingMode>())
        return value.value<StackingMode>();
    bool ok = false;
    const int mode = value.toInt(&ok);
    return ok ? StackingMode(mode) : StackingMode::Disabled;
}

StackGroup stackGroupOf(const QVariant &value, StackGroup fallback)
{
    // Only an absent value gives the fallback; one that is present but no number gives group 0.
    if (!value.isValid())
        return fallback;
    if (value.userType() == qMetaTypeId<StackGroup>())
        return value.value<StackGroup>();
    bool ok = false;
    const int group = value.toInt(&ok);
    return ok ? StackGroup(group) : StackGroup(0);
}

StackingPropertyWidget::StackingPropertyWidget(QWidget *parent) : AbstractPropertyWidget(parent) { }

bool StackingPropertyWidget::isStackingMember() const
{
    return stackingModeOf(modelValue(StackingPropertyModel::StackingModeProperty)) == StackingMode::Member;
}

bool StackingPropertyWidget::isStackGroupActive() const
{
    return modelValue(StackingPropertyModel::StackGroupActiveProperty).toBool();
}

void StackingPropertyWidget::refreshStacking()
{
    stackingStateChanged(isStackingMember() && isStackGroupActive());
}

void StackingPropertyWidget::stackingStateChanged(bool) { }

void StackingPropertyWidget::updatePropertyValue(int property, const QVariant &value)
{
    bool following = false;
    // The changed property is taken from the argument and only the other one is read from the
    // model.
    if (property == StackingPropertyModel::StackingModeProperty)
        following = stackingModeOf(value) == StackingMode::Member && isStackGroupActive();
    else if (property == StackingPropertyModel::StackGroupActiveProperty)
        following = value.toBool() && isStackingMember();
    else
        return;
    stackingStateChanged(following);
}

void StackingPropertyWidget::onModelChanged()
{
    refreshStacking();
}
