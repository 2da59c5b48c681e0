#pragma once
// The calibration server's record of the panels it knows: per panel its node address, its object
// id in the panel array, its template and the gamut it reported, if a valid one.

#include "zentavo_objects/Chromaticities.h"
#include "zentavo_objects/FixTemplateKey.h"

#include <QtGlobal>

#include <map>
#include <optional>
#include <vector>

// A panel's achievable gamut.
using SpectrelGamut = Chromaticities;

struct PanelGamutEntry
{
    quint64 nodeAddress = 0;
    quint32 panelId = 0;
    FixTemplateKey templateKey;
    std::optional<SpectrelGamut> gamut;
};

// One entry per known panel, unique by node address and by panel id, and found by template key
// (entries of one key in insertion order).
class PanelGamutTable
{
public:
    // False, changing nothing, when the node address or the panel id is already present.
    bool insert(const PanelGamutEntry &entry);
    // Null when absent.
    PanelGamutEntry *findByPanel(quint32 panelId);
    const PanelGamutEntry *findByPanel(quint32 panelId) const;
    const PanelGamutEntry *findByNode(quint64 nodeAddress) const;
    bool eraseByPanel(quint32 panelId);
    void setTemplateKey(quint32 panelId, const FixTemplateKey &key);
    // The gamuts of the key's panels that reported one.
    std::vector<SpectrelGamut> gamutsOf(const FixTemplateKey &key) const;
    size_t size() const { return m_entries.size(); }
    void clear();

private:
    void unindexTemplate(quint32 panelId, const FixTemplateKey &key);

    std::map<quint32, PanelGamutEntry> m_entries; // by panel id
    std::map<quint64, quint32> m_byNode;
    std::multimap<FixTemplateKey, quint32> m_byTemplate;
};
