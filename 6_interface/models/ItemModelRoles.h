#pragma once
// The item models that the platform configuration creates, as far as it uses them: each role
// names the steps (ModelSteps.h) through which the configuration tells the model of the project.
// The models are QObject children of the configuration, made by its model factory
// (platform_configurations/PlatformModelFactory.h); the item model classes implement these roles
// (a model class derives from its Qt model base and its role). Main thread only.
//
// The roles stand together here because each is only its list of steps.

#include "property_model_core/ModelSteps.h"

// The genlock frame rates offered for the canvas, and its proxy over it.
class GenlockFrameRateModel : public virtual ProjectOpenedStep,
                              public virtual ProjectClosedStep,
                              public virtual CanvasPropertiesHandler
{
protected:
    ~GenlockFrameRateModel() = default;
};

class GenlockFrameRateProxyModel : public virtual ProjectOpenedStep, public virtual CanvasPropertiesHandler
{
protected:
    ~GenlockFrameRateProxyModel() = default;
};

// The live-control profile's channels.
class LiveControlProfileModel : public virtual DefinitionProjectOpenedStep,
                                public virtual ProjectClosedStep,
                                public virtual GroupArrayHandler,
                                public virtual LiveControlProfileHandler
{
protected:
    ~LiveControlProfileModel() = default;
};

// The panel parameters of the selected fixtures.
class ParameterModel : public virtual ProjectClosedStep,
                       public virtual RetranslateStep,
                       public virtual FixtureArrayHandler,
                       public virtual PanelChangesHandler,
                       public virtual ConfiguredFixtureChangesHandler,
                       public virtual SelectionStep
{
protected:
    ~ParameterModel() = default;
};

// The test patterns of the platform.
class TestPatternModel : public virtual ProjectOpenedStep,
                         public virtual ProjectClosedStep,
                         public virtual RetranslateStep,
                         public virtual TestPatternPropertiesHandler
{
protected:
    ~TestPatternModel() = default;
};

// The stored frames; it hides its frame-capture action while the configuration's variant flag is
// set or the input is locked.
class FrameStoreModel : public virtual InputLockProjectOpenedStep,
                        public virtual ProjectClosedStep,
                        public virtual RetranslateStep,
                        public virtual InputLockStep,
                        public virtual FrameStoreArrayHandler,
                        public virtual FrameImagesHandler
{
protected:
    ~FrameStoreModel() = default;
};

// The selected stored frame and the test pattern's frame (FramePropertyModel, an
// AbstractPropertyModel that the configuration keeps outside its registry).
class FrameModelRole : public virtual VariantProjectOpenedStep,
                       public virtual ProjectClosedStep,
                       public virtual RetranslateStep,
                       public virtual FrameStoreArrayHandler,
                       public virtual FrameImagesHandler,
                       public virtual VideoModeStateHandler
{
protected:
    ~FrameModelRole() = default;
};

// The fifty frame user numbers.
class FrameUserNumberModel : public virtual ProjectOpenedStep, public virtual FrameImagesHandler
{
protected:
    ~FrameUserNumberModel() = default;
};

// The video inputs, their proxy and the selection over the proxy.
class VideoInputModel : public virtual DefinitionProjectOpenedStep,
                        public virtual ProjectClosedStep,
                        public virtual RetranslateStep,
                        public virtual ActivePresetHandler
{
protected:
    ~VideoInputModel() = default;
};

class VideoInputProxyModel
{
protected:
    ~VideoInputProxyModel() = default;
};

class VideoInputSelectionModel : public virtual SelectionStep
{
protected:
    ~VideoInputSelectionModel() = default;
};

class FixtureTemplateModel : public virtual ProjectOpenedStep,
                             public virtual ProjectClosedStep,
                             public virtual FixtureTemplateArrayHandler
{
protected:
    ~FixtureTemplateModel() = default;
};

// The discovered panels, their filter and the selection over the filter.
class PanelModel : public virtual ProjectOpenedStep,
                   public virtual ProjectClosedStep,
                   public virtual RetranslateStep,
                   public virtual PanelChangesHandler,
                   public virtual PanelProgressHandler,
                   public virtual PanelNetworkStateHandler,
                   public virtual DorskConfigurationHandler,
                   public virtual ConfiguredFixtureChangesHandler
{
protected:
    ~PanelModel() = default;
};

class PanelFilterModel
{
protected:
    ~PanelFilterModel() = default;
};

class PanelSelectionModel : public virtual SelectionStep
{
protected:
    ~PanelSelectionModel() = default;
};

// The error lists of fixtures and panels.
class FixtureErrorModel : public virtual ProjectOpenedStep,
                          public virtual ProjectClosedStep,
                          public virtual FixtureErrorsHandler
{
protected:
    ~FixtureErrorModel() = default;
};

class PanelErrorModel : public virtual ProjectOpenedStep,
                        public virtual ProjectClosedStep,
                        public virtual PanelChangesHandler
{
protected:
    ~PanelErrorModel() = default;
};

class CombinedPanelErrorModel : public virtual ProjectOpenedStep,
                                public virtual ProjectClosedStep,
                                public virtual ConfiguredFixtureChangesHandler
{
protected:
    ~CombinedPanelErrorModel() = default;
};
