#pragma once
// The colour settings that apply to the selected fixtures (a panel selection counts as theirs) or
// groups (title "Colour"), each merged over the items: the value when every item agrees, invalid
// when they disagree or nothing is selected. 4 is the luminance when overridden, else the common luminance; 10
// is an unsigned short; 21 to 27 unsigned ints; 30 false unless the merged Umbrel flag is true.
// Edits take the editor's override form (the editor applies them to its selection); the reset
// resets the selection's group overrides. Calvio support is joined over the selected groups. Stack
// group 10 (no name): its stacking ids are not edited here. Main thread.

#include "property_models/ColourPropertyModel.h"

#include "appengine/selection/SelectionSummary.h"

class ZentavoSelectionManager;

class ColourOverridePropertyModel : public ColourPropertyModel
{
    Q_OBJECT

public:
    // The selection manager defaults to the application's.
    ColourOverridePropertyModel(PresetEditor *presetEditor, Calvio::SupportTracker *supportTracker, QObject *parent,
                                ZentavoSelectionManager *selection = nullptr);

    QString title() const override;
    QVariant value(int property) const override;
    bool setValue(int property, const QVariant &value) override;
    Flags flags(int property) const override;

    void selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected) override;
    void calvioSupportChanged(const Calvio::SupportTracker::ScopeIds &scopeIds) override;
    void refreshFromEditor() override;
    void resetToDefaults() override;

private:
    struct Luminance
    {
        std::optional<quint16> value;
        bool operator==(const Luminance &other) const { return value == other.value; }
    };
    struct Merged
    {
        SelectionSummary<Luminance> luminance;
        SelectionSummary<bool> overdrive;
        SelectionSummary<bool> limitEnabled;
        SelectionSummary<quint16> limit;
        SelectionSummary<bool> veridel;
        SelectionSummary<double> preference;
        SelectionSummary<double> boost;
        SelectionSummary<bool> balanceEnabled;
        SelectionSummary<double> redBalance;
        SelectionSummary<double> greenBalance;
        SelectionSummary<double> blueBalance;
        SelectionSummary<qint32> previewTemperature;
        SelectionSummary<quint32> previewType;
        SelectionSummary<Veridel::Gains> previewGains;
        SelectionSummary<quint16> lowEndBoost;
        SelectionSummary<quint16> temperature;
        SelectionSummary<quint16> gamma;
        SelectionSummary<bool> extendedBitDepth;
        SelectionSummary<bool> umbrel;
        SelectionSummary<bool> calvio;
        SelectionSummary<quint16> intensity;
        SelectionSummary<quint16> red;
        SelectionSummary<quint16> green;
        SelectionSummary<quint16> blue;
    };

    ZentavoSelectionManager *selection() const;
    // The selection's kind (panels as fixtures; -1 for any other) and its ids.
    int selectionKind(Bitvector &ids) const;
    void updateCalvioSupport(int kind, const Bitvector &ids);
    bool umbrelOn() const { return m_merged.umbrel.isSingle() && m_merged.umbrel.value(); }

    ZentavoSelectionManager *m_selection;
    Merged m_merged;
};
