/*
 * Lets a test drive a platform configuration and then compare one ordered list of strings with
 * what it expects. The create methods, apart from the one for e-mail settings, pass a name and the
 * text of their arguments to make, which logs the creation, builds the model as a child of the
 * configuration and registers it by name and by address. Steps told to the models later go through
 * RecordingSteps into the same log, so creations and steps form one sequence. A service has to be
 * labelled before the create call that takes it, because the text is built at that moment. The log
 * is held by reference throughout and must outlive the factory and its models.
 */
#pragma once
// A model factory for the configuration tests: every model it makes records each step it is told
// as "<role>.<step>" in one shared log, and every creation as "<role>(<arguments>)", the
// arguments named by the labels of the engine's services and the models made before. Property
// models keep their values and emit valueChanged; a video input model's property 0 is its
// checkable select action.

#include "platform_configurations/InertModelSteps.h"
#include "platform_configurations/PlatformConfiguration.h"

#include "models/DerivedChanges.h"
#include "vortan_widgets/AbstractCurveModel.h"

#include <QAction>
#include <QStandardItemModel>
#include <QString>

#include <map>
#include <string>
#include <vector>

namespace configuration_test {

using Log = std::vector<std::string>;

// Implements every step of models/ModelSteps.h by recording it.
class RecordingSteps : public InertModelSteps
{
public:
    // The name is the prefix of each entry this object writes. The log is kept as a reference, not
    // a copy, so that entries of different models interleave in the order in which the steps were
    // called.
    RecordingSteps(std::string name, Log &log) : m_name(std::move(name)), m_log(log) { }

