#pragma once
// Every step and change handler of models/ModelSteps.h in one class, each doing nothing: the base
// of models that take them all (the unit's inert models until the interface's own are built, and
// the configuration tests' recording models, which override each).

#include "models/DerivedChanges.h"
#include "property_model_core/ModelSteps.h"

// Takes every step of models/ModelSteps.h and does nothing.
class InertModelSteps : public virtual ProjectOpenedStep,
                        public virtual DefinitionProjectOpenedStep,
                        public virtual InputLockProjectOpenedStep,
                        public virtual VariantProjectOpenedStep,
                        public virtual ProjectClosedStep,
                        public virtual RetranslateStep,
                        public virtual RefreshStep,
                        public virtual SpectralPreviewRefreshStep,
                        public virtual InputLockStep,
                        public virtual SelectionStep,
                        public virtual ObjectSelectionRequestStep,
                        public virtual StackingHandlers,
                        public virtual ActivePresetHandler,
                        public virtual CameraStateHandler,
                        public virtual CanvasBackgroundHandler,
                        public virtual CanvasPropertiesHandler,
                        public virtual ConfiguredFixturesHandler,
                        public virtual DorskConfigurationHandler,
                        public virtual FailoverNetworkStateHandler,
                        public virtual FailoverPropertiesHandler,
                        public virtual FallbackFrameHandler,
                        public virtual FixtureErrorsHandler,
                        public virtual IpControlProfileHandler,
                        public virtual LiveControlProfileHandler,
                        public virtual LiveControlStateHandler,
                        public virtual OutputColorimetryStateHandler,
                        public virtual PanelNetworkStateHandler,
                        public virtual PanelOutputStateHandler,
                        public virtual PanelProgressHandler,
                        public virtual ProjectPropertiesHandler,
                        public virtual SpectrelStateHandler,
                        public virtual StackingCommunicationStateHandler,
                        public virtual TestPatternPropertiesHandler,
                        public virtual VideoModeStateHandler,
                        public virtual VideoPipelineStateHandler,
                        public virtual VideoPropertiesHandler,
                        public virtual VideoTimingStateHandler,
                        public virtual ColourLutDataArrayHandler,
                        public virtual FixtureArrayHandler,
                        public virtual FixtureTemplateArrayHandler,
                        public virtual FixtureTemplateStateArrayHandler,
                        public virtual FrameImagesHandler,
                        public virtual FrameStoreArrayHandler,
                        public virtual GroupArrayHandler,
                        public virtual LayerArrayHandler,
                        public virtual OutputColorimetryArrayHandler,
                        public virtual PresetArrayHandler,
                        public virtual SpectralPreviewPanelArrayHandler,
                        public virtual VideoInputArrayHandler,
                        public virtual PanelChangesHandler,
                        public virtual ConfiguredFixtureChangesHandler
{
public:
    void projectOpened() override { }
    void projectOpened(const PlatformDefinition &) override { }
    void projectOpened(bool) override { }
    void projectOpened(bool, const PlatformDefinition &) override { }
    void projectClosed() override { }
    void retranslate() override { }
    void refresh() override { }
    void refreshSpectralPreview() override { }
    void setInputLocked(bool) override { }
    void selectionChanged(const IdChangeSet &, const IdChangeSet &) override { }
    void selectObjects(const std::vector<Archive::ObjectId> &) override { }
    void stackingPropertiesChanged(const Archive::ObjectChangeSignal &) override { }
    void stackingMemberStateChanged(const Archive::ObjectChangeSignal &) override { }
    void activePresetChanged(const Archive::ObjectChangeSignal &) override { }
    void cameraStateChanged(const Archive::ObjectChangeSignal &) override { }
    void canvasBackgroundChanged(const Archive::ObjectChangeSignal &) override { }
    void canvasPropertiesChanged(const Archive::ObjectChangeSignal &) override { }
    void configuredFixturesChanged(const Archive::ObjectChangeSignal &) override { }
    void dorskConfigurationChanged(const Archive::ObjectChangeSignal &) override { }
    void failoverNetworkStateChanged(const Archive::ObjectChangeSignal &) override { }
    void failoverPropertiesChanged(const Archive::ObjectChangeSignal &) override { }
    void fallbackFrameChanged(const Archive::ObjectChangeSignal &) override { }
    void fixtureErrorsChanged(const Archive::ObjectChangeSignal &) override { }
    void ipControlProfileChanged(const Archive::ObjectChangeSignal &) override { }
    void liveControlProfileChanged(const Archive::ObjectChangeSignal &) override { }
    void liveControlStateChanged(const Archive::ObjectChangeSignal &) override { }
    void outputColorimetryStateChanged(const Archive::ObjectChangeSignal &) override { }
    void panelNetworkStateChanged(const Archive::ObjectChangeSignal &) override { }
    void panelOutputStateChanged(const Archive::ObjectChangeSignal &) override { }
    void panelProgressChanged(const Archive::ObjectChangeSignal &) override { }
    void projectPropertiesChanged(const Archive::ObjectChangeSignal &) override { }
    void spectrelStateChanged(const Archive::ObjectChangeSignal &) override { }
    void stackingCommunicationStateChanged(const Archive::ObjectChangeSignal &) override { }
    void testPatternPropertiesChanged(const Archive::ObjectChangeSignal &) override { }
    void videoModeStateChanged(const Archive::ObjectChangeSignal &) override { }
    void videoPipelineStateChanged(const Archive::ObjectChangeSignal &) override { }
    void videoPropertiesChanged(const Archive::ObjectChangeSignal &) override { }
    void videoTimingStateChanged(const Archive::ObjectChangeSignal &) override { }
    void colourLutDataChanged(const Archive::ArrayChangeSignal &) override { }
    void fixturesChanged(const Archive::ArrayChangeSignal &) override { }
    void fixtureTemplatesChanged(const Archive::ArrayChangeSignal &) override { }
    void fixtureTemplateStatesChanged(const Archive::ArrayChangeSignal &) override { }
    void frameImagesChanged(const Archive::ObjectChangeSignal &) override { }
    void framesChanged(const Archive::ArrayChangeSignal &) override { }
    void groupsChanged(const Archive::ArrayChangeSignal &) override { }
    void layersChanged(const Archive::ArrayChangeSignal &) override { }
    void outputColorimetriesChanged(const Archive::ArrayChangeSignal &) override { }
    void presetsChanged(const Archive::ArrayChangeSignal &) override { }
    void spectralPreviewPanelsChanged(const Archive::ArrayChangeSignal &) override { }
    void videoInputsChanged(const Archive::ArrayChangeSignal &) override { }
    void panelsChanged(const PanelChanges &) override { }
    void configuredFixtureChangesChanged(const ConfiguredFixtureChanges &) override { }
};
