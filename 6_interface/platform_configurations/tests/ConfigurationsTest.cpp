// The platform configurations with a factory of recording models: what each creates with which
// arguments and in which order, its registry, which models each change, selection and project
// operation tells in which order, the tile groups and input actions, the Casko output count, the
// low-latency tile states, and configurations made without models.

#include "platform_configurations/CaskoPlatformConfiguration.h"
#include "platform_configurations/CreatePlatformConfiguration.h"
#include "platform_configurations/DunloPlatformConfiguration.h"
#include "platform_configurations/FerroPlatformConfiguration.h"
#include "platform_configurations/OrlenPlatformConfiguration.h"
#include "platform_configurations/VarroPlatformConfiguration.h"

#include "RecordingModelFactory.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "appengine/notifications_settings/NotificationsSettings.h"
#include "appengine/redundancy/ProcessorRedundancyManager.h"
#include "appengine/selection/IdChangeSet.h"
#include "appengine/selection/PropertyWidgetList.h"
#include "appengine/state/StateMachine.h"
#include "appengine/tools/CanvasActiveArea.h"
#include "appengine/tools/PresetEditor.h"
#include "engine_record/ToolSet.h"
#include "engine_record/ZentavoAppEngine.h"
#include "hardware/HistogramData.h"
#include "models/CalvioSupportTracker.h"
#include "models/RedundancyErrorMonitor.h"
#include "processor_status/SharedClientInfo.h"
#include "topology/NetworkLoadCalculator.h"
#include "topology/PanelTopology.h"

#include <QActionGroup>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using configuration_test::Log;
using configuration_test::RecordingModelFactory;
using configuration_test::RecordingSteps;

