#pragma once
// The colour picker on the video frame.
// Stand-in until the class itself is built: the constructor and the calls that the engine record and its tool set
// make, doing nothing. Main thread.

#include <QObject>

class CanvasActiveArea;
class PlatformConfiguration;
class PresetEditor;
class StateMachine;

class VideoFrameEyeDropper : public QObject
{
public:
    explicit VideoFrameEyeDropper(StateMachine *stateMachine, PresetEditor *presetEditor, CanvasActiveArea *activeArea,
                                  QObject *parent = nullptr)
        : QObject(parent), m_stateMachine(stateMachine), m_presetEditor(presetEditor), m_activeArea(activeArea)
    { }
    ~VideoFrameEyeDropper() override = default;

    virtual void setPlatformConfiguration(const PlatformConfiguration &) { }
    virtual void retranslate() { }

private:
    StateMachine *m_stateMachine;
    PresetEditor *m_presetEditor;
    CanvasActiveArea *m_activeArea;
};
