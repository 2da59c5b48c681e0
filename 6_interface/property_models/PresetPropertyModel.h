#pragma once
// The property model of the preset panel: what the selected presets have in common (name, fade
// time in milliseconds, transition) and the edits of them. A property reads invalid while the
// selected presets disagree or none is selected; one unnamed preset shows its directory display
// name with the Placeholder flag. Fade time and transition are hidden (and read 0) on hardware
// without preset fades; without a choice of transition the transition reads 1 (through black).
//
// Each edit builds one preset command over the selected presets and returns the executor's
// answer; an unchanged name or fade time runs none. Fade times above five minutes are cut to
// five minutes. The summaries keep the last preset selection while other kinds are selected.
// Main thread.

#include "appengine/selection/SelectionSummary.h"
#include "property_models/PropertyModelRoles.h"

#include "os/util/Bitvector.h"

#include <QString>

class ZentavoSelectionManager;

class PresetPropertyModel : public PresetModelRole
{
    Q_OBJECT

public:
    enum Property { PresetName = 0, PresetFadeTime = 1, PresetTransition = 2 };
    static constexpr unsigned MaxFadeTimeMs = 300000;

    // The selection manager is the application's unless one is given.
    explicit PresetPropertyModel(QObject *parent, ZentavoSelectionManager *selection = nullptr);

    QString title() const override;
    QVariant value(int property) const override;
    bool setValue(int property, const QVariant &value) override;
    Flags flags(int property) const override;
    void retranslate() override { }

    // The project opened: the hardware's fade and transition support; the values come with the
    // next refresh.
    void attach(const PlatformDefinition &definition);
    void projectOpened(const PlatformDefinition &definition) override { attach(definition); }
    void presetsChanged(const Archive::ArrayChangeSignal &) override { refresh(); }
    void selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected) override;
    // Recomputes the summaries while presets are the selection kind and announces what changed.
    void refresh() override;

    bool setName(const QString &name);
    bool setFadeTime(unsigned fadeTimeMs);
    bool setTransition(unsigned transition);

    bool fadeSupported() const { return m_fadeSupported; }
    bool transitionSupported() const { return m_transitionSupported; }

private:
    ZentavoSelectionManager *selection() const;
    const Bitvector &selectedPresets() const;

    bool m_fadeSupported = false;
    bool m_transitionSupported = false;
    SelectionSummary<QString> m_name;
    bool m_nameIsDefault = false;
    SelectionSummary<unsigned> m_fadeTime;
    SelectionSummary<unsigned> m_transition;
    ZentavoSelectionManager *m_selection;
};