namespace {

// These names are how the recording models sign their log entries: the model's name followed by
// the input key. {2,0} and {2,1} are the SDI inputs A and B, {6,0} is HDMI and {1,0} is DVI. The
// expected logs are compared as text, so a different spelling here fails the tests that use it.
const std::string sdiA = "VideoInputPropertyModel{2,0}";
const std::string sdiB = "VideoInputPropertyModel{2,1}";
const std::string hdmi = "VideoInputPropertyModel{6,0}";
const std::string dvi = "VideoInputPropertyModel{1,0}";
// A proxy carries the key of the model it wraps. This lets a log show whether an operation reached
// the input's model or its proxy, which differ from one operation to the next.
const std::string sdiAProxy = "VideoInputProxyPropertyModel{2,0}";
const std::string sdiBProxy = "VideoInputProxyPropertyModel{2,1}";
const std::string hdmiProxy = "VideoInputProxyPropertyModel{6,0}";
const std::string dviProxy = "VideoInputProxyPropertyModel{1,0}";

// "<model>.<step>" for each model.
Log told(const std::string &step, const std::vector<std::string> &models)
{
    // The order of the models is kept, because the tests check who is told first as well as who is
    // told. With the step "refresh" and the models dvi and dviProxy, the result is
    // "VideoInputPropertyModel{1,0}.refresh" followed by
    // "VideoInputProxyPropertyModel{1,0}.refresh".
    Log entries;
    for (const std::string &model : models)
        entries.push_back(model + "." + step);
    return entries;
}

// Appends the parts in the order given and changes nothing in them, so repeated entries stay
// repeated. It lets an expected log be put together from a block shared by the platforms and the
// lines that belong to one of them.
Log joined(std::initializer_list<Log> parts)
{
    Log all;
    for (const Log &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Comparing two logs as one string with a line for each entry makes a failed check show a readable
// difference. An empty log gives an empty string, so operations that reach nobody can be compared
// in the same way.
std::string text(const Log &log)
{
    std::ostringstream out;
    for (const std::string &line : log)
        out << line << "\n";
    return out.str();
}

// The registry as "<id>:<model>" (null entries as "null").
std::string registryText(const PlatformConfiguration &configuration)
{
    // Entries appear in the order in which the registry yields them, which the expected texts give
    // as ascending ids.
    std::string all;
    for (const auto &[id, model] : configuration.registry()) {
        // The registry holds property models, so the cast crosses over to the recording base that
        // knows the name. It yields null for an entry registered without a model, which is how the
        // network entry becomes "30:null".
        const auto *recorded = dynamic_cast<const RecordingSteps *>(model);
        // The right side is evaluated before anything is appended, so the first entry gets no
        // leading space. Two entries read "1:FixturePropertyModel 2:GroupProxyPropertyModel".
        all += (all.empty() ? "" : " ") + std::to_string(id) + ":" + (recorded ? recorded->name() : "null");
    }
    return all;
}

// Gives the recorded name behind a model pointer, or "null". The pointer arrives as void, and
// converting it back adjusts nothing, so it must be the address of the model's QObject part; from
// there the dynamic cast finds the recording base.
std::string nameOf(const void *model)
{
    const auto *recorded = dynamic_cast<const RecordingSteps *>(static_cast<const QObject *>(model));
    return recorded ? recorded->name() : "null";
}

// Writes a group as its title, a colon and the tiles in display order. Input tiles share one
// class, so they are shown by their label, the others by class name: "Inputs: SDI A HDMI" or
// "System: ControlTile".
std::string tileNames(const PipelineTileGroup &group)
{
    std::string all = group.title().toStdString() + ":";
    // The group holds guarded pointers, which turn null once a tile is destroyed. Such a tile
    // fails the cast below and is written as "gone" instead of being dereferenced.
    for (const QPointer<PipelineTile> &tile : group.tiles) {
        all += " ";
        if (const auto *input = qobject_cast<const VideoInputTile *>(tile.data()))
            all += input->label().toStdString();
        else
            all += tile ? tile->metaObject()->className() : "gone";
    }
    return all;
}

// One line for each group. The system group comes from a call of its own and is not among the
// pipeline groups, so it is added at the end.
std::string groupsText(const PlatformConfiguration &configuration)
{
    std::string all;
    for (const PipelineTileGroup &group : configuration.getPipelineTileGroups())
        all += tileNames(group) + "\n";
    return all + tileNames(configuration.getPipelineSystemGroup()) + "\n";
}

// Makes an address that serves only as an identity. Each type T has a static array of its own, and
// n chooses a byte in it, so n must be from 0 to 15. No object of type T lives there: the pointer
// may be compared and labelled, but never dereferenced or deleted.
template<typename T> T *token(int n)
{
    static char tokens[16];
    return reinterpret_cast<T *>(&tokens[n]);
}

// The start of the creation log of every configuration made with models. The text in brackets
// shows the arguments: engine objects by the label the fixture gave them, earlier models by their
// own name. A source stands before the proxy or filter built on it, and OverridesPropertyModel
// before the colour override proxy that also takes it. A model added to the shared part needs an
// entry here at the place where it is created.
const Log baseCreation = {
    "ViewportRectConstrainer(-1, -1)",
    "ActiveAreaRectConstrainer(initial state)",
    "MaskRectConstrainer(-1, -1)",
    "GenlockFrameRateModel()",
    "GenlockFrameRateProxyModel(GenlockFrameRateModel)",
    "LayerPropertyModel(stateMachine)",
    "LiveControlProfileModel()",
    "NetworkTopologyScene(topology, errorMonitor)",
    "FixtureTemplateModel()",
    "FixtureErrorModel()",
    "PanelModel(topology)",
    "PanelFilterModel(PanelModel)",
    "PanelSelectionModel(PanelFilterModel)",
    "PanelErrorModel()",
    "CombinedPanelErrorModel()",
    "ParameterModel()",
    "TestPatternModel(definition)",
    "FrameStoreModel()",
    "FramePropertyModel()",
    "FrameUserNumberModel()",
    "VideoInputModel()",
    "VideoInputProxyModel(VideoInputModel)",
    "VideoInputSelectionModel(VideoInputProxyModel)",
    "CanvasPropertyModel(presetEditor)",
    "FixturePropertyModel(fixtureLibrary)",
    "InputColourSpacePropertyModel(definition)",
    "OutputColourSpacePropertyModel()",
    "InputColourSpaceTargetsLayerModel()",
    "OutputColourSpaceTargetsLayerModel()",
    "SpectrelGamutTrianglesLayerModel()",
    "GroupPropertyModel(presetEditor)",
    "GroupProxyPropertyModel(GroupPropertyModel)",
    "OverridesPropertyModel(presetEditor)",
    "ColourOverridePropertyModel(presetEditor, calvio)",
    "ColourOverrideProxyPropertyModel(ColourOverridePropertyModel, OverridesPropertyModel)",
    "PanelPropertyModel(topology)",
    "PresetPropertyModel()",
    "EmailSettingsModel(notificationsSettings)",
};

// The pipeline models that the platforms have in common. They follow the platform's own inputs and
// stages in the log; in the Nerin family the hidden marker models come after them.
const Log sharedPipelineCreation = {
    "TestPatternPropertyModel()",
    "FallbackFramePropertyModel()",
    "FreezePropertyModel()",
    "BlackoutPropertyModel(definition)",
    "SystemColourPropertyModel(presetEditor, calvio)",
    "SystemColourProxyPropertyModel(SystemColourPropertyModel)",
    "OutputPropertyModel(loadCalculator, errorMonitor)",
    "LiveControlProfilePropertyModel()",
};

// Ids 1 to 6 are the same on the tested platforms. Groups and colour overrides are registered
// through their proxies, the other four directly.
const std::string baseRegistry = "1:FixturePropertyModel 2:GroupProxyPropertyModel 3:OverridesPropertyModel "
                                 "4:ColourOverrideProxyPropertyModel 5:PanelPropertyModel 6:PresetPropertyModel";
// Ids 17 to 23, again present on each platform here. System colour is the one among them that is
// registered through its proxy.
const std::string sharedRegistry = "17:TestPatternPropertyModel 18:FallbackFramePropertyModel "
                                   "19:FreezePropertyModel 20:BlackoutPropertyModel 21:SystemColourProxyPropertyModel "
                                   "22:OutputPropertyModel 23:LiveControlProfilePropertyModel";
// Kept apart from the colour space ids because the Varro's failover model has id 25, which falls
// between 24 and 26 in the registry text.
const std::string canvasRegistry = "24:CanvasPropertyModel";
const std::string colourSpaceRegistry = "26:InputColourSpacePropertyModel 27:OutputColourSpacePropertyModel";

} // namespace

// Gives each test an engine record, a recording factory and the log the factory writes to. The
// usual course is to make a configuration, take the log to check or drop its creation entries, run
// an operation and take the log again. Configurations are locals of a test, so they are gone
// before the fixture releases the engine's pointers.
class ConfigurationTest : public ::testing::Test
{
protected:
    // The factory writes its entries to the fixture's own log, which is why a test can empty and
    // compare that log between steps without asking the factory.
    ConfigurationTest() : factory(log)
    {
        // The numbers passed to token only keep the addresses apart and have no other meaning.
        // Objects that a configuration merely passes on can be tokens; those it really works with
        // must be real members of this fixture.
        engine.panelTopology.reset(token<PanelTopology>(0));
        engine.redundancyErrorMonitor.reset(token<RedundancyErrorMonitor>(1));
        engine.networkLoadCalculator.reset(token<NetworkLoadCalculator>(2));
        engine.redundancyManager.reset(token<ProcessorRedundancyManager>(3));
        engine.fixtureLibrary = token<FixtureLibrary>(4);
        engine.notificationsSettings.reset(token<NotificationsSettings>(5));
        engine.toolSet = std::make_unique<ToolSet>();
        engine.toolSet->stateMachine.reset(token<StateMachine>(6));
        // The tiles connect to these two.
        engine.toolSet->propertyWidgetList.reset(&propertyWidgets);
        // The record's pointer would delete what it holds, but this object is a member of the
        // fixture. The destructor therefore has to release it, as it does for the other borrowed
        // pointers.
        engine.toolSet->canvasActiveArea.reset(&activeArea);
        engine.toolSet->supportTracker.reset(token<Calvio::SupportTracker>(9));
        // The empty deleter lets the shared pointer go out of use without freeing the token, so
        // this one needs no release in the destructor.
        engine.sharedClientInfo =
            std::shared_ptr<SharedClientInfo>(token<SharedClientInfo>(10), [](SharedClientInfo *) {});
        // A real object, because the project tests change its input lock and expect the frame
        // store model to hear of it.
        engine.presetEditor.reset(&presetEditor);
        // Pairs each engine pointer with the word that stands for it in the log. Passing the wrong
        // engine object to a model therefore shows up as a wrong word in the creation text, for
        // example "topology" in place of "errorMonitor".
        const std::pair<const void *, const char *> labels[] = {
            {engine.panelTopology.get(), "topology"},
            {engine.redundancyErrorMonitor.get(), "errorMonitor"},
            {engine.networkLoadCalculator.get(), "loadCalculator"},
            {engine.redundancyManager.get(), "redundancyManager"},
            {engine.fixtureLibrary, "fixtureLibrary"},
            {engine.notificationsSettings.get(), "notificationsSettings"},
            {engine.toolSet->stateMachine.get(), "stateMachine"},
            {engine.toolSet->supportTracker.get(), "calvio"},
            {engine.sharedClientInfo.get(), "clientInfo"},
            {engine.presetEditor.get(), "presetEditor"},
        };
        // Has to be done before the first configuration is made, since arguments are written to
        // the log as the models are created.
        for (const auto &[pointer, name] : labels)
            factory.label(pointer, name);
    }

    // The tokens stand for objects that do not exist: the record must not free them.
    ~ConfigurationTest() override
    {
        (void)engine.panelTopology.release();
        (void)engine.redundancyErrorMonitor.release();
        (void)engine.networkLoadCalculator.release();
        (void)engine.redundancyManager.release();
        (void)engine.notificationsSettings.release();
        (void)engine.toolSet->stateMachine.release();
        (void)engine.toolSet->propertyWidgetList.release();
        (void)engine.toolSet->canvasActiveArea.release();
        (void)engine.toolSet->supportTracker.release();
        (void)engine.presetEditor.release();
    }

    // Makes a configuration that shares this fixture's engine and factory. No parent is passed, so
    // the returned pointer is the owner. The defaults are a clear variant flag and models enabled;
    // make<T>(false, false) gives a configuration without models.
    template<class Configuration> std::unique_ptr<Configuration> make(bool variant = false, bool modelsEnabled = true)
    {
        return std::make_unique<Configuration>(variant, modelsEnabled, engine, factory);
    }
    // The log since the last call.
    Log take()
    {
        // Swapping with an empty log hands over the entries and leaves none behind, so the next
        // call sees only what happened in between. Calling it without using the result drops
        // entries a test does not care about.
        Log taken;
        taken.swap(log);
        return taken;
    }

    // Declared before the factory, which is given this log in the constructor's initialiser list;
    // members are built in the order of declaration.
    Log log;
    RecordingModelFactory factory;
    PropertyWidgetList propertyWidgets{nullptr};
    CanvasActiveArea activeArea{&presetEditor};
    PresetEditor presetEditor;
    // Declared last and therefore destroyed first. The fixture's destructor runs before that and
    // has already released the borrowed pointers, so the record frees none of them.
    ZentavoAppEngine engine;
};

// Checks the Orlen and the Varro against one expected creation log. They share the whole Nerin
// pipeline, and the Varro adds its failover model at the end of the log but in the middle of the
// registry.
TEST_F(ConfigurationTest, NerinFamilyCreationAndRegistry)
{
    // Each input entry joins the model's own name with the arguments it got, so the first SDI line
    // reads "VideoInputPropertyModel{2,0}({2,0}, presetEditor)". The key appears twice on purpose:
    // once in the name and once as the argument.
    const Log nerinCreation =
        joined({{"ProcessorStatusPropertyModel(clientInfo, Nerin)", sdiA + "({2,0}, presetEditor)",
                 sdiAProxy + "(" + sdiA + ")", hdmi + "({6,0}, presetEditor)", hdmiProxy + "(" + hdmi + ")",
                 "ScalerPropertyModel(presetEditor)", "ScalerProxyPropertyModel(ScalerPropertyModel)",
                 "ColourReplacePropertyModel(presetEditor)", "ColourCorrectionPropertyModel(presetEditor)",
                 "ColourCurveModel()", "ColourCurvesPropertyModel()", "ColourLutPropertyModel(presetEditor)"},
                sharedPipelineCreation,
                {"HiddenMarkerGlobalPropertyModel()", "HiddenMarkerOverridePropertyModel()"}});
    const auto orlen = make<OrlenPlatformConfiguration>();
    EXPECT_EQ(text(take()), text(joined({baseCreation, nerinCreation})));
    // Ids 7, 9 and 10 are missing because this family has neither a DVI input nor a second SDI
    // input, and nothing is registered under 10. ColourCurveModel is created but has no id, so
    // only ColourCurvesPropertyModel appears, under 15.
    const std::string nerinPipelineRegistry = baseRegistry + " 8:" + sdiAProxy + " 11:" + hdmiProxy +
        " 12:ScalerProxyPropertyModel 13:ColourReplacePropertyModel 14:ColourCorrectionPropertyModel "
        "15:ColourCurvesPropertyModel 16:ColourLutPropertyModel " +
        sharedRegistry + " " + canvasRegistry;
    // The part up to id 24 is kept separately so that the Varro's expectation below can insert id
    // 25 before the colour space entries.
    const std::string nerinRegistry = nerinPipelineRegistry + " " + colourSpaceRegistry;
    // Ids 30 and 31, network and camera, are registered without a model and so read "null".
    EXPECT_EQ(registryText(*orlen),
              nerinRegistry +
                  " 28:HiddenMarkerGlobalPropertyModel 29:HiddenMarkerOverridePropertyModel 30:null 31:null");
    // The pair of checks tells an empty entry from a missing one: the camera id is known although
    // it has no model, whereas the failover id is not known to the Orlen at all.
    EXPECT_TRUE(orlen->hasPropertyModel(PropertyIds::Camera));
    EXPECT_EQ(orlen->propertyModel(PropertyIds::Camera), nullptr);
    EXPECT_FALSE(orlen->hasPropertyModel(PropertyIds::Failover));
    EXPECT_EQ(orlen->definition()->platformType(), PlatformType::Orlen);

    // The Orlen is still alive here. The log was emptied by the previous take, so what is compared
    // next comes from the Varro alone.
    const auto varro = make<VarroPlatformConfiguration>();
    EXPECT_EQ(text(take()),
              text(joined({baseCreation, nerinCreation, {"FailoverPropertyModel(presetEditor, redundancyManager)"}})));
    // The registry goes by id and not by creation, so the failover model, created last, stands at
    // 25 between the canvas and the colour spaces.
    EXPECT_EQ(registryText(*varro),
              nerinPipelineRegistry + " 25:FailoverPropertyModel " + colourSpaceRegistry +
                  " 28:HiddenMarkerGlobalPropertyModel 29:HiddenMarkerOverridePropertyModel 30:null 31:null");
    // Compares the pointers, so the registry must hold the very object the factory returned and
    // not another one of the same name.
    EXPECT_EQ(varro->propertyModel(PropertyIds::Failover), factory.model("FailoverPropertyModel"));
    EXPECT_EQ(varro->definition()->platformType(), PlatformType::Varro);
}

// Checks the three Tavik configurations, which begin with the status model and the DVI pair and
// end with the shared pipeline. They differ in what stands between: several stages on the Casko,
// nothing on the Ferro and the scaler on the Dunlo.
TEST_F(ConfigurationTest, TavikFamilyCreationAndRegistry)
{
    const auto casko = make<CaskoPlatformConfiguration>();
    // The DVI pair comes from the Tavik constructor, so it precedes the SDI inputs that the Casko
    // adds itself. Each input's proxy follows its model directly.
    EXPECT_EQ(text(take()),
              text(joined({baseCreation,
                           {"ProcessorStatusPropertyModel(clientInfo, Casko)", dvi + "({1,0}, presetEditor)",
                            dviProxy + "(" + dvi + ")", sdiA + "({2,0}, presetEditor)", sdiAProxy + "(" + sdiA + ")",
                            sdiB + "({2,1}, presetEditor)", sdiBProxy + "(" + sdiB + ")",
                            "ScalerPropertyModel(presetEditor)", "ScalerProxyPropertyModel(ScalerPropertyModel)",
                            "ColourReplacePropertyModel(presetEditor)", "ColourCorrectionPropertyModel(presetEditor)"},
                           sharedPipelineCreation})));
    // There is one null entry, the network id 30 registered by completeTavikModels. The camera id
    // 31 belongs to the Nerin family and is absent.
    EXPECT_EQ(registryText(*casko),
              baseRegistry + " 7:" + dviProxy + " 8:" + sdiAProxy + " 9:" + sdiBProxy +
                  " 12:ScalerProxyPropertyModel 13:ColourReplacePropertyModel "
                  "14:ColourCorrectionPropertyModel " +
                  sharedRegistry + " " + canvasRegistry + " " + colourSpaceRegistry + " 30:null");

    const auto ferro = make<FerroPlatformConfiguration>();
    // With no stages of its own, the Ferro goes straight from the DVI proxy to the shared models.
    // Its status model is created with the variant recorded as "Selvin", which the Dunlo below
    // uses too.
    EXPECT_EQ(text(take()),
              text(joined({baseCreation,
                           {"ProcessorStatusPropertyModel(clientInfo, Selvin)", dvi + "({1,0}, presetEditor)",
                            dviProxy + "(" + dvi + ")"},
                           sharedPipelineCreation})));
    EXPECT_EQ(registryText(*ferro),
              baseRegistry + " 7:" + dviProxy + " " + sharedRegistry + " " + canvasRegistry + " " +
                  colourSpaceRegistry + " 30:null");
    // The ids of the SDI inputs, the scaler and the two colour stages. They must be missing
    // altogether, not present with a null model, because that is how a caller can tell that the
    // platform lacks the stage.
    for (int id : {8, 9, 12, 13, 14})
        EXPECT_FALSE(ferro->hasPropertyModel(id)) << id;

    const auto dunlo = make<DunloPlatformConfiguration>();
    // Compared with the Ferro, the log has only the scaler and its proxy in addition, placed
    // before the shared models.
    EXPECT_EQ(text(take()),
              text(joined({baseCreation,
                           {"ProcessorStatusPropertyModel(clientInfo, Selvin)", dvi + "({1,0}, presetEditor)",
                            dviProxy + "(" + dvi + ")", "ScalerPropertyModel(presetEditor)",
                            "ScalerProxyPropertyModel(ScalerPropertyModel)"},
                           sharedPipelineCreation})));
    EXPECT_EQ(registryText(*dunlo),
              baseRegistry + " 7:" + dviProxy + " 12:ScalerProxyPropertyModel " + sharedRegistry + " " +
                  canvasRegistry + " " + colourSpaceRegistry + " 30:null");
    // The casts give the three pointers one common type, which the braced list needs to be usable
    // in the loop.
    for (const PlatformConfiguration *configuration :
         {static_cast<PlatformConfiguration *>(casko.get()), static_cast<PlatformConfiguration *>(ferro.get()),
          static_cast<PlatformConfiguration *>(dunlo.get())}) {
        // Apart from 10, which none of the expected registries contains, these ids belong to the
        // Nerin family: HDMI, curves, LUT, failover, the two hidden marker models and the camera.
        for (int id : {10, 11, 15, 16, 25, 28, 29, 31})
            EXPECT_FALSE(configuration->hasPropertyModel(id)) << id;
        // Known but empty, as registered by completeTavikModels: a caller that asks for the model
        // must be ready for null even when hasPropertyModel says true.
        EXPECT_TRUE(configuration->hasPropertyModel(PropertyIds::Network));
        EXPECT_EQ(configuration->propertyModel(PropertyIds::Network), nullptr);
    }
}

// Runs the change operations on a Varro and compares whom each one tells, in which order. The
// Varro is used because it has the Nerin models and the failover model as well, so the failover
// rows have a receiver.
TEST_F(ConfigurationTest, ChangeOperationsOfTheNerinFamily)
{
    const auto varro = make<VarroPlatformConfiguration>();
    take();
    // The operations are called through the base type. Each on-method has to reach the overrides
    // of the Nerin and Varro classes by virtual dispatch, which is the routing being checked.
    PlatformConfiguration &c = *varro;
    // Signals without any objects are enough here, since the recording models log that they were
    // told and the rows compare only names and order.
    const Archive::ObjectChangeSignal object;
    const Archive::ArrayChangeSignal array;
    // Used for both stacking rows. The first ten names are the base's receivers, the same ten as
    // in the Tavik test; from ColourCurvesPropertyModel on they are the Nerin pipeline's own, told
    // after the base's.
    const std::vector<std::string> stackingModels = {"LiveControlProfilePropertyModel",
                                                     "BlackoutPropertyModel",
                                                     "FreezePropertyModel",
                                                     "TestPatternPropertyModel",
                                                     "FallbackFramePropertyModel",
                                                     "SystemColourPropertyModel",
                                                     "InputColourSpacePropertyModel",
                                                     "OutputColourSpacePropertyModel",
                                                     "InputColourSpaceTargetsLayerModel",
                                                     "OutputColourSpaceTargetsLayerModel",
                                                     "ColourCurvesPropertyModel",
                                                     "ColourCorrectionPropertyModel",
                                                     "ColourReplacePropertyModel",
                                                     sdiA,
                                                     hdmi,
                                                     "OutputPropertyModel"};
    // One operation and the log it must leave. The label is printed when a row fails, as the rows
    // run in a loop and would otherwise look alike.
    struct Row
    {
        const char *operation;
        std::function<void()> call;
        Log expected;
    };
    // The order inside a row matters. In the canvas row, for instance, the genlock model comes
    // before its proxy and the scaler model before the scaler proxy; in the live-control profile
    // row the input proxies are told and not the input models. An empty log means that nobody may
    // be told.
    const Row rows[] = {
        {"fixtures", [&] { c.onFixturesChange(array); },
         told("fixturesChanged", {"ParameterModel", "FixturePropertyModel", "PanelPropertyModel"})},
        {"fixture templates", [&] { c.onFixtureTemplatesChange(array); },
         told("fixtureTemplatesChanged", {"FixtureTemplateModel", "CanvasPropertyModel"})},
        {"fixture template states", [&] { c.onFixtureTemplateStatesChange(array); },
         told("fixtureTemplateStatesChanged",
              {"OutputColourSpaceTargetsLayerModel", "SpectrelGamutTrianglesLayerModel",
               "OutputColourSpacePropertyModel"})},
        {"groups", [&] { c.onGroupsChange(array); },
         told("groupsChanged", {"GroupPropertyModel", "LiveControlProfileModel"})},
        {"layers", [&] { c.onLayersChange(array); }, told("layersChanged", {"LayerPropertyModel"})},
        {"output colorimetries", [&] { c.onOutputColorimetriesChange(array); },
         told("outputColorimetriesChanged", {"OutputColourSpaceTargetsLayerModel"})},
        {"panels", [&] { c.onPanelsChange(PanelChanges()); },
         told("panelsChanged",
              {"PanelModel", "PanelErrorModel", "ParameterModel", "NetworkTopologyScene", "PanelPropertyModel"})},
        {"presets", [&] { c.onPresetsChange(array); }, told("presetsChanged", {"PresetPropertyModel"})},
        {"video inputs", [&] { c.onVideoInputsChange(array); },
         told("videoInputsChanged",
              {"InputColourSpaceTargetsLayerModel", "InputColourSpacePropertyModel", sdiA, hdmi, "ScalerPropertyModel",
               "OutputPropertyModel"})},
        {"frames", [&] { c.onFramesChange(array); }, told("framesChanged", {"FrameStoreModel", "FramePropertyModel"})},
        {"colour LUT data", [&] { c.onColourLutDataChange(array); },
         told("colourLutDataChanged", {"ColourLutPropertyModel"})},
        {"spectral preview panels", [&] { c.onSpectralPreviewPanelsChange(array); },
         told("spectralPreviewPanelsChanged", {"SystemColourPropertyModel", "ColourOverridePropertyModel"})},
        {"canvas properties", [&] { c.onCanvasPropertiesChange(object); },
         told("canvasPropertiesChanged",
              {"GenlockFrameRateModel", "GenlockFrameRateProxyModel", "ViewportRectConstrainer",
               "ActiveAreaRectConstrainer", "MaskRectConstrainer", "CanvasPropertyModel", "FixturePropertyModel",
               "GroupPropertyModel", sdiA, hdmi, "ScalerPropertyModel", "ScalerProxyPropertyModel",
               "OutputPropertyModel"})},
        {"video properties", [&] { c.onVideoPropertiesChange(object); },
         told("videoPropertiesChanged",
              {"CanvasPropertyModel", "OverridesPropertyModel", sdiA, hdmi, "ScalerPropertyModel",
               "OutputPropertyModel", "HiddenMarkerGlobalPropertyModel", "HiddenMarkerOverridePropertyModel",
               "TestPatternPropertyModel"})},
        {"canvas background", [&] { c.onCanvasBackgroundChange(object); },
         told("canvasBackgroundChanged", {"CanvasPropertyModel"})},
        {"live-control profile", [&] { c.onLiveControlProfileChange(object); },
         told("liveControlProfileChanged",
              {"GroupProxyPropertyModel", "LiveControlProfileModel", "ColourOverrideProxyPropertyModel", sdiAProxy,
               hdmiProxy, "ScalerProxyPropertyModel", "SystemColourProxyPropertyModel",
               "LiveControlProfilePropertyModel"})},
        {"IP control profile", [&] { c.onIpControlProfileChange(object); },
         told("ipControlProfileChanged", {"LiveControlProfilePropertyModel"})},
        {"stacking properties", [&] { c.onStackingPropertiesChange(object); },
         told("stackingPropertiesChanged", stackingModels)},
        {"project properties", [&] { c.onProjectPropertiesChange(object); },
         told("projectPropertiesChanged",
              {"NetworkTopologyScene", "OutputPropertyModel", "BlackoutPropertyModel",
               "LiveControlProfilePropertyModel"})},
        {"test pattern properties", [&] { c.onTestPatternPropertiesChange(object); },
         told("testPatternPropertiesChanged", {"TestPatternModel", "TestPatternPropertyModel"})},
        {"fallback frame", [&] { c.onFallbackFrameChange(object); },
         told("fallbackFrameChanged", {"FallbackFramePropertyModel"})},
        {"frame images", [&] { c.onFrameImagesChange(object); },
         told("frameImagesChanged", {"FrameStoreModel", "FrameUserNumberModel", "FramePropertyModel"})},
        {"Dorsk configuration", [&] { c.onDorskConfigurationChange(object); },
         told("dorskConfigurationChanged", {"PanelModel", "PanelPropertyModel", "NetworkTopologyScene"})},
        {"failover properties", [&] { c.onFailoverPropertiesChange(object); },
         told("failoverPropertiesChanged", {"FailoverPropertyModel"})},
        {"active preset", [&] { c.onActivePresetChange(object); },
         told("activePresetChanged",
              {"VideoInputModel", "InputColourSpaceTargetsLayerModel", "OutputColourSpaceTargetsLayerModel",
               "InputColourSpacePropertyModel", "OutputColourSpacePropertyModel", "ActiveAreaRectConstrainer", sdiA,
               hdmi, sdiAProxy, hdmiProxy, "ScalerPropertyModel", "ColourCurveModel", "ColourCurvesPropertyModel",
               "OutputPropertyModel"})},
        {"video mode state", [&] { c.onVideoModeStateChange(object); },
         told("videoModeStateChanged",
              {"TestPatternPropertyModel", "FallbackFramePropertyModel", "FramePropertyModel", "FreezePropertyModel",
               "BlackoutPropertyModel"})},
        {"configured fixtures", [&] { c.onConfiguredFixturesChange(object); },
         told("configuredFixturesChanged", {"OutputPropertyModel"})},
        {"configured fixture changes", [&] { c.onConfiguredFixtureChanges(ConfiguredFixtureChanges()); },
         told("configuredFixtureChangesChanged", {"PanelModel", "ParameterModel", "CombinedPanelErrorModel"})},
        {"panel progress", [&] { c.onPanelProgressChange(object); }, told("panelProgressChanged", {"PanelModel"})},
        {"panel network state", [&] { c.onPanelNetworkStateChange(object); },
         told("panelNetworkStateChanged", {"PanelModel", "NetworkTopologyScene", "OutputPropertyModel"})},
        {"video timing state", [&] { c.onVideoTimingStateChange(object); },
         told("videoTimingStateChanged", {sdiA, hdmi, "TestPatternPropertyModel", "OutputPropertyModel"})},
        {"live-control state", [&] { c.onLiveControlStateChange(object); },
         told("liveControlStateChanged", {"LiveControlProfilePropertyModel"})},
        {"video pipeline state", [&] { c.onVideoPipelineStateChange(object); },
         told("videoPipelineStateChanged", {"TestPatternPropertyModel"})},
        {"failover network state", [&] { c.onFailoverNetworkStateChange(object); },
         told("failoverNetworkStateChanged", {"FailoverPropertyModel"})},
        {"Spectrel state", [&] { c.onSpectrelStateChange(object); },
         told("spectrelStateChanged", {"InputColourSpaceTargetsLayerModel", "OutputColourSpaceTargetsLayerModel"})},
        {"output colorimetry state", [&] { c.onOutputColorimetryStateChange(object); },
         told("outputColorimetryStateChanged", {"ColourOverridePropertyModel", "SystemColourPropertyModel"})},
        {"panel output state", [&] { c.onPanelOutputStateChange(object); },
         told("panelOutputStateChanged", {sdiA, hdmi, "OutputPropertyModel"})},
        {"camera state", [&] { c.onCameraStateChange(object); }, told("cameraStateChanged", {"OutputPropertyModel"})},
        {"stacking member state", [&] { c.onStackingMemberStateChange(object); },
         told("stackingMemberStateChanged", stackingModels)},
        {"stacking communication state", [&] { c.onStackingCommunicationStateChange(object); },
         told("stackingCommunicationStateChanged", {"LiveControlProfilePropertyModel"})},
        {"fixture errors", [&] { c.onFixtureErrorsChange(object); },
         told("fixtureErrorsChanged", {"FixtureErrorModel"})},
        {"spectral preview parameters", [&] { c.onSpectralPreviewParametersChange(object); },
         told("refreshSpectralPreview", {"SystemColourPropertyModel", "ColourOverridePropertyModel"})},
        {"spectral preview output", [&] { c.onSpectralPreviewOutputChange(object); },
         told("refreshSpectralPreview", {"SystemColourPropertyModel", "ColourOverridePropertyModel"})},
        {"selection", [&] { c.handleSelectionChange(IdChangeSet(), IdChangeSet()); },
         told("selectionChanged",
              {"PanelSelectionModel", "ParameterModel", "VideoInputSelectionModel", "InputColourSpaceTargetsLayerModel",
               "OutputColourSpaceTargetsLayerModel", "SpectrelGamutTrianglesLayerModel", "NetworkTopologyScene",
               "FixturePropertyModel", "GroupPropertyModel", "GroupProxyPropertyModel", "InputColourSpacePropertyModel",
               "LayerPropertyModel", "OutputColourSpacePropertyModel", "OverridesPropertyModel",
               "ColourOverridePropertyModel", "ColourOverrideProxyPropertyModel", "PanelPropertyModel",
               "PresetPropertyModel", "HiddenMarkerOverridePropertyModel"})},
        {"select layers",
         [&] {
             // The number in the expected entry is how many ids were passed on: two here, for the
             // ids 1 and 2. Layers are selected by the configuration's own model, while a fixture
             // selection, in the next row, leaves the log empty.
             c.selectObjects(LAYER_ARRAY_ID, {1, 2});
         },
         {"LayerPropertyModel.selectObjects(2)"}},
        {"select fixtures: the application's", [&] { c.selectObjects(FIXTURE_ARRAY_ID, {1}); }, {}},
    };
    // Each row ends by taking the log, so an entry that a row did not expect cannot spill over
    // into the next one.
    for (const Row &row : rows) {
        row.call();
        EXPECT_EQ(text(take()), text(row.expected)) << row.operation;
    }

    // Orlen has no failover model: its failover changes reach nobody.
    const auto orlen = make<OrlenPlatformConfiguration>();
    take();
    // The two failover operations exist on the common base, so calling them on an Orlen is allowed
    // and must simply have no effect.
    orlen->onFailoverPropertiesChange(object);
    orlen->onFailoverNetworkStateChange(object);
    EXPECT_EQ(take(), Log());
}

// Runs the same operations on the three Tavik configurations and compares them side by side. A row
// shows how a stage that a platform lacks drops out while the order of the rest stays the same.
TEST_F(ConfigurationTest, ChangeOperationsOfTheTavikFamily)
{
    const auto casko = make<CaskoPlatformConfiguration>();
    const auto ferro = make<FerroPlatformConfiguration>();
    const auto dunlo = make<DunloPlatformConfiguration>();
    // The three configurations write to the same log, so one call drops the creation entries of
    // them all.
    take();
    const Archive::ObjectChangeSignal object;
    const Archive::ArrayChangeSignal array;
    // The ten receivers in the base class. A Tavik configuration tells them first and the DVI
    // model after them, or on the Casko after its two colour stages.
    const std::vector<std::string> baseStacking = {
        "LiveControlProfilePropertyModel",   "BlackoutPropertyModel",          "FreezePropertyModel",
        "TestPatternPropertyModel",          "FallbackFramePropertyModel",     "SystemColourPropertyModel",
        "InputColourSpacePropertyModel",     "OutputColourSpacePropertyModel", "InputColourSpaceTargetsLayerModel",
        "OutputColourSpaceTargetsLayerModel"};
    // Takes the first list by value, so baseStacking stays unchanged between rows. With
    // baseStacking and {dvi} it returns eleven names, the DVI model last.
    auto plus = [](std::vector<std::string> models, const std::vector<std::string> &more) {
        models.insert(models.end(), more.begin(), more.end());
        return models;
    };
    // The operation takes the configuration as its argument, because the same call is made on each
    // of the three; the logs hold what each one should write.
    struct Row
    {
        const char *operation;
        std::function<void(PlatformConfiguration &)> call;
        Log casko, ferro, dunlo;
    };
    // Some differences go beyond missing stages. A video property change reaches the test pattern
    // model on the Casko and the Dunlo, just before the output model, but not on the Ferro. A
    // video timing change does not reach the scaler of either the Casko or the Dunlo, and the
    // stacking rows leave the scaler out too.
    const Row rows[] = {
        {"video inputs", [&](PlatformConfiguration &c) { c.onVideoInputsChange(array); },
         told("videoInputsChanged",
              {"InputColourSpaceTargetsLayerModel", "InputColourSpacePropertyModel", dvi, sdiA, sdiB,
               "ScalerPropertyModel", "OutputPropertyModel"}),
         told("videoInputsChanged",
              {"InputColourSpaceTargetsLayerModel", "InputColourSpacePropertyModel", dvi, "OutputPropertyModel"}),
         told("videoInputsChanged",
              {"InputColourSpaceTargetsLayerModel", "InputColourSpacePropertyModel", dvi, "ScalerPropertyModel",
               "OutputPropertyModel"})},
        {"video timing state", [&](PlatformConfiguration &c) { c.onVideoTimingStateChange(object); },
         told("videoTimingStateChanged", {dvi, sdiA, sdiB, "TestPatternPropertyModel", "OutputPropertyModel"}),
         told("videoTimingStateChanged", {dvi, "TestPatternPropertyModel", "OutputPropertyModel"}),
         told("videoTimingStateChanged", {dvi, "TestPatternPropertyModel", "OutputPropertyModel"})},
        {"video properties (no low-latency change)",
         [&](PlatformConfiguration &c) { c.onVideoPropertiesChange(object); },
         told("videoPropertiesChanged",
              {"CanvasPropertyModel", "OverridesPropertyModel", dvi, sdiA, sdiB, "ScalerPropertyModel",
               "TestPatternPropertyModel", "OutputPropertyModel"}),
         told("videoPropertiesChanged", {"CanvasPropertyModel", "OverridesPropertyModel", dvi, "OutputPropertyModel"}),
         told("videoPropertiesChanged",
              {"CanvasPropertyModel", "OverridesPropertyModel", dvi, "ScalerPropertyModel", "TestPatternPropertyModel",
               "OutputPropertyModel"})},
        {"active preset", [&](PlatformConfiguration &c) { c.onActivePresetChange(object); },
         joined(
             {told("activePresetChanged",
                   {"VideoInputModel", "InputColourSpaceTargetsLayerModel", "OutputColourSpaceTargetsLayerModel",
                    "InputColourSpacePropertyModel", "OutputColourSpacePropertyModel", "ActiveAreaRectConstrainer"}),
              told("activePresetChanged",
                   {dvi, sdiA, sdiB, dviProxy, sdiAProxy, sdiBProxy, "ScalerPropertyModel", "OutputPropertyModel"})}),
         joined({told("activePresetChanged",
                      {"VideoInputModel", "InputColourSpaceTargetsLayerModel", "OutputColourSpaceTargetsLayerModel",
                       "InputColourSpacePropertyModel", "OutputColourSpacePropertyModel", "ActiveAreaRectConstrainer"}),
                 told("activePresetChanged", {dvi, dviProxy, "OutputPropertyModel"})}),
         joined({told("activePresetChanged",
                      {"VideoInputModel", "InputColourSpaceTargetsLayerModel", "OutputColourSpaceTargetsLayerModel",
                       "InputColourSpacePropertyModel", "OutputColourSpacePropertyModel", "ActiveAreaRectConstrainer"}),
                 told("activePresetChanged", {dvi, dviProxy, "ScalerPropertyModel", "OutputPropertyModel"})})},
        {"live-control profile", [&](PlatformConfiguration &c) { c.onLiveControlProfileChange(object); },
         told("liveControlProfileChanged",
              {"GroupProxyPropertyModel", "LiveControlProfileModel", "ColourOverrideProxyPropertyModel", dviProxy,
               sdiAProxy, sdiBProxy, "ScalerProxyPropertyModel", "SystemColourProxyPropertyModel",
               "LiveControlProfilePropertyModel"}),
         told("liveControlProfileChanged",
              {"GroupProxyPropertyModel", "LiveControlProfileModel", "ColourOverrideProxyPropertyModel", dviProxy,
               "SystemColourProxyPropertyModel", "LiveControlProfilePropertyModel"}),
         told("liveControlProfileChanged",
              {"GroupProxyPropertyModel", "LiveControlProfileModel", "ColourOverrideProxyPropertyModel", dviProxy,
               "ScalerProxyPropertyModel", "SystemColourProxyPropertyModel", "LiveControlProfilePropertyModel"})},
        {"canvas properties", [&](PlatformConfiguration &c) { c.onCanvasPropertiesChange(object); },
         joined({told("canvasPropertiesChanged",
                      {"GenlockFrameRateModel", "GenlockFrameRateProxyModel", "ViewportRectConstrainer",
                       "ActiveAreaRectConstrainer", "MaskRectConstrainer", "CanvasPropertyModel",
                       "FixturePropertyModel", "GroupPropertyModel"}),
                 told("canvasPropertiesChanged",
                      {dvi, sdiA, sdiB, "ScalerPropertyModel", "ScalerProxyPropertyModel", "OutputPropertyModel"})}),
         joined({told("canvasPropertiesChanged",
                      {"GenlockFrameRateModel", "GenlockFrameRateProxyModel", "ViewportRectConstrainer",
                       "ActiveAreaRectConstrainer", "MaskRectConstrainer", "CanvasPropertyModel",
                       "FixturePropertyModel", "GroupPropertyModel"}),
                 told("canvasPropertiesChanged", {dvi, "OutputPropertyModel"})}),
         joined({told("canvasPropertiesChanged",
                      {"GenlockFrameRateModel", "GenlockFrameRateProxyModel", "ViewportRectConstrainer",
                       "ActiveAreaRectConstrainer", "MaskRectConstrainer", "CanvasPropertyModel",
                       "FixturePropertyModel", "GroupPropertyModel"}),
                 told("canvasPropertiesChanged",
                      {dvi, "ScalerPropertyModel", "ScalerProxyPropertyModel", "OutputPropertyModel"})})},
        {"stacking properties", [&](PlatformConfiguration &c) { c.onStackingPropertiesChange(object); },
         told("stackingPropertiesChanged",
              plus(baseStacking, {"ColourCorrectionPropertyModel", "ColourReplacePropertyModel", dvi, sdiA, sdiB})),
         told("stackingPropertiesChanged", plus(baseStacking, {dvi})),
         told("stackingPropertiesChanged", plus(baseStacking, {dvi}))},
        {"stacking member state", [&](PlatformConfiguration &c) { c.onStackingMemberStateChange(object); },
         told("stackingMemberStateChanged",
              plus(baseStacking, {"ColourCorrectionPropertyModel", "ColourReplacePropertyModel", dvi, sdiA, sdiB})),
         told("stackingMemberStateChanged", plus(baseStacking, {dvi})),
         told("stackingMemberStateChanged", plus(baseStacking, {dvi}))},
        {"selection",
         [&](PlatformConfiguration &c) { c.handleSelectionChange(IdChangeSet(), IdChangeSet()); },
         {},
         {},
         {}},
    };
    for (const Row &row : rows) {
        // The first tuple spells out its type so that the list has one element type and the others
        // can be written as plain braces. It carries pointers, so neither the configurations nor
        // the expected logs are copied.
        for (const auto &[name, configuration, expected] :
             {std::tuple<const char *, PlatformConfiguration *, const Log *>{"Casko", casko.get(), &row.casko},
              {"Ferro", ferro.get(), &row.ferro},
              {"Dunlo", dunlo.get(), &row.dunlo}}) {
            row.call(*configuration);
            // Kept in a variable because taking empties the log, and both branches below read the
            // entries.
            const Log logged = take();
            // The selection row leaves its expected logs empty and is checked by number instead.
            // The Varro's selection list has 19 receivers, the last being the hidden marker
            // override model; without it the base's 18 remain, which is what a Tavik configuration
            // must tell.
            if (std::string(row.operation) == "selection")
                EXPECT_EQ(logged.size(), 18u) << name << ": the base's receivers only";
            else
                EXPECT_EQ(text(logged), text(*expected)) << name << ": " << row.operation;
        }
    }
}

// Follows a project through opening and closing, first on a Varro in detail and then on the three
// Tavik configurations. The base's models come first in both directions, followed by the
// pipeline's own.
TEST_F(ConfigurationTest, ProjectOpenedAndClosed)
{
    const auto varro = make<VarroPlatformConfiguration>();
    take();
    // Set before the project is opened, because opening passes the current lock on to the frame
    // store model; this is what makes the entry below read "(locked)".
    presetEditor.setCurrentInputLocked(true);
    varro->onProjectOpened(engine);
    // Some models get projectOpened and others just refresh, and the text in brackets shows what
    // they are given. The frame property model is told of the variant flag, which is clear here,
    // so its entry says "no variant". The same list is used for the Tavik cases below, which
    // therefore also need a locked input.
    const Log baseOpened = {
        "ViewportRectConstrainer.projectOpened",
        "ActiveAreaRectConstrainer.projectOpened(definition)",
        "MaskRectConstrainer.projectOpened",
        "CanvasPropertyModel.projectOpened(definition)",
        "FixturePropertyModel.projectOpened(definition)",
        "GroupPropertyModel.projectOpened(definition)",
        "GroupProxyPropertyModel.projectOpened",
        "LayerPropertyModel.projectOpened",
        "InputColourSpacePropertyModel.refresh",
        "OutputColourSpacePropertyModel.refresh",
        "PanelPropertyModel.projectOpened",
        "PresetPropertyModel.projectOpened(definition)",
        "OverridesPropertyModel.projectOpened(definition)",
        "ColourOverridePropertyModel.refresh",
        "ColourOverrideProxyPropertyModel.projectOpened",
        "FixtureTemplateModel.projectOpened",
        "FixtureErrorModel.projectOpened",
        "GenlockFrameRateModel.projectOpened",
        "GenlockFrameRateProxyModel.projectOpened",
        "PanelModel.projectOpened",
        "PanelErrorModel.projectOpened",
        "CombinedPanelErrorModel.projectOpened",
        "InputColourSpaceTargetsLayerModel.projectOpened",
        "OutputColourSpaceTargetsLayerModel.projectOpened",
        "LiveControlProfileModel.projectOpened(definition)",
        "NetworkTopologyScene.projectOpened",
        "TestPatternModel.projectOpened",
        "FrameStoreModel.projectOpened(locked)",
        "FramePropertyModel.projectOpened(no variant, definition)",
        "FrameUserNumberModel.projectOpened",
        "VideoInputModel.projectOpened(definition)",
    };
    // The shared pipeline models in the order in which they are refreshed. System colour is
    // refreshed before its proxy, and the live-control model comes last.
    const Log sharedRefresh =
        told("refresh",
             {"TestPatternPropertyModel", "FallbackFramePropertyModel", "FreezePropertyModel", "BlackoutPropertyModel",
              "SystemColourPropertyModel", "SystemColourProxyPropertyModel", "OutputPropertyModel",
              "LiveControlProfilePropertyModel"});
    // After the base come the inputs and stages, each model before its proxy. The curve model is
    // opened between the refreshes, ahead of the curves property model and the LUT model. The
    // shared models and the hidden marker models follow, and the failover model is last because
    // the Varro's override calls the Nerin step first.
    EXPECT_EQ(text(take()),
              text(joined({baseOpened,
                           told("refresh",
                                {sdiA, sdiAProxy, hdmi, hdmiProxy, "ScalerPropertyModel", "ScalerProxyPropertyModel",
                                 "ColourReplacePropertyModel", "ColourCorrectionPropertyModel"}),
                           {"ColourCurveModel.projectOpened"},
                           told("refresh", {"ColourCurvesPropertyModel", "ColourLutPropertyModel"}),
                           sharedRefresh,
                           told("refresh",
                                {"HiddenMarkerGlobalPropertyModel", "HiddenMarkerOverridePropertyModel",
                                 "FailoverPropertyModel"})})));

    // The preset editor's lock reaches the frame store model while the project is open.
    presetEditor.setCurrentInputLocked(false);
    // One change of the lock gives exactly one entry, so the connection made when the project
    // opened exists once and not twice.
    EXPECT_EQ(take(), Log{"FrameStoreModel.setInputLocked(false)"});

    varro->onProjectClosed(engine);
    // Closing does not mirror opening. The constrainers and FixturePropertyModel are told of
    // opening but not of closing, while ParameterModel and SpectrelGamutTrianglesLayerModel are
    // told of closing only.
    const Log baseClosed = joined({told("projectClosed",
                                        {"CanvasPropertyModel",
                                         "GroupPropertyModel",
                                         "LayerPropertyModel",
                                         "PanelPropertyModel",
                                         "OverridesPropertyModel",
                                         "ColourOverridePropertyModel",
                                         "ColourOverrideProxyPropertyModel",
                                         "FixtureTemplateModel",
                                         "FixtureErrorModel",
                                         "GenlockFrameRateModel",
                                         "PanelModel",
                                         "PanelErrorModel",
                                         "ParameterModel",
                                         "CombinedPanelErrorModel",
                                         "InputColourSpaceTargetsLayerModel",
                                         "OutputColourSpaceTargetsLayerModel",
                                         "SpectrelGamutTrianglesLayerModel",
                                         "LiveControlProfileModel",
                                         "NetworkTopologyScene",
                                         "TestPatternModel",
                                         "FrameStoreModel",
                                         "FramePropertyModel",
                                         "VideoInputModel"})});
    // The pipeline part is shorter than at opening: the input proxies, the freeze and blackout
    // models and the hidden marker models were refreshed then but have no step here. The failover
    // model again comes last.
    EXPECT_EQ(text(take()),
              text(joined({baseClosed,
                           told("projectClosed",
                                {sdiA, hdmi, "ScalerPropertyModel", "ColourReplacePropertyModel",
                                 "ColourCorrectionPropertyModel", "ColourLutPropertyModel", "TestPatternPropertyModel",
                                 "SystemColourPropertyModel", "SystemColourProxyPropertyModel", "OutputPropertyModel",
                                 "FailoverPropertyModel"})})));
    // Has two uses: after closing, a change of the lock must no longer reach the frame store
    // model, and the input stays locked for the cases below, whose opening log contains
    // "FrameStoreModel.projectOpened(locked)".
    presetEditor.setCurrentInputLocked(true);
    EXPECT_EQ(take(), Log()) << "disconnected when the project closed";

    // The Tavik pipelines: their refreshes and closings after the base's.
    struct Case
    {
        // A case holds a function and not a finished configuration, so each one is created inside
        // the loop, when the log is empty and the lock is set. The logs contain just the
        // pipeline's part, as the base's part is added in the loop.
        const char *name;
        std::function<std::unique_ptr<PlatformConfiguration>()> make;
        Log opened, closed;
    };
    // The opened logs end with the shared refreshes and differ only in what precedes them. In the
    // closed logs the DVI model comes first, and proxies are missing except for that of the system
    // colour.
    const Case cases[] = {
        {"Casko", [this] { return make<CaskoPlatformConfiguration>(); },
         joined({told("refresh",
                      {dvi, dviProxy, sdiA, sdiAProxy, sdiB, sdiBProxy, "ScalerPropertyModel",
                       "ScalerProxyPropertyModel", "ColourReplacePropertyModel", "ColourCorrectionPropertyModel"}),
                 sharedRefresh}),
         told("projectClosed",
              {dvi, sdiA, sdiB, "ScalerPropertyModel", "ColourReplacePropertyModel", "ColourCorrectionPropertyModel",
               "TestPatternPropertyModel", "SystemColourPropertyModel", "SystemColourProxyPropertyModel",
               "OutputPropertyModel"})},
        {"Ferro", [this] { return make<FerroPlatformConfiguration>(); },
         joined({told("refresh", {dvi, dviProxy}), sharedRefresh}),
         told("projectClosed",
              {dvi, "TestPatternPropertyModel", "SystemColourPropertyModel", "SystemColourProxyPropertyModel",
               "OutputPropertyModel"})},
        {"Dunlo", [this] { return make<DunloPlatformConfiguration>(); },
         joined({told("refresh", {dvi, dviProxy, "ScalerPropertyModel", "ScalerProxyPropertyModel"}), sharedRefresh}),
         told("projectClosed",
              {dvi, "ScalerPropertyModel", "TestPatternPropertyModel", "SystemColourPropertyModel",
               "SystemColourProxyPropertyModel", "OutputPropertyModel"})},
    };
    Log lockedOpened = baseOpened;
    for (const Case &c : cases) {
        // Lives for one round of the loop, so it is destroyed after its project was closed and
        // before the next configuration is made.
        const auto configuration = c.make();
        take();
        configuration->onProjectOpened(engine);
        EXPECT_EQ(text(take()), text(joined({baseOpened, c.opened}))) << c.name;
        // Closed with the same engine record it was opened with; the check then compares the
        // base's closing steps and the case's own.
        configuration->onProjectClosed(engine);
        EXPECT_EQ(text(take()), text(joined({baseClosed, c.closed}))) << c.name;
    }
}

// Checks that a language change reaches the registered models in the order of their ids and then
// the models that have no id. An Orlen has null entries for network and camera, so this also shows
// that empty entries are passed over.
TEST_F(ConfigurationTest, RetranslateRegistryOrderThenTheRest)
{
    const auto orlen = make<OrlenPlatformConfiguration>();
    take();
    orlen->retranslate();
    // The registered object is the one told, so the groups, the inputs, the scaler and the system
    // colour are reached through their proxies and their source models do not appear. From
    // LayerPropertyModel on, the receivers are models outside the registry, beginning with the
    // layer and processor status models.
    EXPECT_EQ(text(take()),
              text(told("retranslate",
                        {"FixturePropertyModel",
                         "GroupProxyPropertyModel",
                         "OverridesPropertyModel",
                         "ColourOverrideProxyPropertyModel",
                         "PanelPropertyModel",
                         "PresetPropertyModel",
                         sdiAProxy,
                         hdmiProxy,
                         "ScalerProxyPropertyModel",
                         "ColourReplacePropertyModel",
                         "ColourCorrectionPropertyModel",
                         "ColourCurvesPropertyModel",
                         "ColourLutPropertyModel",
                         "TestPatternPropertyModel",
                         "FallbackFramePropertyModel",
                         "FreezePropertyModel",
                         "BlackoutPropertyModel",
                         "SystemColourProxyPropertyModel",
                         "OutputPropertyModel",
                         "LiveControlProfilePropertyModel",
                         "CanvasPropertyModel",
                         "InputColourSpacePropertyModel",
                         "OutputColourSpacePropertyModel",
                         "HiddenMarkerGlobalPropertyModel",
                         "HiddenMarkerOverridePropertyModel",
                         "LayerPropertyModel",
                         "ProcessorStatusPropertyModel",
                         "TestPatternModel",
                         "FrameStoreModel",
                         "ParameterModel",
                         "VideoInputModel",
                         "PanelModel",
                         "FramePropertyModel"})));
}

// Checks that a configuration made without models still answers queries and accepts the
// operations. Each platform must create the status model and nothing else, keep an empty registry
// and let changes pass without an effect.
TEST_F(ConfigurationTest, WithoutModelsOnlyTheDefinitionAndTheStatusModel)
{
    // Set ahead of the constructors, because the Casko chooses its output count while it is being
    // built; the check for 6 outputs near the end relies on it.
    factory.expansionCard = true;
    // The second false turns the models off. The functions are listed instead of ready
    // configurations so that each one is created, and logs, in its own round of the loop.
    const std::function<std::unique_ptr<PlatformConfiguration>()> makers[] = {
        [this] { return make<OrlenPlatformConfiguration>(false, false); },
        [this] { return make<VarroPlatformConfiguration>(false, false); },
        [this] { return make<CaskoPlatformConfiguration>(false, false); },
        [this] { return make<FerroPlatformConfiguration>(false, false); },
        [this] { return make<DunloPlatformConfiguration>(false, false); },
    };
    const Archive::ObjectChangeSignal object;
    const Archive::ArrayChangeSignal array;
    for (const auto &maker : makers) {
        const auto configuration = maker();
        const Log created = take();
        // An assertion that ends the test, as the next line reads the first entry.
        ASSERT_EQ(created.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // that the entry begins with this text. The variant after the comma is left open, since it
        // differs between the platforms.
        EXPECT_EQ(created[0].rfind("ProcessorStatusPropertyModel(clientInfo, ", 0), 0u) << created[0];
        EXPECT_TRUE(configuration->registry().empty());
        EXPECT_EQ(configuration->propertyModel(PropertyIds::Fixture), nullptr);
        EXPECT_FALSE(configuration->hasPropertyModel(PropertyIds::Fixture));
        // A value asked of an id without a model comes back as an invalid QVariant, so a reader
        // has to test isValid before using it.
        EXPECT_FALSE(configuration->propertyValue(PropertyIds::Fixture, 1).isValid());
        // The one model that is there: it is created before the constructor looks at whether
        // models are enabled.
        EXPECT_NE(configuration->processorStatusModel(), nullptr);
        // Null even on the Tavik platforms, where the key is right but the DVI model was never
        // created.
        EXPECT_EQ(configuration->videoInputPropertyModel(VideoInputKey{VideoInputKey::Dvi, 0}), nullptr);

        // Kept and fed changes all the same: nothing reaches a model, nothing crashes.
        configuration->retranslate();
        configuration->onProjectOpened(engine);
        configuration->onVideoPropertiesChange(object);
        configuration->onStackingPropertiesChange(object);
        configuration->onFixturesChange(array);
        configuration->onPanelsChange(PanelChanges());
        configuration->onConfiguredFixtureChanges(ConfiguredFixtureChanges());
        configuration->onSpectralPreviewOutputChange(object);
        configuration->onFailoverPropertiesChange(object);
        configuration->handleSelectionChange(IdChangeSet(), IdChangeSet());
        configuration->selectObjects(LAYER_ARRAY_ID, {1});
        configuration->setLiveControlFlag(true);
        // The image is a small placeholder; there is no input model to give it to, so the call
        // must return without using one.
        configuration->setVideoInputSnapshot(VideoInputKey{VideoInputKey::Sdi, 0}, QImage(2, 2, QImage::Format_RGB32));
        configuration->onProjectClosed(engine);
        // Flips the lock instead of setting a fixed value, so the editor sees a real change
        // whatever the previous round left behind. The project is closed by now and nothing may
        // react.
        presetEditor.setCurrentInputLocked(!presetEditor.isCurrentInputLocked());
        // One check covers the whole sequence above. Even retranslate leaves no entry, although
        // the status model exists.
        EXPECT_EQ(take(), Log());

        // The tiles stand, unbound.
        for (const PipelineTileGroup &group : configuration->getPipelineTileGroups()) {
            // The tiles are members of the configuration and are built regardless of models, so
            // the groups are filled; only the bindings are missing.
            for (const auto &tile : group.tiles)
                EXPECT_EQ(tile->model(), nullptr);
        }
    }
    const auto casko = make<CaskoPlatformConfiguration>(false, false);
    EXPECT_EQ(casko->definition()->outputCount(), 6u) << "the output count is set without models too";
    const auto varro = make<VarroPlatformConfiguration>(false, false);
    EXPECT_FALSE(varro->hasPropertyModel(PropertyIds::Failover));
    // The failover tile can be asked for and is not null, but the Varro's constructor returned
    // before giving it a model.
    EXPECT_EQ(varro->failoverTile()->model(), nullptr);
}

// Compares the tile groups of each platform as text, with the variant flag clear and set, and then
// checks which model each of several tiles is bound to.
TEST_F(ConfigurationTest, TileGroupsAndTheVariantFlag)
{
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<PlatformConfiguration>(bool variant)> make;
        const char *groups; // with the variant flag clear
    };
    // The strings hold the exact titles, the order of the groups and the order of the tiles. The
    // Ferro's first group is titled "Input" and the Dunlo's "Inputs", although both contain the
    // DVI tile alone, and the Ferro has no processing line because it has no stages. On the Varro
    // the failover tile stands before the control tile.
    const Case cases[] = {
        {"Orlen", [this](bool v) { return make<OrlenPlatformConfiguration>(v); },
         "Inputs: SDI A HDMI\n"
         "Processing: ScalerTile ColourReplaceTile ColourCorrectTile ColourCurvesTile ColourLutTile\n"
         "Override: TestPatternTile FreezeTile BlackoutTile\n"
         "Output: GlobalColourTile NetworkTile CameraTile\n"
         "System: ControlTile\n"},
        {"Varro", [this](bool v) { return make<VarroPlatformConfiguration>(v); },
         "Inputs: SDI A HDMI\n"
         "Processing: ScalerTile ColourReplaceTile ColourCorrectTile ColourCurvesTile ColourLutTile\n"
         "Override: TestPatternTile FreezeTile BlackoutTile\n"
         "Output: GlobalColourTile NetworkTile CameraTile\n"
         "System: FailoverTile ControlTile\n"},
        {"Casko", [this](bool v) { return make<CaskoPlatformConfiguration>(v); },
         "Inputs: DVI SDI A SDI B\n"
         "Processing: ScalerTile ColourReplaceTile ColourCorrectTile\n"
         "Override: TestPatternTile FreezeTile BlackoutTile\n"
         "Output: GlobalColourTile NetworkTile\n"
         "System: ControlTile\n"},
        {"Ferro", [this](bool v) { return make<FerroPlatformConfiguration>(v); },
         "Input: DVI\n"
         "Override: TestPatternTile FreezeTile BlackoutTile\n"
         "Output: GlobalColourTile NetworkTile\n"
         "System: ControlTile\n"},
        {"Dunlo", [this](bool v) { return make<DunloPlatformConfiguration>(v); },
         "Inputs: DVI\n"
         "Processing: ScalerTile\n"
         "Override: TestPatternTile FreezeTile BlackoutTile\n"
         "Output: GlobalColourTile NetworkTile\n"
         "System: ControlTile\n"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(groupsText(*c.make(false)), c.groups) << c.name;
        // The expectation for the variant is derived from the one above: the override line
        // "TestPatternTile FreezeTile BlackoutTile" shrinks to "TestPatternTile" and the other
        // lines stay as they are. Each string must contain that text, as replacing from a position
        // that was not found would throw.
        std::string variantGroups = c.groups;
        const std::string full = "TestPatternTile FreezeTile BlackoutTile";
        variantGroups.replace(variantGroups.find(full), full.size(), "TestPatternTile");
        const auto variant = c.make(true);
        EXPECT_TRUE(variant->variant());
        EXPECT_EQ(groupsText(*variant), variantGroups) << c.name;
    }

    // The tiles' bindings: the SDI A tile follows its model, the HDMI tile the model's proxy.
    const auto orlen = make<OrlenPlatformConfiguration>();
    const VideoInputKey sdiAKey{VideoInputKey::Sdi, 0};
    const VideoInputKey hdmiKey{VideoInputKey::Hdmi, 0};
    EXPECT_EQ(nameOf(orlen->videoInputTile(sdiAKey)->model()), sdiA);
    EXPECT_EQ(nameOf(orlen->videoInputTile(hdmiKey)->model()), hdmiProxy);
    // On the Orlen the index is 0 for inputs, 1 for processing, 2 for override and 3 for output.
    // The tile indexes used below follow the order given in the strings above.
    const auto groups = orlen->getPipelineTileGroups();
    EXPECT_EQ(nameOf(groups[1].tiles[0]->model()), "ScalerProxyPropertyModel");
    EXPECT_EQ(nameOf(groups[3].tiles[0]->model()), "SystemColourProxyPropertyModel");
    // The camera tile works on the output model. That fits the registry, where the camera id has
    // an entry but no model of its own.
    EXPECT_EQ(nameOf(groups[3].tiles[2]->model()), "OutputPropertyModel") << "the camera tile";
    const auto *curves = qobject_cast<const ColourCurvesTile *>(groups[1].tiles[3].data());
    // Must hold before the tile is used; the cast gives null if another kind of tile stands at
    // this place.
    ASSERT_NE(curves, nullptr);
    // The configuration returns the curve model by its role type, so the cast is needed to compare
    // it with the type the tile stores. A failed cast on one side would show up as a difference.
    EXPECT_EQ(curves->curveModel(), dynamic_cast<AbstractCurveModel *>(orlen->colourCurveModel()));
    // Without this line, two null pointers would also satisfy the comparison above.
    EXPECT_NE(curves->curveModel(), nullptr);
    const auto *pattern = qobject_cast<const TestPatternTile *>(groups[2].tiles[0].data());
    ASSERT_NE(pattern, nullptr);
    // The tile takes the list of patterns and the frame store as plain item models, hence the
    // casts on the configuration's side. The two checks for null below rule out that both sides
    // are merely empty.
    EXPECT_EQ(pattern->testPatternModel(), dynamic_cast<QAbstractItemModel *>(orlen->testPatternList()));
    EXPECT_EQ(pattern->frameStoreModel(), dynamic_cast<QAbstractItemModel *>(orlen->frameStoreModel()));
    EXPECT_NE(pattern->testPatternModel(), nullptr);
    EXPECT_NE(pattern->frameStoreModel(), nullptr);
    EXPECT_EQ(pattern->fallbackFrameModel(), orlen->fallbackFrameModel());
    const auto ferro = make<FerroPlatformConfiguration>();
    // Bound to the DVI model and not to its proxy, as completeTavikModels does it for the Tavik
    // family.
    EXPECT_EQ(nameOf(ferro->videoInputTile(VideoInputKey{VideoInputKey::Dvi, 0})->model()), dvi);

    // A holder of the groups outlives the tiles safely.
    std::vector<PipelineTileGroup> kept = make<OrlenPlatformConfiguration>()->getPipelineTileGroups();
    // The configuration was a temporary and is destroyed at the end of the statement above. The
    // groups were copied out of it, and their guarded pointers now report null instead of pointing
    // at tiles that are gone.
    EXPECT_TRUE(kept[0].tiles[0].isNull());
}

// Checks which input model and tile a key leads to on three platforms, and that snapshots,
// histograms and the live-control flag arrive at the right model as property values.
TEST_F(ConfigurationTest, VideoInputsByKey)
{
    const auto orlen = make<OrlenPlatformConfiguration>();
    const auto casko = make<CaskoPlatformConfiguration>();
    const auto ferro = make<FerroPlatformConfiguration>();
    struct Case
    {
        VideoInputKey key;
        std::string orlen, casko, ferro;
    };
    // The key {Sdi, 5} leads to SDI B on the Casko, just as {Sdi, 1} does, while the Orlen has an
    // answer for index 0 only. DVI and HDMI keys must match in full: index 1 gives nothing on any
    // of the three platforms.
    const Case cases[] = {
        {{VideoInputKey::Sdi, 0}, sdiA, sdiA, "null"},      {{VideoInputKey::Sdi, 1}, "null", sdiB, "null"},
        {{VideoInputKey::Sdi, 5}, "null", sdiB, "null"},    {{VideoInputKey::Hdmi, 0}, hdmi, "null", "null"},
        {{VideoInputKey::Hdmi, 1}, "null", "null", "null"}, {{VideoInputKey::Dvi, 0}, "null", dvi, dvi},
        {{VideoInputKey::Dvi, 1}, "null", "null", "null"},
    };
    for (const Case &c : cases) {
        // Built for the failure messages, since the cases are checked in one loop; the index is
        // added to the key's text so that two keys of one type can be told apart.
        const std::string key = videoInputKeyText(c.key).toStdString() + " " + std::to_string(c.key.index);
        EXPECT_EQ(nameOf(orlen->videoInputPropertyModel(c.key)), c.orlen) << key;
        EXPECT_EQ(nameOf(casko->videoInputPropertyModel(c.key)), c.casko) << key;
        EXPECT_EQ(nameOf(ferro->videoInputPropertyModel(c.key)), c.ferro) << key;
        // Model and tile must agree for each key: where the model is "null" there must be no tile
        // either, and the other way round.
        EXPECT_EQ(orlen->videoInputTile(c.key) != nullptr, c.orlen != "null") << key;
        EXPECT_EQ(casko->videoInputTile(c.key) != nullptr, c.casko != "null") << key;
        EXPECT_EQ(ferro->videoInputTile(c.key) != nullptr, c.ferro != "null") << key;
    }
    // The Ferro has no curves stage, so a caller has to expect null here.
    EXPECT_EQ(ferro->colourCurveModel(), nullptr);
    EXPECT_NE(orlen->colourCurveModel(), nullptr);

    // Snapshots and histograms go to the input's model as properties 54 and 55.
    QImage snapshot(4, 2, QImage::Format_RGB32);
    // A new image has undefined pixels. Filling it gives the later comparison by content something
    // definite to compare.
    snapshot.fill(Qt::red);
    auto *model = orlen->videoInputPropertyModel(VideoInputKey{VideoInputKey::Hdmi, 0});
    // The spy is attached before the values are set, because it records only the signals sent from
    // then on.
    QSignalSpy changes(model, &AbstractPropertyModel::valueChanged);
    orlen->setVideoInputSnapshot(VideoInputKey{VideoInputKey::Hdmi, 0}, snapshot);
    orlen->setVideoInputSnapshot(VideoInputKey{VideoInputKey::Dvi, 0}, snapshot); // not an Orlen input
    // An empty histogram is enough, as it is the pointer that gets compared and not its contents.
    const auto histogram = std::make_shared<const HistogramData>();
    orlen->setVideoInputHistogram(VideoInputKey{VideoInputKey::Hdmi, 0}, histogram);
    // Two signals for three calls: the snapshot for the DVI key must have been dropped. The
    // assertion also guards the indexed access below.
    ASSERT_EQ(changes.size(), 2);
    // The first argument of the signal is the property number, so the two entries also show the
    // order: snapshot first, then histogram.
    EXPECT_EQ(changes[0][0].toInt(), PropertyNumber::Snapshot);
    EXPECT_EQ(model->value(PropertyNumber::Snapshot).value<QImage>(), snapshot);
    EXPECT_EQ(changes[1][0].toInt(), PropertyNumber::Histogram);
    // Shared pointers are equal when they point at the same object, so this shows that the
    // histogram was handed on and not copied.
    EXPECT_EQ(model->value(PropertyNumber::Histogram).value<std::shared_ptr<const HistogramData>>(), histogram);

    // The live-control flag is property 18 of the model under id 23.
    orlen->setLiveControlFlag(true);
    EXPECT_EQ(orlen->propertyValue(PropertyIds::LiveControl, PropertyNumber::LiveControlFlag), QVariant(true));
    // The Orlen has no entry for failover, so the value is invalid even though 18 is a number that
    // another model uses.
    EXPECT_FALSE(orlen->propertyValue(PropertyIds::Failover, 18).isValid());
}

// Checks that selecting one input deselects the others where a platform has several, and that a
// platform with a single input hides the action.
TEST_F(ConfigurationTest, ExclusiveInputActions)
{
    const auto orlen = make<OrlenPlatformConfiguration>();
    ASSERT_NE(orlen->inputActionGroup(), nullptr);
    EXPECT_TRUE(orlen->inputActionGroup()->isExclusive());
    // Property 0 of an input model is its select action, the one that is hidden further down on
    // the Ferro and the Dunlo.
    QAction *sdiAction = orlen->videoInputPropertyModel(VideoInputKey{VideoInputKey::Sdi, 0})->action(0);
    QAction *hdmiAction = orlen->videoInputPropertyModel(VideoInputKey{VideoInputKey::Hdmi, 0})->action(0);
    // Both the members and their order are compared; the SDI input comes first, in the order in
    // which the Orlen creates its inputs.
    EXPECT_EQ(orlen->inputActionGroup()->actions(), (QList<QAction *>{sdiAction, hdmiAction}));
    // HDMI is triggered first so that the SDI trigger has something to undo. The last trigger goes
    // the opposite way and shows that it works in both directions.
    hdmiAction->trigger();
    sdiAction->trigger();
    EXPECT_TRUE(sdiAction->isChecked());
    EXPECT_FALSE(hdmiAction->isChecked());
    hdmiAction->trigger();
    EXPECT_FALSE(sdiAction->isChecked());

    const auto casko = make<CaskoPlatformConfiguration>();
    ASSERT_NE(casko->inputActionGroup(), nullptr);
    const QList<QAction *> actions = casko->inputActionGroup()->actions();
    // Three actions for DVI, SDI A and SDI B. The assertion stops the test before the list is
    // indexed with 2.
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0], casko->videoInputPropertyModel(VideoInputKey{VideoInputKey::Dvi, 0})->action(0));
    actions[2]->trigger();
    actions[0]->trigger();
    // Counting the checked actions covers the middle one as well, which is never triggered here;
    // together with the next line it means that the DVI action alone is checked.
    EXPECT_EQ(std::count_if(actions.begin(), actions.end(), [](QAction *a) { return a->isChecked(); }), 1);
    EXPECT_TRUE(actions[0]->isChecked());

    // One input: its select action is hidden.
    const auto ferro = make<FerroPlatformConfiguration>();
    const auto dunlo = make<DunloPlatformConfiguration>();
    // Hidden but still there: action(0) must return an action even so, because the line uses it
    // without a check.
    EXPECT_FALSE(ferro->videoInputPropertyModel(VideoInputKey{VideoInputKey::Dvi, 0})->action(0)->isVisible());
    EXPECT_FALSE(dunlo->videoInputPropertyModel(VideoInputKey{VideoInputKey::Dvi, 0})->action(0)->isVisible());
    // No input models means no actions to group, so the group is null and not merely empty.
    EXPECT_EQ(make<OrlenPlatformConfiguration>(false, false)->inputActionGroup(), nullptr);
}

// Checks that the Casko's definition is adjusted to the hardware while the configuration is built.
TEST_F(ConfigurationTest, CaskoOutputsFollowTheExpansionCard)
{
    for (const bool card : {false, true}) {
        // Must be set before the configuration is made, since the count is chosen during
        // construction and a later change would come too late for that object.
        factory.expansionCard = card;
        const auto casko = make<CaskoPlatformConfiguration>();
        EXPECT_EQ(casko->definition()->outputCount(), card ? 6u : 4u);
        // There are two outputs to a redundant loop in both cases: 4 outputs give 2 loops, 6
        // outputs give 3.
        EXPECT_EQ(casko->definition()->redundantLoopCount(), card ? 3u : 2u);
    }
}

// Checks which configuration belongs to which model id. Ids without a platform must give a null
// pointer, which the caller has to handle.
TEST_F(ConfigurationTest, ConfigurationsByModelId)
{
    struct Case
    {
        quint32 modelId;
        // Left empty for an id that must not produce a configuration.
        std::optional<PlatformType> type;
    };
    // The ids are not contiguous: 0 to 3 and 6 are in use, while 4, 5 and 7 stand for the gap and
    // for a value beyond the last known id.
    for (const Case &c : {Case{0, PlatformType::Casko}, Case{1, PlatformType::Dunlo}, Case{2, PlatformType::Ferro},
                          Case{3, PlatformType::Varro}, Case{6, PlatformType::Orlen}, Case{4, std::nullopt},
                          Case{5, std::nullopt}, Case{7, std::nullopt}}) {
        const auto configuration = createPlatformConfiguration(c.modelId, false, true, engine, factory);
        EXPECT_EQ(configuration != nullptr, c.type.has_value()) << c.modelId;
        // A failed expectation does not stop the test, so this check keeps a missing configuration
        // from being dereferenced.
        if (configuration && c.type) {
            EXPECT_EQ(configuration->definition()->platformType(), *c.type) << c.modelId;
        }
    }
}

// Adds a project database with video properties to the common fixture, in which low latency starts
// out enabled. The tests observe the processing tiles through the Spies class and produce changes
// with edit, which really alters the project and returns the matching signal.
class LowLatencyTest : public ConfigurationTest
{
protected:
    LowLatencyTest()
    {
        auto properties = std::make_unique<VideoProperties>();
        properties->lowLatencyEnabled = true;
        // Stored under the id that videoPropertiesRef names, since edit looks the object up
        // through that reference.
        project.add(MISC_ARRAY_ID, std::move(properties), videoPropertiesRef.objectId);
    }
    // The processing tiles' stateChanged values, per tile.
    struct Spies
    {
        explicit Spies(const PlatformConfiguration &configuration)
        {
            for (const PipelineTileGroup &group : configuration.getPipelineTileGroups()) {
                // Picks the group by its displayed title, so this depends on the text being
                // untranslated. A platform without such a group ends up with no spies.
                if (group.title() != QLatin1String("Processing"))
                    continue;
                for (const auto &tile : group.tiles)
                    spies.push_back(std::make_unique<QSignalSpy>(tile.data(), &PipelineTile::stateChanged));
            }
        }
        // "<count>:<last value>" of each tile.
        std::string take()
        {
            std::string all;
            for (auto &spy : spies) {
                // A tile that sent nothing gives "0 ", one that sent two values ending in true
                // gives "2:on ". The trailing space is part of the result, which is why the
                // expected strings end in one.
                all += std::to_string(spy->size()) +
                    (spy->isEmpty()                ? ""
                         : spy->last()[0].toBool() ? ":on"
                                                   : ":off") +
                    " ";
                // Starts counting afresh, so each call reports only the signals since the previous
                // one.
                spy->clear();
            }
            return all;
        }
        // Held by pointer because a spy is a QObject and cannot be copied or moved within the
        // vector.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
    };
    // The change of VideoProperties from its committed state to the edited one.
    template<typename Edit> Archive::ObjectChangeSignal edit(Edit edit)
    {
        // Fetched before the edit, as the same lookup returns the new state once the transaction
        // is committed.
        const Archive::ConstObjectPtr before = Archive::getObject(videoPropertiesRef);
        Archive::EditTransaction transaction;
        // Inside this method the name edit means the parameter, the caller's function, and not the
        // method itself.
        edit(*Archive::editObject(videoPropertiesRef).as<VideoProperties>());
        transaction.commit();
        // The new state goes in first and the old one second. The configuration compares the two
        // to find out whether low latency has changed, so swapping them would reverse the result.
        return Archive::ObjectChangeSignal(project.id(), MISC_ARRAY_ID, videoPropertiesRef.objectId,
                                           Archive::getObject(videoPropertiesRef), before);
    }

