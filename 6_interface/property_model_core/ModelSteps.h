#pragma once
// The steps through which the platform configuration tells its models of the project: project
// opened and closed, retranslation, re-reading, selection changes and the handlers of each kind
// of change of the project database. Each is a small interface of its own; a model's role
// interface (ItemModelRoles.h, property_models/PropertyModelRoles.h) combines the steps it offers,
// so a model offers exactly those. They are virtual bases: a model that offers a step through
// several roles implements it once.
//
// A change handler takes the change signal as the database emitted it and reads the new object
// from it, cast to its class: a removed object, or one of another class, counts as absent.
// Main thread only.

#include "archive/ArchiveTypes.h"
#include "archive/ArrayChangeSignal.h"
#include "archive/ObjectChangeSignal.h"

#include <vector>

class IdChangeSet;
class PlatformDefinition;
struct ConfiguredFixtureChanges;
struct PanelChanges;

// Life cycle.
class ProjectOpenedStep
{
public:
    virtual void projectOpened() = 0;

protected:
    ~ProjectOpenedStep() = default;
};
class DefinitionProjectOpenedStep
{
public:
    virtual void projectOpened(const PlatformDefinition &definition) = 0;

protected:
    ~DefinitionProjectOpenedStep() = default;
};
// The frame store model: the preset editor's input-lock state when the project opens.
class InputLockProjectOpenedStep
{
public:
    virtual void projectOpened(bool inputLocked) = 0;

protected:
    ~InputLockProjectOpenedStep() = default;
};
// The frame property model: the configuration's variant flag and its definition.
class VariantProjectOpenedStep
{
public:
    virtual void projectOpened(bool variant, const PlatformDefinition &definition) = 0;

protected:
    ~VariantProjectOpenedStep() = default;
};
class ProjectClosedStep
{
public:
    virtual void projectClosed() = 0;

protected:
    ~ProjectClosedStep() = default;
};
class RetranslateStep
{
public:
    virtual void retranslate() = 0;

protected:
    ~RetranslateStep() = default;
};
// Re-reads everything from the project.
class RefreshStep
{
public:
    virtual void refresh() = 0;

protected:
    ~RefreshStep() = default;
};
class SpectralPreviewRefreshStep
{
public:
    virtual void refreshSpectralPreview() = 0;

protected:
    ~SpectralPreviewRefreshStep() = default;
};
// A new input-lock state; acts only when it differs from the stored one.
class InputLockStep
{
public:
    virtual void setInputLocked(bool locked) = 0;

protected:
    ~InputLockStep() = default;
};

// Selection.
class SelectionStep
{
public:
    virtual void selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected) = 0;

protected:
    ~SelectionStep() = default;
};
// A request to select objects of the model's array.
class ObjectSelectionRequestStep
{
public:
    virtual void selectObjects(const std::vector<Archive::ObjectId> &objectIds) = 0;

protected:
    ~ObjectSelectionRequestStep() = default;
};

// The stacking objects (StackingProperties, StackingMemberState).
class StackingHandlers
{
public:
    virtual void stackingPropertiesChanged(const Archive::ObjectChangeSignal &change) = 0;
    virtual void stackingMemberStateChanged(const Archive::ObjectChangeSignal &change) = 0;

protected:
    ~StackingHandlers() = default;
};

