#pragma once
// The canvas active area as far as the engine's tool set, the eye dropper and the scaler tile use
// it: built on the preset editor, told of the platform, of a closed project and of a language
// change, and asked for the active area's rectangle in scene and in canvas coordinates. This
// headless form does nothing for the notices and answers the rectangles it was given; the canvas
// replaces it. Main thread.

#include <QRect>
#include <QRectF>

class PlatformConfiguration;
class PresetEditor;

class CanvasActiveArea
{
public:
    explicit CanvasActiveArea(PresetEditor *presetEditor) : m_presetEditor(presetEditor) { }
    virtual ~CanvasActiveArea() = default;
    CanvasActiveArea(const CanvasActiveArea &) = delete;
    CanvasActiveArea &operator=(const CanvasActiveArea &) = delete;

    PresetEditor *presetEditor() const { return m_presetEditor; }

    virtual void setPlatformConfiguration(const PlatformConfiguration &) { }
    // Clears its per-project state.
    virtual void projectClosed() { }
    virtual void retranslate() { }

    // The active area in canvas scene coordinates and in canvas pixels.
    virtual QRectF activeSceneRect() const { return m_sceneRect; }
    virtual QRect activeCanvasRect() const { return m_canvasRect; }
    void setActiveRects(const QRectF &scene, const QRect &canvas)
    {
        m_sceneRect = scene;
        m_canvasRect = canvas;
    }

private:
    PresetEditor *m_presetEditor;
    QRectF m_sceneRect;
    QRect m_canvasRect;
};
