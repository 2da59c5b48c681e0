/*
 * Makes the models whose construction is kept out of the factory's header, with the configuration
 * as the last constructor argument, their parent. What may be absent or change later (the
 * application object, the engine's status record, the fixture library, the selection manager, the
 * output model) is handed over as a callable that looks it up when called, while the variant and
 * the definition are read once, when the model is made. A proxy is built over the model the caller
 * passes, so that model comes first. The output model also reads the configuration's panel error
 * table at once, so the table must be there before it.
 */
#include "management_app_local/UnitModelFactory.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/tools/PresetEditor.h"
#include "fixture_library/FixtureLibrary.h"
#include "main/ManagementApp.h"
#include "management_app_local/LocalManagementApp.h"
#include "models/FrameStoreModel.h"
#include "models/LayerProxyModel.h"
#include "property_models/CaskoProcessorStatusPropertyModel.h"
#include "property_models/ColourCorrectionPropertyModel.h"
#include "property_models/ColourCurveModel.h"
#include "property_models/ColourCurvesPropertyModel.h"
#include "property_models/ColourLutPropertyModel.h"
#include "property_models/ColourOverridePropertyModel.h"
#include "property_models/ColourOverrideProxyPropertyModel.h"
#include "property_models/ColourReplacePropertyModel.h"
#include "property_models/FailoverPropertyModel.h"
#include "property_models/FixturePropertyModel.h"
#include "property_models/GroupPropertyModel.h"
#include "property_models/GroupProxyPropertyModel.h"
#include "property_models/InputColourSpacePropertyModel.h"
#include "property_models/InputColourSpaceTargetsLayerModel.h"
#include "property_models/LayerPropertyModel.h"
#include "property_models/NerinProcessorStatusPropertyModel.h"
#include "property_models/OutputColourSpacePropertyModel.h"
#include "property_models/OutputColourSpaceTargetsLayerModel.h"
#include "property_models/OutputPropertyModel.h"
#include "property_models/OverridesPropertyModel.h"
#include "property_models/PanelPropertyModel.h"
#include "property_models/PresetPropertyModel.h"
#include "property_models/ScalerPropertyModel.h"
#include "property_models/ScalerProxyPropertyModel.h"
#include "property_models/SelvinProcessorStatusPropertyModel.h"
#include "property_models/SpectrelGamutTrianglesLayerModel.h"
#include "property_models/SystemColourPropertyModel.h"
#include "property_models/SystemColourProxyPropertyModel.h"
#include "property_models/TestPatternPropertyModel.h"
#include "property_models/VideoInputPropertyModel.h"
#include "property_models/VideoInputProxyPropertyModel.h"
#include "property_widgets/LayersWidget.h"
#include "video_engine/NerinPanelProcessor.h"
#include "video_engine/VideoEngine.h"
#include "widgets/system_panels/NetworkTopologyGraphicsScene.h"
#include "zentavo_objects/FixtureTemplateNames.h"

// Chooses the class by the variant. The three classes share one way to find the status record; the
// Nerin one also gets its own refresh function, so it is built after the switch. The client info
// is not used here.
ProcessorStatusPropertyModel *UnitModelFactory::createProcessorStatusPropertyModel(
    PlatformConfiguration &configuration, const std::shared_ptr<SharedClientInfo> &, ProcessorStatusVariant variant)
{
    // Captures nothing and starts from the application instance at every call, so no pointer to
    // the record is held between calls. Without an application object it gives null, which the
    // models have to accept.
    auto record = []() -> ProcessorStatus * {
        ManagementApp *app = ManagementApp::instance();
        return app ? app->engine().processorStatus() : nullptr;
    };
    switch (variant) {
    case ProcessorStatusVariant::Casko:
        return new CaskoProcessorStatusPropertyModel(record, &configuration);
    case ProcessorStatusVariant::Selvin:
        return new SelvinProcessorStatusPropertyModel(record, &configuration);
    // Leaves the switch instead of returning, because this model needs the read function defined
    // below.
    case ProcessorStatusVariant::Nerin:
        break;
    }
    // The record's refresh with the panel output's frame times and buffer flip delay, read from
    // its registers; 0 without an engine or when a read fails.
    auto read = [](ProcessorStatus &status) {
        ProcessorStatus::EngineTiming timing;
        if (VideoEngine *engine = videoEngine()) {
            // Ports 0 to 3, each stored under its own number: the time of port 2 goes to
            // maxFrameTimeNs[2]. The array in EngineTiming must keep at least four entries.
            for (quint32 port = 0; port < 4; ++port)
                timing.maxFrameTimeNs[port] = engine->panels().maxFrameTime(port);
            const qint64 flip = engine->panels().bufferFlipDelay();
            // The delay is read as a signed 64-bit number and kept as an unsigned 32-bit one. Zero
            // and negative readings become 0, since a plain cast would turn -1 into 4294967295; a
            // reading of 16000 stays 16000. The field can hold up to about 4.29 seconds in
            // nanoseconds.
            timing.bufferFlipDelayNs = flip > 0 ? uint32_t(flip) : 0;
        }
        // Outside the engine check on purpose of the result: without an engine the record is still
        // refreshed, with the timing as EngineTiming starts out.
        status.refresh(timing);
    };
    return new NerinProcessorStatusPropertyModel(record, &configuration, read);
}

