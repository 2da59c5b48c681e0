#pragma once
// Paints the open project's canvas into an image of the canvas resolution, independent of the
// canvas view's zoom, selection and decorations: the fixtures on visible layers as white (or group
// coloured) bodies and, by option, their frames with corner markers, the root nodes, the group
// outlines and names, the data links as arrowed lines, the active area and the picture as seen
// from behind. Positions come from the installed geometry cache, so the image uses the canvas's
// numbers. On an interpolated canvas the image pixel is `pitch` scene units.
//
// Group ids are taken as a damaged project may hold them: the used groups are a set of the ids
// met, whatever their size, and an id without a group draws no outline or name. A resolution
// that cannot be allocated yields a null image; lengths from a damaged pitch are held in range.
//
// GUI thread only (fonts and painting).

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSize>

#include <set>
#include <vector>

class CanvasActiveArea;

class CanvasImageRenderer
{
public:
    enum Option : quint32 {
        ShowFixtureOutline = 0x001,
        ShowActiveArea = 0x002,
        ColourByGroup = 0x004,
        ShowGroups = 0x008,
        ShowGroupNames = 0x010,
        ShowTopology = 0x040,
        RearView = 0x080,
        ShowRootNodes = 0x100,
    };
    // The largest canvas a platform allows: 4096 pixels a side and 9,000,000 pixels.
    static constexpr int MaximumSide = 4096;
    static constexpr qint64 MaximumPixels = 9000000;

    // The 24 steps of the label placement spiral, in label-size units.
    static const std::vector<QPoint> &spiralSteps();

    // The canvas resolution and the scene units per image pixel of the open project (1920 x 1080
    // and 1 without canvas properties).
    struct Canvas
    {
        QSize resolution = QSize(1920, 1080);
        double scale = 1.0;
    };
    static Canvas projectCanvas();
    static bool fitsPlatforms(const QSize &resolution);

    quint32 options = 0;
    // Source of the active area's scene rectangle; may be null (no rectangle drawn).
    const CanvasActiveArea *activeArea = nullptr;
    int cornerMarkerSize = 7;
    QColor background = Qt::white;
    // The application font unless set; its point size follows the canvas height.
    QFont baseFont;

    // The picture of the project's canvas; null when the image cannot be allocated.
    QImage render();
    // The picture of a canvas of the given resolution and scale, without the mirror step (the
    // benchmark times the steps apart).
    QImage renderFront(const Canvas &canvas);
    // Mirrors the image for the rear view and draws the group names on it.
    void finish(QImage &image, const Canvas &canvas);

    // The steps of one rendering, on the current painter.
    void drawFixture(quint32 fixtureId);
    void drawGroupOutline(quint32 groupId);

private:
    void drawTopology();
    void drawGroupNames(const Canvas &canvas);
    void markGroup(quint32 groupId);
    QFont labelFont(const Canvas &canvas) const;

    QPainter m_painter;
    Canvas m_canvas;
    int m_arrow = 0;
    std::set<quint32> m_usedGroups;
    std::vector<QRectF> m_placed;
};
