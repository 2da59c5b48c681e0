#pragma once
// The canvas navigator's scene as far as the engine's tool set uses it: built on the active area
// and told of a closed project. This headless form does nothing; the canvas replaces it. Main
// thread.

class CanvasActiveArea;

class CanvasNavigatorScene
{
public:
    explicit CanvasNavigatorScene(CanvasActiveArea *activeArea) : m_activeArea(activeArea) { }
    virtual ~CanvasNavigatorScene() = default;
    CanvasNavigatorScene(const CanvasNavigatorScene &) = delete;
    CanvasNavigatorScene &operator=(const CanvasNavigatorScene &) = delete;

    CanvasActiveArea *activeArea() const { return m_activeArea; }

    // Stops following the active area's geometry and resets its view state.
    virtual void projectClosed() { }

private:
    CanvasActiveArea *m_activeArea;
};
