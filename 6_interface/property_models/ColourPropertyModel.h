#pragma once
// What the global colour model (SystemColourPropertyModel) and the selection's colour model
// (ColourOverridePropertyModel) share. Properties from 4 (0 to 3 are the stacking ones):
//   4 Brightness (uint, nits), 5 MaxAchievableLuminance, 6 MaxBrightness, 7 CommonAchievableLuminance,
//   8 OverdriveEnabled, 9 BrightnessLimitEnabled, 10 BrightnessLimitValue, 11 VeridelEnabled,
//   12 SpectralPreference, 13 SpectralBoost, 14 SpectralBalanceEnabled, 15 to 17 red, green and blue
//   spectral balance, 18 SpectralPreviewTemperature, 19 SpectralPreviewTypes (a
//   BatchHashToRgbfParamsMap), 20 SpectralPreviewType (a batch hash), 21 to 24 intensity, red, green
//   and blue gain, 25 ColourTemperature, 26 Gamma, 27 LowEndBoost (never visible), 28 UmbrelEnabled,
//   29 ExtendedBitDepthEnabled, 30 CalvioEnabled (false while Umbrel is off), 31 CalvioSupport (a
//   std::optional<Calvio::ScopeSupportData>), 32 SpectralPreviewGains (a Veridel::Gains).
// The base holds the achievable luminances (5, 7 and their descriptions, with the rule of 6), the
// preview panel map (19), the Calvio support (31) and the reset action (action 0); a subclass
// keeps the colour settings and says how they are read (refreshFromEditor), how Calvio support is
// found and how a reset runs.
//
// Edits go to the preset editor's setters, which commit the command at once or after their gate;
// 18 and 20 write SpectralPreviewUiParams in one direct transaction (no undo step). setValue
// answers true only when the value was handed on: to the editor, or committed for 18 and 20. It is
// false for the read-only ids, a value of the wrong type or outside the range, and without an
// editor. The cache changes only when the change comes back (the editor's changed signal with the
// colour bit, or the configuration's refreshSpectralPreview). Main thread.

#include "property_models/PropertyModelRoles.h"

#include "models/CalvioSupportTracker.h"
#include "os/util/Bitvector.h"
#include "zentavo_objects/SpectralPreviewPanelInfo.h"
#include "zentavo_objects/VeridelGains.h"

#include "archive/ObjectHandle.h"

#include <QMap>
#include <QMetaObject>
#include <QMetaType>

#include <optional>

class PresetEditor;
class OutputColorimetryState;

namespace Calvio {

// How far the Calvio correction is supported in a scope: level 0 by no fixture, 1 by every
// fixture, 2 not by some (those set in unsupported, by fixture id).
struct ScopeSupportData
{
    qint32 level = 0;
    Bitvector unsupported;

    bool operator==(const ScopeSupportData &other) const
    {
        return level == other.level && unsupported == other.unsupported;
    }
    bool operator!=(const ScopeSupportData &other) const { return !(*this == other); }
};

} // namespace Calvio

// One panel entry of the spectral preview directory, shared read-only, with where it is stored.
struct SpectralPreviewPanelEntry
{
    Archive::ConstObjectPtr object;
    Archive::ArrayId arrayId = 0;
    Archive::ObjectId objectId = 0;

    const SpectralPreviewPanelInfo *info() const { return object.as<SpectralPreviewPanelInfo>(); }
    bool operator==(const SpectralPreviewPanelEntry &other) const
    {
        return object.get() == other.object.get() && arrayId == other.arrayId && objectId == other.objectId;
    }
};

// The preview panels by batch hash; implicitly shared.
using BatchHashToRgbfParamsMap = QMap<int, SpectralPreviewPanelEntry>;

class ColourPropertyModel : public ColourModelRole
{
    Q_OBJECT

public:
    enum Property {
        Brightness = 4,
        MaxAchievableLuminance = 5,
        MaxBrightness = 6,
        CommonAchievableLuminance = 7,
        OverdriveEnabled = 8,
        BrightnessLimitEnabled = 9,
        BrightnessLimitValue = 10,
        VeridelEnabled = 11,
        SpectralPreference = 12,
        SpectralBoost = 13,
        SpectralBalanceEnabled = 14,
        RedSpectralBalance = 15,
        GreenSpectralBalance = 16,
        BlueSpectralBalance = 17,
        SpectralPreviewTemperature = 18,
        SpectralPreviewTypes = 19,
        SpectralPreviewType = 20,
        IntensityGain = 21,
        RedGain = 22,
        GreenGain = 23,
        BlueGain = 24,
        ColourTemperature = 25,
        Gamma = 26,
        LowEndBoost = 27,
        UmbrelEnabled = 28,
        ExtendedBitDepthEnabled = 29,
        CalvioEnabled = 30,
        CalvioSupport = 31,
        SpectralPreviewGains = 32,
    };
    static constexpr quint32 NoValue = 0xFFFFFFFF;
    // Low-end boost runs from 0 to 10000.
    static constexpr quint32 MaxLowEndBoost = 10000;

