#pragma once
// The property models that the platform configuration creates, as far as it uses them: each role
// is an AbstractPropertyModel (or a StackingPropertyModel) with the steps (models/ModelSteps.h)
// through which the configuration tells it of the project, and the chart layers and curve model
// of the colour panels with theirs. The models are QObject children of the configuration, made by
// its model factory (platform_configurations/PlatformModelFactory.h); the model classes implement
// these roles (the fixture, group, group proxy, layer, preset, scaler, live-control, blackout,
// freeze, fallback-frame, output, panel, test pattern, video input, colour, colour-space, colour stage and
// hidden-marker roles and the colour curve role are named ...ModelRole, the chart layers'
// ...LayerRole, so that the model classes carry the models' names; one colour role serves both
// colour models and one both colour proxies, which share their base classes). Main thread only.
//
// The roles stand together here because each is only its list of steps.

#include "property_models/ColourTargetsPropertyModel.h"
#include "property_models/HiddenMarkerPropertyModel.h"
#include "property_models/LiveControlProxyPropertyModel.h"
#include "property_models/StackingPropertyModel.h"

#include "appengine/notifications/Notification.h"

#include <QMetaType>

#include <memory>

struct HistogramData;

// The variant of the processor status page.
enum class ProcessorStatusVariant { Nerin, Casko, Selvin };

// Property numbers the configuration reads or writes.
namespace PropertyNumber {
constexpr int SelectAction = 0; // video input models: the select action
constexpr int LiveControlFlag = 18; // live-control model
constexpr int Snapshot = 54; // video input models: a QImage
constexpr int Histogram = 55; // video input models: std::shared_ptr<const HistogramData>
constexpr int EthernetExpansionCard = 77; // the Casko status model: bool
} // namespace PropertyNumber

// The blackout override.
class BlackoutModelRole : public StackingPropertyModel,
                          public virtual ProjectPropertiesHandler,
                          public virtual VideoModeStateHandler
{
    Q_OBJECT

public:
    using StackingPropertyModel::StackingPropertyModel;
};

// The freeze override.
class FreezeModelRole : public StackingPropertyModel, public virtual VideoModeStateHandler
{
    Q_OBJECT

public:
    using StackingPropertyModel::StackingPropertyModel;
};

// The stored frame shown when the input is lost.
class FallbackFrameModelRole : public StackingPropertyModel,
                               public virtual VideoModeStateHandler,
                               public virtual FallbackFrameHandler
{
    Q_OBJECT

public:
    using StackingPropertyModel::StackingPropertyModel;
};

// The panel-network output and the camera stage (OutputPropertyModel).
class OutputModelRole : public StackingPropertyModel,
                        public virtual ConfiguredFixturesHandler,
                        public virtual PanelNetworkStateHandler,
                        public virtual ProjectPropertiesHandler,
                        public virtual CameraStateHandler,
                        public virtual VideoInputArrayHandler,
                        public virtual CanvasPropertiesHandler,
                        public virtual ActivePresetHandler,
                        public virtual VideoPropertiesHandler,
                        public virtual VideoTimingStateHandler,
                        public virtual PanelOutputStateHandler,
                        public virtual ProjectClosedStep
{
    Q_OBJECT

public:
    using StackingPropertyModel::StackingPropertyModel;

    // The ids of the model's notifications, fixed for the run (PropertyModelNotificationIds.cpp):
    // the output frame rate out of range, a frame rate the panels cannot show, the panel network
    // over capacity, and the two cable-redundancy errors. Clearing the model removes them all.
    static const NotificationId frameRateOutOfRangeNotificationId;
    static const NotificationId panelFrameRateNotificationId;
    static const NotificationId capacityOverloadNotificationId;
    static const NotificationId redundancyErrorNotificationId;
    static const NotificationId secondRedundancyErrorNotificationId;
};

// The live-control protocol, IP control and stacking settings (LiveControlProfilePropertyModel); property 18 is a
// flag stamped with the time of its last change.
class LiveControlModelRole : public AbstractPropertyModel,
                             public virtual IpControlProfileHandler,
                             public virtual LiveControlStateHandler,
                             public virtual ProjectPropertiesHandler,
                             public virtual StackingHandlers,
                             public virtual StackingCommunicationStateHandler,
                             public virtual LiveControlProfileHandler
{
    Q_OBJECT

public:
    using AbstractPropertyModel::AbstractPropertyModel;
};