    // The four projectOpened overloads write four different texts, so a test can tell which one
    // was called and not just that the project was opened. This one, without arguments, writes no
    // parentheses.
    void projectOpened() override { record("projectOpened"); }
    void projectOpened(const PlatformDefinition &) override { record("projectOpened(definition)"); }
    void projectOpened(bool inputLocked) override
    {
        // The flag is spelled out in words: a model named M told projectOpened(true) logs
        // "M.projectOpened(locked)", and with false "M.projectOpened(unlocked)".
        record(std::string("projectOpened(") + (inputLocked ? "locked" : "unlocked") + ")");
    }
    void projectOpened(bool variant, const PlatformDefinition &) override
    {
        // Only the flag varies in this text. The definition appears as a fixed word, so the log
        // shows that one was passed but not which: "projectOpened(no variant, definition)" for
        // false.
        record(std::string("projectOpened(") + (variant ? "variant" : "no variant") + ", definition)");
    }
    void projectClosed() override { record("projectClosed"); }
    void retranslate() override { record("retranslate"); }
    void refresh() override { record("refresh"); }
    void refreshSpectralPreview() override { record("refreshSpectralPreview"); }
    // Writes true or false, unlike the projectOpened overload with the same kind of flag, which
    // writes locked or unlocked. Expected strings in tests have to follow this difference.
    void setInputLocked(bool locked) override
    {
        record(std::string("setInputLocked(") + (locked ? "true" : "false") + ")");
    }
    // Both change sets are dropped, so the log proves that the step was called and when, not which
    // ids were in it.
    void selectionChanged(const IdChangeSet &, const IdChangeSet &) override { record("selectionChanged"); }
    void selectObjects(const std::vector<Archive::ObjectId> &objectIds) override
    {
        // Only the number of ids is logged, not the ids: a call with three of them gives
        // "selectObjects(3)", an empty vector gives "selectObjects(0)".
        record(std::string("selectObjects(") + std::to_string(objectIds.size()) + ")");
    }
    // From here down the change steps ignore their signal and log just their own name. A new step
    // needs an override of the same form, with the text equal to the method's name, or its calls
    // leave no trace in the log through this class.
    void stackingPropertiesChanged(const Archive::ObjectChangeSignal &) override
    {
        record("stackingPropertiesChanged");
    }
    void stackingMemberStateChanged(const Archive::ObjectChangeSignal &) override
    {
        record("stackingMemberStateChanged");
    }
    void activePresetChanged(const Archive::ObjectChangeSignal &) override { record("activePresetChanged"); }
    void cameraStateChanged(const Archive::ObjectChangeSignal &) override { record("cameraStateChanged"); }
    void canvasBackgroundChanged(const Archive::ObjectChangeSignal &) override { record("canvasBackgroundChanged"); }
    void canvasPropertiesChanged(const Archive::ObjectChangeSignal &) override { record("canvasPropertiesChanged"); }
    // Differs in name and argument type from configuredFixtureChangesChanged further down. The two
    // entries are separate, so a test can tell which of the two routes a model was served by.
    void configuredFixturesChanged(const Archive::ObjectChangeSignal &) override
    {
        record("configuredFixturesChanged");
    }
    void dorskConfigurationChanged(const Archive::ObjectChangeSignal &) override
    {
        record("dorskConfigurationChanged");
    }
    void failoverNetworkStateChanged(const Archive::ObjectChangeSignal &) override
    {
        record("failoverNetworkStateChanged");
    }
    void failoverPropertiesChanged(const Archive::ObjectChangeSignal &) override
    {
        record("failoverPropertiesChanged");
    }
    void fallbackFrameChanged(const Archive::ObjectChangeSignal &) override { record("fallbackFrameChanged"); }
    void fixtureErrorsChanged(const Archive::ObjectChangeSignal &) override { record("fixtureErrorsChanged"); }
    void ipControlProfileChanged(const Archive::ObjectChangeSignal &) override { record("ipControlProfileChanged"); }
    void liveControlProfileChanged(const Archive::ObjectChangeSignal &) override
    {
        record("liveControlProfileChanged");
    }
    void liveControlStateChanged(const Archive::ObjectChangeSignal &) override { record("liveControlStateChanged"); }
    void outputColorimetryStateChanged(const Archive::ObjectChangeSignal &) override
    {
        record("outputColorimetryStateChanged");
    }
    void panelNetworkStateChanged(const Archive::ObjectChangeSignal &) override { record("panelNetworkStateChanged"); }
    void panelOutputStateChanged(const Archive::ObjectChangeSignal &) override { record("panelOutputStateChanged"); }
    void panelProgressChanged(const Archive::ObjectChangeSignal &) override { record("panelProgressChanged"); }
    void projectPropertiesChanged(const Archive::ObjectChangeSignal &) override { record("projectPropertiesChanged"); }
    void spectrelStateChanged(const Archive::ObjectChangeSignal &) override { record("spectrelStateChanged"); }
    void stackingCommunicationStateChanged(const Archive::ObjectChangeSignal &) override
    {
        record("stackingCommunicationStateChanged");
    }
    void testPatternPropertiesChanged(const Archive::ObjectChangeSignal &) override
    {
        record("testPatternPropertiesChanged");
    }
    void videoModeStateChanged(const Archive::ObjectChangeSignal &) override { record("videoModeStateChanged"); }
    void videoPipelineStateChanged(const Archive::ObjectChangeSignal &) override
    {
        record("videoPipelineStateChanged");
    }
    void videoPropertiesChanged(const Archive::ObjectChangeSignal &) override { record("videoPropertiesChanged"); }
    void videoTimingStateChanged(const Archive::ObjectChangeSignal &) override { record("videoTimingStateChanged"); }
    // The steps from here on mostly take array signals instead of object signals. The log text
    // doesn't show the kind of signal, only the step's name.
    void colourLutDataChanged(const Archive::ArrayChangeSignal &) override { record("colourLutDataChanged"); }
    void fixturesChanged(const Archive::ArrayChangeSignal &) override { record("fixturesChanged"); }
    void fixtureTemplatesChanged(const Archive::ArrayChangeSignal &) override { record("fixtureTemplatesChanged"); }
    void fixtureTemplateStatesChanged(const Archive::ArrayChangeSignal &) override
    {
        record("fixtureTemplateStatesChanged");
    }
    // Takes an object signal although the steps around it take array signals. The parameter type
    // has to match the declaration in the base, and override makes the build fail if it doesn't.
    void frameImagesChanged(const Archive::ObjectChangeSignal &) override { record("frameImagesChanged"); }
    void framesChanged(const Archive::ArrayChangeSignal &) override { record("framesChanged"); }
    void groupsChanged(const Archive::ArrayChangeSignal &) override { record("groupsChanged"); }
    void layersChanged(const Archive::ArrayChangeSignal &) override { record("layersChanged"); }
    void outputColorimetriesChanged(const Archive::ArrayChangeSignal &) override
    {
        record("outputColorimetriesChanged");
    }
    void presetsChanged(const Archive::ArrayChangeSignal &) override { record("presetsChanged"); }
    void spectralPreviewPanelsChanged(const Archive::ArrayChangeSignal &) override
    {
        record("spectralPreviewPanelsChanged");
    }
    void videoInputsChanged(const Archive::ArrayChangeSignal &) override { record("videoInputsChanged"); }
    // Takes a set of panel changes instead of a raw archive signal. Its contents are ignored like
    // those of the signals.
    void panelsChanged(const PanelChanges &) override { record("panelsChanged"); }
    void configuredFixtureChangesChanged(const ConfiguredFixtureChanges &) override
    {
        record("configuredFixtureChangesChanged");
    }

    const std::string &name() const { return m_name; }

protected:
    // The single place where a step becomes a log entry, as name, dot, step. Because the text is
    // appended at once, the position in the log is the order of the calls across all models that
    // share it.
    void record(const std::string &step) { m_log.push_back(m_name + "." + step); }

private:
    std::string m_name;
    // Not owned. Each append goes to the log the test passed in, so that object has to stay alive
    // as long as steps can still arrive.
    Log &m_log;
};

// A model of no values with the curve model's interface.
class EmptyCurveModel : public AbstractCurveModel
{
public:
    using AbstractCurveModel::AbstractCurveModel;

