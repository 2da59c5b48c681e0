#pragma once
// The rectangle constrainers of the canvas that the platform configuration creates: the scaler
// viewport, the active area and the mask each know the limits of their rectangle on the canvas of
// the open project and pull an edited rectangle back inside them. They are QObject children of
// the configuration, made by its model factory (platform_configurations/PlatformModelFactory.h)
// and told of the project through the steps of models/ModelSteps.h; every one emits
// constraintsChanged when its limits may have changed. A constrainer never edits the project.
// Rectangles have inclusive corners; edge words are 1 top, 2 left, 4 bottom, 8 right.
// Main thread only.

#include "appengine/tools/CanvasActiveArea.h"
#include "property_model_core/ModelSteps.h"
#include "vortan_widgets/RectConstrainer.h"

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QtGlobal>

class CanvasProperties;
class Preset;
class QObject;

// Dimensions are -1 until a project opens.
constexpr int UnknownCanvasDimension = -1;

// The initial state in which the platform configuration builds the active-area constrainer: its
// aspect mode, the canvas size and the limits. The reference object, the ratio and the last value
// are carried for the configuration's records only.
struct ActiveAreaConstrainerState
{
    int mode = 1;
    int canvasWidth = UnknownCanvasDimension;
    int canvasHeight = UnknownCanvasDimension;
    const QObject *reference = nullptr; // no reference object
    int referenceId = -1;
    double minimumWidth = -1.0; // the four limits: -1.0 unset
    double minimumHeight = -1.0;
    double maximumWidth = -1.0;
    double maximumHeight = -1.0;
    double ratio = 1.0;
    quint64 last = 0;

    bool operator==(const ActiveAreaConstrainerState &other) const
    {
        return mode == other.mode && canvasWidth == other.canvasWidth && canvasHeight == other.canvasHeight &&
            reference == other.reference && referenceId == other.referenceId && minimumWidth == other.minimumWidth &&
            minimumHeight == other.minimumHeight && maximumWidth == other.maximumWidth &&
            maximumHeight == other.maximumHeight && ratio == other.ratio && last == other.last;
    }
};

// The canvas size a constrainer keeps; both -1 until known.
class CanvasSizedConstrainer : public RectConstrainer
{
    Q_OBJECT

public:
    CanvasSizedConstrainer(int canvasWidth, int canvasHeight, QObject *parent);

    QSize canvasSize() const { return QSize(m_width, m_height); }
    // Stores a differing size and announces constraintsChanged.
    void setCanvasSize(int width, int height);

protected:
    // The committed canvas of the open project, or of the change; null when absent.
    void applyCanvas(const CanvasProperties *canvas);
    // Project opened: the committed canvas's size, then constraintsChanged in any case.
    void reloadCanvas();
    virtual void canvasSizeChanged() { emit constraintsChanged(); }

    int m_width;
    int m_height;
};

// The scaler viewport: at least 32 pixels a side, wholly on the canvas.
class ViewportRectConstrainer : public CanvasSizedConstrainer,
                                public virtual ProjectOpenedStep,
                                public virtual CanvasPropertiesHandler
{
    Q_OBJECT

public:
    static constexpr int MinimumSize = 32;

    ViewportRectConstrainer(int canvasWidth, int canvasHeight, QObject *parent = nullptr);

    // Reads the canvas size of the open project.
    void projectOpened() override;
    void canvasPropertiesChanged(const Archive::ObjectChangeSignal &change) override;

    int minimumX() override { return 0; }
    int maximumX() override { return m_width - MinimumSize; }
    int minimumY() override { return 0; }
    int maximumY() override { return m_height - MinimumSize; }
    int minimumWidth() override { return MinimumSize; }
    int maximumWidth() override { return m_width; }
    int minimumHeight() override { return MinimumSize; }
    int maximumHeight() override { return m_height; }
    Vortan::Edges constrain(QRect &rect, Vortan::Edges edges) override;
};