// The processor's status page, in the variant of its platform (ProcessorStatusVariant); property 77 of the Casko
// variant is true when the Ethernet expansion I/O card is present.
class ProcessorStatusPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT

public:
    using AbstractPropertyModel::AbstractPropertyModel;

    // The fan fault and over-temperature notifications.
    static const NotificationId fanNotificationId;
    static const NotificationId overtempNotificationId;
};

// The source scaler (ScalerPropertyModel).
class ScalerModelRole : public AbstractPropertyModel,
                        public virtual VideoInputArrayHandler,
                        public virtual CanvasPropertiesHandler,
                        public virtual ActivePresetHandler,
                        public virtual VideoPropertiesHandler,
                        public virtual ProjectClosedStep
{
    Q_OBJECT

public:
    using AbstractPropertyModel::AbstractPropertyModel;
};

// The live-control proxy of the scaler model (ScalerProxyPropertyModel).
class ScalerProxyModelRole : public LiveControlProxyPropertyModel,
                             public virtual CanvasPropertiesHandler,
                             public virtual LiveControlProfileHandler
{
    Q_OBJECT

public:
    using LiveControlProxyPropertyModel::LiveControlProxyPropertyModel;
};

// The test pattern override (TestPatternPropertyModel).
class TestPatternModelRole : public StackingPropertyModel,
                             public virtual TestPatternPropertiesHandler,
                             public virtual VideoModeStateHandler,
                             public virtual VideoPipelineStateHandler,
                             public virtual VideoPropertiesHandler,
                             public virtual VideoTimingStateHandler,
                             public virtual ProjectClosedStep
{
    Q_OBJECT

public:
    using StackingPropertyModel::StackingPropertyModel;

    // The notification of a test pattern beyond the pixel clock.
    static const NotificationId pixelClockNotificationId;
};

// One video input; property 54 is its snapshot image and 55 its histogram data (std::shared_ptr<const HistogramData>),
// each emitting valueChanged when set; property 0's action is its select action (object name "selectVideoInputAction",
// text "Select"; VideoInputPropertyModel).
class VideoInputModelRole : public StackingPropertyModel,
                            public virtual VideoInputArrayHandler,
                            public virtual CanvasPropertiesHandler,
                            public virtual ActivePresetHandler,
                            public virtual VideoPropertiesHandler,
                            public virtual VideoTimingStateHandler,
                            public virtual PanelOutputStateHandler,
                            public virtual ProjectClosedStep
{
    Q_OBJECT

public:
    using StackingPropertyModel::StackingPropertyModel;
};

// The live-control proxy of one video input model (VideoInputProxyPropertyModel).
class VideoInputProxyModelRole : public LiveControlProxyPropertyModel,
                                 public virtual ActivePresetHandler,
                                 public virtual LiveControlProfileHandler
{
    Q_OBJECT

public:
    using LiveControlProxyPropertyModel::LiveControlProxyPropertyModel;
};

// The global hidden-marker settings (HiddenMarkerGlobalPropertyModel).
class HiddenMarkerGlobalModelRole : public HiddenMarkerPropertyModel, public virtual VideoPropertiesHandler
{
    Q_OBJECT

public:
    using HiddenMarkerPropertyModel::HiddenMarkerPropertyModel;
};

// The hidden-marker overrides of the selected groups (HiddenMarkerOverridePropertyModel).
class HiddenMarkerOverrideModelRole : public HiddenMarkerPropertyModel,
                                      public virtual VideoPropertiesHandler,
                                      public virtual SelectionStep
{
    Q_OBJECT

public:
    using HiddenMarkerPropertyModel::HiddenMarkerPropertyModel;
};

// The processor redundancy (Varro; FailoverPropertyModel).
class FailoverModelRole : public AbstractPropertyModel,
                          public virtual FailoverNetworkStateHandler,
                          public virtual FailoverPropertiesHandler,
                          public virtual ProjectClosedStep
{
    Q_OBJECT

public:
    using AbstractPropertyModel::AbstractPropertyModel;

    // The notification of both processors of the pair set to the same role.
    static const NotificationId duplicateRoleNotificationId;
};

