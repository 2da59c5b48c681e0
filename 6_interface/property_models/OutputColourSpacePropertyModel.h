#pragma once
// The colour spaces that the panels of the panel types selected in the interface are driven to
// (the output targets of the current preset), as the properties of ColourTargetsPropertyModel
// without the white point (ids 14 to 17 hidden, disabled and not editable: an output's white
// follows its gamut) and property 18, the luma-only fraction (0 to 255; reads 0 and is disabled
// while the gamut is not one shared kind other than Match Input). A panel type without a stored
// target shows the default output target; an "Achievable" primary shows the primary of the
// gamut that the project's panels can all reach. Title "Panel Output Colour Space". Main thread
// only.

#include "property_models/PropertyModelRoles.h"

#include "zentavo_objects/FixTemplateKey.h"

#include <set>

class ZentavoSelectionManager;

class OutputColourSpacePropertyModel : public OutputColourSpaceModelRole
{
    Q_OBJECT

public:
    // The selection manager is the application's unless one is given.
    explicit OutputColourSpacePropertyModel(QObject *parent, ZentavoSelectionManager *selection = nullptr);

    QString title() const override;
    QVariant value(int property) const override;
    Flags flags(int property) const override;

    bool hasTargets() const override { return !m_templates.empty(); }
    void resetToDefaults() override;

    void reload() override;
    void selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected) override
    {
        handleSelectionChanged(deselected, selected);
    }
    void activePresetChanged(const Archive::ObjectChangeSignal &) override { currentPresetChanged(); }
    void fixtureTemplateStatesChanged(const Archive::ArrayChangeSignal &) override { onFixtureTemplateStatesChanged(); }
    void stackingPropertiesChanged(const Archive::ObjectChangeSignal &change) override
    {
        onStackingPropertiesChanged(change);
    }
    void stackingMemberStateChanged(const Archive::ObjectChangeSignal &change) override
    {
        onStackingMemberStateChanged(change);
    }

    void currentPresetChanged();
    void onFixtureTemplateStatesChanged();
    void updateTargets();

    const std::set<FixTemplateKey> &templates() const { return m_templates; }

protected:
    void onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected) override;
    bool readExtra(const QVariant &value, Edit &edit) const override;
    std::unique_ptr<ArchiveCommand> commandFor(const Edit &edit) const override;

private:
    bool followsInput() const;

    ZentavoSelectionManager *m_selection;
    std::set<FixTemplateKey> m_templates;
    SelectionSummary<quint8> m_lumaOnlyFraction;
};