// The active area: at least one pixel stays on the canvas; its size follows the aspect lock of
// the preset being edited (0 free, 1 the reference rectangle's aspect, 2 4:3, 3 16:9).
class ActiveAreaRectConstrainer : public RectConstrainer,
                                  public ActiveAreaSceneConstrainer,
                                  public virtual DefinitionProjectOpenedStep,
                                  public virtual CanvasPropertiesHandler,
                                  public virtual ActivePresetHandler
{
    Q_OBJECT

public:
    static constexpr int MinimumSize = 32;

    // The platform configuration's constrainer: outside starts allowed until the definition says.
    explicit ActiveAreaRectConstrainer(const ActiveAreaConstrainerState &state, QObject *parent = nullptr);
    // A constrainer of its own, as the active-area command validates with.
    ActiveAreaRectConstrainer(int aspectMode, const QSize &canvasSize, bool allowOutside, const QRect &reference,
                              QObject *parent = nullptr);

    // Outside starts from the definition, then the canvas and the preset being edited.
    void projectOpened(const PlatformDefinition &definition) override;
    void canvasPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void activePresetChanged(const Archive::ObjectChangeSignal &change) override;

    // Each stores differing values and recomputes the limits.
    void setCanvasSize(int width, int height);
    void setPreset(const Preset &preset);
    void setReference(int aspectMode, const QRect &reference);
    void setSceneScale(double scale) override { m_sceneScale = scale; }

    bool allowOutside() const { return m_allowOutside; }
    QSize canvasSize() const { return QSize(m_width, m_height); }
    double sceneScale() const { return m_sceneScale; }
    QRect referenceRect() const { return m_reference; }
    int aspectMode() const { return m_aspectMode; }
    double minimumWidthLimit() const { return m_minWidth; }
    double minimumHeightLimit() const { return m_minHeight; }
    double maximumWidthLimit() const { return m_maxWidth; }
    double maximumHeightLimit() const { return m_maxHeight; }

    int minimumX() override { return m_allowOutside ? 1 - m_width : 0; }
    int maximumX() override { return m_width - 1; }
    int minimumY() override { return m_allowOutside ? 1 - m_height : 0; }
    int maximumY() override { return m_height - 1; }
    int minimumWidth() override { return int(m_minWidth); }
    int maximumWidth() override { return int(m_maxWidth); }
    int minimumHeight() override { return int(m_minHeight); }
    int maximumHeight() override { return int(m_maxHeight); }
    Vortan::Edges constrain(QRect &rect, Vortan::Edges edges) override;
    Vortan::Edges constrainScene(QRectF &rect, Vortan::Edges edges) override;

private:
    void updateLimits();

    bool m_allowOutside;
    int m_width;
    int m_height;
    double m_sceneScale = 1.0;
    QRect m_reference;
    double m_minWidth = -1.0;
    double m_minHeight = -1.0;
    double m_maxWidth = -1.0;
    double m_maxHeight = -1.0;
    int m_aspectMode;
};

// The mask: 32 to 99999 pixels a side; it may lie partly off the canvas.
class MaskRectConstrainer : public CanvasSizedConstrainer,
                            public virtual ProjectOpenedStep,
                            public virtual CanvasPropertiesHandler
{
    Q_OBJECT

public:
    static constexpr int MinimumSize = 32;
    static constexpr int MaximumSize = 99999;

    MaskRectConstrainer(int canvasWidth, int canvasHeight, QObject *parent = nullptr);

    void projectOpened() override;
    void canvasPropertiesChanged(const Archive::ObjectChangeSignal &change) override;

    int minimumX() override { return MinimumSize - m_width; }
    int maximumX() override { return m_width - MinimumSize; }
    int minimumY() override { return MinimumSize - m_height; }
    int maximumY() override { return m_height - MinimumSize; }
    int minimumWidth() override { return MinimumSize; }
    int maximumWidth() override { return MaximumSize; }
    int minimumHeight() override { return MinimumSize; }
    int maximumHeight() override { return MaximumSize; }
    Vortan::Edges constrain(QRect &rect, Vortan::Edges edges) override;
};
