#pragma once
// The canvas scene as far as the engine's tool set uses it: built on the engine record, told of
// the platform, of a closed project and of a language change. This headless form does nothing
// for any of them; the canvas replaces it with its graphics scene. Main thread.

struct ZentavoAppEngine;
class PlatformConfiguration;
class QImage;

class CanvasScene
{
public:
    explicit CanvasScene(const ZentavoAppEngine &engine) : m_engine(engine) { }
    virtual ~CanvasScene() = default;
    CanvasScene(const CanvasScene &) = delete;
    CanvasScene &operator=(const CanvasScene &) = delete;

    const ZentavoAppEngine &engine() const { return m_engine; }

    virtual void setPlatformConfiguration(const PlatformConfiguration &) { }
    // The video preview frame (32-bit RGB), shown while the scene shows video.
    virtual void setVideoPreview(const QImage &) { }
    // Drops the scene's project content and its frame image.
    virtual void projectClosed() { }
    virtual void retranslate() { }

private:
    const ZentavoAppEngine &m_engine;
};