// Changes of single stored objects.
class ActivePresetHandler
{
public:
    virtual void activePresetChanged(const Archive::ObjectChangeSignal &change) = 0;

protected:
    ~ActivePresetHandler() = default;
};
class CameraStateHandler
{
public:
    virtual void cameraStateChanged(const Archive::ObjectChangeSignal &change) = 0;

protected:
    ~CameraStateHandler() = default;
};
class CanvasBackgroundHandler
{
public:
    virtual void canvasBackgroundChanged(const Archive::ObjectChangeSignal &change) = 0;

protected:
    ~CanvasBackgroundHandler() = default;
};
class CanvasPropertiesHandler
{
public:
    virtual void canvasPropertiesChanged(const Archive::ObjectChangeSignal &change) = 0;

protected:
    ~CanvasPropertiesHandler() = default;
};
class ConfiguredFixturesHandler
{
public:
    virtual void configuredFixturesChanged(const Archive::ObjectChangeSignal &change) = 0;

protected:
    ~ConfiguredFixturesHandler() = default;
};
class DorskConfigurationHandler
{
public:
    virtual void dorskConfigurationChanged(const Archive::ObjectChangeSignal &change) = 0;

protected:
    ~DorskConfigurationHandler() = default;
};
class FailoverNetworkStateHandler
{
public:
    virtual void failoverNetworkStateChanged(const Archive::ObjectChangeSignal &change) = 0;

protected:
    ~FailoverNetworkStateHandler() = default;
};
class FailoverPropertiesHandler
{
public:
    virtual void failoverPropertiesChanged(const Archive::ObjectChangeSignal &change) = 0;

protected:
    ~FailoverPropertiesHandler() = default;
};
class FallbackFrameHandler
{
public:
    virtual void fallbackFrameChanged(const Archive::ObjectChangeSignal &change) = 0;

protected:
    ~FallbackFrameHandler() = default;
};
class FixtureErrorsHandler
{
public:
    virtual void fixtureErrorsChanged(const Archive::ObjectChangeSignal &change) = 0;

protected:
    ~FixtureErrorsHandler() = default;
};
class IpControlProfileHandler
{
public:
    virtual void ipControlProfileChanged(const Archive::ObjectChangeSignal &change) = 0;

protected:
    ~IpControlProfileHandler() = default;
};
class LiveControlProfileHandler
{
public:
    virtual void liveControlProfileChanged(const Archive::ObjectChangeSignal &change) = 0;

protected:
    ~LiveControlProfileHandler() = default;
};
class LiveControlStateHandler
{
public:
    virtual void liveControlStateChanged(const Archive::ObjectChangeSignal &change) = 0;

protected:
    ~LiveControlStateHandler() = default;
};
class OutputColorimetryStateHandler
{
public:
    virtual void outputColorimetryStateChanged(const Archive::ObjectChangeSignal &change) = 0;

protected:
    ~OutputColorimetryStateHandler() = default;
};
class PanelNetworkStateHandler
{
public:
    virtual void panelNetworkStateChanged(const Archive::ObjectChangeSignal &change) = 0;

protected:
    ~PanelNetworkStateHandler() = default;
};
class PanelOutputStateHandler
{
public:
    virtual void panelOutputStateChanged(const Archive::ObjectChangeSignal &change) = 0;

protected:
    ~PanelOutputStateHandler() = default;
};
class PanelProgressHandler
{
public:
    virtual void panelProgressChanged(const Archive::ObjectChangeSignal &change) = 0;

protected:
    ~PanelProgressHandler() = default;
};
class ProjectPropertiesHandler
{
public:
    virtual void projectPropertiesChanged(const Archive::ObjectChangeSignal &change) = 0;

protected:
    ~ProjectPropertiesHandler() = default;
};
class SpectrelStateHandler
{
public:
    virtual void spectrelStateChanged(const Archive::ObjectChangeSignal &change) = 0;

protected:
    ~SpectrelStateHandler() = default;
};
class StackingCommunicationStateHandler
{
public:
    virtual void stackingCommunicationStateChanged(const Archive::ObjectChangeSignal &change) = 0;

protected:
    ~StackingCommunicationStateHandler() = default;
};
class TestPatternPropertiesHandler
{
public:
    virtual void testPatternPropertiesChanged(const Archive::ObjectChangeSignal &change) = 0;

protected:
    ~TestPatternPropertiesHandler() = default;
};
class VideoModeStateHandler
{
public:
    virtual void videoModeStateChanged(const Archive::ObjectChangeSignal &change) = 0;

protected:
    ~VideoModeStateHandler() = default;
};
class VideoPipelineStateHandler
{
public:
    virtual void videoPipelineStateChanged(const Archive::ObjectChangeSignal &change) = 0;

protected:
    ~VideoPipelineStateHandler() = default;
};
class VideoPropertiesHandler
{
public:
    virtual void videoPropertiesChanged(const Archive::ObjectChangeSignal &change) = 0;

protected:
    ~VideoPropertiesHandler() = default;
};
class VideoTimingStateHandler
{
public:
    virtual void videoTimingStateChanged(const Archive::ObjectChangeSignal &change) = 0;

protected:
    ~VideoTimingStateHandler() = default;
};

// Changes of arrays (directories) of stored objects.
class ColourLutDataArrayHandler
{
public:
    virtual void colourLutDataChanged(const Archive::ArrayChangeSignal &change) = 0;

protected:
    ~ColourLutDataArrayHandler() = default;
};
class FixtureArrayHandler
{
public:
    virtual void fixturesChanged(const Archive::ArrayChangeSignal &change) = 0;

protected:
    ~FixtureArrayHandler() = default;
};
class FixtureTemplateArrayHandler
{
public:
    virtual void fixtureTemplatesChanged(const Archive::ArrayChangeSignal &change) = 0;

protected:
    ~FixtureTemplateArrayHandler() = default;
};
class FixtureTemplateStateArrayHandler
{
public:
    virtual void fixtureTemplateStatesChanged(const Archive::ArrayChangeSignal &change) = 0;

protected:
    ~FixtureTemplateStateArrayHandler() = default;
};
// The frame-store directory object (user numbers of the stored frames).
class FrameImagesHandler
{
public:
    virtual void frameImagesChanged(const Archive::ObjectChangeSignal &change) = 0;

protected:
    ~FrameImagesHandler() = default;
};
class FrameStoreArrayHandler
{
public:
    virtual void framesChanged(const Archive::ArrayChangeSignal &change) = 0;

protected:
    ~FrameStoreArrayHandler() = default;
};
class GroupArrayHandler
{
public:
    virtual void groupsChanged(const Archive::ArrayChangeSignal &change) = 0;

protected:
    ~GroupArrayHandler() = default;
};
class LayerArrayHandler
{
public:
    virtual void layersChanged(const Archive::ArrayChangeSignal &change) = 0;

protected:
    ~LayerArrayHandler() = default;
};
class OutputColorimetryArrayHandler
{
public:
    virtual void outputColorimetriesChanged(const Archive::ArrayChangeSignal &change) = 0;

protected:
    ~OutputColorimetryArrayHandler() = default;
};
class PresetArrayHandler
{
public:
    virtual void presetsChanged(const Archive::ArrayChangeSignal &change) = 0;

protected:
    ~PresetArrayHandler() = default;
};
class SpectralPreviewPanelArrayHandler
{
public:
    virtual void spectralPreviewPanelsChanged(const Archive::ArrayChangeSignal &change) = 0;

protected:
    ~SpectralPreviewPanelArrayHandler() = default;
};
class VideoInputArrayHandler
{
public:
    virtual void videoInputsChanged(const Archive::ArrayChangeSignal &change) = 0;

protected:
    ~VideoInputArrayHandler() = default;
};

// Changes the application object derives from the panel array and from ConfiguredFixtures.
class PanelChangesHandler
{
public:
    virtual void panelsChanged(const PanelChanges &changes) = 0;

protected:
    ~PanelChangesHandler() = default;
};
class ConfiguredFixtureChangesHandler
{
public:
    virtual void configuredFixtureChangesChanged(const ConfiguredFixtureChanges &changes) = 0;

protected:
    ~ConfiguredFixtureChangesHandler() = default;
};
