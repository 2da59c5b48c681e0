#pragma once
// The model factory of the unit's program, the one ManagementApp::selectPlatform uses: every
// model, proxy, scene and constrainer of a platform configuration is made as a child of the
// configuration. Until the interface's own model classes are built, each is an inert
// implementation of its role: it takes every step and change and shows nothing; property models
// keep the values they are given. The e-mail settings model, the processor status model, the
// live-control model, the live-control profile table, the panel table with its filter and
// selection, the parameter table, the fixture template list, the fixture, panel and combined
// panel error tables, the frame store, the frame property and frame user-number models, the
// blackout, freeze and fallback-frame models, the genlock frame rates with their proxy, the video
// inputs with their proxy and selection, the canvas settings, the video input property models with
// their proxies, the overrides model, the global and the selection's colour models with their
// proxies, the output and test pattern models, the group (with its proxy), layer, panel and
// preset models, the input and output colour-space models with the chart layers of their targets and of
// the gamut triangles, the colour replace, colour correction, colour curves, colour curve and 3D
// LUT models, the failover model and the three rectangle constrainers are the real ones; the layer
// model comes with its layers panel. Never returns null. Main thread.

#include "platform_configurations/InertModelSteps.h"
#include "platform_configurations/PlatformConfiguration.h"

#include "models/CombinedPanelErrorModel.h"
#include "models/DerivedChanges.h"
#include "models/EmailSettingsModel.h"
#include "models/FixtureErrorModel.h"
#include "models/FixtureTemplateModel.h"
#include "models/FrameUserNumberModel.h"
#include "models/GenlockFrameRateModels.h"
#include "models/LiveControlProfileModel.h"
#include "models/PanelErrorModel.h"
#include "models/PanelFilterModel.h"
#include "models/PanelModel.h"
#include "models/PanelSelectionModel.h"
#include "models/ParameterModel.h"
#include "models/TestPatternModel.h"
#include "models/VideoInputModels.h"
#include "property_models/BlackoutPropertyModel.h"
#include "property_models/CanvasPropertyModel.h"
#include "property_models/FallbackFramePropertyModel.h"
#include "property_models/FramePropertyModel.h"
#include "property_models/FreezePropertyModel.h"
#include "property_models/HiddenMarkerGlobalPropertyModel.h"
#include "property_models/HiddenMarkerOverridePropertyModel.h"
#include "property_models/LiveControlProfilePropertyModel.h"

#include <QPointer>
#include <QStandardItemModel>

#include <map>

// QtBase is the Qt class the model's class derives from beside its role.
template<class Role, class QtBase = QObject> class InertItem : public QtBase, public Role, public InertModelSteps
{
public:
    explicit InertItem(QObject *parent) : QtBase(parent) { }
};

template<class Role> class InertProperty : public Role, public InertModelSteps
{
public:
    explicit InertProperty(QObject *parent) : Role(parent) { }

    // The steps that a model base implements itself (the proxy bases) do nothing here either.
    void retranslate() override { }
    void refresh() override { }

    QVariant value(int property) const override
    {
        const auto found = m_values.find(property);
        return found == m_values.end() ? QVariant() : found->second;
    }
    bool setValue(int property, const QVariant &value) override
    {
        m_values[property] = value;
        emit this->valueChanged(property, value);
        return true;
    }

private:
    std::map<int, QVariant> m_values;
};

