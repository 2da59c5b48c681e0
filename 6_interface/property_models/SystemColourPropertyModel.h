#pragma once
// The global colour settings of the edited preset (title "Global Colour", stack group 6): the
// preset's default colour parameters, spectral light settings and gains, with the spectral
// preview's temperature, panel and global drives; edits take the editor's global form. Property
// 10 and 21 to 27 are ints; 30 is false while Umbrel is off, and then not enabled. Calvio support
// is the tracker's global scope. Main thread.

#include "property_models/ColourPropertyModel.h"

#include "zentavo_objects/ColourGains.h"
#include "zentavo_objects/ColourParameters.h"
#include "zentavo_objects/VeridelParameters.h"

class SystemColourPropertyModel : public ColourPropertyModel
{
    Q_OBJECT

public:
    SystemColourPropertyModel(PresetEditor *presetEditor, Calvio::SupportTracker *supportTracker, QObject *parent);

    QString title() const override;
    QVariant value(int property) const override;
    // The stacking ids go to the stacking base (2 runs its command); the colour ids to the editor.
    bool setValue(int property, const QVariant &value) override;
    Flags flags(int property) const override;

    void calvioSupportChanged(const Calvio::SupportTracker::ScopeIds &scopeIds) override;
    void refreshFromEditor() override;
    void resetToDefaults() override;

private:
    void updateCalvioSupport();

    ColourGains m_gains;
    ColourParameters m_parameters;
    VeridelParameters m_veridel;
    qint32 m_previewTemperature = 0;
    quint32 m_previewType = 0;
    Veridel::Gains m_previewGains;
};
