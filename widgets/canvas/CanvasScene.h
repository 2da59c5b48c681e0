#pragma once
// The canvas scene as far as the engine's tool set uses it: built on the engine record, told of
// the platform, of a closed project and of a language change, and asked by the association tool
// for a fixture's item. This headless form does nothing for any of them and has no items; the
// canvas replaces it with its graphics scene. Main thread.

#include "appengine/tools/AssociationCanvas.h"

#include <memory>

struct ZentavoAppEngine;
class PlatformDefinition;
class QImage;

class CanvasScene : public AssociationCanvasScene
{
public:
    explicit CanvasScene(const ZentavoAppEngine &engine) : m_engine(engine) { }
    ~CanvasScene() override = default;
    CanvasScene(const CanvasScene &) = delete;
    CanvasScene &operator=(const CanvasScene &) = delete;

    const ZentavoAppEngine &engine() const { return m_engine; }

    virtual void setPlatform(const std::shared_ptr<const PlatformDefinition> &, bool /*variant*/) { }
    // The video preview frame (32-bit RGB), shown while the scene shows video.
    virtual void setVideoPreview(const QImage &) { }
    // Drops the scene's project content and its frame image.
    virtual void projectClosed() { }
    virtual void retranslate() { }
    AssociationCanvasItem *fixtureItem(qint32) const override { return nullptr; }

private:
    const ZentavoAppEngine &m_engine;
};
