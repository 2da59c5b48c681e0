#pragma once
// The one object through which the interface edits the live look: the project's edit preset.
// Property models, the canvas, the remote-control endpoints, the preset tool and the eye dropper
// call its setters; it keeps a private copy of every value it edits (the edit buffer), records
// which kind of change is in progress (the change key: the kind in the low 16 bits, a qualifier
// naming the input or the colour-correction entry in the high 16) and paces the commits through
// a gate: at most one command per 100, 250 or 500 ms by kind, switches at once, a change of kind
// or subject commits the pending edit first, and the commands of one gesture share a sequence
// number (their merge key) until 5 s pass without a commit.
//
// It also keeps the per-input state (signal lock, detected resolution), the preset-recording
// context (kinds, recorded groups, recording) and the selection that override edits apply to.
// GUI thread only.

#include "appengine/editing/GatedEditor.h"
#include "appengine/tools/CurrentInputLockSource.h"

#include "commands/ActiveAreaCommands.h"
#include "zentavo_objects/ColourCorrection.h"
#include "zentavo_objects/ColourGains.h"
#include "zentavo_objects/ColourLut.h"
#include "zentavo_objects/ColourParameters.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/ColourReplace.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/VeridelParameters.h"
#include "zentavo_objects/VideoInputKey.h"
#include "zentavo_objects/VideoInputPreset.h"

#include "archive/ArrayObjectChange.h"
#include "archive/ObjectHandle.h"
#include "archive/ObjectRef.h"
#include "os/util/Bitvector.h"

#include <QColor>
#include <QRect>
#include <QUuid>
#include <QtGlobal>

#include <map>
#include <memory>
#include <set>

class ArchiveCommand;
class PlatformDefinition;

class PresetEditor : public CurrentInputLockSource
{
    Q_OBJECT

public:
    // The bits of `changed`; the editor always reports all of them.
    using ChangeFlags = quint32;
    static constexpr ChangeFlags ColourChanged = 0x08;
    static constexpr ChangeFlags AllChanged = 0x7F;

    using Kinds = Preset::Kinds;
    static constexpr Kinds::Int AllKinds = 23;
    static constexpr Kinds::Int KindsWithoutSpectrel = 7;
    // The platform feature that brings the Spectrel kind.
    static constexpr quint32 SpectrelFeature = 0x10000000;

    // The change kinds (the low 16 bits of a change key).
    enum Kind : quint32 {
        InputBlackLevel = 256, // ... InputHighlightBlue = 265, in processing-amplifier order
        InputDviColourFormat = 266,
        InputHdmiColourFormat = 268,
        InputQuantisationRange = 269,
        InputHdrFormat = 270,
        InputMaxCllOverride = 271,
        InputMaxCll = 272,
        InputPqGain = 273,
        InputPqAutoBrighten = 274,
        InputViewportFirst = 275, // ... 281 (281: a direct set)
        InputViewportDirect = 281,
        InputViewportMode = 282,
        ActiveAreaFirst = 283, // ... 290 gated drags, 291 immediate
        ActiveAreaImmediate = 291,
        AspectRatio = 292,
        ScalerMode = 293,
        ColourTemperature = 294,
        Gamma = 295,
        Luminance = 296,
        Overdrive = 297,
        BrightnessLimitEnabled = 298,
        BrightnessLimit = 299,
        VeridelEnabled = 300,
        SpectralPreference = 301,
        SpectralBoost = 302,
        SpectralBalanceEnabled = 303,
        RedSpectralBalance = 304,
        GreenSpectralBalance = 305,
        BlueSpectralBalance = 306,
        LowEndBoost = 307,
        UmbrelEnabled = 308,
        ExtendedBitDepthEnabled = 309,
        CalvioEnabled = 310,
        RedGain = 311,
        GreenGain = 312,
        BlueGain = 313,
        IntensityGain = 314,
        ColourOverridden = 315,
        VeridelOverride = 316,
        ColourGainsOverridden = 317,
        // 318 to 338: the override forms of 294 to 314 (kind + OverrideOffset).
        ColourReplaceColourTolerance = 339,
        ColourReplaceBrightnessTolerance = 340,
        ColourReplaceSoftness = 341,
        ColourReplaceStrength = 342,
        ColourReplaceSource = 343,
        ColourReplaceTarget = 344,
        ColourReplaceHueEnabled = 345,
        ColourReplaceSaturationEnabled = 346,
        ColourReplaceBrightnessEnabled = 347,
        ColourReplaceViewMatte = 348,
        ColourReplaceMode = 349,
        ColourCorrectionHue = 350,
        ColourCorrectionSaturation = 351,
        ColourCorrectionValue = 352,
        RgbOffsetRed = 353,
        RgbOffsetGreen = 354,
        RgbOffsetBlue = 355,
        ColourLutStrength = 356,
    };
    static constexpr quint32 OverrideOffset = 24;

