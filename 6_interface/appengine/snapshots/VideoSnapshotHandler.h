#pragma once
// What the application does with a video snapshot that has come in (the project's video snapshot
// state, misc_state object 9): by its requester it goes to the eye dropper (1), into the frame
// store as a new frame (2) or onto the canvas as its background (3); while a remote management
// client is connected it is left to that client, except frame captures that the remote-control
// interface asked for. The application object owns one and forwards the state's changes to it.
//
// Storing a frame encodes the image on the GUI thread and compresses it on a worker thread while
// the GUI thread keeps processing events; the result is dropped when the project changed in
// between, and isStoringSnapshot lets project operations refuse to run meanwhile. GUI thread only.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class ProgressReporter;
class VideoFrameEyeDropper;

namespace Archive {
class ObjectChangeSignal;
}

class VideoSnapshotHandler : public QObject
{
    Q_OBJECT

public:
    // Tells the user why a snapshot was not used (title, text).
    using MessageDisplay = std::function<void(const QString &title, const QString &text)>;

    explicit VideoSnapshotHandler(QObject *parent = nullptr);
    ~VideoSnapshotHandler() override;

    // Whether a remote management client is connected (the processor side's answer; none: false).
    void setRemoteAppConnectedCheck(std::function<bool()> check) { m_remoteConnected = std::move(check); }
    void setEyeDropper(VideoFrameEyeDropper *dropper) { m_dropper = dropper; }
    void setMessageDisplay(MessageDisplay display) { m_display = std::move(display); }
    // The application's progress handler, which shows "Saving Video Snapshot" with an
    // indeterminate stage while a frame is built; null: no progress.
    void setProgressReporter(ProgressReporter *reporter) { m_progress = reporter; }

    // The change of the video snapshot state; acts only when an image has just come in.
    void onVideoSnapshotStateChange(const Archive::ObjectChangeSignal &change);
    // Stores the current snapshot into the frame store (posted by the change handler).
    void storeVideoSnapshot();
    // The canvas-background step (posted by the change handler).
    void setSnapshotAsCanvasBackground();
    // While a frame is being compressed; project operations wait or refuse meanwhile.
    bool isStoringSnapshot() const { return m_storing; }

    // Runs the function on the input on a worker thread (inline when none can be started) and
    // processes the GUI thread's events until it is done; its exception is raised again here.
    static QByteArray runAsyncProcessingEvents(const std::function<QByteArray(const QByteArray &)> &function,
                                               const QByteArray &input);

signals:
    // A snapshot was stored as frame (true) or dropped (false), for the tests and the panels.
    void snapshotStored(bool stored);

private:
    bool remoteConnected() const { return m_remoteConnected && m_remoteConnected(); }
    void refuse(const QString &text);

    std::function<bool()> m_remoteConnected;
    VideoFrameEyeDropper *m_dropper = nullptr;
    MessageDisplay m_display;
    ProgressReporter *m_progress = nullptr;
    bool m_storing = false;
};
