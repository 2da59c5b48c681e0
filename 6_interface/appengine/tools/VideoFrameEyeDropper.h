#pragma once
// Picks the source or target colour of the colour replace stage from the live video: checking
// one of its two actions starts the state machine's colour picker state, which requests a snapshot
// of the video frame; the frame is shown over the active area (the canvas draws the frame pixmap on
// videoFrameChanged) and a click inside the active area reads the pixel under the pointer and hands
// it to the preset editor. Low latency mode takes the picker away on models that cannot capture
// in it. GUI thread only.

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QRectF>

#include <memory>

class CanvasActiveArea;
class PlatformDefinition;
class PresetEditor;
class QAction;
class QEvent;
class StateMachine;

namespace Archive {
class ObjectChangeSignal;
}

class VideoFrameEyeDropper : public QObject
{
    Q_OBJECT

public:
    enum Mode { NotPicking = 0, PickingSource = 1, PickingTarget = 2 };

    VideoFrameEyeDropper(StateMachine *stateMachine, PresetEditor *presetEditor, CanvasActiveArea *activeArea,
                         QObject *parent = nullptr);
    ~VideoFrameEyeDropper() override;

    // The two actions, for the colour replace panel; null while no dropper exists.
    static QAction *sourceAction();
    static QAction *targetAction();

    void setInputLocked(bool locked);
    void setLowLatency(bool lowLatency);
    // The project's video properties (low latency enabled or required), read or changed.
    void readVideoProperties();
    void onVideoPropertiesChanged(const Archive::ObjectChangeSignal &change);
    // Exempt when low latency does not take frame capture away; hidden on the variant.
    void setPlatform(const std::shared_ptr<const PlatformDefinition> &definition, bool variant);
    void retranslate();

    // A snapshot the dropper asked for has come in.
    void onVideoSnapshotChanged(const Archive::ObjectChangeSignal &change);
    // A mouse press on the canvas scene while picking.
    void pick(const QPointF &scenePosition);
    // Sees every event before it is delivered; true: consumed.
    bool filterEvent(QObject *watched, QEvent *event);

    int mode() const { return m_mode; }
    const QImage &frame() const { return m_frame; }
    const QPixmap &framePixmap() const { return m_framePixmap; }

signals:
    void videoFrameChanged();

private:
    void updateActions();
    void actionToggled(int mode, bool checked);
    void enteredColourPickerState();
    void exitedColourPickerState();
    bool blocksPicking() const { return m_lowLatency && !m_lowLatencyExempt; }
    bool insideActiveArea(const QPointF &scenePosition) const;

    int m_mode = NotPicking;
    bool m_lowLatencyExempt = false;
    bool m_lowLatency = false;
    bool m_inputLocked = false;
    QRectF m_activeAreaRect;
    QImage m_frame;
    QPixmap m_framePixmap;
    bool m_cursorSet = false;
    StateMachine *m_stateMachine;
    PresetEditor *m_presetEditor;
    CanvasActiveArea *m_activeArea;
};