class UnitModelFactory : public PlatformModelFactory
{
public:
    ViewportRectConstrainer *createViewportRectConstrainer(PlatformConfiguration &configuration, int canvasWidth,
                                                           int canvasHeight) override
    {
        return new ViewportRectConstrainer(canvasWidth, canvasHeight, &configuration);
    }
    ActiveAreaRectConstrainer *createActiveAreaRectConstrainer(PlatformConfiguration &configuration,
                                                               const ActiveAreaConstrainerState &state) override
    {
        return new ActiveAreaRectConstrainer(state, &configuration);
    }
    MaskRectConstrainer *createMaskRectConstrainer(PlatformConfiguration &configuration, int canvasWidth,
                                                   int canvasHeight) override
    {
        return new MaskRectConstrainer(canvasWidth, canvasHeight, &configuration);
    }
    GenlockFrameRateModel *createGenlockFrameRateModel(PlatformConfiguration &configuration) override
    {
        return new ItemModels::GenlockFrameRateModel(&configuration);
    }
    GenlockFrameRateProxyModel *createGenlockFrameRateProxyModel(PlatformConfiguration &configuration,
                                                                 GenlockFrameRateModel *source) override
    {
        auto *proxy = new ItemModels::GenlockFrameRateProxyModel(&configuration);
        if (auto *rates = dynamic_cast<ItemModels::GenlockFrameRateModel *>(source))
            proxy->setSourceModel(rates);
        return proxy;
    }
    LayerModelRole *createLayerPropertyModel(PlatformConfiguration &configuration, StateMachine *stateMachine) override;
    LiveControlProfileModel *createLiveControlProfileModel(PlatformConfiguration &configuration) override
    {
        return new LiveControlModels::LiveControlProfileModel(&configuration);
    }
    NetworkTopologyScene *createNetworkTopologyScene(PlatformConfiguration &configuration, PanelTopology *topology,
                                                     RedundancyErrorMonitor *errorMonitor) override;
    FixtureTemplateModel *createFixtureTemplateModel(PlatformConfiguration &configuration) override
    {
        return new ItemModels::FixtureTemplateModel(&configuration);
    }
    FixtureErrorModel *createFixtureErrorModel(PlatformConfiguration &configuration) override
    {
        return new ErrorModels::FixtureErrorModel(&configuration);
    }
    PanelModel *createPanelModel(PlatformConfiguration &configuration, PanelTopology *topology) override
    {
        PlatformConfiguration *owner = &configuration;
        return new ItemModels::PanelModel(
            ItemModels::PanelModelSources{
                configuration.definition(), [owner] { return owner->propertyModel(PropertyIds::Output); },
                [owner] { return dynamic_cast<ErrorModels::CombinedPanelErrorModel *>(owner->combinedPanelErrors()); }},
            topology, &configuration);
    }
    // Over a source of another kind (none here) the filter and the selection stay inert.
    PanelFilterModel *createPanelFilterModel(PlatformConfiguration &configuration, PanelModel *source) override
    {
        if (auto *panels = dynamic_cast<ItemModels::PanelModel *>(source)) {
            m_lastFilter = new ItemModels::PanelFilterModel(panels, &configuration);
            return m_lastFilter;
        }
        return make<InertItem<PanelFilterModel>>(configuration, source);
    }
    PanelSelectionModel *createPanelSelectionModel(PlatformConfiguration &configuration,
                                                   PanelFilterModel *filter) override
    {
        // The filter role has no virtual members to cast through: the filter this factory made last.
        if (m_lastFilter && static_cast<PanelFilterModel *>(m_lastFilter.data()) == filter)
            return new ItemModels::PanelSelectionModel(m_lastFilter, &configuration);
        return make<InertItem<PanelSelectionModel>>(configuration, filter);
    }
    PanelErrorModel *createPanelErrorModel(PlatformConfiguration &configuration) override
    {
        return new ErrorModels::PanelErrorModel(&configuration);
    }
    // Over the configuration's panel and fixture error tables, made before it; inert when either
    // is not a table.
    CombinedPanelErrorModel *createCombinedPanelErrorModel(PlatformConfiguration &configuration) override
    {
        auto *panelErrors = dynamic_cast<QAbstractItemModel *>(configuration.panelErrors());
        auto *fixtureErrors = dynamic_cast<QAbstractItemModel *>(configuration.fixtureErrors());
        if (panelErrors && fixtureErrors)
            return new ErrorModels::CombinedPanelErrorModel(panelErrors, fixtureErrors, &configuration);
        return make<InertItem<CombinedPanelErrorModel>>(configuration);
    }
    ParameterModel *createParameterModel(PlatformConfiguration &configuration) override
    {
        return new ItemModels::ParameterModel(&configuration);
    }
    TestPatternModel *createTestPatternModel(PlatformConfiguration &configuration,
                                             const PlatformDefinition &platform) override
    {
        return new ItemModels::TestPatternModel(platform, &configuration);
    }
    // The real one, reporting its import and export on the application's progress display.
    FrameStoreModel *createFrameStoreModel(PlatformConfiguration &configuration) override;
    FrameModelRole *createFramePropertyModel(PlatformConfiguration &configuration) override
    {
        return new FramePropertyModel(&configuration);
    }
    FrameUserNumberModel *createFrameUserNumberModel(PlatformConfiguration &configuration) override
    {
        return new ItemModels::FrameUserNumberModel(&configuration);
    }
    VideoInputModel *createVideoInputModel(PlatformConfiguration &configuration) override
    {
        return new ItemModels::VideoInputModel(&configuration);
    }
    // Over a source of another kind (none here) the proxy and the selection stay inert.
    VideoInputProxyModel *createVideoInputProxyModel(PlatformConfiguration &configuration,
                                                     VideoInputModel *source) override
    {
        if (auto *inputs = dynamic_cast<ItemModels::VideoInputModel *>(source)) {
            m_lastInputProxy = new ItemModels::VideoInputProxyModel(inputs, &configuration);
            return m_lastInputProxy;
        }
        return make<InertItem<VideoInputProxyModel>>(configuration, source);
    }
    VideoInputSelectionModel *createVideoInputSelectionModel(PlatformConfiguration &configuration,
                                                             VideoInputProxyModel *proxy) override
    {
        // The proxy role has no virtual members to cast through: the proxy this factory made last.
        if (m_lastInputProxy && static_cast<VideoInputProxyModel *>(m_lastInputProxy.data()) == proxy)
            return new ItemModels::VideoInputSelectionModel(m_lastInputProxy, &configuration);
        return make<InertItem<VideoInputSelectionModel>>(configuration, proxy);
    }
    CanvasModelRole *createCanvasPropertyModel(PlatformConfiguration &configuration,
                                               PresetEditor *presetEditor) override
    {
        return new CanvasPropertyModel(configuration.variant(), presetEditor, &configuration);
    }
    FixtureModelRole *createFixturePropertyModel(PlatformConfiguration &configuration,
                                                 FixtureLibrary *library) override;
    InputColourSpaceModelRole *createInputColourSpacePropertyModel(PlatformConfiguration &configuration,
                                                                   const PlatformDefinition &) override;
    OutputColourSpaceModelRole *createOutputColourSpacePropertyModel(PlatformConfiguration &configuration) override;
    InputColourSpaceTargetsLayerRole *
    createInputColourSpaceTargetsLayerModel(PlatformConfiguration &configuration) override;
    OutputColourSpaceTargetsLayerRole *
    createOutputColourSpaceTargetsLayerModel(PlatformConfiguration &configuration) override;
    SpectrelGamutTrianglesLayerRole *
    createSpectrelGamutTrianglesLayerModel(PlatformConfiguration &configuration) override;
    GroupModelRole *createGroupPropertyModel(PlatformConfiguration &configuration, PresetEditor *presetEditor) override;
    GroupProxyModelRole *createGroupProxyPropertyModel(PlatformConfiguration &configuration,
                                                       GroupModelRole *model) override;
    OverridesModelRole *createOverridesPropertyModel(PlatformConfiguration &configuration,
                                                     PresetEditor *presetEditor) override;
    ColourModelRole *createColourOverridePropertyModel(PlatformConfiguration &configuration, PresetEditor *presetEditor,
                                                       Calvio::SupportTracker *calvio) override;
    ColourProxyModelRole *createColourOverrideProxyPropertyModel(PlatformConfiguration &configuration,
                                                                 ColourModelRole *model,
                                                                 OverridesModelRole *overrides) override;
    PanelModelRole *createPanelPropertyModel(PlatformConfiguration &configuration, PanelTopology *topology) override;
    PresetModelRole *createPresetPropertyModel(PlatformConfiguration &configuration) override;
    // The real one over the engine's processor status record, wherever the engine keeps it.
    ProcessorStatusPropertyModel *
    createProcessorStatusPropertyModel(PlatformConfiguration &configuration,
                                       const std::shared_ptr<SharedClientInfo> &clientInfo,
                                       ProcessorStatusVariant variant) override;
    VideoInputModelRole *createVideoInputPropertyModel(PlatformConfiguration &configuration, const VideoInputKey &key,
                                                       PresetEditor *presetEditor) override;
    VideoInputProxyModelRole *createVideoInputProxyPropertyModel(PlatformConfiguration &configuration,
                                                                 VideoInputModelRole *model) override;
    ScalerModelRole *createScalerPropertyModel(PlatformConfiguration &configuration,
                                               PresetEditor *presetEditor) override;
    ScalerProxyModelRole *createScalerProxyPropertyModel(PlatformConfiguration &configuration,
                                                         ScalerModelRole *model) override;
    ColourReplaceModelRole *createColourReplacePropertyModel(PlatformConfiguration &configuration,
                                                             PresetEditor *presetEditor) override;
    ColourCorrectionModelRole *createColourCorrectionPropertyModel(PlatformConfiguration &configuration,
                                                                   PresetEditor *presetEditor) override;
    ColourCurveModelRole *createColourCurveModel(PlatformConfiguration &configuration) override;
    ColourCurvesModelRole *createColourCurvesPropertyModel(PlatformConfiguration &configuration) override;
    ColourLutModelRole *createColourLutPropertyModel(PlatformConfiguration &configuration,
                                                     PresetEditor *presetEditor) override;
    TestPatternModelRole *createTestPatternPropertyModel(PlatformConfiguration &configuration) override;
    FallbackFrameModelRole *createFallbackFramePropertyModel(PlatformConfiguration &configuration) override
    {
        return new FallbackFramePropertyModel(&configuration);
    }
    FreezeModelRole *createFreezePropertyModel(PlatformConfiguration &configuration) override
    {
        return new FreezePropertyModel(&configuration);
    }
    BlackoutModelRole *createBlackoutPropertyModel(PlatformConfiguration &configuration,
                                                   const PlatformDefinition &definition) override
    {
        return new BlackoutPropertyModel(definition, &configuration);
    }
    ColourModelRole *createSystemColourPropertyModel(PlatformConfiguration &configuration, PresetEditor *presetEditor,
                                                     Calvio::SupportTracker *calvio) override;
    ColourProxyModelRole *createSystemColourProxyPropertyModel(PlatformConfiguration &configuration,
                                                               ColourModelRole *model) override;
    // The real one, over the configuration's panel error table when that is the real table.
    OutputModelRole *createOutputPropertyModel(PlatformConfiguration &configuration,
                                               NetworkLoadCalculator *loadCalculator,
                                               RedundancyErrorMonitor *errorMonitor) override;
    LiveControlModelRole *createLiveControlProfilePropertyModel(PlatformConfiguration &configuration) override
    {
        return new LiveControlProfilePropertyModel(configuration.variant(), configuration.definition().get(),
                                                   &configuration);
    }
    HiddenMarkerGlobalModelRole *createHiddenMarkerGlobalPropertyModel(PlatformConfiguration &configuration) override
    {
        return new HiddenMarkerGlobalPropertyModel(&configuration);
    }
    HiddenMarkerOverrideModelRole *
    createHiddenMarkerOverridePropertyModel(PlatformConfiguration &configuration) override
    {
        return new HiddenMarkerOverridePropertyModel(&configuration);
    }
    // The failover action asks the unit's application object, which checks the pair first.
    FailoverModelRole *createFailoverPropertyModel(PlatformConfiguration &configuration, PresetEditor *presetEditor,
                                                   ProcessorRedundancyManager *redundancyManager) override;
    EmailSettingsModel *createEmailSettingsModel(PlatformConfiguration &configuration,
                                                 NotificationsSettings *settings) override
    {
        return new EmailSettingsModel(settings, &configuration);
    }

private:
    QPointer<ItemModels::PanelFilterModel> m_lastFilter;
    QPointer<ItemModels::VideoInputProxyModel> m_lastInputProxy;

    // The arguments after the configuration are for the real models.
    template<class Model, class... Unused> Model *make(PlatformConfiguration &configuration, const Unused &...)
    {
        return new Model(&configuration);
    }
};
