/*
 * Pulls an edited rectangle back within limits taken from the open project's canvas and, for the
 * active area, from the preset being edited. Project and canvas changes flow into the stored size,
 * and a differing size leads to constraintsChanged. Each constrain then edits the rectangle in
 * place and returns an edge word that may carry more bits than it was given. The viewport and the
 * mask correct the position first and the size second, because the size tests rely on the
 * corrected corner. The active area has two paths: whole pixels in constrain, and scaled floating
 * point limits from updateLimits in constrainScene.
 */
#include "widgets/canvas/RectConstrainers.h"

#include "commands/ActiveAreaLimits.h"
#include "models/CommittedObjects.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <algorithm>

namespace {

// Returned when a drag of one edge has also changed the other dimension to keep the aspect, so the
// caller learns that both moved.
constexpr Vortan::Edges rectEdgesBoth = Vortan::Edges(Vortan::BottomEdge | Vortan::RightEdge);

Archive::ConstObjectPtr rectCommittedCanvas()
{
    return ItemModels::committedObject(canvasPropertiesRef);
}

} // namespace

CanvasSizedConstrainer::CanvasSizedConstrainer(int canvasWidth, int canvasHeight, QObject *parent)
    : RectConstrainer(parent), m_width(canvasWidth), m_height(canvasHeight)
{ }

void CanvasSizedConstrainer::setCanvasSize(int width, int height)
{
    // An unchanged size returns early, so repeated canvas changes do not make listeners query the
    // limits again.
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    canvasSizeChanged();
}

void CanvasSizedConstrainer::applyCanvas(const CanvasProperties *canvas)
{
    // A null canvas keeps the last known size instead of resetting it to unknown.
    if (canvas)
        setCanvasSize(canvas->capacity.resolution.width(), canvas->capacity.resolution.height());
}

void CanvasSizedConstrainer::reloadCanvas()
{
    const Archive::ConstObjectPtr canvas = rectCommittedCanvas();
    applyCanvas(canvas.as<CanvasProperties>());
    // Emitted even when the size is the same or no canvas was found. A differing size therefore
    // announces twice, once from setCanvasSize and once here, so listeners must tolerate repeats.
    emit constraintsChanged();
}

ViewportRectConstrainer::ViewportRectConstrainer(int canvasWidth, int canvasHeight, QObject *parent)
    : CanvasSizedConstrainer(canvasWidth, canvasHeight, parent)
{ }

void ViewportRectConstrainer::projectOpened()
{
    reloadCanvas();
}

void ViewportRectConstrainer::canvasPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    applyCanvas(change.newObject.as<CanvasProperties>());
}

Vortan::Edges ViewportRectConstrainer::constrain(QRect &rect, Vortan::Edges edges)
{
    // QRect's right and bottom are inclusive, so a width is x2 - x1 + 1 and the last valid column
    // is m_width - 1.
    int x1 = rect.left();
    int y1 = rect.top();
    int x2 = rect.right();
    int y2 = rect.bottom();
    // A negative left edge shifts the whole rectangle and keeps its width: -10 to 89 becomes 0 to
    // 99. Too far right, only the left edge is pulled back, leaving MinimumSize columns before the
    // canvas ends.
    if (x1 < 0) {
        x2 -= x1;
        x1 = 0;
        edges |= Vortan::LeftEdge;
    } else if (x1 > m_width - MinimumSize) {
        x1 = m_width - MinimumSize;
        edges |= Vortan::LeftEdge;
    }
    if (y1 < 0) {
        y2 -= y1;
        y1 = 0;
        edges |= Vortan::TopEdge;
    } else if (y1 > m_height - MinimumSize) {
        y1 = m_height - MinimumSize;
        edges |= Vortan::TopEdge;
    }
    // Runs after the shift above, which may have pushed the right edge past the canvas. The other
    // test catches widths up to 31, as a difference of 30 means 31 pixels, and widens them to 32.
    if (x2 >= m_width) {
        x2 = m_width - 1;
        edges |= Vortan::RightEdge;
    } else if (x2 - x1 <= MinimumSize - 2) {
        x2 = x1 + MinimumSize - 1;
        edges |= Vortan::RightEdge;
    }
    if (y2 >= m_height) {
        y2 = m_height - 1;
        edges |= Vortan::BottomEdge;
    } else if (y2 - y1 <= MinimumSize - 2) {
        y2 = y1 + MinimumSize - 1;
        edges |= Vortan::BottomEdge;
    }
    rect.setCoords(x1, y1, x2, y2);
    return edges;
}

