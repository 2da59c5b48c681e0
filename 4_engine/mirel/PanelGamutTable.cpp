/*
 * Holds the panel entries in one map by panel id, beside two indices that store just the panel id:
 * one by node address, one by template key. Lookups through an index end in findByPanel. Adding,
 * removing or re-keying an entry updates the indices with it; a template key altered in the entry
 * alone would leave a stale index pair.
 */
#include "mirel/PanelGamutTable.h"

bool PanelGamutTable::insert(const PanelGamutEntry &entry)
{
    // Both keys are tested before the first emplace, so a refusal leaves the three maps untouched.
    if (m_entries.count(entry.panelId) || m_byNode.count(entry.nodeAddress))
        return false;
    m_entries.emplace(entry.panelId, entry);
    m_byNode.emplace(entry.nodeAddress, entry.panelId);
    m_byTemplate.emplace(entry.templateKey, entry.panelId);
    return true;
}

PanelGamutEntry *PanelGamutTable::findByPanel(quint32 panelId)
{
    const auto found = m_entries.find(panelId);
    return found == m_entries.end() ? nullptr : &found->second;
}

const PanelGamutEntry *PanelGamutTable::findByPanel(quint32 panelId) const
{
    const auto found = m_entries.find(panelId);
    return found == m_entries.end() ? nullptr : &found->second;
}

const PanelGamutEntry *PanelGamutTable::findByNode(quint64 nodeAddress) const
{
    const auto found = m_byNode.find(nodeAddress);
    return found == m_byNode.end() ? nullptr : findByPanel(found->second);
}

bool PanelGamutTable::eraseByPanel(quint32 panelId)
{
    const auto found = m_entries.find(panelId);
    if (found == m_entries.end())
        return false;
    // The index pairs go first, because their keys are read from the entry that the last erase
    // destroys.
    m_byNode.erase(found->second.nodeAddress);
    unindexTemplate(panelId, found->second.templateKey);
    m_entries.erase(found);
    return true;
}

void PanelGamutTable::setTemplateKey(quint32 panelId, const FixTemplateKey &key)
{
    PanelGamutEntry *entry = findByPanel(panelId);
    if (!entry || entry->templateKey == key)
        return;
    // Must run before the assignment, as it finds the old pair by the key still in the entry.
    unindexTemplate(panelId, entry->templateKey);
    entry->templateKey = key;
    m_byTemplate.emplace(key, panelId);
}

std::vector<SpectrelGamut> PanelGamutTable::gamutsOf(const FixTemplateKey &key) const
{
    std::vector<SpectrelGamut> gamuts;
    const auto range = m_byTemplate.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        const PanelGamutEntry *entry = findByPanel(it->second);
        if (entry && entry->gamut)
            gamuts.push_back(*entry->gamut);
    }
    return gamuts;
}

void PanelGamutTable::clear()
{
    m_entries.clear();
    m_byNode.clear();
    m_byTemplate.clear();
}

void PanelGamutTable::unindexTemplate(quint32 panelId, const FixTemplateKey &key)
{
    // Panels of one template share the key, so erasing by key would drop the others too.
    const auto range = m_byTemplate.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == panelId) {
            m_byTemplate.erase(it);
            return;
        }
    }
}
