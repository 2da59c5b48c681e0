#pragma once
// The property model the video panel tests share: values and flags given as a table of rows, one
// per property id, and one ordered log of every edit the panel sends (setValue and stepValue), so
// that a test sees exactly which commands a sequence of user input made, and that showing a model
// value made none. Built on the panel tests' fake model, whose announce and announceFlags emit
// valueChanged and flagsChanged as a real model does after a committed change.

#include "property_widgets/tests/FakePropertyModel.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace panel_testing {

struct PropertyRow
{
    int id;
    QVariant value;
    AbstractPropertyModel::Flags flags =
        AbstractPropertyModel::Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);
};

class RecordingPropertyModel : public FakePropertyModel
{
public:
    enum class Kind { Set, Step };
    struct Call
    {
        Kind kind;
        int property;
        QVariant value;
        bool operator==(const Call &other) const
        {
            return kind == other.kind && property == other.property && value == other.value;
        }
    };

    explicit RecordingPropertyModel(std::initializer_list<PropertyRow> rows = {}, QString title = QString())
        : FakePropertyModel(std::move(title))
    {
        for (const PropertyRow &row : rows) {
            values[row.id] = row.value;
            flagValues[row.id] = row.flags;
        }
    }

    bool setValue(int property, const QVariant &value) override
    {
        calls.push_back({Kind::Set, property, value});
        return FakePropertyModel::setValue(property, value);
    }
    bool stepValue(int property, const QVariant &steps) override
    {
        calls.push_back({Kind::Step, property, steps});
        return FakePropertyModel::stepValue(property, steps);
    }

    // Stores and announces every row, values first.
    void announceRows(std::initializer_list<PropertyRow> rows)
    {
        for (const PropertyRow &row : rows)
            announce(row.id, row.value);
        for (const PropertyRow &row : rows)
            announceFlags(row.id, row.flags);
    }

    void clearCalls()
    {
        calls.clear();
        clearRecords();
    }

    std::vector<Call> calls;
};

inline RecordingPropertyModel::Call setCall(int property, const QVariant &value)
{
    return {RecordingPropertyModel::Kind::Set, property, value};
}
inline RecordingPropertyModel::Call stepCall(int property, const QVariant &steps)
{
    return {RecordingPropertyModel::Kind::Step, property, steps};
}

} // namespace panel_testing
