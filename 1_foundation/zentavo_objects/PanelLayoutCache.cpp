#include "zentavo_objects/PanelLayoutCache.h"

PanelLayoutCache &PanelLayoutCache::instance()
{
    static PanelLayoutCache cache;
    return cache;
}

void PanelLayoutCache::setLayoutMap(const FixTemplateKey &key, std::shared_ptr<const QByteArray> layoutMap)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (layoutMap)
        m_layoutMaps[key] = std::move(layoutMap);
    else
        m_layoutMaps.erase(key);
}

std::shared_ptr<const QByteArray> PanelLayoutCache::findLayoutMap(const FixTemplateKey &key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_layoutMaps.find(key);
    return found == m_layoutMaps.end() ? nullptr : found->second;
}

void PanelLayoutCache::setParametricLayout(const FixTemplateKey &key, const ParametricLayout &layout)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_parametricLayouts[key] = layout;
}

bool PanelLayoutCache::findParametricLayout(const FixTemplateKey &key, ParametricLayout &layout) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_parametricLayouts.find(key);
    if (found == m_parametricLayouts.end())
        return false;
    layout = found->second;
    return true;
}

void PanelLayoutCache::eraseLayouts(const FixTemplateKey &key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_layoutMaps.erase(key);
    m_parametricLayouts.erase(key);
}

void PanelLayoutCache::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_layoutMaps.clear();
    m_parametricLayouts.clear();
}
