#pragma once
// The process-wide layouts of the panel types, by template key: the pixel layout map and the
// parametric block layout that the panel processor builds for each type (on the engine thread)
// and the panel controller sends to the panels (on its own thread). Both tables are empty at
// start-up.
//
// Any thread may call; one mutex guards both tables. A layout map is handed out as a shared
// pointer, so a reader keeps the bytes it got even when the engine replaces or erases them.

#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/ParametricLayout.h"

#include <QByteArray>

#include <map>
#include <memory>
#include <mutex>

class PanelLayoutCache
{
public:
    static PanelLayoutCache &instance();

    // Replaces the key's map; a null pointer erases it.
    void setLayoutMap(const FixTemplateKey &key, std::shared_ptr<const QByteArray> layoutMap);
    // Null when the key has none.
    std::shared_ptr<const QByteArray> findLayoutMap(const FixTemplateKey &key) const;
    void setParametricLayout(const FixTemplateKey &key, const ParametricLayout &layout);
    // False, with layout unchanged, when the key has none.
    bool findParametricLayout(const FixTemplateKey &key, ParametricLayout &layout) const;
    // Removes the key from both tables.
    void eraseLayouts(const FixTemplateKey &key);
    void clear();

private:
    PanelLayoutCache() = default;

    mutable std::mutex m_mutex;
    std::map<FixTemplateKey, std::shared_ptr<const QByteArray>> m_layoutMaps;
    std::map<FixTemplateKey, ParametricLayout> m_parametricLayouts;
};