    // Belongs to the derived fixture, so it goes away before the base's members, but after the
    // configurations, which are locals of the tests.
    object_test::ProjectTestDatabase project;
};

// Checks that the processing tiles go off while low latency is active and on again when it ends,
// and that they signal only when this state really changes.
TEST_F(LowLatencyTest, ProcessingTilesFollowLowLatency)
{
    const auto casko = make<CaskoPlatformConfiguration>();
    // Attached before the project is opened, so that the very first state change is counted.
    Spies tiles(*casko);
    ASSERT_EQ(tiles.spies.size(), 3u);
    casko->onProjectOpened(engine);
    // Each of the scaler, colour replace and colour correction tiles signals once, with false.
    EXPECT_EQ(tiles.take(), "1:off 1:off 1:off ") << "low latency enabled in the project";

    struct Step
    {
        const char *what;
        std::function<void(VideoProperties &)> edit;
        const char *tiles;
    };
    // The steps build on one another, as each edit changes what the previous one left. Low latency
    // counts as active when it is enabled or required. It starts enabled; the second step trades
    // enabled for required, so it stays active and nothing is sent; the third clears the last
    // reason and the tiles go on; the fourth enables it again and they go off.
    const Step steps[] = {
        {"another video property", [](VideoProperties &p) { p.frameDelay = 2; }, "0 0 0 "},
        {"enabled to required by the canvas: still active",
         [](VideoProperties &p) {
             // Both fields change in one edit, so there is no moment in between at which neither
             // is set; two separate edits would send an on and an off.
             p.lowLatencyEnabled = false;
             p.lowLatencyRequired = true;
         },
         "0 0 0 "},
        {"no longer required", [](VideoProperties &p) { p.lowLatencyRequired = false; }, "1:on 1:on 1:on "},
        {"switched on again", [](VideoProperties &p) { p.lowLatencyEnabled = true; }, "1:off 1:off 1:off "},
    };
    for (const Step &s : steps) {
        // The edit is applied to the project first, and the returned signal then carries both
        // states to the configuration.
        casko->onVideoPropertiesChange(edit(s.edit));
        EXPECT_EQ(tiles.take(), s.tiles) << s.what;
    }
    // Without the objects of the change the tiles are left alone.
    casko->onVideoPropertiesChange(Archive::ObjectChangeSignal());
    // A signal without objects says nothing about the old or new state, so the last state has to
    // remain.
    EXPECT_EQ(tiles.take(), "0 0 0 ");

    const auto dunlo = make<DunloPlatformConfiguration>();
    Spies scaler(*dunlo);
    // One spy, because the scaler is the only processing tile on this platform.
    ASSERT_EQ(scaler.spies.size(), 1u) << "only the scaler on the Dunlo";
    dunlo->onProjectOpened(engine);
    // The last step above left low latency enabled in the shared project, so the Dunlo's scaler
    // tile goes off on opening just as the Casko's tiles did.
    EXPECT_EQ(scaler.take(), "1:off ");
    // Enabled is cleared and required was cleared before, so no reason is left and the tile goes
    // on.
    dunlo->onVideoPropertiesChange(edit([](VideoProperties &p) { p.lowLatencyEnabled = false; }));
    EXPECT_EQ(scaler.take(), "1:on ");

    // The Ferro has no processing stage and no step.
    const auto ferro = make<FerroPlatformConfiguration>();
    // No group with the title "Processing" exists here, hence there is nothing to observe.
    EXPECT_TRUE(Spies(*ferro).spies.empty());
}

// Uses the plain fixture on purpose, since the low-latency one would put video properties into the
// project. Opening must then leave the processing tiles as they were.
TEST_F(ConfigurationTest, LowLatencyWithoutVideoPropertiesLeavesTheTiles)
{
    object_test::ProjectTestDatabase project; // no VideoProperties
    const auto casko = make<CaskoPlatformConfiguration>();
    const auto groups = casko->getPipelineTileGroups();
    // Group 1 is the processing group on the Casko and its first tile is the scaler, which stands
    // in for the others.
    QSignalSpy scaler(groups[1].tiles[0].data(), &PipelineTile::stateChanged);
    casko->onProjectOpened(engine);
    // No signal at all, not even one that repeats the current state.
    EXPECT_TRUE(scaler.isEmpty());
}
