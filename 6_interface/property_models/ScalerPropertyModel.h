#pragma once
// The property model of the source scaler: the canvas size, the current input's resolution, the
// scaling switch, the input viewport, the zoom mode, the active area with its aspect-ratio lock,
// the low-latency message and the interpolation filter, as properties 0 to 17. It follows the
// preset editor (which holds the edited preset's scaler settings) and the engine's canvas, video
// and input states, and hands every edit of the viewport, zoom mode, active area, lock and filter
// to the editor, which paces and commits them; only the scaling switch (action 0, a slide switch
// named "scalingToggle") runs its own command.
//
// On hardware where low latency takes the scaler away (Casko, Dunlo, Orlen) and low latency is
// on, the model is blocked: every property is shown disabled or hidden and only the low-latency
// message is shown. setValue returns false for the read-only ids, for values of the wrong type and
// while blocked; otherwise true once the editor has the value. Main thread.

#include "property_models/PropertyModelRoles.h"

#include "commands/ActiveAreaCommands.h"
#include "zentavo_objects/VideoInputKey.h"

#include <QMetaObject>
#include <QRect>
#include <QSize>

class PlatformDefinition;
class PresetEditor;
class ToggleControlAction;
class VideoInputState;

class ScalerPropertyModel : public ScalerModelRole
{
    Q_OBJECT

public:
    enum Property {
        CanvasSize = 0,
        InputResolution = 1,
        InputResolutionText = 2,
        ScalingEnabled = 3,
        Viewport = 4,
        ViewportX = 5,
        ViewportY = 6,
        ViewportWidth = 7,
        ViewportHeight = 8,
        ZoomMode = 9,
        ActiveArea = 10,
        ActiveAreaX = 11,
        ActiveAreaY = 12,
        ActiveAreaWidth = 13,
        ActiveAreaHeight = 14,
        ActiveAreaAspectRatio = 15,
        LowLatencyMessage = 16,
        InterpolationMode = 17,
    };
    enum Action { ScalingToggle = 0, ResetViewport = 1, SnapToSelection = 2, SnapToCanvas = 3, SnapToInput = 4 };
    // The editor's edge masks.
    enum Edge { TopEdge = 1, LeftEdge = 2, BottomEdge = 4, RightEdge = 8 };
    // The highest zoom mode (0 one-to-one, 1 fit, 2 fill, 3 stretch) and aspect-ratio lock.
    static constexpr quint32 LastZoomMode = 3;
    static constexpr quint32 LastAspectRatioLock = 3;

    // The platform facts are taken once from the definition (null: a platform without a scaler);
    // the editor is not owned and may be null (nothing to follow or edit).
    ScalerPropertyModel(const PlatformDefinition *definition, PresetEditor *editor, QObject *parent);
    ~ScalerPropertyModel() override;

    QString title() const override;
    QVariant value(int property) const override;
    bool setValue(int property, const QVariant &value) override;
    Flags flags(int property) const override;
    QAction *action(int number) override;
    void retranslate() override;

    // After a project has been loaded: reads the canvas, the edited preset and the video settings,
    // then follows the editor.
    void attach();
    // Before the project closes: stops following the editor and forgets the input.
    void detach();
    void refresh() override { attach(); }
    void projectClosed() override { detach(); }
    void canvasPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void activePresetChanged(const Archive::ObjectChangeSignal &change) override;
    void videoPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void videoInputsChanged(const Archive::ArrayChangeSignal &change) override;

    bool isScalerBlocked() const { return m_scalerPresent && m_scalerDisabledByLowLatency && m_lowLatency; }

private:
    void onToggled(bool checked);
    void refreshFromEditor();
    void applyInputState(const VideoInputState &state);
    void resetInput();
    void updateActions();
    bool setViewportEdge(int property, int edge);
    bool setActiveArea(const QRect &area);
    static void setSharedEnabled(QAction *action, bool enabled);

    bool m_viewportSupported = false;
    bool m_scalerPresent = false;
    bool m_scalerDisabledByLowLatency = false;
    bool m_interpolationSupported = false;
    bool m_lowLatency = false;
    QString m_lowLatencyMessage;
    QSize m_canvasSize{-1, -1};
    VideoInputKey m_currentInput;
    QSize m_inputResolution{-1, -1};
    QString m_inputResolutionText;
    bool m_inputHasSignal = false;
    bool m_presetScalingEnabled = false;
    QRect m_viewport;
    quint32 m_zoomMode = 0xFFFFFFFF;
    quint32 m_aspectRatioLock = 0xFFFFFFFF;
    QRect m_activeArea;
    ScalingInterpolationMode m_interpolationMode = 0;
    ToggleControlAction *m_toggle;
    PresetEditor *m_editor;
    QMetaObject::Connection m_editorConnection;
};