FrameStoreModel *UnitModelFactory::createFrameStoreModel(PlatformConfiguration &configuration)
{
    // Asked for at call time, so the model can be made while there is no application object; the
    // callable gives null for as long as that is so.
    auto progress = []() -> ProgressReporter * {
        ManagementApp *app = ManagementApp::instance();
        return app ? &app->progressHandler() : nullptr;
    };
    // The class in ItemModels is the concrete one; the unqualified name in the return type is the
    // role it implements.
    return new ItemModels::FrameStoreModel(configuration.variant(), &configuration, progress);
}

// The library is the one the caller passes, not FixtureLibrary::instance(), which the topology
// scene below looks up for itself.
FixtureModelRole *UnitModelFactory::createFixturePropertyModel(PlatformConfiguration &configuration,
                                                               FixtureLibrary *library)
{
    return new FixturePropertyModel(library, &configuration);
}

// Collects what the scene needs from the rest of the unit in one structure: the definition,
// topology and error monitor as they are now, and three callables for the output model, the
// fixture template and the selection of a panel.
NetworkTopologyScene *UnitModelFactory::createNetworkTopologyScene(PlatformConfiguration &configuration,
                                                                   PanelTopology *topology,
                                                                   RedundancyErrorMonitor *errorMonitor)
{
    // The lambda copies this pointer. Capturing the reference by value would mean copying the
    // configuration itself.
    PlatformConfiguration *owner = &configuration;
    SystemPanels::NetworkTopologySources sources;
    sources.definition = configuration.definition();
    // The lookup waits until the scene calls it, so this method does not itself need the output
    // model to have been made.
    sources.outputModel = [owner] { return owner->propertyModel(PropertyIds::Output); };
    sources.topology = topology;
    sources.monitor = errorMonitor;
    // Null when there is no fixture library; otherwise the result of the library's own search for
    // the key.
    sources.dorskTemplate = []() -> const FixtureTemplate * {
        const FixtureLibrary *library = FixtureLibrary::instance();
        return library ? library->findFixtureTemplate(dorskFixTemplateKey) : nullptr;
    };
    // The scene hands the flags over as a plain uint, and the cast restores the selection
    // manager's flag type. Without a selection manager the call does nothing.
    sources.selectPanel = [](quint32 panelId, uint flags) {
        if (ZentavoSelectionManager *selection = ZentavoSelectionManager::instance())
            selection->selectPanel(panelId, SelectionManager::SelectionFlags(flags));
    };
    return new SystemPanels::NetworkTopologyScene(std::move(sources), &configuration);
}

// The panel error table is taken from the configuration here and not looked up again, so it has to
// be made before this model. The cast gives null when the table is missing or is not the real one,
// and the model is made all the same.
OutputModelRole *UnitModelFactory::createOutputPropertyModel(PlatformConfiguration &configuration,
                                                             NetworkLoadCalculator *loadCalculator,
                                                             RedundancyErrorMonitor *errorMonitor)
{
    return new OutputPropertyModel(configuration.variant(), configuration.definition(), loadCalculator, errorMonitor,
                                   dynamic_cast<ErrorModels::PanelErrorModel *>(configuration.panelErrors()),
                                   &configuration);
}

TestPatternModelRole *UnitModelFactory::createTestPatternPropertyModel(PlatformConfiguration &configuration)
{
    // The model gets a bare pointer, which does not keep the definition alive, so the
    // configuration has to hold the definition for as long as the model uses it. The scaler, video
    // input and input colour-space models below get it the same way.
    return new TestPatternPropertyModel(configuration.variant(), configuration.definition().get(), &configuration);
}