MaskRectConstrainer::MaskRectConstrainer(int canvasWidth, int canvasHeight, QObject *parent)
    : CanvasSizedConstrainer(canvasWidth, canvasHeight, parent)
{ }

void MaskRectConstrainer::projectOpened()
{
    reloadCanvas();
}

void MaskRectConstrainer::canvasPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    applyCanvas(change.newObject.as<CanvasProperties>());
}

Vortan::Edges MaskRectConstrainer::constrain(QRect &rect, Vortan::Edges edges)
{
    int x1 = rect.left();
    int y1 = rect.top();
    int x2 = rect.right();
    int y2 = rect.bottom();
    // The left limit is negative, so the mask may hang off the canvas: at width 1920 it is -1888.
    // A left edge of -2000 moves both sides by 112, which keeps the width.
    if (x1 < minimumX()) {
        x2 += minimumX() - x1;
        x1 = minimumX();
        edges |= Vortan::LeftEdge;
    } else if (x1 > maximumX()) {
        x1 = maximumX();
        edges |= Vortan::LeftEdge;
    }
    if (y1 < minimumY()) {
        y2 += minimumY() - y1;
        y1 = minimumY();
        edges |= Vortan::TopEdge;
    } else if (y1 > maximumY()) {
        y1 = maximumY();
        edges |= Vortan::TopEdge;
    }
    // There is no test against the canvas's right edge, unlike the viewport's, because a mask may
    // extend beyond it.
    if (x2 - x1 <= MinimumSize - 2) {
        x2 = x1 + MinimumSize - 1;
        edges |= Vortan::RightEdge;
    }
    if (y2 - y1 <= MinimumSize - 2) {
        y2 = y1 + MinimumSize - 1;
        edges |= Vortan::BottomEdge;
    }
    rect.setCoords(x1, y1, x2, y2);
    return edges;
}

// The limits in the state survive only for a mode outside 0 to 3, since updateLimits overwrites
// them otherwise. The reference rectangle starts empty, so mode 1 behaves as free until a preset
// supplies one.
ActiveAreaRectConstrainer::ActiveAreaRectConstrainer(const ActiveAreaConstrainerState &state, QObject *parent)
    : RectConstrainer(parent),
      m_allowOutside(true),
      m_width(state.canvasWidth),
      m_height(state.canvasHeight),
      m_minWidth(state.minimumWidth),
      m_minHeight(state.minimumHeight),
      m_maxWidth(state.maximumWidth),
      m_maxHeight(state.maximumHeight),
      m_aspectMode(state.mode)
{
    updateLimits();
}

ActiveAreaRectConstrainer::ActiveAreaRectConstrainer(int aspectMode, const QSize &canvasSize, bool allowOutside,
                                                     const QRect &reference, QObject *parent)
    : RectConstrainer(parent),
      m_allowOutside(allowOutside),
      m_width(canvasSize.width()),
      m_height(canvasSize.height()),
      m_reference(reference),
      m_aspectMode(aspectMode)
{
    updateLimits();
}

void ActiveAreaRectConstrainer::projectOpened(const PlatformDefinition &definition)
{
    // Set before the canvas and the preset, because updateLimits passes this flag on when either
    // of them differs.
    m_allowOutside = (definition.features & PlatformFeature::ViewportEditing) != 0;
    const Archive::ConstObjectPtr canvas = rectCommittedCanvas();
    if (const auto *properties = canvas.as<CanvasProperties>())
        setCanvasSize(properties->capacity.resolution.width(), properties->capacity.resolution.height());
    const Archive::ConstObjectPtr preset = ItemModels::committedObject(editPresetRef);
    if (const auto *edited = preset.as<Preset>())
        setPreset(*edited);
    // The outside flag moves the left and top limits whatever else changed.
    emit constraintsChanged();
}

void ActiveAreaRectConstrainer::canvasPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    // An object that is not a canvas, or a missing one, leaves the size and the limits as they
    // were.
    if (const auto *canvas = change.newObject.as<CanvasProperties>())
        setCanvasSize(canvas->capacity.resolution.width(), canvas->capacity.resolution.height());
}

void ActiveAreaRectConstrainer::activePresetChanged(const Archive::ObjectChangeSignal &change)
{
    if (const auto *preset = change.newObject.as<Preset>())
        setPreset(*preset);
}

