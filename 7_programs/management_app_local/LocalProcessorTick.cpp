// The processor tick: every 100 ms on the main thread it keeps the watchdog fed and the
// front-panel LEDs current, every second it writes the panel network state into the project and
// every two seconds it refreshes the processor status.
#include "management_app_local/LocalProcessorTick.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/ObjectIterator.h"
#include "hardware/BoardServices.h"
#include "management_app_local/LocalManagementApp.h"
#include "panel_comms/PanelController.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "processor_status/ProcessorStatus.h"
#include "vortan_core/Log.h"
#include "vortan_core/SoftwareWatchdog.h"
#include "zentavo_objects/LiveControlState.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QFile>

#include <cstdio>
#include <cstring>

namespace FrontPanelLeds {

// Paces the periodic work from one counter and turns counters and committed project state into two
// LED masks. On each tick the network LEDs start the masks, the project LEDs are added, and the
// result goes to the hardware in one call. The last network counters, the feedback request and the
// tick counter live in the application object between ticks; the LED functions get the first two
// by reference and update them. The counter wraps at 100, a multiple of both 10 and 20, so the
// slower intervals stay even across the wrap.
std::optional<NetCounters> readNetDevCounters(const QString &path)
{
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "r");
    if (!file)
        return std::nullopt;
    NetCounters counters;
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        // Interface names are padded to six characters in this file, hence the two spaces before
        // the name.
        if (std::strncmp(line, "  eth0", 6) != 0)
            continue;
        unsigned long long received = 0;
        unsigned long long transmitted = 0;
        // The seven skipped fields lie between the first and the ninth. A value that cannot be
        // parsed stays 0.
        std::sscanf(line, "  eth0: %llu %*u %*u %*u %*u %*u %*u %*u %llu", &received, &transmitted);
        counters = {received, transmitted};
    }
    std::fclose(file);
    return counters;
}

Masks networkLeds(const std::optional<NetCounters> &counters, NetCounters &last)
{
    if (!counters)
        return {led(0), 0};
    // Any difference counts as traffic, a counter that went back included. With {100, 50} last and
    // {100, 80} now, LEDs 0 and 1 are on; if the next tick reads the same values, LED 1 goes off.
    if (!(*counters == last)) {
        last = *counters;
        return {led(0) | led(1), 0};
    }
    return {led(0), led(1)};
}

namespace {

// Puts the LED into one of the two masks and never takes it out of the other, so each LED may be
// set only once per tick.
void setLed(Masks &masks, int n, bool lit)
{
    (lit ? masks.on : masks.off) |= led(n);
}

} // namespace

void addProjectLeds(Masks &masks, const std::optional<ProjectInputs> &project, int tickCounter, Feedback &feedback)
{
    if (!project) {
        masks.off |= ProjectLeds;
        return;
    }
    const ProjectInputs &in = *project;
    const bool blink = blinkPhase(tickCounter);
    setLed(masks, 2, in.liveControlFlag);
    setLed(masks, 3, in.inputSignal);
    setLed(masks, 4, in.inputRateKnown);
    // Blinks only while both failover inputs are set; otherwise the LED is steady and shows
    // whether fixtures are configured.
    setLed(masks, 5, in.failoverFlag && in.standby ? blink : in.configuredFixtures);

    bool output = false;
    bool blackoutLed = false;
    bool freezeLed = false;
    // In Mirel mode the output, Blackout and Freeze LEDs stay dark, apart from a feedback blink
    // below.
    if (!in.mirelMode) {
        output = in.blackout;
        blackoutLed = in.blackout;
        freezeLed = in.freeze;
        if (in.freeze) {
            // During a freeze the output LED blinks, but a blackout keeps it lit throughout.
            output = blink || in.blackout;
            freezeLed = in.freezeButtonBehaviour == 0;
        }
        if (in.freezeButtonBehaviour == 1) {
            // Frame recall: the LED shows whether the output holds the button's frame.
            if (!in.outputMode)
                freezeLed = false;
            else if (in.frameSelected)
                freezeLed = in.freezeButtonFrame && *in.freezeButtonFrame == in.selectedFrame;
            else if (in.outputModePending)
                freezeLed = !in.freezeButtonFrame;
            else
                freezeLed = false;
        }
    }
    // Applied after the project state so that the blink overrides it, in Mirel mode too. Odd
    // counts light the LED: a request of 6 gives dark, lit, dark, lit, dark, lit, and the next
    // tick shows the computed state again.
    if (feedback.count > 0 && (feedback.ledBit == BlackoutFeedback || feedback.ledBit == FreezeFeedback)) {
        (feedback.ledBit == BlackoutFeedback ? blackoutLed : freezeLed) = (feedback.count & 1) != 0;
        --feedback.count;
    }
    if (feedback.count <= 0)
        feedback = {};
    setLed(masks, 6, output);
    setLed(masks, 7, blackoutLed);
    setLed(masks, 8, freezeLed);
}

} // namespace FrontPanelLeds