    // A count of 0 means that no index is valid, so a caller that loops up to the count never asks
    // for a curve. The methods below ignore their index and return default values, just to
    // complete the interface.
    unsigned curveCount() const override { return 0; }
    CubicSplineCurve curve(unsigned) const override { return CubicSplineCurve(); }
    QColor curveColour(unsigned) const override { return QColor(); }
    Qt::PenStyle curvePenStyle(unsigned) const override { return Qt::SolidLine; }
};

// QtBase is the Qt class the model's class derives from beside its role.
template<class Role, class QtBase = QObject> class RecordingItem : public QtBase, public Role, public RecordingSteps
{
public:
    using RoleType = Role;

    // The parent goes to the Qt base, which makes the model a child of the configuration and lets
    // Qt delete it with its parent. The role is default constructed, so a role used here needs a
    // constructor without arguments and must not bring a second QObject base, or the conversion to
    // QObject in make becomes ambiguous.
    RecordingItem(std::string name, Log &log, QObject *parent)
        : QtBase(parent), RecordingSteps(std::move(name), log) { }
};

// A real rectangle constrainer whose steps are recorded in its place.
template<class Role> class RecordingConstrainer : public Role, public RecordingSteps
{
public:
    using RoleType = Role;

    // The base is built with unknown dimensions, whatever size the create method was given. That
    // size is only seen in the log entry of the creation, so the constrainer's own behaviour must
    // not be read as if it knew the canvas.
    RecordingConstrainer(std::string name, Log &log, QObject *parent)
        : Role(UnknownCanvasDimension, UnknownCanvasDimension, parent), RecordingSteps(std::move(name), log)
    { }

    // The qualified call picks the recording version and leaves out the role's own handling.
    // Without the qualifier the method would call itself without end.
    void projectOpened() override { RecordingSteps::projectOpened(); }
    void canvasPropertiesChanged(const Archive::ObjectChangeSignal &change) override
    {
        RecordingSteps::canvasPropertiesChanged(change);
    }
};
// A specialization is needed because this constrainer is constructed from a state instead of two
// dimensions, and because its steps differ: its projectOpened takes the definition, and it also
// follows the active preset.
template<>
class RecordingConstrainer<ActiveAreaRectConstrainer> : public ActiveAreaRectConstrainer, public RecordingSteps
{
public:
    using RoleType = ActiveAreaRectConstrainer;

    // Starts from a default state. The state given to the create method is only described in the
    // log and doesn't reach the constrainer.
    RecordingConstrainer(std::string name, Log &log, QObject *parent)
        : ActiveAreaRectConstrainer(ActiveAreaConstrainerState(), parent), RecordingSteps(std::move(name), log)
    { }

    void projectOpened(const PlatformDefinition &definition) override { RecordingSteps::projectOpened(definition); }
    void canvasPropertiesChanged(const Archive::ObjectChangeSignal &change) override
    {
        RecordingSteps::canvasPropertiesChanged(change);
    }
    // This step has no counterpart in the general template above. It is passed on in the same way,
    // so the log gets "ActiveAreaRectConstrainer.activePresetChanged" and the base does no work.
    void activePresetChanged(const Archive::ObjectChangeSignal &change) override
    {
        RecordingSteps::activePresetChanged(change);
    }
};

// A property model backed by a plain map. It knows no list of valid properties: any number can be
// written and read back. Reads and writes of values leave no log entry, only steps do, so a test
// checks values through value() or valueChanged. RoleType is what make uses to find the address
// under which other models refer to this one.
template<class Role> class RecordingProperty : public Role, public RecordingSteps
{
public:
    using RoleType = Role;

    RecordingProperty(std::string name, Log &log, QObject *parent) : Role(parent), RecordingSteps(std::move(name), log)
    { }

    QVariant value(int property) const override
    {
        // Looks up with find and not with the index operator, since the method is const and a read
        // must not create an entry. A property that was never set gives an invalid QVariant, which
        // a test can tell from a stored zero or false.
        const auto found = m_values.find(property);
        return found == m_values.end() ? QVariant() : found->second;
    }
    bool setValue(int property, const QVariant &value) override
    {
        // The value is stored before the signal is emitted, so a directly connected slot that
        // reads value() already sees the new one. An equal value is emitted as well, so a listener
        // that writes back has to stop the exchange itself.
        m_values[property] = value;
        // The this-> is required because valueChanged comes from a base that depends on the
        // template parameter, where plain name lookup doesn't search.
        emit this->valueChanged(property, value);
        return true;
    }
    AbstractPropertyModel::Flags flags(int) const override
    {
        // The same answer for every property number, including those without a value, so no
        // property is hidden or disabled by the model.
        return AbstractPropertyModel::Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);
    }
    // The steps that a model base implements itself (the proxy bases) are recorded too.
    void retranslate() override { RecordingSteps::retranslate(); }
    void refresh() override { RecordingSteps::refresh(); }
    QAction *action(int property) override
    {
        // Two conditions have to hold: the model was marked selectable, which prepare does for
        // video input property models, and the select property is asked for. Every other
        // combination gives null.
        if (!selectable || property != PropertyNumber::SelectAction)
            return nullptr;
        // Made on the first request and then reused, so repeated calls return the same action and
        // its checked state and connections persist. The model is its parent and deletes it. The
        // object name lets it be found by name among the model's children.
        if (!m_select) {
            m_select = new QAction(QStringLiteral("Select"), this);
            m_select->setObjectName(QStringLiteral("selectVideoInputAction"));
            m_select->setCheckable(true);
        }
        return m_select;
    }

