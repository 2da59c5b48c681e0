#pragma once
// The chart layer of the output colour-space targets: three targets (red, green, blue; target i:
// panel type i / 3) per panel type selected in the interface whose target in the current preset
// is not "Match Input", in ascending template id. An "Achievable" primary sits at the primary of
// the gamut the project's panels can all reach; an index past the shown types sits at (0, 0).
// Dragging a primary sets it for every shown panel type in one undoable command; the item
// follows when the command was taken. A press previews the primary on the outputs (see the base).
// The error bars come from each shown type's OutputColorimetry. Main thread only.

#include "property_models/ColourSpaceTargetsLayerModel.h"
#include "property_models/PropertyModelRoles.h"

#include "zentavo_objects/FixTemplateKey.h"

#include "os/util/Bitvector.h"

#include <vector>

class ZentavoSelectionManager;

class OutputColourSpaceTargetsLayerModel : public ColourSpaceTargetsLayerModel, public OutputColourSpaceTargetsLayerRole
{
    Q_OBJECT

public:
    static constexpr size_t TargetsPerTemplate = 3;

    struct ShownTemplate
    {
        FixTemplateKey key;
        // The slot of its OutputColorimetry and FixtureTemplateState; -1 when not in use.
        qint32 templateIndex = -1;

        bool operator==(const ShownTemplate &other) const
        {
            return key == other.key && templateIndex == other.templateIndex;
        }
    };

    // The selection manager is the application's unless one is given.
    explicit OutputColourSpaceTargetsLayerModel(QObject *parent, ZentavoSelectionManager *selection = nullptr);

    size_t count() const override { return TargetsPerTemplate * m_shown.size(); }
    QPointF position(size_t index) const override;
    QBrush brush(size_t index) const override { return colourBrush(index % TargetsPerTemplate); }

    void refresh() override;
    // Also drops the shown types, announcing the empty layer.
    void reset() override;
    void onTargetPressed(size_t index, bool pressed) override;
    bool applyTargetMove(size_t index, const QPointF &xy) override;
    std::vector<QLineF> errorBars() const override;

    // True when the list of shown types changed.
    bool rebuildTemplates();
    void onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);
    void currentPresetChanged(const Archive::ObjectChangeSignal &change);
    void onFixtureTemplateStatesChanged() { emit targetDataChanged(); }
    void onOutputColorimetryChanged();

    const std::vector<ShownTemplate> &shownTemplates() const { return m_shown; }

    // The steps of the configuration of this layer.
    void selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected) override
    {
        onSelectionChanged(deselected, selected);
    }
    void activePresetChanged(const Archive::ObjectChangeSignal &change) override { currentPresetChanged(change); }
    void outputColorimetriesChanged(const Archive::ArrayChangeSignal &) override { onOutputColorimetryChanged(); }
    void fixtureTemplateStatesChanged(const Archive::ArrayChangeSignal &) override { onFixtureTemplateStatesChanged(); }

private:
    ZentavoSelectionManager *m_selection;
    Archive::ConstObjectPtr m_preset;
    Bitvector m_selected;
    std::vector<ShownTemplate> m_shown;
};