GroupModelRole *UnitModelFactory::createGroupPropertyModel(PlatformConfiguration &configuration,
                                                           PresetEditor *presetEditor)
{
    return new GroupPropertyModel(presetEditor, &configuration);
}

// The proxy's parent is the configuration, not the model it stands over, so neither of the two
// owns the other. The same goes for the other proxies made here.
GroupProxyModelRole *UnitModelFactory::createGroupProxyPropertyModel(PlatformConfiguration &configuration,
                                                                     GroupModelRole *model)
{
    return new GroupProxyPropertyModel(model, &configuration);
}

LayerModelRole *UnitModelFactory::createLayerPropertyModel(PlatformConfiguration &configuration,
                                                           StateMachine *stateMachine)
{
    // The model has to exist before its panel, which takes both the model and the model's own
    // layer proxy; the finished panel is then given back to the model.
    auto *model = new LayerPropertyModel(stateMachine, &configuration);
    // The panel that the work area's layers button opens.
    model->setPanel(new LayersWidget(model, model->layerProxyModel()));
    return model;
}

// The configured-fixture flag is the parameter table's, when the configuration holds the real one.
PanelModelRole *UnitModelFactory::createPanelPropertyModel(PlatformConfiguration &configuration,
                                                           PanelTopology *topology)
{
    PanelPropertyModel::Sources sources;
    sources.definition = configuration.definition();
    sources.topology = topology;
    // Finds and casts the parameter table at every call, so the table may be made after the panel
    // model. The answer is false while there is no table or it is of another kind. The captured
    // reference is good for as long as the configuration, the model's parent, lives.
    sources.selectionHasConfiguredFixtures = [&configuration] {
        const auto *parameters = dynamic_cast<const ItemModels::ParameterModel *>(configuration.parameterModel());
        return parameters && parameters->selectionHasConfiguredFixtures();
    };
    return new PanelPropertyModel(std::move(sources), &configuration);
}

PresetModelRole *UnitModelFactory::createPresetPropertyModel(PlatformConfiguration &configuration)
{
    return new PresetPropertyModel(&configuration);
}

ScalerModelRole *UnitModelFactory::createScalerPropertyModel(PlatformConfiguration &configuration,
                                                             PresetEditor *presetEditor)
{
    return new ScalerPropertyModel(configuration.definition().get(), presetEditor, &configuration);
}

ScalerProxyModelRole *UnitModelFactory::createScalerProxyPropertyModel(PlatformConfiguration &configuration,
                                                                       ScalerModelRole *model)
{
    return new ScalerProxyPropertyModel(model, &configuration);
}

// Makes a new model at every call and keeps no record of the keys, so two calls with the same key
// give two separate models; reuse is up to the caller.
VideoInputModelRole *UnitModelFactory::createVideoInputPropertyModel(PlatformConfiguration &configuration,
                                                                     const VideoInputKey &key,
                                                                     PresetEditor *presetEditor)
{
    return new VideoInputPropertyModel(configuration.definition().get(), configuration.variant(), key, presetEditor,
                                       &configuration);
}

// Over a source of another kind (none here) the proxy shows nothing of its own.
VideoInputProxyModelRole *UnitModelFactory::createVideoInputProxyPropertyModel(PlatformConfiguration &configuration,
                                                                               VideoInputModelRole *model)
{
    // The cast also gives null for a null model. The proxy is made in either case, so the caller
    // gets an object back and not a null pointer.
    return new VideoInputProxyPropertyModel(dynamic_cast<VideoInputPropertyModel *>(model), &configuration);
}

OverridesModelRole *UnitModelFactory::createOverridesPropertyModel(PlatformConfiguration &configuration,
                                                                   PresetEditor *presetEditor)
{
    return new OverridesPropertyModel(presetEditor, &configuration);
}

FailoverModelRole *UnitModelFactory::createFailoverPropertyModel(PlatformConfiguration &configuration,
                                                                 PresetEditor *presetEditor,
                                                                 ProcessorRedundancyManager *)
{
    // The application object is looked up when a failover is requested, not when the model is
    // made. The result is false when there is no application object, when it is not a
    // LocalManagementApp, or when requestFailover itself refuses.
    auto request = [] {
        auto *app = dynamic_cast<LocalManagementApp *>(ManagementApp::instance());
        return app && app->requestFailover();
    };
    return new FailoverPropertyModel(configuration.variant(), presetEditor, request, &configuration);
}