    // One video input of the project.
    struct InputEntry
    {
        // Identifies the input inside change keys: its place in the video-input array plus one,
        // in the high 16 bits (distinct for every input the array can hold).
        quint32 qualifier = 0;
        std::shared_ptr<VideoInputPreset> settings;
        bool signalLocked = false;
        int width = 0;
        int height = 0;
    };

    // holdOffMs: the silence after a commit that ends a gesture (shorter in tests); the commit
    // delays and the hold-off count on the clock (tests hand a manual one).
    explicit PresetEditor(QObject *parent = nullptr, int holdOffMs = Vortan::Deprecated::GatedEditor::HoldOffMs,
                          WaitClock &clock = systemWaitClock());
    ~PresetEditor() override;

    // Colour settings of the edited preset; `override` edits the selection instead.
    void setColourOverridden(bool overridden);
    void setVeridelOverrideEnabled(bool enabled);
    void setColourGainsOverridden(bool overridden);
    void setColourTemperature(quint16 value, bool override = false);
    void setGamma(quint16 value, bool override = false);
    void setLuminance(quint16 value, bool override = false);
    void setOverdriveEnabled(bool enabled, bool override = false);
    void setBrightnessLimitEnabled(bool enabled, bool override = false);
    void setBrightnessLimit(quint16 value, bool override = false);
    void setVeridelEnabled(bool enabled, bool override = false);
    void setSpectralPreference(double value, bool override = false);
    void setSpectralBoost(double value, bool override = false);
    void setSpectralBalanceEnabled(bool enabled, bool override = false);
    void setRedSpectralBalance(double value, bool override = false);
    void setGreenSpectralBalance(double value, bool override = false);
    void setBlueSpectralBalance(double value, bool override = false);
    void setLowEndBoost(quint16 value, bool override = false);
    void setUmbrelEnabled(bool enabled, bool override = false);
    void setExtendedBitDepthEnabled(bool enabled, bool override = false);
    void setCalvioEnabled(bool enabled, bool override = false);
    void setRedGain(quint16 value, bool override = false);
    void setGreenGain(quint16 value, bool override = false);
    void setBlueGain(quint16 value, bool override = false);
    void setIntensityGain(quint16 value, bool override = false);
    void setColourReplaceColourTolerance(qint16 value);
    void setColourReplaceBrightnessTolerance(qint16 value);
    void setColourReplaceSoftness(qint16 value);
    void setColourReplaceStrength(qint16 value);
    void setColourReplaceSource(const QColor &colour);
    void setColourReplaceTarget(const QColor &colour);
    void setColourReplaceHueEnabled(bool enabled);
    void setColourReplaceSaturationEnabled(bool enabled);
    void setColourReplaceBrightnessEnabled(bool enabled);
    void setColourReplaceViewMatte(bool enabled);
    void setColourReplaceMode(qint16 mode);
    // Colour entries 0 to 11, offset rows 0 and 1; any other index is ignored.
    void setColourCorrectionHue(int index, qint16 value);
    void setColourCorrectionSaturation(int index, qint16 value);
    void setColourCorrectionValue(int index, qint16 value);
    void setRgbOffsetRed(int index, qint16 value);
    void setRgbOffsetGreen(int index, qint16 value);
    void setRgbOffsetBlue(int index, qint16 value);
    void setColourLutStrength(quint16 value);