void ActiveAreaRectConstrainer::setCanvasSize(int width, int height)
{
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    updateLimits();
}

void ActiveAreaRectConstrainer::setPreset(const Preset &preset)
{
    // A preset without an active area has nothing to lock to.
    if (preset.activeAreaPreset)
        setReference(preset.activeAreaPreset->modeByte, preset.activeAreaPreset->area);
}

void ActiveAreaRectConstrainer::setReference(int aspectMode, const QRect &reference)
{
    // Mode and rectangle are compared together and stored together, so the limits are recomputed
    // once for a preset change and never from a mixed pair.
    if (aspectMode == m_aspectMode && reference == m_reference)
        return;
    m_aspectMode = aspectMode;
    m_reference = reference;
    updateLimits();
}

void ActiveAreaRectConstrainer::updateLimits()
{
    const QSize canvas(m_width, m_height);
    const double width = m_width;
    const double height = m_height;
    const double referenceWidth = m_reference.width();
    const double referenceHeight = m_reference.height();
    // Keeping the aspect of an empty reference (the input is not known yet), or on a canvas of
    // no size, has no ratio to keep: it is constrained as free.
    const bool keepsReference =
        m_aspectMode == 1 && referenceWidth > 0 && referenceHeight > 0 && width > 0 && height > 0;
    // The reference's proportionally larger side decides which canvas side is reached first. An
    // 800 by 400 reference on 1920 by 1080 has 0.42 against 0.37, so width governs: the minimum is
    // 64 by 32 and the maximum 1920 by 960.
    if (keepsReference) {
        const double ratio = referenceWidth / referenceHeight;
        if (referenceWidth / width >= referenceHeight / height) {
            m_minWidth = MinimumSize * ratio;
            m_minHeight = MinimumSize;
            m_maxWidth = width;
            m_maxHeight = width / ratio;
        } else {
            // Height governs here: a 400 by 300 reference on the same canvas has 0.21 against
            // 0.28, so the maximum is 1440 by 1080.
            m_minWidth = MinimumSize;
            m_minHeight = MinimumSize / ratio;
            m_maxWidth = height * ratio;
            m_maxHeight = height;
        }
    } else if (m_aspectMode >= 0 && m_aspectMode <= 3) {
        // Mode 1 arrives here only when there is no usable ratio, and is then passed on as free. A
        // mode outside 0 to 3 skips this branch and keeps the earlier limits.
        const AspectRatioLock lock = m_aspectMode == 1 ? AspectRatioLock::Free : AspectRatioLock(m_aspectMode);
        const ActiveAreaLimits limits = activeAreaLimits(lock, canvas, m_allowOutside);
        m_minWidth = limits.minimumWidth;
        m_minHeight = limits.minimumHeight;
        m_maxWidth = limits.maximumWidth;
        m_maxHeight = limits.maximumHeight;
    }
    emit constraintsChanged();
}