// The canvas settings.
class CanvasModelRole : public AbstractPropertyModel,
                        public virtual DefinitionProjectOpenedStep,
                        public virtual ProjectClosedStep,
                        public virtual FixtureTemplateArrayHandler,
                        public virtual CanvasBackgroundHandler,
                        public virtual CanvasPropertiesHandler,
                        public virtual VideoPropertiesHandler
{
    Q_OBJECT

public:
    using AbstractPropertyModel::AbstractPropertyModel;
};

// Colour replace; its project-closed step disconnects it from the project.
class ColourReplaceModelRole : public StackingPropertyModel, public virtual ProjectClosedStep
{
    Q_OBJECT

public:
    using StackingPropertyModel::StackingPropertyModel;
};

// Colour correction; its project-closed step disconnects it from the project.
class ColourCorrectionModelRole : public StackingPropertyModel, public virtual ProjectClosedStep
{
    Q_OBJECT

public:
    using StackingPropertyModel::StackingPropertyModel;
};

// The colour curves panel.
class ColourCurvesModelRole : public StackingPropertyModel, public virtual ActivePresetHandler
{
    Q_OBJECT

public:
    using StackingPropertyModel::StackingPropertyModel;
};

// The 3D LUT; its project-closed step disconnects it from the project.
class ColourLutModelRole : public AbstractPropertyModel,
                           public virtual ColourLutDataArrayHandler,
                           public virtual ProjectClosedStep
{
    Q_OBJECT

public:
    using AbstractPropertyModel::AbstractPropertyModel;
};

// The colour settings, global (SystemColourPropertyModel) or merged over the selection
// (ColourOverridePropertyModel), both ColourPropertyModels; the global one ignores the selection.
class ColourModelRole : public StackingPropertyModel,
                        public virtual OutputColorimetryStateHandler,
                        public virtual SpectralPreviewPanelArrayHandler,
                        public virtual SpectralPreviewRefreshStep,
                        public virtual SelectionStep,
                        public virtual ProjectClosedStep
{
    Q_OBJECT

public:
    using StackingPropertyModel::StackingPropertyModel;
};

// The live-control proxy of a colour model: of the global one (SystemColourProxyPropertyModel) or,
// beside the overrides model, of the selection's (ColourOverrideProxyPropertyModel), both
// ColourProxyPropertyModels; only the selection's follows the selection and the project opening.
class ColourProxyModelRole : public LiveControlProxyPropertyModel,
                             public virtual LiveControlProfileHandler,
                             public virtual SelectionStep,
                             public virtual ProjectOpenedStep,
                             public virtual ProjectClosedStep
{
    Q_OBJECT

public:
    using LiveControlProxyPropertyModel::LiveControlProxyPropertyModel;
};

// The colour spaces of the selected video inputs (InputColourSpacePropertyModel).
class InputColourSpaceModelRole : public ColourTargetsPropertyModel,
                                  public virtual SelectionStep,
                                  public virtual ActivePresetHandler,
                                  public virtual VideoInputArrayHandler
{
    Q_OBJECT

public:
    using ColourTargetsPropertyModel::ColourTargetsPropertyModel;
};

// The output colour spaces of the selected panel types (OutputColourSpacePropertyModel).
class OutputColourSpaceModelRole : public ColourTargetsPropertyModel,
                                   public virtual SelectionStep,
                                   public virtual ActivePresetHandler,
                                   public virtual FixtureTemplateStateArrayHandler
{
    Q_OBJECT

public:
    using ColourTargetsPropertyModel::ColourTargetsPropertyModel;
};

// The selected fixtures (FixturePropertyModel); it has no project-closed work.
class FixtureModelRole : public AbstractPropertyModel,
                         public virtual DefinitionProjectOpenedStep,
                         public virtual SelectionStep,
                         public virtual FixtureArrayHandler,
                         public virtual CanvasPropertiesHandler
{
    Q_OBJECT

public:
    using AbstractPropertyModel::AbstractPropertyModel;
};