namespace {

template<class T> std::shared_ptr<const T> committedTickObject(const Archive::ObjectRef &ref)
{
    try {
        return Archive::getObject(ref).shareAs<T>();
    } catch (const Archive::archive_exception &) {
        // A null result leaves the caller's inputs at their defaults, so an unreadable object
        // shows as unlit LEDs.
        return {};
    }
}

// Stops at the first locked input. An archive error ends the search and counts as no signal.
bool anyInputSignal()
{
    try {
        Archive::ObjectIterator<VideoInputState> it(Archive::ConstArrayIterator::committed(VIDEO_INPUT_ARRAY_ID));
        while (it.next()) {
            if (it.object()->locked)
                return true;
        }
    } catch (const Archive::archive_exception &) { }
    return false;
}

} // namespace

void LocalManagementApp::processorTick()
{
    kickWatchdog(WatchdogClient::Interface);
    m_tickCounter = (m_tickCounter + 1) % 100;
    updateFrontPanelLeds();
    // While a client is connected the project is written only once the client's copy has been
    // synchronised.
    if (m_tickCounter % 10 == 0 && currentProject() && (!isRemoteClientConnected() || m_remoteProjectSynced))
        updatePanelNetworkState();
    if (m_tickCounter % 20 == 0)
        refreshProcessorStatus();
}

void LocalManagementApp::updatePanelNetworkState()
{
    // Made on first use and kept for all later updates.
    if (!m_stateUpdateStrategy)
        m_stateUpdateStrategy = createHardwareStateUpdateStrategy(platformDefinition());
    // Without a panel controller the update still runs, with an empty port activity.
    updateHardwareState(m_stateUpdateStrategy, m_panelController ? m_panelController->portActivity() : PortActivity());
    ++m_panelStateUpdates;
}

void LocalManagementApp::refreshProcessorStatus()
{
    ++m_statusRefreshes;
    // The status model re-reads the record's changing values for its family.
    const auto configuration = platformConfiguration();
    if (ProcessorStatusPropertyModel *model = configuration ? configuration->processorStatusModel() : nullptr)
        model->refresh();
}

// Gathers the LED inputs once per tick; no open project gives nullopt, which darkens LEDs 2 to 8.
std::optional<FrontPanelLeds::ProjectInputs> LocalManagementApp::frontPanelInputs() const
{
    if (!currentProject())
        return std::nullopt;
    FrontPanelLeds::ProjectInputs in;
    if (const auto live = committedTickObject<LiveControlState>(liveControlStateRef))
        in.liveControlFlag = live->signalPresent;
    in.inputSignal = anyInputSignal();
    in.inputRateKnown = inputRateValid();
    in.failoverFlag = m_failoverFlag != 0;
    in.standby = m_standbyIndication != 0;
    in.configuredFixtures = hasConfiguredFixtures();
    if (const auto mode = committedTickObject<VideoModeState>(videoModeStateRef)) {
        in.blackout = mode->blackout;
        in.freeze = mode->freeze;
        in.mirelMode = mode->mirelVideo;
        // The input names differ from the fields of the state here: outputMode takes
        // testPatternEnabled and outputModePending takes fallbackFlag.
        in.outputMode = mode->testPatternEnabled;
        in.outputModePending = mode->fallbackFlag;
        // Only a frame number counts as a selected frame; any other content of stillImage leaves
        // frameSelected false.
        if (const auto *frame = std::get_if<quint32>(&mode->stillImage)) {
            in.frameSelected = true;
            in.selectedFrame = *frame;
        }
    }
    in.freezeButtonBehaviour = m_freezeButtonBehaviour;
    in.freezeButtonFrame = m_freezeButtonFrame;
    return in;
}

void LocalManagementApp::updateFrontPanelLeds()
{
    FrontPanelLeds::Masks masks =
        FrontPanelLeds::networkLeds(FrontPanelLeds::readNetDevCounters(m_netDevPath), m_lastNetCounters);
    FrontPanelLeds::addProjectLeds(masks, frontPanelInputs(), m_tickCounter, m_ledFeedback);
    Hardware::setLeds(masks.on, masks.off);
}

// Replaces a running request and starts again at six ticks, about 600 ms. The blink begins with
// the next tick, and ledBit is a mask value such as BlackoutFeedback, not an LED number.
void LocalManagementApp::startLedFeedback(quint32 ledBit)
{
    m_ledFeedback = {ledBit, FrontPanelLeds::FeedbackTicks};
}