Vortan::Edges ActiveAreaRectConstrainer::constrain(QRect &rect, Vortan::Edges edges)
{
    int x1 = rect.left();
    int y1 = rect.top();
    int x2 = rect.right();
    int y2 = rect.bottom();
    // Kept from before the corrections below, which may add left or top bits. The comparisons
    // further down need the exact edge the user dragged; with the altered word, a shifted
    // rectangle would lose its aspect handling.
    const Vortan::Edges dragged = edges;
    if (!m_allowOutside) {
        if (x1 < 0) {
            x2 -= x1;
            x1 = 0;
            edges |= Vortan::LeftEdge;
        }
        if (y1 < 0) {
            y2 -= y1;
            y1 = 0;
            edges |= Vortan::TopEdge;
        }
    }
    // Only a drag of exactly one edge, right or bottom, adjusts the size. Other combinations,
    // corners included, get the shift above and nothing else.
    if (dragged == Vortan::RightEdge) {
        if (x2 - x1 <= MinimumSize - 2)
            x2 = x1 + MinimumSize - 1;
        else if (x2 - x1 >= m_width)
            x2 = x1 + m_width - 1;
        // Taken in 64 bits so that the multiplications by 3, 9 and 16 cannot overflow.
        const qint64 width = qint64(x2) - x1 + 1;
        qint64 height = 0;
        if (m_aspectMode == 2) {
            const qint64 t = 3 * width;
            // Integer division truncates, so a width of 100 gives 300 / 4 = 75. Widths up to 42
            // would give less than 32 and take the minimum instead; 43 gives 129 / 4 = 32.
            height = t <= 127 ? MinimumSize : t / 4;
            // When the height hits the canvas, the width is derived back from it: on a canvas 1080
            // high, a width of 1920 asks for 1440, so the height becomes 1080 and the width 1440.
            if (height > m_height) {
                height = m_height;
                x2 = x1 + int(4.0 * m_height / 3.0) - 1;
            }
        } else if (m_aspectMode == 3) {
            const qint64 t = 9 * width;
            // The same floor for 16:9: a width of 56 gives 504 and takes the minimum, while 57
            // gives 513 / 16 = 32.
            height = t <= 511 ? MinimumSize : t / 16;
        } else {
            rect.setCoords(x1, y1, x2, y2);
            return edges;
        }
        rect.setCoords(x1, y1, x2, y2);
        // The bottom is touched, and both edges reported, only if the derived height differs from
        // the current one.
        if (height != qint64(y2) - y1 + 1) {
            rect.setBottom(int(y1 + height - 1));
            return rectEdgesBoth;
        }
        return edges;
    }
    if (dragged == Vortan::BottomEdge) {
        if (y2 - y1 <= MinimumSize - 2)
            y2 = y1 + MinimumSize - 1;
        else if (y2 - y1 >= m_height)
            y2 = y1 + m_height - 1;
        const qint64 height = qint64(y2) - y1 + 1;
        qint64 width = 0;
        if (m_aspectMode == 2) {
            // Here height leads and width follows, truncated: a height of 100 gives 133 at 4:3 and
            // 177 at 16:9.
            width = 4 * height / 3;
        } else if (m_aspectMode == 3) {
            width = 16 * height / 9;
        } else {
            rect.setCoords(x1, y1, x2, y2);
            return edges;
        }
        rect.setCoords(x1, y1, x2, y2);
        if (width != qint64(x2) - x1 + 1) {
            rect.setRight(int(x1 + width - 1));
            return rectEdgesBoth;
        }
        return edges;
    }
    rect.setCoords(x1, y1, x2, y2);
    return edges;
}

Vortan::Edges ActiveAreaRectConstrainer::constrainScene(QRectF &rect, Vortan::Edges edges)
{
    const Vortan::Edges dragged = edges;
    // The limits are in canvas pixels and the rectangle in scene units, so each limit is
    // multiplied by this scale before comparing.
    const double k = m_sceneScale;
    if (!m_allowOutside) {
        if (rect.x() < 0) {
            // moveLeft keeps the size, so the width and height read below are still those the user
            // dragged.
            rect.moveLeft(0);
            edges |= Vortan::LeftEdge;
        }
        if (rect.y() < 0) {
            rect.moveTop(0);
            edges |= Vortan::TopEdge;
        }
    }
    double w = rect.width();
    double h = rect.height();
    if (dragged == Vortan::RightEdge) {
        if (w < k * m_minWidth)
            w = k * m_minWidth;
        else if (w > k * m_maxWidth)
            w = k * m_maxWidth;
        if (m_aspectMode == 2) {
            h = std::max(0.75 * w, k * m_minHeight);
            // Capping the height means deriving the width again, or the aspect would break. At
            // scale 0.5 with a maximum height of 1080, the height stops at 540 and the width
            // becomes 720.
            if (h > k * m_maxHeight) {
                h = k * m_maxHeight;
                w = 4.0 * h / 3.0;
            }
        } else if (m_aspectMode == 3) {
            h = std::max(k * m_minHeight, 9.0 * w / 16.0);
        } else {
            rect.setWidth(w);
            return edges;
        }
        rect.setWidth(w);
        if (h != rect.height()) {
            rect.setHeight(h);
            return rectEdgesBoth;
        }
        return edges;
    }
    if (dragged == Vortan::BottomEdge) {
        // The dragged height is clamped first and the width derived from the result, so the ratio
        // holds at either limit.
        h = std::min(std::max(h, k * m_minHeight), k * m_maxHeight);
        if (m_aspectMode == 2)
            w = 4.0 * h / 3.0;
        else if (m_aspectMode == 3)
            w = 16.0 * h / 9.0;
        else {
            rect.setHeight(h);
            return edges;
        }
        rect.setHeight(h);
        if (w != rect.width()) {
            rect.setWidth(w);
            return rectEdgesBoth;
        }
        return edges;
    }
    return edges;
}