    // Off by default. The factory sets it before the model is returned, so the configuration never
    // sees a video input property model without its action.
    bool selectable = false;

private:
    std::map<int, QVariant> m_values;
    // Null until action() is first asked for the select property.
    QAction *m_select = nullptr;
};

// To use it, construct it on a log, label the services, set expansionCard if the test needs it,
// and only then let a configuration call the create methods. Argument texts follow the order of
// the parameters after the configuration. A model can be an argument of a later one because make
// labels it on creation.
class RecordingModelFactory : public PlatformModelFactory
{
public:
    // The same log is handed on to each model that make builds, so it has to outlive them as well
    // as the factory.
    explicit RecordingModelFactory(Log &log) : m_log(log) { }

    // The name a pointer argument is logged with.
    void label(const void *pointer, const std::string &name) { m_labels[pointer] = name; }
    // The created model of that name (the last one), null when none was made.
    QObject *model(const std::string &name) const
    {
        // The pointers are not owned and are not cleared when a model is deleted, so a result is
        // valid only as long as the configuration that is the model's parent exists.
        const auto found = m_models.find(name);
        return found == m_models.end() ? nullptr : found->second;
    }
    // Property 77 of the Casko status model.
    bool expansionCard = false;

    ViewportRectConstrainer *createViewportRectConstrainer(PlatformConfiguration &configuration, int canvasWidth,
                                                           int canvasHeight) override
    {
        // The size is logged as two numbers: a canvas of 1920 by 1080 gives
        // "ViewportRectConstrainer(1920, 1080)". The template argument selects the recording
        // class, and its pointer converts to the role's type on return.
        return make<RecordingConstrainer<ViewportRectConstrainer>>(
            std::string("ViewportRectConstrainer"), std::to_string(canvasWidth) + ", " + std::to_string(canvasHeight),
            configuration);
    }
    ActiveAreaRectConstrainer *createActiveAreaRectConstrainer(PlatformConfiguration &configuration,
                                                               const ActiveAreaConstrainerState &state) override
    {
        // The state is reduced to a short phrase, so the entry reads
        // "ActiveAreaRectConstrainer(initial state)" when the configuration passes a default
        // state.
        return make<RecordingConstrainer<ActiveAreaRectConstrainer>>(std::string("ActiveAreaRectConstrainer"),
                                                                     stateText(state), configuration);
    }
    MaskRectConstrainer *createMaskRectConstrainer(PlatformConfiguration &configuration, int canvasWidth,
                                                   int canvasHeight) override
    {
        return make<RecordingConstrainer<MaskRectConstrainer>>(
            std::string("MaskRectConstrainer"), std::to_string(canvasWidth) + ", " + std::to_string(canvasHeight),
            configuration);
    }
    GenlockFrameRateModel *createGenlockFrameRateModel(PlatformConfiguration &configuration) override
    {
        // With no arguments besides the configuration the text is empty and the entry reads
        // "GenlockFrameRateModel()". The parentheses remain, which sets a creation apart from a
        // step.
        return make<RecordingItem<GenlockFrameRateModel>>(std::string("GenlockFrameRateModel"), "", configuration);
    }
    GenlockFrameRateProxyModel *createGenlockFrameRateProxyModel(PlatformConfiguration &configuration,
                                                                 GenlockFrameRateModel *source) override
    {
        // The source was labelled with its name when it was made, so the entry reads
        // "GenlockFrameRateProxyModel(GenlockFrameRateModel)". A source that neither this factory
        // made nor the test labelled would show as "?".
        return make<RecordingItem<GenlockFrameRateProxyModel>>(std::string("GenlockFrameRateProxyModel"),
                                                               labelOf(source), configuration);
    }
    LayerModelRole *createLayerPropertyModel(PlatformConfiguration &configuration, StateMachine *stateMachine) override
    {
        return make<RecordingProperty<LayerModelRole>>(std::string("LayerPropertyModel"), labelOf(stateMachine),
                                                       configuration);
    }
    LiveControlProfileModel *createLiveControlProfileModel(PlatformConfiguration &configuration) override
    {
        return make<RecordingItem<LiveControlProfileModel>>(std::string("LiveControlProfileModel"), "", configuration);
    }
    NetworkTopologyScene *createNetworkTopologyScene(PlatformConfiguration &configuration, PanelTopology *topology,
                                                     RedundancyErrorMonitor *errorMonitor) override
    {
        // Each argument is resolved by itself, so a missing monitor with a topology labelled
        // "topology" gives "NetworkTopologyScene(topology, null)".
        return make<RecordingItem<NetworkTopologyScene>>(
            std::string("NetworkTopologyScene"), labelOf(topology) + ", " + labelOf(errorMonitor), configuration);
    }
    FixtureTemplateModel *createFixtureTemplateModel(PlatformConfiguration &configuration) override
    {
        return make<RecordingItem<FixtureTemplateModel>>(std::string("FixtureTemplateModel"), "", configuration);
    }
    FixtureErrorModel *createFixtureErrorModel(PlatformConfiguration &configuration) override
    {
        return make<RecordingItem<FixtureErrorModel>>(std::string("FixtureErrorModel"), "", configuration);
    }
    PanelModel *createPanelModel(PlatformConfiguration &configuration, PanelTopology *topology) override
    {
        return make<RecordingItem<PanelModel>>(std::string("PanelModel"), labelOf(topology), configuration);
    }
    PanelFilterModel *createPanelFilterModel(PlatformConfiguration &configuration, PanelModel *source) override
    {
        // Second link of a chain: the filter names the panel model, and the selection model below
        // names the filter. The log thus shows both the order of creation and which model was
        // connected to which.
        return make<RecordingItem<PanelFilterModel>>(std::string("PanelFilterModel"), labelOf(source), configuration);
    }
    PanelSelectionModel *createPanelSelectionModel(PlatformConfiguration &configuration,
                                                   PanelFilterModel *filter) override
    {
        return make<RecordingItem<PanelSelectionModel>>(std::string("PanelSelectionModel"), labelOf(filter),
                                                        configuration);
    }
    PanelErrorModel *createPanelErrorModel(PlatformConfiguration &configuration) override
    {
        return make<RecordingItem<PanelErrorModel>>(std::string("PanelErrorModel"), "", configuration);
    }
    CombinedPanelErrorModel *createCombinedPanelErrorModel(PlatformConfiguration &configuration) override
    {
        return make<RecordingItem<CombinedPanelErrorModel>>(std::string("CombinedPanelErrorModel"), "", configuration);
    }
    ParameterModel *createParameterModel(PlatformConfiguration &configuration) override
    {
        return make<RecordingItem<ParameterModel>>(std::string("ParameterModel"), "", configuration);
    }
    TestPatternModel *createTestPatternModel(PlatformConfiguration &configuration, const PlatformDefinition &) override
    {
        // The Qt base is a standard item model, so the object can serve as an item model that
        // starts without rows or columns. The definition is logged as a fixed word.
        return make<RecordingItem<TestPatternModel, QStandardItemModel>>(std::string("TestPatternModel"), "definition",
                                                                         configuration);
    }
    FrameStoreModel *createFrameStoreModel(PlatformConfiguration &configuration) override
    {
        return make<RecordingItem<FrameStoreModel, QStandardItemModel>>(std::string("FrameStoreModel"), "",
                                                                        configuration);
    }
    FrameModelRole *createFramePropertyModel(PlatformConfiguration &configuration) override
    {
        // Built as a plain item although its name says property model: it stores no values and
        // only records steps, unlike the models made from RecordingProperty.
        return make<RecordingItem<FrameModelRole>>(std::string("FramePropertyModel"), "", configuration);
    }
    FrameUserNumberModel *createFrameUserNumberModel(PlatformConfiguration &configuration) override
    {
        return make<RecordingItem<FrameUserNumberModel>>(std::string("FrameUserNumberModel"), "", configuration);
    }
    VideoInputModel *createVideoInputModel(PlatformConfiguration &configuration) override
    {
        return make<RecordingItem<VideoInputModel>>(std::string("VideoInputModel"), "", configuration);
    }
    VideoInputProxyModel *createVideoInputProxyModel(PlatformConfiguration &configuration,
                                                     VideoInputModel *source) override
    {
        return make<RecordingItem<VideoInputProxyModel>>(std::string("VideoInputProxyModel"), labelOf(source),
                                                         configuration);
    }
    VideoInputSelectionModel *createVideoInputSelectionModel(PlatformConfiguration &configuration,
                                                             VideoInputProxyModel *proxy) override
    {
        return make<RecordingItem<VideoInputSelectionModel>>(std::string("VideoInputSelectionModel"), labelOf(proxy),
                                                             configuration);
    }
    CanvasModelRole *createCanvasPropertyModel(PlatformConfiguration &configuration,
                                               PresetEditor *presetEditor) override
    {
        return make<RecordingProperty<CanvasModelRole>>(std::string("CanvasPropertyModel"), labelOf(presetEditor),
                                                        configuration);
    }
    FixtureModelRole *createFixturePropertyModel(PlatformConfiguration &configuration, FixtureLibrary *library) override
    {
        return make<RecordingProperty<FixtureModelRole>>(std::string("FixturePropertyModel"), labelOf(library),
                                                         configuration);
    }
    InputColourSpaceModelRole *createInputColourSpacePropertyModel(PlatformConfiguration &configuration,
                                                                   const PlatformDefinition &) override
    {
        return make<RecordingProperty<InputColourSpaceModelRole>>(std::string("InputColourSpacePropertyModel"),
                                                                  "definition", configuration);
    }
    OutputColourSpaceModelRole *createOutputColourSpacePropertyModel(PlatformConfiguration &configuration) override
    {
        return make<RecordingProperty<OutputColourSpaceModelRole>>(std::string("OutputColourSpacePropertyModel"), "",
                                                                   configuration);
    }
    InputColourSpaceTargetsLayerRole *
    createInputColourSpaceTargetsLayerModel(PlatformConfiguration &configuration) override
    {
        // The target layers and the gamut triangles layer are plain items as well. They hold no
        // drawing data, only their recorded steps.
        return make<RecordingItem<InputColourSpaceTargetsLayerRole>>(std::string("InputColourSpaceTargetsLayerModel"),
                                                                     "", configuration);
    }
    OutputColourSpaceTargetsLayerRole *
    createOutputColourSpaceTargetsLayerModel(PlatformConfiguration &configuration) override
    {
        return make<RecordingItem<OutputColourSpaceTargetsLayerRole>>(std::string("OutputColourSpaceTargetsLayerModel"),
                                                                      "", configuration);
    }
    SpectrelGamutTrianglesLayerRole *
    createSpectrelGamutTrianglesLayerModel(PlatformConfiguration &configuration) override
    {
        return make<RecordingItem<SpectrelGamutTrianglesLayerRole>>(std::string("SpectrelGamutTrianglesLayerModel"), "",
                                                                    configuration);
    }
    GroupModelRole *createGroupPropertyModel(PlatformConfiguration &configuration, PresetEditor *presetEditor) override
    {
        return make<RecordingProperty<GroupModelRole>>(std::string("GroupPropertyModel"), labelOf(presetEditor),
                                                       configuration);
    }
    GroupProxyModelRole *createGroupProxyPropertyModel(PlatformConfiguration &configuration,
                                                       GroupModelRole *model) override
    {
        // The proxy has its own value map and doesn't read from its source. A value set on
        // GroupPropertyModel is not visible through GroupProxyPropertyModel; a test that needs it
        // in both has to set both.
        return make<RecordingProperty<GroupProxyModelRole>>(std::string("GroupProxyPropertyModel"), labelOf(model),
                                                            configuration);
    }
    OverridesModelRole *createOverridesPropertyModel(PlatformConfiguration &configuration,
                                                     PresetEditor *presetEditor) override
    {
        return make<RecordingProperty<OverridesModelRole>>(std::string("OverridesPropertyModel"), labelOf(presetEditor),
                                                           configuration);
    }
    ColourModelRole *createColourOverridePropertyModel(PlatformConfiguration &configuration, PresetEditor *presetEditor,
                                                       Calvio::SupportTracker *calvio) override
    {
        // The same role type serves the system colour model further down. Only the name differs,
        // and it keeps the two apart in the log and in model().
        return make<RecordingProperty<ColourModelRole>>(std::string("ColourOverridePropertyModel"),
                                                        labelOf(presetEditor) + ", " + labelOf(calvio), configuration);
    }
    ColourProxyModelRole *createColourOverrideProxyPropertyModel(PlatformConfiguration &configuration,
                                                                 ColourModelRole *model,
                                                                 OverridesModelRole *overrides) override
    {
        // Takes the overrides model as a second argument, while the system colour proxy, which
        // shares this role type, takes only its source.
        return make<RecordingProperty<ColourProxyModelRole>>(std::string("ColourOverrideProxyPropertyModel"),
                                                             labelOf(model) + ", " + labelOf(overrides), configuration);
    }
    PanelModelRole *createPanelPropertyModel(PlatformConfiguration &configuration, PanelTopology *topology) override
    {
        return make<RecordingProperty<PanelModelRole>>(std::string("PanelPropertyModel"), labelOf(topology),
                                                       configuration);
    }
    PresetModelRole *createPresetPropertyModel(PlatformConfiguration &configuration) override
    {
        return make<RecordingProperty<PresetModelRole>>(std::string("PresetPropertyModel"), "", configuration);
    }
    // The configuration only holds the e-mail settings model (the settings page reads it), so the
    // call is logged and no model made: the tests' settings are tokens.
    EmailSettingsModel *createEmailSettingsModel(PlatformConfiguration &, NotificationsSettings *settings) override
    {
        // The entry is written by hand in the same form that make uses. Nothing is registered, so
        // model("EmailSettingsModel") gives null too, and the caller has to accept a null result.
        m_log.push_back("EmailSettingsModel(" + labelOf(settings) + ")");
        return nullptr;
    }
    ProcessorStatusPropertyModel *
    createProcessorStatusPropertyModel(PlatformConfiguration &configuration,
                                       const std::shared_ptr<SharedClientInfo> &clientInfo,
                                       ProcessorStatusVariant variant) override
    {
        // The client info is looked up by the raw pointer inside the shared pointer, so it is this
        // address that the test must label. No share of the ownership is kept here.
        return make<RecordingProperty<ProcessorStatusPropertyModel>>(
            std::string("ProcessorStatusPropertyModel"), labelOf(clientInfo.get()) + ", " + variantText(variant),
            configuration);
    }
    VideoInputModelRole *createVideoInputPropertyModel(PlatformConfiguration &configuration, const VideoInputKey &key,
                                                       PresetEditor *presetEditor) override
    {
        // The key is part of the name as well as an argument, since there can be one such model
        // per input. Kind 1 and index 0 give "VideoInputPropertyModel{1,0}({1,0}, editor)" for an
        // editor labelled "editor". Without the key in the name, a second input would replace the
        // first in m_models.
        return make<RecordingProperty<VideoInputModelRole>>(std::string("VideoInputPropertyModel") + keyText(key),
                                                            keyText(key) + ", " + labelOf(presetEditor), configuration);
    }
    VideoInputProxyModelRole *createVideoInputProxyPropertyModel(PlatformConfiguration &configuration,
                                                                 VideoInputModelRole *model) override
    {
        // The proxy gets no key of its own, so the key is cut out of its source's label:
        // "VideoInputPropertyModel{1,0}" leads to "VideoInputProxyPropertyModel{1,0}". For a label
        // without a brace, such as "null" or "?", the cut starts at the end and adds nothing,
        // where substr with npos would throw.
        return make<RecordingProperty<VideoInputProxyModelRole>>(
            "VideoInputProxyPropertyModel" + keyPart(labelOf(model)), labelOf(model), configuration);
    }
    ScalerModelRole *createScalerPropertyModel(PlatformConfiguration &configuration,
                                               PresetEditor *presetEditor) override
    {
        return make<RecordingProperty<ScalerModelRole>>(std::string("ScalerPropertyModel"), labelOf(presetEditor),
                                                        configuration);
    }
    ScalerProxyModelRole *createScalerProxyPropertyModel(PlatformConfiguration &configuration,
                                                         ScalerModelRole *model) override
    {
        return make<RecordingProperty<ScalerProxyModelRole>>(std::string("ScalerProxyPropertyModel"), labelOf(model),
                                                             configuration);
    }
    ColourReplaceModelRole *createColourReplacePropertyModel(PlatformConfiguration &configuration,
                                                             PresetEditor *presetEditor) override
    {
        return make<RecordingProperty<ColourReplaceModelRole>>(std::string("ColourReplacePropertyModel"),
                                                               labelOf(presetEditor), configuration);
    }
    ColourCorrectionModelRole *createColourCorrectionPropertyModel(PlatformConfiguration &configuration,
                                                                   PresetEditor *presetEditor) override
    {
        return make<RecordingProperty<ColourCorrectionModelRole>>(std::string("ColourCorrectionPropertyModel"),
                                                                  labelOf(presetEditor), configuration);
    }
    ColourCurveModelRole *createColourCurveModel(PlatformConfiguration &configuration) override
    {
        // The empty curve model takes the place of the plain QObject base, so the object answers
        // the curve interface with zero curves. Its inherited constructors are what allow it to be
        // built from the parent.
        return make<RecordingItem<ColourCurveModelRole, EmptyCurveModel>>(std::string("ColourCurveModel"), "",
                                                                          configuration);
    }
    ColourCurvesModelRole *createColourCurvesPropertyModel(PlatformConfiguration &configuration) override
    {
        return make<RecordingProperty<ColourCurvesModelRole>>(std::string("ColourCurvesPropertyModel"), "",
                                                              configuration);
    }
    ColourLutModelRole *createColourLutPropertyModel(PlatformConfiguration &configuration,
                                                     PresetEditor *presetEditor) override
    {
        return make<RecordingProperty<ColourLutModelRole>>(std::string("ColourLutPropertyModel"), labelOf(presetEditor),
                                                           configuration);
    }
    TestPatternModelRole *createTestPatternPropertyModel(PlatformConfiguration &configuration) override
    {
        return make<RecordingProperty<TestPatternModelRole>>(std::string("TestPatternPropertyModel"), "",
                                                             configuration);
    }
    FallbackFrameModelRole *createFallbackFramePropertyModel(PlatformConfiguration &configuration) override
    {
        return make<RecordingProperty<FallbackFrameModelRole>>(std::string("FallbackFramePropertyModel"), "",
                                                               configuration);
    }
    FreezeModelRole *createFreezePropertyModel(PlatformConfiguration &configuration) override
    {
        return make<RecordingProperty<FreezeModelRole>>(std::string("FreezePropertyModel"), "", configuration);
    }
    BlackoutModelRole *createBlackoutPropertyModel(PlatformConfiguration &configuration,
                                                   const PlatformDefinition &) override
    {
        // The definition is again only a word in the log, so two different definitions give the
        // same entry.
        return make<RecordingProperty<BlackoutModelRole>>(std::string("BlackoutPropertyModel"), "definition",
                                                          configuration);
    }
    ColourModelRole *createSystemColourPropertyModel(PlatformConfiguration &configuration, PresetEditor *presetEditor,
                                                     Calvio::SupportTracker *calvio) override
    {
        return make<RecordingProperty<ColourModelRole>>(std::string("SystemColourPropertyModel"),
                                                        labelOf(presetEditor) + ", " + labelOf(calvio), configuration);
    }
    ColourProxyModelRole *createSystemColourProxyPropertyModel(PlatformConfiguration &configuration,
                                                               ColourModelRole *model) override
    {
        return make<RecordingProperty<ColourProxyModelRole>>(std::string("SystemColourProxyPropertyModel"),
                                                             labelOf(model), configuration);
    }
    OutputModelRole *createOutputPropertyModel(PlatformConfiguration &configuration,
                                               NetworkLoadCalculator *loadCalculator,
                                               RedundancyErrorMonitor *errorMonitor) override
    {
        // The load calculator comes first and the error monitor second, as in the parameter list.
        // Swapping them in the call would show as swapped labels in the log.
        return make<RecordingProperty<OutputModelRole>>(
            std::string("OutputPropertyModel"), labelOf(loadCalculator) + ", " + labelOf(errorMonitor), configuration);
    }
    LiveControlModelRole *createLiveControlProfilePropertyModel(PlatformConfiguration &configuration) override
    {
        return make<RecordingProperty<LiveControlModelRole>>(std::string("LiveControlProfilePropertyModel"), "",
                                                             configuration);
    }
    HiddenMarkerGlobalModelRole *createHiddenMarkerGlobalPropertyModel(PlatformConfiguration &configuration) override
    {
        return make<RecordingProperty<HiddenMarkerGlobalModelRole>>(std::string("HiddenMarkerGlobalPropertyModel"), "",
                                                                    configuration);
    }
    HiddenMarkerOverrideModelRole *
    createHiddenMarkerOverridePropertyModel(PlatformConfiguration &configuration) override
    {
        // The global and the override hidden marker models take no services, so their names alone
        // tell their entries apart.
        return make<RecordingProperty<HiddenMarkerOverrideModelRole>>(std::string("HiddenMarkerOverridePropertyModel"),
                                                                      "", configuration);
    }
    FailoverModelRole *createFailoverPropertyModel(PlatformConfiguration &configuration, PresetEditor *presetEditor,
                                                   ProcessorRedundancyManager *redundancyManager) override
    {
        return make<RecordingProperty<FailoverModelRole>>(std::string("FailoverPropertyModel"),
                                                          labelOf(presetEditor) + ", " + labelOf(redundancyManager),
                                                          configuration);
    }

private:
    // Shared path of the create methods that build a model. Model needs a constructor from name,
    // log and parent, a RoleType, and a single QObject base. A second model with the same name
    // takes over the entry in m_models, while the first keeps its label and goes on recording
    // under that name.
    template<class Model> Model *make(const std::string &name, const std::string &arguments, QObject &parent)
    {
        // Logged before the object exists, so anything recorded during its construction or
        // preparation comes after the entry of its creation.
        m_log.push_back(name + "(" + arguments + ")");
        auto *model = new Model(name, m_log, &parent);
        // Done before the model is returned, so values set here are in place at the caller's first
        // read and their valueChanged signals go out before the caller can connect.
        prepare(model);
        m_models[name] = model;
        // Two addresses are labelled because a class with several bases has them at different
        // offsets. This one is the address of the whole object.
        m_labels[static_cast<const void *>(model)] = name;
        // The address of the role part, which is the one a later create method receives and passes
        // to labelOf. With RecordingItem the Qt base comes first, so the role lies at another
        // address and would be logged as "?" without this label.
        label(static_cast<const void *>(static_cast<typename Model::RoleType *>(model)), name);
        return model;
    }
    // Default for models that need no preparation. For the two types below, overload resolution
    // prefers the plain functions over this template, so a further special case only needs another
    // overload.
    template<class Model> void prepare(Model *) { }
    void prepare(RecordingProperty<VideoInputModelRole> *model) { model->selectable = true; }
    void prepare(RecordingProperty<ProcessorStatusPropertyModel> *model)
    {
        // Copies the flag once, at creation, and for each variant of the status model. Changing
        // expansionCard afterwards has no effect on a model already made; a test then has to call
        // setValue on the model.
        model->setValue(PropertyNumber::EthernetExpansionCard, expansionCard);
    }

