#pragma once
// The record of the interface program's long-lived engine objects: the panel and fixture
// topologies, the distribution-unit manager, the camera client, the preset editor, the redundancy
// manager, the seam interface, the calibration server, the panel image cache, the log model, the
// notification settings with the notification event pipeline, the session archive, the
// processor status block and the tool set.
//
// The application object holds the one record. It constructs it empty, calls createLogModel
// first in its initialise sequence, initialise after the interface language is set,
// setUpProcessorStatus and then setPlatform whenever it selects a platform, projectOpened and
// projectClosed from its project life cycle, retranslate on a language change and shutdown at the
// end (the destructor calls it again, which then does nothing). Before initialise it fills
// sharedClientInfo (its crash client information step) and testEmailReceiver; its fixture-library
// step fills fixtureLibrary. The main widget, the canvas and the platform configurations take the
// objects they show from the members; they never replace or free one.
//
// Every owning member is an exclusive owner, created without a Qt parent; members are declared in
// the order below and released in the reverse order. A constructor that throws during initialise
// leaves the objects built before it (shutdown and the destructor release them) and passes the
// exception on. Main thread only; nothing here locks.

#include <QString>

#include <memory>

class ArriCameraManager;
class DorskManager;
class EventDispatcher;
class EventProcessor;
class FixtureLibrary;
class FixtureTopology;
class LogModel;
class LomexMacRemapper;
class MirelInterface;
class NetworkLoadCalculator;
class NotificationsSettings;
class PanelImageCache;
class PanelTopology;
class PlatformDefinition;
class PresetEditor;
class ProcessorRedundancyManager;
class RedundancyErrorMonitor;
class SessionArchive;
class SpectrelServer;
class TestEmailResultReceiver;
struct ProcessorStatus;
struct SharedClientInfo;
struct ToolSet;

struct ZentavoAppEngine
{
    // The model id of no selected platform.
    static constexpr quint32 NoPlatform = 7;

    ZentavoAppEngine();
    // shutdown, then frees the processor status record when the record owns it.
    ~ZentavoAppEngine();
    ZentavoAppEngine(const ZentavoAppEngine &) = delete;
    ZentavoAppEngine &operator=(const ZentavoAppEngine &) = delete;

    // Creates the log model, replacing an earlier one.
    void createLogModel();
    // Builds every other engine object in the fixed order, last the tool set.
    void initialise();
    // Where the processor status lives (the shared segment when sharedClientInfo holds one, else a
    // record of its own) and its fill for the hardware family of the model.
    void setUpProcessorStatus(quint32 modelId);
    ProcessorStatus *processorStatus() { return processorStatusStorage; }
    const ProcessorStatus *processorStatus() const { return processorStatusStorage; }
    // Hands the configuration's platform definition to the engine objects, then the
    // configuration to the tool set.
    void setPlatform(const std::shared_ptr<const PlatformDefinition> &definition, bool variant);
    void projectOpened();
    void projectClosed();
    // The tool set's texts, once it is built.
    void retranslate();
    // Destroys every owned engine object in the fixed teardown order; a second call does nothing.
    void shutdown();

    std::unique_ptr<SpectrelServer> spectrelServer;
    std::unique_ptr<EventDispatcher> eventDispatcher;
    std::unique_ptr<EventProcessor> eventProcessor;
    std::unique_ptr<FixtureTopology> fixtureTopology;
    std::unique_ptr<LogModel> logModel;
    std::unique_ptr<NetworkLoadCalculator> networkLoadCalculator;
    std::unique_ptr<PanelTopology> panelTopology;
    std::unique_ptr<PresetEditor> presetEditor;
    std::unique_ptr<RedundancyErrorMonitor> redundancyErrorMonitor;
    std::unique_ptr<ProcessorRedundancyManager> redundancyManager;
    std::unique_ptr<MirelInterface> mirelInterface;
    std::unique_ptr<PanelImageCache> panelImageCache;
    std::unique_ptr<DorskManager> dorskManager;
    std::unique_ptr<ArriCameraManager> cameraManager;
    std::unique_ptr<LomexMacRemapper> lomexMacRemapper;
    std::unique_ptr<SessionArchive> sessionArchive;
    // Not owned.
    FixtureLibrary *fixtureLibrary = nullptr;
    std::unique_ptr<NotificationsSettings> notificationsSettings;
    std::unique_ptr<ToolSet> toolSet;
    bool toolSetReady = false;
    // The selected platform's model id; the e-mail handler reads it through its address.
    quint32 platformModel = NoPlatform;
    bool ownsProcessorStatus = false;
    // Into sharedClientInfo's segment, or a record of its own while ownsProcessorStatus is true.
    ProcessorStatus *processorStatusStorage = nullptr;

    // The crash client information segment, shared with the crash monitor; null when it is not
    // available. The processor status pages read it too.
    std::shared_ptr<SharedClientInfo> sharedClientInfo;
    // Not owned: where the results of test e-mails go (none: nowhere).
    TestEmailResultReceiver *testEmailReceiver = nullptr;
    // The notification settings file; the data directory's one unless set before initialise.
    QString notificationsSettingsPath;
};
