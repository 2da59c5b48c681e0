#pragma once
// The canvas active area: the rectangle of the canvas in which the video input is shown. It works
// out where that rectangle lies, in canvas pixels and in scene units, from the preset being
// edited, the canvas settings, the output mode, low latency, the detected input sizes, the video
// pipeline and live control, and announces every move with geometryChanged (old and new rectangle
// in scene units). It owns the two canvas actions "Snap Active Area To Selection" and "Snap
// Active Area", which move the area through the preset editor; it never writes the project. The
// engine's tool set creates it with the preset editor; the application object hands it the
// archive changes. The eye dropper reads its scene and pixel rectangles, the scaler tile its
// rectangle in fractions of the canvas. Main thread.

#include "vortan_widgets/Edges.h"
#include "zentavo_objects/VideoInputKey.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CanvasProperties;
class LiveControlProfile;
class LiveControlValue;
class PlatformDefinition;
class Preset;
class PresetEditor;
class QAction;
class VideoInputState;
class VideoModeState;
class VideoPipelineState;
class VideoProperties;

namespace Archive {
class ArrayChangeSignal;
class ObjectChangeSignal;
} // namespace Archive

// The scene-unit form of the active area's rectangle constrainer, which the platform configuration
// owns (widgets/canvas/RectConstrainers.h): the snap actions constrain their rectangle with it.
class ActiveAreaSceneConstrainer
{
public:
    // Scene units per canvas pixel, applied to the size limits.
    virtual void setSceneScale(double scale) = 0;
    // Clamps the rectangle in place as a drag of `edges` would; returns the edges it moved.
    virtual Vortan::Edges constrainScene(QRectF &rect, Vortan::Edges edges) = 0;

protected:
    ~ActiveAreaSceneConstrainer() = default;
};

class CanvasActiveArea : public QObject
{
    Q_OBJECT

public:
    // The live-control operations on the active area.
    enum LiveProperty { LiveTop = 10, LiveLeft = 11, LiveWidth = 12, LiveHeight = 13 };
    static constexpr double NoLiveValue = std::numeric_limits<double>::infinity();

    explicit CanvasActiveArea(PresetEditor *presetEditor, QObject *parent = nullptr);
    ~CanvasActiveArea() override;

    // The two actions while an active area exists (null otherwise).
    static QAction *snapToSelectionAction();
    static QAction *snapAction();

    PresetEditor *presetEditor() const { return m_presetEditor; }
    // The constrainer given by setConstrainer (null when none or gone).
    QObject *constrainer() const { return m_constrainer; }

    // The platform's active-area flags (both false without a definition).
    void setPlatform(const std::shared_ptr<const PlatformDefinition> &definition, bool variant);
    // The platform configuration's active-area constrainer (a QObject implementing
    // ActiveAreaSceneConstrainer); snapping does nothing without one.
    void setConstrainer(QObject *constrainer);
    // Project loaded: reads every source, then updates the geometry and the snap action.
    void reload();
    // Project closed: forgets the input sizes and the preset's rectangle (no signal).
    void projectClosed();
    void retranslate();

    // The archive changes; a change without an object of the expected class is ignored.
    void onCanvasPropertiesChanged(const Archive::ObjectChangeSignal &change);
    void onVideoPropertiesChanged(const Archive::ObjectChangeSignal &change);
    void onVideoModeStateChanged(const Archive::ObjectChangeSignal &change);
    void onCurrentPresetChanged(const Archive::ObjectChangeSignal &change);
    void onVideoInputStatesChanged(const Archive::ArrayChangeSignal &change);
    void onVideoInputStatesChanged(const std::vector<const VideoInputState *> &states);
    void onVideoPipelineStateChanged(const Archive::ObjectChangeSignal &change);
    void onLiveControlProfileChanged(const Archive::ObjectChangeSignal &change);
    void onSelectionChanged();

    // The typed forms of the handlers above.
    void applyCanvasProperties(const CanvasProperties &canvas);
    void applyVideoProperties(const VideoProperties &properties);
    void applyVideoModeState(const VideoModeState &state);
    void applyPreset(const Preset *previous, const Preset &preset);
    void applyPipelineRect(const QRect &rect);
    // The profile's enable flag; whether live control assigns active-area operations comes from
    // the tracker (live_control/LiveControlTracker.h).
    // The values are the committed ones of the control array, each with its object id.
    void applyLiveControlProfile(bool enabled, const std::vector<std::pair<quint32, const LiveControlValue *>> &values);

    // Subscribes the value slot's callback for the property and stores a set value.
    void setControlled(int property, double value, unsigned valueSlot);
    void setLiveValue(int property, double value);

    // The snap permission: the platform has an active area that neither live control nor low
    // latency takes away.
    bool snapAllowed() const;
    void snapToSelection();
    void snapIntelligently();

    // The active area in scene units, in pixels and in fractions of the canvas.
    QRectF geometry() const { return m_geometry; }
    QRect effectiveRect() const { return m_effectiveRect; }
    QRectF pipelineGeometry() const { return m_pipelineGeometry; }
    QRectF fractionRect() const { return m_normalised; }
    // The two calls of the eye dropper and the canvas: scene rectangle and pixel rectangle.
    QRectF activeSceneRect() const { return m_geometry; }
    QRect activeCanvasRect() const { return m_effectiveRect; }
    // The active area the video pipeline applies, in scene units; the canvas places the video
    // frame at its top-left corner. Zero until known.
    QRectF pipelineSceneRect() const { return m_pipelineGeometry; }
    double canvasScale() const { return m_canvasScale; }
    QSize canvasSize() const { return m_canvasSize; }

    // Set the rectangles directly, as the canvas's tests and benchmarks draw with; the fraction
    // form emits geometryChanged in fractions when it differs.
    void setFractionRect(const QRectF &rect);
    void setActiveRects(const QRectF &scene, const QRect &canvas)
    {
        m_geometry = scene;
        m_effectiveRect = canvas;
    }
    void setPipelineSceneRect(const QRectF &rect) { m_pipelineGeometry = rect; }

signals:
    void geometryChanged(const QRectF &oldRect, const QRectF &newRect);

private:
    void setPresetRect(const QRect &rect);
    bool updateInputSize(const VideoInputState &state);
    void updateGeometry();
    void updateNormalised();
    void updateSnapActionEnabled();
    void setControlledValue(const LiveControlValue &value, quint32 slot);
    void updatePipelineGeometry();
    void resetLiveValues();
    double *liveField(int property);

    PresetEditor *m_presetEditor;
    QPointer<QObject> m_constrainer;
    double m_canvasScale = 1.0;
    QSize m_canvasSize{-1, -1};
    QRect m_presetRect;
    QRect m_effectiveRect;
    QRectF m_geometry{0, 0, 0, 0};
    QRectF m_pipelineGeometry{0, 0, 0, 0};
    QRectF m_normalised{0, 0, 0, 0};
    bool m_fullCanvasMode = false;
    bool m_platformHasActiveArea = false;
    bool m_platformNoActiveAreaInLowLatency = false;
    bool m_lowLatency = false;
    VideoInputKey m_inputKey;
    std::map<VideoInputKey, QSize> m_inputSizes;
    QRect m_pipelineRect;
    bool m_liveControlEnabled = false;
    bool m_liveControlsActiveArea = false;
    double m_liveTop = NoLiveValue;
    double m_liveLeft = NoLiveValue;
    double m_liveWidth = NoLiveValue;
    double m_liveHeight = NoLiveValue;
    QAction *m_snapToSelection = nullptr;
    QAction *m_snap = nullptr;
};
