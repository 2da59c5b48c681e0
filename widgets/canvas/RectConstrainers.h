#pragma once
// The rectangle constrainers of the canvas that the platform configuration creates, as far as it
// uses them: the scaler viewport, the active area and the mask each keep a rectangle within the
// canvas of the open project and are told of it through these steps (models/ModelSteps.h). They
// are QObject children of the configuration, made by its model factory
// (platform_configurations/PlatformModelFactory.h) in the initial states below; the canvas's
// constrainer classes implement these roles, deriving from RectConstrainer (the limits the rectangle
// editor keeps, declared with the editor in vortan_widgets/RectConstrainer.h). Main thread only.

#include "property_models/core/ModelSteps.h"
#include "vortan_widgets/RectConstrainer.h"

#include <QtGlobal>

class QObject;

// Dimensions are -1 until a project opens.
constexpr int UnknownCanvasDimension = -1;

// The initial state of the active-area constrainer.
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

// The scaler viewport: at least 32 pixels a side.
class ViewportRectConstrainer : public virtual ProjectOpenedStep, public virtual CanvasPropertiesHandler
{
public:
    static constexpr int MinimumSize = 32;

protected:
    ~ViewportRectConstrainer() = default;
};

class ActiveAreaRectConstrainer : public virtual DefinitionProjectOpenedStep,
                                  public virtual CanvasPropertiesHandler,
                                  public virtual ActivePresetHandler
{
protected:
    ~ActiveAreaRectConstrainer() = default;
};

// The mask: 32 to 99999 pixels a side.
class MaskRectConstrainer : public virtual ProjectOpenedStep, public virtual CanvasPropertiesHandler
{
public:
    static constexpr int MinimumSize = 32;
    static constexpr int MaximumSize = 99999;

protected:
    ~MaskRectConstrainer() = default;
};