// The selected groups (GroupPropertyModel).
class GroupModelRole : public AbstractPropertyModel,
                       public virtual DefinitionProjectOpenedStep,
                       public virtual ProjectClosedStep,
                       public virtual SelectionStep,
                       public virtual GroupArrayHandler,
                       public virtual CanvasPropertiesHandler
{
    Q_OBJECT

public:
    using AbstractPropertyModel::AbstractPropertyModel;
};

// The live-control proxy of the group model (GroupProxyPropertyModel).
class GroupProxyModelRole : public AbstractProxyPropertyModel,
                            public virtual ProjectOpenedStep,
                            public virtual SelectionStep,
                            public virtual LiveControlProfileHandler
{
    Q_OBJECT

public:
    using AbstractProxyPropertyModel::AbstractProxyPropertyModel;
};

// The overrides of the selection (OverridesPropertyModel).
class OverridesModelRole : public AbstractPropertyModel,
                           public virtual DefinitionProjectOpenedStep,
                           public virtual ProjectClosedStep,
                           public virtual SelectionStep,
                           public virtual VideoPropertiesHandler
{
    Q_OBJECT

public:
    using AbstractPropertyModel::AbstractPropertyModel;
};

// The layers (LayerPropertyModel); it also takes requests to select layers.
class LayerModelRole : public AbstractPropertyModel,
                       public virtual ProjectOpenedStep,
                       public virtual ProjectClosedStep,
                       public virtual SelectionStep,
                       public virtual LayerArrayHandler,
                       public virtual ObjectSelectionRequestStep
{
    Q_OBJECT

public:
    using AbstractPropertyModel::AbstractPropertyModel;
};

// The devices of the selected panels and fixtures (PanelPropertyModel).
class PanelModelRole : public AbstractPropertyModel,
                       public virtual ProjectOpenedStep,
                       public virtual ProjectClosedStep,
                       public virtual SelectionStep,
                       public virtual FixtureArrayHandler,
                       public virtual PanelChangesHandler,
                       public virtual DorskConfigurationHandler
{
    Q_OBJECT

public:
    using AbstractPropertyModel::AbstractPropertyModel;
};

// The selected presets (PresetPropertyModel).
class PresetModelRole : public AbstractPropertyModel,
                        public virtual DefinitionProjectOpenedStep,
                        public virtual SelectionStep,
                        public virtual PresetArrayHandler
{
    Q_OBJECT

public:
    using AbstractPropertyModel::AbstractPropertyModel;
};

// The curves edited by the colour curves panel and drawn by its tile.
class ColourCurveModelRole : public virtual ProjectOpenedStep, public virtual ActivePresetHandler
{
protected:
    ~ColourCurveModelRole() = default;
};

// The chromaticity chart layer of the input colour-space targets (InputColourSpaceTargetsLayerModel).
class InputColourSpaceTargetsLayerRole : public virtual ProjectOpenedStep,
                                         public virtual ProjectClosedStep,
                                         public virtual SelectionStep,
                                         public virtual ActivePresetHandler,
                                         public virtual SpectrelStateHandler,
                                         public virtual StackingHandlers,
                                         public virtual VideoInputArrayHandler
{
protected:
    ~InputColourSpaceTargetsLayerRole() = default;
};

// The chromaticity chart layer of the output colour-space targets (OutputColourSpaceTargetsLayerModel); it emits
// its target-data change for a fixture template state change.
class OutputColourSpaceTargetsLayerRole : public virtual ProjectOpenedStep,
                                          public virtual ProjectClosedStep,
                                          public virtual SelectionStep,
                                          public virtual ActivePresetHandler,
                                          public virtual SpectrelStateHandler,
                                          public virtual StackingHandlers,
                                          public virtual OutputColorimetryArrayHandler,
                                          public virtual FixtureTemplateStateArrayHandler
{
protected:
    ~OutputColourSpaceTargetsLayerRole() = default;
};

// The chart layer of gamut triangles (SpectrelGamutTrianglesLayerModel); its project-opened step has no work.
class SpectrelGamutTrianglesLayerRole : public virtual ProjectOpenedStep,
                                        public virtual ProjectClosedStep,
                                        public virtual SelectionStep,
                                        public virtual FixtureTemplateStateArrayHandler
{
protected:
    ~SpectrelGamutTrianglesLayerRole() = default;
};

Q_DECLARE_METATYPE(std::shared_ptr<const HistogramData>)