    // The active area; handle: the dragged edges (1 top, 2 left, 4 bottom, 8 right), 0 a direct set.
    void setActiveArea(const QRect &rect, unsigned int handle);
    void setActiveAreaAndLock(AspectRatioLock lock, const QRect &rect, unsigned int handle);
    void fitActiveArea(const QRect &rect);
    void setAspectRatioLock(AspectRatioLock lock);
    void setScalerMode(ScalingInterpolationMode mode);
    void snapActiveAreaToCanvas();
    void snapActiveAreaToInput();

    // Per-input settings; an unknown input is ignored.
    void setInputBlackLevel(const VideoInputKey &key, qint16 value);
    void setInputContrast(const VideoInputKey &key, qint16 value);
    void setInputHue(const VideoInputKey &key, qint16 value);
    void setInputSaturation(const VideoInputKey &key, qint16 value);
    void setInputShadowRed(const VideoInputKey &key, qint16 value);
    void setInputShadowGreen(const VideoInputKey &key, qint16 value);
    void setInputShadowBlue(const VideoInputKey &key, qint16 value);
    void setInputHighlightRed(const VideoInputKey &key, qint16 value);
    void setInputHighlightGreen(const VideoInputKey &key, qint16 value);
    void setInputHighlightBlue(const VideoInputKey &key, qint16 value);
    void setInputDviColourFormat(const VideoInputKey &key, quint8 value);
    void setInputHdmiColourFormat(const VideoInputKey &key, quint8 value);
    void setInputQuantisationRange(const VideoInputKey &key, quint8 value);
    void setInputHdrFormat(const VideoInputKey &key, quint8 value);
    void setInputMaxCllOverrideEnabled(const VideoInputKey &key, bool enabled);
    void setInputMaxCll(const VideoInputKey &key, quint16 value);
    void setInputPqGain(const VideoInputKey &key, double value);
    void setInputPqAutoBrighten(const VideoInputKey &key, bool enabled);
    // The current input's viewport (input crop), its reset and its mode.
    void setInputViewport(const QRect &rect, unsigned int handle);
    void resetViewport();
    void setInputViewportMode(quint32 mode);

    // Run at once, not through the gate.
    void setInputSource(const VideoInputKey &key);
    void resetInputToDefaults(const VideoInputKey &key);
    void resetColourParameters(bool forSelection);
    void resetColourCorrectionColour(int colour);
    void resetColourCorrectionRgbOffsets(int component);
    void resetColourCorrection();
    void resetColourReplace();
    void resetColourLut();
    void recordPreset(double presetNumber);

    // Recording context.
    void setKinds(Kinds kinds);
    void enterSpectrelMode();
    void exitSpectrelMode();
    void startRecording();
    void stopRecording();
    void setGroupRecorded(unsigned int groupId, bool recorded);
    void removeDeletedGroups(const Archive::ArrayChangeSet &changes);
    // selectionType: 2 fixtures, 3 groups, -1 none.
    void setSelection(int selectionType, const Bitvector &ids);

    // Driven from outside.
    void setPlatformDefinition(std::shared_ptr<const PlatformDefinition> definition);
    const std::shared_ptr<const PlatformDefinition> &platformDefinition() const { return m_platform; }
    void loadInputs();
    void onEditPresetChanged();
    void updateInputStates(const Archive::ArrayChangeSet &changes);
    // The project closed.
    void reset();
    void projectClosed() { reset(); }

