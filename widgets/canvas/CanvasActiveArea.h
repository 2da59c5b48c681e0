#pragma once
// The canvas active area as far as the engine's tool set, the eye dropper and the scaler tile use
// it: built on the preset editor, told of the platform, of a closed project and of a language
// change. This headless form does nothing for any of them; the canvas replaces it. Main thread.

class PlatformConfiguration;
class PresetEditor;

class CanvasActiveArea
{
public:
    explicit CanvasActiveArea(PresetEditor *presetEditor) : m_presetEditor(presetEditor) { }
    virtual ~CanvasActiveArea() = default;
    CanvasActiveArea(const CanvasActiveArea &) = delete;
    CanvasActiveArea &operator=(const CanvasActiveArea &) = delete;

    PresetEditor *presetEditor() const { return m_presetEditor; }

    virtual void setPlatformConfiguration(const PlatformConfiguration &) { }
    // Clears its per-project state.
    virtual void projectClosed() { }
    virtual void retranslate() { }

private:
    PresetEditor *m_presetEditor;
};
