#pragma once
// The base of the property models whose values follow the unit's stacking (several units acting
// as one): besides its own handlers each is told of StackingProperties and StackingMemberState.
// Main thread.

#include "property_models/AbstractPropertyModel.h"

class StackingPropertyModel : public AbstractPropertyModel, public virtual StackingHandlers
{
    Q_OBJECT

public:
    using AbstractPropertyModel::AbstractPropertyModel;
};
