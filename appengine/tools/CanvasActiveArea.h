#pragma once
// The canvas active area as far as the engine's tool set, the eye dropper and the scaler tile use
// it: built on the preset editor, told of the platform, of a closed project and of a language
// change; its rectangle in fractions of the canvas size (x, y, width, height in 0 to 1) with a
// signal of the old and the new rectangle when it moves; and asked for the active area's rectangle
// in scene and in canvas coordinates, and where the video pipeline applies it (scene units). This headless form does
// nothing for the platform, the project or the language and answers the rectangles it was given; the canvas replaces
// it. Main thread.

#include <QObject>
#include <QRect>
#include <QRectF>

#include <memory>

class PlatformDefinition;
class PresetEditor;

class CanvasActiveArea : public QObject
{
    Q_OBJECT

public:
    explicit CanvasActiveArea(PresetEditor *presetEditor, QObject *parent = nullptr)
        : QObject(parent), m_presetEditor(presetEditor)
    { }
    ~CanvasActiveArea() override = default;

    PresetEditor *presetEditor() const { return m_presetEditor; }

    virtual void setPlatform(const std::shared_ptr<const PlatformDefinition> &, bool /*variant*/) { }
    // Clears its per-project state.
    virtual void projectClosed() { }
    virtual void retranslate() { }

    // The whole canvas until set.
    QRectF fractionRect() const { return m_rect; }
    // Emits geometryChanged when the rectangle differs.
    void setFractionRect(const QRectF &rect);

    // The active area in canvas scene coordinates and in canvas pixels.
    virtual QRectF activeSceneRect() const { return m_sceneRect; }
    virtual QRect activeCanvasRect() const { return m_canvasRect; }
    void setActiveRects(const QRectF &scene, const QRect &canvas)
    {
        m_sceneRect = scene;
        m_canvasRect = canvas;
    }
    // The active area the video pipeline reports as applied, in scene units; the canvas places the
    // video frame at its top-left corner. Zero until known.
    virtual QRectF pipelineSceneRect() const { return m_pipelineSceneRect; }
    void setPipelineSceneRect(const QRectF &rect) { m_pipelineSceneRect = rect; }

signals:
    void geometryChanged(const QRectF &oldRect, const QRectF &newRect);

private:
    PresetEditor *m_presetEditor;
    QRectF m_rect{0, 0, 1, 1};
    QRectF m_sceneRect;
    QRect m_canvasRect;
    QRectF m_pipelineSceneRect{0, 0, 0, 0};
};