// This model and the system colour model are returned as the same role, and both proxy methods
// accept that role, so the compiler does not notice when a model is passed to the other one's
// proxy.
ColourModelRole *UnitModelFactory::createColourOverridePropertyModel(PlatformConfiguration &configuration,
                                                                     PresetEditor *presetEditor,
                                                                     Calvio::SupportTracker *calvio)
{
    return new ColourOverridePropertyModel(presetEditor, calvio, &configuration);
}

// Needs two models made beforehand, the colour model and the overrides model; the system colour
// proxy needs just its colour model.
ColourProxyModelRole *UnitModelFactory::createColourOverrideProxyPropertyModel(PlatformConfiguration &configuration,
                                                                               ColourModelRole *model,
                                                                               OverridesModelRole *overrides)
{
    return new ColourOverrideProxyPropertyModel(model, overrides, &configuration);
}

ColourModelRole *UnitModelFactory::createSystemColourPropertyModel(PlatformConfiguration &configuration,
                                                                   PresetEditor *presetEditor,
                                                                   Calvio::SupportTracker *calvio)
{
    return new SystemColourPropertyModel(presetEditor, calvio, &configuration);
}

ColourProxyModelRole *UnitModelFactory::createSystemColourProxyPropertyModel(PlatformConfiguration &configuration,
                                                                             ColourModelRole *model)
{
    return new SystemColourProxyPropertyModel(model, &configuration);
}

// The definition argument is left unnamed: the model is given the configuration's own definition
// instead.
InputColourSpaceModelRole *UnitModelFactory::createInputColourSpacePropertyModel(PlatformConfiguration &configuration,
                                                                                 const PlatformDefinition &)
{
    return new InputColourSpacePropertyModel(configuration.definition().get(), &configuration);
}

OutputColourSpaceModelRole *UnitModelFactory::createOutputColourSpacePropertyModel(PlatformConfiguration &configuration)
{
    return new OutputColourSpacePropertyModel(&configuration);
}

// The chart layers are given the configuration and no colour-space model, so what ties a layer to
// its model is not set up here, and these methods put the two in no order.
InputColourSpaceTargetsLayerRole *
UnitModelFactory::createInputColourSpaceTargetsLayerModel(PlatformConfiguration &configuration)
{
    return new InputColourSpaceTargetsLayerModel(&configuration);
}

OutputColourSpaceTargetsLayerRole *
UnitModelFactory::createOutputColourSpaceTargetsLayerModel(PlatformConfiguration &configuration)
{
    return new OutputColourSpaceTargetsLayerModel(&configuration);
}

SpectrelGamutTrianglesLayerRole *
UnitModelFactory::createSpectrelGamutTrianglesLayerModel(PlatformConfiguration &configuration)
{
    return new SpectrelGamutTrianglesLayerModel(&configuration);
}

ColourCorrectionModelRole *UnitModelFactory::createColourCorrectionPropertyModel(PlatformConfiguration &configuration,
                                                                                 PresetEditor *presetEditor)
{
    return new ColourCorrectionPropertyModel(presetEditor, &configuration);
}

// A different class from the one createColourCurvesPropertyModel makes, despite the near-identical
// names. Neither is given the other, nor a preset editor.
ColourCurveModelRole *UnitModelFactory::createColourCurveModel(PlatformConfiguration &configuration)
{
    return new ColourCurveModel(&configuration);
}

ColourCurvesModelRole *UnitModelFactory::createColourCurvesPropertyModel(PlatformConfiguration &configuration)
{
    return new ColourCurvesPropertyModel(&configuration);
}

// Takes the preset editor, as the colour correction and colour replace models do and the two curve
// models do not.
ColourLutModelRole *UnitModelFactory::createColourLutPropertyModel(PlatformConfiguration &configuration,
                                                                   PresetEditor *presetEditor)
{
    return new ColourLutPropertyModel(presetEditor, &configuration);
}

ColourReplaceModelRole *UnitModelFactory::createColourReplacePropertyModel(PlatformConfiguration &configuration,
                                                                           PresetEditor *presetEditor)
{
    return new ColourReplacePropertyModel(presetEditor, &configuration);
}