    // The editor and the tracker are not owned; either may be null (nothing read from it).
    ColourPropertyModel(PresetEditor *presetEditor, Calvio::SupportTracker *supportTracker, StackGroup group,
                        QObject *parent);
    ~ColourPropertyModel() override;

    // 5, 7, 19 and 31; the stacking ids; invalid for any other.
    QVariant value(int property) const override;
    // The texts of 5 and 7 for form 0.
    QVariant description(int property, int form = 0) const override;
    // 7 for 31, 3 for every other id, 27 never visible.
    Flags flags(int property) const override;
    QAction *action(int number) override;
    void retranslate() override;

    // After a project load: the stacking state, the luminances, the preview panels, the colour
    // settings, then follows the editor and the tracker.
    void reload() override;
    void refresh() override { reload(); }
    // The project is closing: follows nothing, forgets the preview panels without a signal.
    void detach();
    void projectClosed() override { detach(); }

    void setOutputColorimetryState(const OutputColorimetryState *state);
    void outputColorimetryStateChanged(const Archive::ObjectChangeSignal &change) override;
    void spectralPreviewPanelsChanged(const Archive::ArrayChangeSignal &change) override;
    // SpectralPreviewOutput or SpectralPreviewUiParams changed.
    void refreshSpectralPreview() override { refreshFromEditor(); }
    // Only the selection's model follows the selection.
    void selectionChanged(const IdChangeSet &, const IdChangeSet &) override { }
    void stackingPropertiesChanged(const Archive::ObjectChangeSignal &change) override
    {
        onStackingPropertiesChanged(change);
    }
    void stackingMemberStateChanged(const Archive::ObjectChangeSignal &change) override
    {
        onStackingMemberStateChanged(change);
    }

    virtual void calvioSupportChanged(const Calvio::SupportTracker::ScopeIds &scopeIds) = 0;
    virtual void refreshFromEditor() = 0;
    virtual void resetToDefaults() = 0;

    quint32 commonAchievableLuminance() const { return m_commonLuminance; }
    quint32 maxAchievableLuminance() const { return m_maxLuminance; }
    const std::optional<Calvio::ScopeSupportData> &calvioSupport() const { return m_calvioSupport; }
    const BatchHashToRgbfParamsMap &spectralPreviewTypes() const { return m_previewTypes; }

    // The largest brightness the settings allow: the maximum luminance, doubled with overdrive,
    // at most the limit when it is on and known.
    static quint32 maxBrightness(quint32 maxLuminance, bool overdrive, bool limitEnabled, std::optional<quint32> limit);
    // The tracker's support of a scope in the form of property 31; empty when it has none.
    static std::optional<Calvio::ScopeSupportData> supportData(const std::optional<Calvio::ScopeSupport> &support);

protected:
    // Hands an edit of ids 4, 8 to 17 and 21 to 30 to the editor (override: the selection's form)
    // and writes 18 and 20; false for anything else or a value that does not fit.
    bool setColourValue(int property, const QVariant &value, bool override);
    void setCalvioSupport(const std::optional<Calvio::ScopeSupportData> &data);
    PresetEditor *presetEditor() const { return m_presetEditor; }
    Calvio::SupportTracker *supportTracker() const { return m_supportTracker; }

private:
    bool writePreviewSetting(int property, quint32 number);
    void storePreviewPanel(const Archive::ConstObjectPtr &object, Archive::ObjectId objectId);
    void onEditorChanged(quint32 flags);

    PresetEditor *m_presetEditor;
    Calvio::SupportTracker *m_supportTracker;
    quint32 m_commonLuminance = NoValue;
    quint32 m_maxLuminance = 0;
    BatchHashToRgbfParamsMap m_previewTypes;
    QAction *m_resetAction;
    std::optional<Calvio::ScopeSupportData> m_calvioSupport;
    QMetaObject::Connection m_editorConnection;
    QMetaObject::Connection m_trackerConnection;
};

Q_DECLARE_METATYPE(BatchHashToRgbfParamsMap)
Q_DECLARE_METATYPE(std::optional<Calvio::ScopeSupportData>)
