#pragma once
// The tiles of the video pipeline: the video inputs, the processing stages (scaler, colour
// replace, colour correction, colour curves, 3D LUT), the overrides (test pattern, freeze,
// blackout) and the output (global colour, panel network, camera), and the system tiles (control,
// failover). The stacking-aware ones derive from StackingTile. Each takes the tool set's property
// widget list, some a further argument; the colour curves tile also draws the curve model, the
// test pattern tile also lists fallback frames, patterns and stored frames. Main thread.
//
// They stand together here because each is only its constructor so far.

#include "appengine/pipeline/PipelineTile.h"

#include "zentavo_objects/VideoInputKey.h"

class CanvasActiveArea;
class ColourCurveModel;
class FallbackFramePropertyModel;
class FramePropertyModel;
class FrameStoreModel;
class PlatformConfiguration;
class TestPatternModel;

// Never made by itself.
class StackingTile : public PipelineTile
{
    Q_OBJECT

protected:
    using PipelineTile::PipelineTile;
};

// Its connector and label follow the key's kind: DVI, SDI with the letter A + index, HDMI.
class VideoInputTile : public StackingTile
{
    Q_OBJECT

public:
    VideoInputTile(const VideoInputKey &key, PropertyWidgetList *propertyWidgets);

    const VideoInputKey &key() const { return m_key; }
    QString label() const;

private:
    VideoInputKey m_key;
};

class ScalerTile : public PipelineTile
{
    Q_OBJECT

public:
    ScalerTile(CanvasActiveArea *activeArea, PropertyWidgetList *propertyWidgets);

    CanvasActiveArea *activeArea() const { return m_activeArea; }

private:
    CanvasActiveArea *m_activeArea;
};

class ColourReplaceTile : public StackingTile
{
    Q_OBJECT

public:
    using StackingTile::StackingTile;
};

class ColourCorrectTile : public StackingTile
{
    Q_OBJECT

public:
    using StackingTile::StackingTile;
};

class ColourCurvesTile : public StackingTile
{
    Q_OBJECT

public:
    using StackingTile::StackingTile;

    void setCurveModel(ColourCurveModel *curves) { m_curves = curves; }
    ColourCurveModel *curveModel() const { return m_curves; }

private:
    ColourCurveModel *m_curves = nullptr;
};

class ColourLutTile : public PipelineTile
{
    Q_OBJECT

public:
    using PipelineTile::PipelineTile;
};

class TestPatternTile : public StackingTile
{
    Q_OBJECT

public:
    struct Lists
    {
        FallbackFramePropertyModel *fallbackFrame = nullptr;
        TestPatternModel *testPatterns = nullptr;
        FrameStoreModel *frameStore = nullptr;
        FramePropertyModel *frameProperties = nullptr;
    };

    TestPatternTile(PropertyWidgetList *propertyWidgets, PlatformConfiguration *configuration);

    void setLists(const Lists &lists) { m_lists = lists; }
    const Lists &lists() const { return m_lists; }
    PlatformConfiguration *configuration() const { return m_configuration; }

private:
    PlatformConfiguration *m_configuration;
    Lists m_lists;
};

class FreezeTile : public StackingTile
{
    Q_OBJECT

public:
    using StackingTile::StackingTile;
};

class BlackoutTile : public StackingTile
{
    Q_OBJECT

public:
    using StackingTile::StackingTile;
};

class GlobalColourTile : public StackingTile
{
    Q_OBJECT

public:
    using StackingTile::StackingTile;
};

class NetworkTile : public PipelineTile
{
    Q_OBJECT

public:
    NetworkTile(PropertyWidgetList *propertyWidgets, PlatformConfiguration *configuration);

    PlatformConfiguration *configuration() const { return m_configuration; }

private:
    PlatformConfiguration *m_configuration;
};

class ControlTile : public PipelineTile
{
    Q_OBJECT

public:
    using PipelineTile::PipelineTile;
};

class CameraTile : public StackingTile
{
    Q_OBJECT

public:
    using StackingTile::StackingTile;
};

class FailoverTile : public PipelineTile
{
    Q_OBJECT

public:
    using PipelineTile::PipelineTile;
};