    // Queries.
    const VideoInputPreset *inputProperties(const VideoInputKey &key) const;
    const InputEntry *inputEntry(const VideoInputKey &key) const;
    VideoInputKey currentInput() const { return m_currentInput; }
    QRect currentInputViewport() const;
    quint32 currentInputViewportMode() const;
    bool isCurrentInputLocked() const override;
    // Sets the current input's lock as a signal report would (also without a project).
    void setCurrentInputLocked(bool locked);
    // The committed colour part of the edited preset (the defaults without a project).
    ColourPreset colourSettings() const;
    bool isActivePreset(int presetId) const;
    bool matchesAspectRatioLock(const QRect &rect) const;
    AspectRatioLock aspectRatioLock() const { return m_aspectRatioLock; }
    ScalingInterpolationMode scalerMode() const { return m_scalerMode; }
    Kinds kinds() const { return m_kinds; }
    bool isRecording() const { return m_recording; }
    const std::set<unsigned int> &recordedGroups() const { return m_recordedGroups; }
    QRect activeArea() const { return m_activeArea; }
    const ColourParameters &colourParameters() const { return m_parameters; }
    const VeridelParameters &spectralLight() const { return m_veridel; }
    const ColourGains &colourGains() const { return m_gains; }
    const ColourReplace &colourReplace() const { return m_replace; }
    const ColourCorrection &colourCorrection() const { return m_correction; }
    quint16 colourLutStrength() const { return m_lut.strength; }
    int selectionType() const { return m_selectionType; }
    // The key whose entry holds the qualifier; kind 0, index 255 when none does.
    VideoInputKey inputKeyForQualifier(quint32 qualifier) const;
    // The gate's state, for the tools and the tests.
    quint32 target() const { return quint32(m_gate.target()); }
    quint32 sequence() const { return m_gate.sequence(); }
    bool commitPending() const { return m_gate.commitPending(); }
    static const QUuid &notificationId();

    // The gate's commit: turns the pending change into its command. Returns 1, or for kinds 315
    // and 317 whether the executor took the command.
    int commitChanges(quint32 changeKey, quint32 sequence);

signals:
    void changed(PresetEditor::ChangeFlags flags);
    void kindMaskChanged(PresetEditor::Kinds kinds);
    void activePresetChanged();
    void aspectRatioLockChanged();

private:
    class Gate : public Vortan::Deprecated::GatedEditor
    {
    public:
        Gate(PresetEditor &editor, int holdOffMs, WaitClock &clock)
            : GatedEditor(nullptr, holdOffMs, clock), m_editor(editor)
        { }

    protected:
        bool apply(int target, uint32_t sequence) override
        {
            return m_editor.commitChanges(quint32(target), sequence) != 0;
        }

    private:
        PresetEditor &m_editor;
    };

    void setTarget(quint32 key) { m_gate.setTarget(int(key)); }
    template<class Store> void colourSetter(quint32 kind, bool override, int intervalMs, Store store);
    template<class Store> void inputSetter(const VideoInputKey &key, quint32 kind, int intervalMs, Store store);
    template<class Store> void correctionSetter(quint32 kind, int index, int count, Store store);
    void commitActiveArea(quint32 kind);
    InputEntry *findEntry(const VideoInputKey &key);
    const InputEntry *currentEntry() const;

    // Reads the edit preset; false when the object is not one.
    bool readEditPreset();
    void refresh();
    // After a refused command: every buffer value back to what the project holds.
    void reloadRefused(quint32 changeKey);
    void updateGroupNotification();
    bool runCommand(std::unique_ptr<ArchiveCommand> command);

    Gate m_gate;
    std::shared_ptr<const PlatformDefinition> m_platform;
    int m_selectionType = -1;
    Bitvector m_selectionIds;
    Archive::ConstObjectPtr m_editPreset;
    Archive::ObjectRef m_editPresetRef;
    VideoInputKey m_currentInput;
    std::map<VideoInputKey, InputEntry> m_inputs;
    QRect m_activeArea;
    AspectRatioLock m_aspectRatioLock = AspectRatioLock::Free;
    ScalingInterpolationMode m_scalerMode = 0;
    bool m_colourOverridden = false;
    bool m_veridelOverrideEnabled = false;
    bool m_colourGainsOverridden = false;
    ColourParameters m_parameters;
    VeridelParameters m_veridel;
    ColourGains m_gains;
    ColourReplace m_replace;
    ColourCorrection m_correction;
    ColourLut m_lut;
    Kinds m_kinds = Kinds(AllKinds);
    Kinds m_savedKinds;
    std::set<unsigned int> m_recordedGroups;
    bool m_recording = false;
    // The lock reported for a current input without an entry (no project loaded).
    bool m_lockWithoutEntry = false;
};
