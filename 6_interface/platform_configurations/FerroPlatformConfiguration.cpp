/*
 * Serves a model with a single DVI input and no processing tiles, so it adds no models or tiles of
 * its own to the shared Tavik ones. The constructor completes those models, and the overrides then
 * forward each event by hand to the ones concerned. As the pointers are used without a test, the
 * overrides presume that models were enabled at construction.
 */
#include "platform_configurations/FerroPlatformConfiguration.h"

#include "platform_definitions/FerroPlatformDefinition.h"

FerroPlatformConfiguration::FerroPlatformConfiguration(bool variant, bool modelsEnabled, const ZentavoAppEngine &engine,
                                                       PlatformModelFactory &factory, QObject *parent)
    : TavikPlatformConfiguration(variant, modelsEnabled, engine, factory,
                                 std::make_shared<const FerroPlatformDefinition>(), ProcessorStatusVariant::Selvin,
                                 parent)
{
    // Nothing below may run without models: the select action belongs to the input, and
    // completeTavikModels() is what the rest of the setup builds on.
    if (!modelsEnabled)
        return;
    completeTavikModels(engine, factory);
    hideDviSelectAction();
}

FerroPlatformConfiguration::~FerroPlatformConfiguration() = default;

std::vector<PipelineTileGroup> FerroPlatformConfiguration::getPipelineTileGroups() const
{
    // The class name stands twice on purpose: the first is the context for the lookup, the second
    // marks the title for extraction. Both must match, or the title stays untranslated.
    return {
        pipelineTileGroup("FerroPlatformConfiguration", QT_TRANSLATE_NOOP("FerroPlatformConfiguration", "Input"),
                          {&m_dviTile}),
        tavikOverrideGroup(),
        tavikOutputGroup(),
    };
}

void FerroPlatformConfiguration::projectOpened()
{
    // The source model goes before the proxy that presents it.
    m_dviModel->refresh();
    m_dviProxy->refresh();
    refreshSharedPipelineModels(m_systemColourProxy);
}

void FerroPlatformConfiguration::projectClosed()
{
    m_dviModel->projectClosed();
    closeSharedPipelineModels(m_systemColourProxy);
}

void FerroPlatformConfiguration::videoInputsChanged(const Archive::ArrayChangeSignal &change)
{
    m_dviModel->videoInputsChanged(change);
    m_outputModel->videoInputsChanged(change);
}

void FerroPlatformConfiguration::canvasPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    m_dviModel->canvasPropertiesChanged(change);
    m_outputModel->canvasPropertiesChanged(change);
}

void FerroPlatformConfiguration::activePresetChanged(const Archive::ObjectChangeSignal &change)
{
    // Model first, then its proxy, the same order as in projectOpened().
    m_dviModel->activePresetChanged(change);
    m_dviProxy->activePresetChanged(change);
    m_outputModel->activePresetChanged(change);
}

void FerroPlatformConfiguration::liveControlProfileChanged(const Archive::ObjectChangeSignal &change)
{
    // Here the input takes part through its proxy only; m_dviModel is not told.
    m_dviProxy->liveControlProfileChanged(change);
    m_systemColourProxy->liveControlProfileChanged(change);
    m_liveControlModel->liveControlProfileChanged(change);
}

void FerroPlatformConfiguration::videoPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    // No processing stage: neither the test pattern model nor the low-latency step.
    m_dviModel->videoPropertiesChanged(change);
    m_outputModel->videoPropertiesChanged(change);
}

void FerroPlatformConfiguration::videoTimingStateChanged(const Archive::ObjectChangeSignal &change)
{
    // Unlike the video properties, the timing state does go to the test pattern model.
    VideoTimingStateHandler *const models[] = {m_dviModel, m_testPatternModel, m_outputModel};
    for (VideoTimingStateHandler *model : models)
        model->videoTimingStateChanged(change);
}
