#pragma once
// A property model for the stacking widget tests: values by id (the stacking properties 0 to 3
// among them), reported on demand, and a record of every setValue, which it may refuse.

#include "property_models/StackingPropertyModel.h"

#include <map>
#include <utility>
#include <vector>

namespace stacking_test {

class RecordingStackingModel : public AbstractPropertyModel
{
public:
    QVariant value(int property) const override
    {
        const auto found = values.find(property);
        return found == values.end() ? QVariant() : found->second;
    }
    bool setValue(int property, const QVariant &value) override
    {
        edits.emplace_back(property, value);
        return !refuse;
    }
    void retranslate() override { }
    void refresh() override { }

    // Stores the value and emits valueChanged for it.
    void report(int property, const QVariant &value)
    {
        values[property] = value;
        emit valueChanged(property, value);
    }
    // Mode, group enabled and group active, reported in that order.
    void reportState(StackingMode mode, bool enabled, bool active)
    {
        report(1, QVariant::fromValue(mode));
        report(2, enabled);
        report(3, active);
    }

    std::map<int, QVariant> values;
    std::vector<std::pair<int, QVariant>> edits;
    bool refuse = false;
};

} // namespace stacking_test
