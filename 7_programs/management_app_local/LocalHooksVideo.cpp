// Video previews while a client holds the unit: thumbnails and histograms go to the client, as its
// stored view state asks, instead of the unit's screen; the histograms of the project's inputs are
// switched on at the engine only while the client shows them.
#include "management_app_local/LocalManagementApp.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"
#include "processor_comms/VideoPackets.h"
#include "video_engine/VideoEngine.h"
#include "video_engine/VideoEngineEvents.h"
#include "zentavo_objects/RemoteAppState.h"
#include "zentavo_objects/UsageTrackerFill.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/WellKnownObjects.h"

void LocalManagementApp::videoEvent(VideoEvent *event)
{
    if (event->word != 0 || !m_remoteProjectSynced || !isRemoteClientConnected()) {
        ManagementApp::videoEvent(event);
        return;
    }
    if (!m_remoteAppState || !m_remoteAppState->wantsThumbnails())
        return;
    VideoThumbnailPacket packet;
    packet.key = event->key;
    // Another stored type is converted; one that cannot be goes as an empty image.
    if (event->image.canConvert<QImage>())
        packet.image = qvariant_cast<QImage>(event->image);
    ProcessorComms::instance()->sendPacket(SocketIds::Peer, packet, SendTimeoutMs);
}

void LocalManagementApp::histogramEvent(HistogramEvent *event)
{
    if (!m_remoteProjectSynced || !isRemoteClientConnected()) {
        ManagementApp::histogramEvent(event);
        return;
    }
    if (!m_remoteAppState || !m_remoteAppState->wantsThumbnail(event->key))
        return;
    HistogramDataPacket packet;
    packet.key = event->key;
    packet.histogram = event->data;
    ProcessorComms::instance()->sendPacket(SocketIds::Peer, packet, SendTimeoutMs);
}

void LocalManagementApp::onRemoteAppStateChange(const Archive::ObjectChangeSignal &signal)
{
    ManagementApp::onRemoteAppStateChange(signal);
    m_remoteAppState = signal.newObject.shareAs<RemoteAppState>();
    applyRemoteAppState();
}

void LocalManagementApp::applyRemoteAppState()
{
    Archive::ConstArrayIterator inputs = Archive::ConstArrayIterator::committed(VIDEO_INPUT_ARRAY_ID);
    while (inputs.next()) {
        const auto *input = inputs.object().as<VideoInputState>();
        if (!input)
            continue;
        setVideoHistogramEnabled(input->key, m_remoteAppState && m_remoteAppState->wantsThumbnail(input->key));
    }
}

void LocalManagementApp::aboutToActivateProject()
{
    // A failure is logged by the fill; the trackers then keep what the file held.
    fillUsageTrackers();
    m_remoteAppState.reset();
    try {
        m_remoteAppState = Archive::getObject(remoteAppStateRef).shareAs<RemoteAppState>();
    } catch (const Archive::archive_exception &) { }
    applyRemoteAppState();
}