    // Turns a pointer argument into its log text. The comparison is by address alone, so a service
    // with several bases must be labelled through the same pointer type that the create method
    // receives.
    std::string labelOf(const void *pointer) const
    {
        if (!pointer)
            return "null";
        // Uses find so that an unknown pointer isn't added to the map. It gives "?" and stays
        // distinct from "null", which means that no object was passed at all.
        const auto found = m_labels.find(pointer);
        return found == m_labels.end() ? "?" : found->second;
    }
    // The "{kind,index}" of a video input model's name.
    static std::string keyPart(const std::string &name) { return name.substr(std::min(name.find('{'), name.size())); }
    // Written as numbers and without a space, so kind 0 and index 2 give "{0,2}". The opening
    // brace is what keyPart searches for, so changing the format here changes the names of the
    // proxies too.
    static std::string keyText(const VideoInputKey &key)
    {
        return "{" + std::to_string(key.kind) + "," + std::to_string(key.index) + "}";
    }
    static std::string stateText(const ActiveAreaConstrainerState &state)
    {
        // Compares with a default constructed state. Any difference at all gives "another state",
        // so the log doesn't tell two changed states apart.
        return state == ActiveAreaConstrainerState() ? "initial state" : "another state";
    }
    static std::string variantText(ProcessorStatusVariant variant)
    {
        switch (variant) {
        case ProcessorStatusVariant::Nerin:
            return "Nerin";
        case ProcessorStatusVariant::Casko:
            return "Casko";
        case ProcessorStatusVariant::Selvin:
            return "Selvin";
        }
        // Reached only by a value that matches none of the cases. The text is the same as for an
        // unlabelled pointer.
        return "?";
    }

    Log &m_log;
    // Labels by address, filled by the test for services and by make for models. Entries are never
    // removed; a new object at a reused address gets the right text because labelling overwrites
    // the old entry.
    std::map<const void *, std::string> m_labels;
    // The latest model for each name, stored as QObject because the roles have no other common
    // type here. The configuration is the parent of the models, so this map deletes nothing.
    std::map<std::string, QObject *> m_models;
};

} // namespace configuration_test
