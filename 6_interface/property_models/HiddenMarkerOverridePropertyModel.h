#pragma once
// The hidden-marker parameter sets that apply to the selected groups (property model 29): per
// property, the value all of them share (a group's own override set, or the global set for a
// group without one), invalid while the selection disagrees or holds no group. Edits go to the
// override sets of the selected groups (groups without one are left alone, and an edit that
// changes no override is refused). Reset puts the selected groups' override sets back to the
// defaults. Main thread only.

#include "appengine/selection/SelectionSummary.h"
#include "property_models/PropertyModelRoles.h"

#include "os/util/Bitvector.h"

#include <QVariant>

#include <array>

class HiddenMarkerOverridePropertyModel : public HiddenMarkerOverrideModelRole
{
    Q_OBJECT

public:
    explicit HiddenMarkerOverridePropertyModel(QObject *parent = nullptr);

    QVariant value(int property) const override;
    bool setValue(int property, const QVariant &value) override;
    void videoPropertiesChanged(const Archive::ObjectChangeSignal &change) override
    {
        onVideoPropertiesChanged(change);
    }
    // Takes the selected groups when the change concerns groups.
    void selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected) override;

    void updateFromVideoProperties(const VideoProperties &video) override;
    void resetToDefaults() override;

    // Merges the selected groups' sets anew and announces the properties whose summary changed.
    void recompute();

    const Bitvector &selectedGroups() const { return m_selectedGroups; }

private:
    // A property's value, equal to another exactly (HiddenMarkerPropertyModel::sameValue).
    struct Value
    {
        QVariant value;
        bool operator==(const Value &other) const { return sameValue(value, other.value); }
    };
    using Summaries = std::array<SelectionSummary<Value>, PropertyCount>;

    Summaries m_summaries;
    Bitvector m_selectedGroups;
};
