#pragma once
// What the tests of the wall tools share: a project database with a panel array, panel types
// known to the template lookup, a real panel topology fed with the same panels, and an
// application object that records the panel parameter writes.

#include "mirel/PanelParameterHooks.h"

#include "topology/PanelTopology.h"

#include "command_helpers/ProjectTemplates.h"
#include "platform_definitions/OrlenPlatformDefinition.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/ArrayChange.h"

#include <QStringList>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace wall_test {

constexpr FixTemplateKey panelKey{1, 1, 0x0ca1};
constexpr FixTemplateKey otherKey{3, 1, 0x0ca1};
constexpr FixTemplateKey rootKey{2, 1, 0x0ca1};
constexpr FixTemplateKey subKey{4, 1, 0x0ca1};

// The node address of a card number (and sub slot).
constexpr quint64 node(quint64 card, quint64 subSlot = 0)
{
    return 0x001a2b3c0000ull << 16 | card << 16 | subSlot;
}
// The link point of a cable.
constexpr quint64 link(quint64 n)
{
    return 0x7700000000000000ull + n;
}

// Records every write the tools hand to the application object's panel parameter hooks, installed
// while it lives.
class RecordingApp : public PanelParameterHooks
{
public:
    RecordingApp() { PanelParameterHooks::install(this); }
    ~RecordingApp() override { PanelParameterHooks::install(nullptr); }

    struct Single
    {
        std::set<NodeAddress> nodes;
        PID pid;
        QByteArray value;
        bool checkValid;
    };

    void writePanelParameterLists(const ParameterWriteList &writes, bool checkValid) override
    {
        batches.push_back(writes);
        checkValidFlags.push_back(checkValid);
    }
    void writePanelParameter(const std::set<quint64> &addresses, const PID &pid, const QByteArray &value,
                             bool checkValid) override
    {
        std::set<NodeAddress> nodes;
        for (quint64 address : addresses)
            nodes.insert(NodeAddress(address));
        singles.push_back({nodes, pid, value, checkValid});
    }

    // "card: pid=hex ..." per node, nodes joined by "; ", sub slots as "card.slot".
    static std::string describe(const ParameterWriteList &writes)
    {
        QStringList nodes;
        for (const auto &[address, values] : writes) {
            const quint64 card = (address.value >> 16) & 0xFFFF;
            const quint64 slot = address.value & 0xFFFF;
            QString text = slot ? QStringLiteral("%1.%2:").arg(card).arg(slot) : QStringLiteral("%1:").arg(card);
            for (const auto &[pid, value] : values)
                text += QStringLiteral(" %1=%2").arg(pid.id).arg(QString::fromLatin1(value.toHex()));
            nodes << text;
        }
        return nodes.join(QStringLiteral("; ")).toStdString();
    }
    // Every batch since the last call, joined by " | "; empties the record.
    std::string take()
    {
        QStringList texts;
        for (const ParameterWriteList &batch : batches)
            texts << QString::fromStdString(describe(batch));
        batches.clear();
        checkValidFlags.clear();
        return texts.join(QStringLiteral(" | ")).toStdString();
    }

    std::vector<ParameterWriteList> batches;
    std::vector<bool> checkValidFlags;
    std::vector<Single> singles;
};

struct PanelSetup
{
    quint32 id;
    quint64 address;
    FixTemplateKey key = panelKey;
    quint64 up = 0;
    quint64 down = 0;
    Panel::Interface interface {
        0, 0
    };
    quint32 flags = 8;
    QByteArray firmware = QByteArray();
};

inline std::shared_ptr<FixtureTemplate> makeTemplate(const FixTemplateKey &key, FixtureClass fixtureClass,
                                                     int subDevices = 0)
{
    auto fixtureTemplate = std::make_shared<FixtureTemplate>();
    fixtureTemplate->key = key;
    fixtureTemplate->fixtureClass = fixtureClass;
    for (int i = 0; i < subDevices; ++i)
        fixtureTemplate->subDevices[FixTemplateKey(quint8(100 + i), 1, 0x0ca1)] = 0;
    return fixtureTemplate;
}

// The project with its panels in the database and in the topology.
class WallProject
{
public:
    WallProject()
    {
        library[panelKey] = makeTemplate(panelKey, FixtureClass::Fixture);
        library[otherKey] = makeTemplate(otherKey, FixtureClass::Fixture);
        library[rootKey] = makeTemplate(rootKey, FixtureClass::RootNode, 4);
        library[subKey] = makeTemplate(subKey, FixtureClass::Subdevice);
        setLibraryTemplateLookup([this](const FixTemplateKey &key) -> const FixtureTemplate * {
            const auto found = library.find(key);
            return found == library.end() ? nullptr : found->second.get();
        });
        topology.setPlatformDefinition(std::make_shared<OrlenPlatformDefinition>());
    }
    ~WallProject() { setLibraryTemplateLookup(nullptr); }

    static std::shared_ptr<Panel> makePanel(const PanelSetup &setup)
    {
        auto panel = std::make_shared<Panel>(NodeAddress(setup.address), setup.key);
        panel->setId(setup.id);
        panel->portAState = Panel::UpstreamPortBit;
        panel->portANeighbour = NodeAddress(setup.up);
        panel->portBNeighbour = NodeAddress(setup.down);
        panel->interface = setup.interface;
        panel->flags = setup.flags;
        if (!setup.firmware.isEmpty())
            panel->parameters[Panel::FirmwareVersionPid] = {1, setup.firmware};
        return panel;
    }

    // Adds the panels to the database and hands the change to the topology; returns the change.
    Archive::ArrayChange<Panel> add(const std::vector<PanelSetup> &setups)
    {
        Archive::ArrayChange<Panel> change;
        for (const PanelSetup &setup : setups) {
            auto panel = makePanel(setup);
            database.add(PANEL_ARRAY_ID, panel->clone(), setup.id);
            panels[setup.id] = panel;
            change.added.push_back(panel);
        }
        topology.applyPanelChanges(change);
        return change;
    }
    // A string of cards on an output, the first card's id and address number being `first`.
    Archive::ArrayChange<Panel> addString(quint32 first, int length, qint32 output = 0,
                                          const FixTemplateKey &key = panelKey)
    {
        std::vector<PanelSetup> setups;
        for (int i = 0; i < length; ++i) {
            const quint32 id = first + quint32(i);
            setups.push_back({id, node(id), key, link(1000 + id), link(1000 + id + 1), {output, 0}});
        }
        return add(setups);
    }

    object_test::ProjectTestDatabase database{{{PANEL_ARRAY_ID, 0x80000000u, QStringLiteral("panel"), 2048}}};
    std::map<FixTemplateKey, std::shared_ptr<FixtureTemplate>> library;
    std::map<quint32, std::shared_ptr<Panel>> panels;
    PanelTopology topology;
};

} // namespace wall_test
