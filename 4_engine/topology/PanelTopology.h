#pragma once
// The interface side's model of the discovered panel network, kept from the change sets of the
// project's panel array: the devices present (every panel but the distribution units), how they are
// cabled one behind the other into strings below the unit's ports, the template types online, the
// distribution units per port and sub-port, and the sub-devices present behind each root node. On
// it stand the per-string records, the counts by output, interface and trunk, and the 16-bit
// string codes with which the highlight tool tells strings apart on the wall.
//
// A string is a root device and the devices cabled behind it: the device after D is the single
// member of D's downstream link point while that point has exactly one member. Link addresses come
// from card announcements and may close a loop; every walk down a chain ends where it comes back to
// its first device (logged once per project).
//
// Absent ids are answered with 0xFFFFFFFF, absent string codes with 0. The application engine
// creates one without a parent and owns it; the application object feeds it. Main thread only; the
// record cache and the string codes are mutable caches behind the const queries.

#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/NodeAddress.h"
#include "zentavo_objects/Panel.h"

#include "archive/ArrayChange.h"
#include "os/util/Bitvector.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QtGlobal>

#include <boost/bimap.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index_container.hpp>

#include <bitset>
#include <map>
#include <memory>
#include <set>

class FixtureUsageTracker;
class PlatformDefinition;
class ProjectProperties;

class PanelTopology : public QObject
{
    Q_OBJECT

public:
    static constexpr quint32 NoId = 0xFFFFFFFF;
    static constexpr quint32 UnknownPort = 0xFFFFFFFF;
    // Flag bits that keep a device from counting: protocol below 4, firmware below the minimum,
    // template unknown to the fixture library.
    static constexpr quint32 UncountedFlags = 0xC4;

    struct Device;

    // A link point of the network, named by its 64-bit link address: the device whose downstream
    // link it is (none for a processor output or a feeder not present) and the devices hanging
    // from it.
    struct Node
    {
        quint64 address = 0xFFFFFFFFFFFFFFFF;
        Device *owner = nullptr;
        std::set<Device *> members;
    };

    struct Device
    {
        quint32 panelId = NoId;
        quint64 nodeAddress = 0;
        Panel::Interface interface;
        quint8 onSecondary = 0;
        quint32 flags = 0;
        FixTemplateKey templateKey;
        quint32 fixtureClass = 0; // 0 Fixture, 1 Root Node, 2 Subdevice
        Node *upstream = nullptr;
        Node *downstream = nullptr;
        quint32 rootId = NoId;
    };

    // A snapshot of one device, taken when its string's record is built.
    struct DeviceEntry
    {
        quint32 panelId = NoId;
        quint64 nodeAddress = 0;
        FixTemplateKey templateKey;
        quint32 fixtureClass = 0;
        quint32 flags = 0;
        qint32 fixtureId = -1; // the fixture associated with the node, -1 none
        bool counted = false; // a known template and none of UncountedFlags
    };

    // The record of the chain that starts at a device (for a root, its string).
    struct PanelInfo
    {
        quint32 rootId = NoId;
        Panel::Interface interface{-1, 0};
        quint8 onSecondary = 0;
        FixTemplateKey commonTemplateKey; // shared by every counted entry; all ones otherwise
        QList<quint32> rootNodeIds; // counted Root Node entries, in cabling order
        QList<DeviceEntry> entries;
        quint32 countedDevices = 0;

        void addEntry(const DeviceEntry &entry);
        // Every counted entry is associated (as the project's usage tracker says now) with a
        // fixture of its own template type. True without counted entries.
        bool isFullyAssociated() const;
        bool firstIsSubdevice() const { return !entries.isEmpty() && entries.front().fixtureClass == 2; }
    };

    PanelTopology();
    ~PanelTopology() override;

    // The entry's node is associated (by the usage tracker, which may be null) with a fixture that
    // exists and whose template exists with the entry's template key. Committed state.
    static bool isEntryAssociated(const FixtureUsageTracker *tracker, const DeviceEntry &entry);

    // Set-up and the project's life cycle.
    void setPlatformDefinition(std::shared_ptr<const PlatformDefinition> platformDefinition);
    // The loop mask of the project's ProjectProperties, the project's panels, and the refresh on
    // fixture library changes.
    void loadProject();
    void populate();
    // The project closed: everything goes, changed() is emitted.
    void reset();
    void clear();
    void onProjectPropertiesChange(const ProjectProperties *properties);
    void setRedundantNetworkLoops(quint32 loops) { m_redundantNetworkLoops = loops; }

    // Changes of the panel array.
    void applyPanelChanges(const Archive::ArrayChange<Panel> &changes);
    void addDevice(const Panel &panel);
    void removeDevice(const Panel &panel);
    bool updateDevice(const Panel &before, const Panel &after);

    // Device-level queries.
    quint32 panelIdForNode(quint64 nodeAddress) const;
    // Sub-device index of count behind the node's MAC address: sub slot 256 / count * index + 1.
    quint32 panelIdForSubDevice(quint64 nodeAddress, quint8 index, quint8 count) const;
    quint32 subDevicePanelId(quint32 panelId, quint8 index, quint8 count) const;
    // The present sub-devices of a root node panel, in slot order.
    QList<quint32> subDevicePanelIds(quint32 panelId) const;
    quint32 presentSubDeviceCount(quint32 rootPanelId) const;
    // The highest sub-port with a distribution unit on the port; 1 when there is none.
    quint32 highestSubPort(quint32 port) const;
    bool isTypeOnline(const FixTemplateKey &key) const;
    int deviceCount() const { return int(m_devices.size()); }
    const std::map<quint32, qint32> &roots() const { return m_roots; }

    // String records.
    const PanelInfo &panelInfo(quint32 panelId) const;
    PanelInfo copyPanelInfo(quint32 panelId) const { return panelInfo(panelId); }
    // The strings with counted devices on the port (every port for UnknownPort), ascending root id;
    // those whose first device is a Subdevice only when asked for.
    QList<PanelInfo> onlinePanelInfos(const quint32 &port, bool includeSubdevices) const;
    quint32 stringSubDeviceCount(quint32 rootId) const;

    // Counts and sets over the strings.
    bool hasOnlineFixtures() const;
    quint32 onlineFixtureCount() const;
    quint32 stringCount() const;
    quint32 stringCountForTrunk(quint32 trunk) const;
    // Strings on the port and, unless the sub-port is 0, that sub-port.
    quint32 stringCountForInterface(const Panel::Interface &panelInterface) const;
    quint32 fixtureCountForTrunk(quint32 trunk) const;
    // Both sides: every matching string. One side: the second output of an enabled redundant loop
    // counts the strings seen from it (recorded on the loop's first output with the on-secondary
    // flag), any other output those without the flag.
    quint32 fixtureCountForOutput(const Panel::Interface &panelInterface, bool bothSides) const;
    Bitvector onlineTrunks() const;
    Bitvector onlineOutputs(quint32 trunk) const;

    // String codes: gives codes to the strings with counted devices that have none (trunk by
    // trunk, sub-port by sub-port, port by port); force renumbers from 1. Root id -> code.
    using StringCodes = boost::bimap<quint32, quint16>;
    const StringCodes::left_map &getStringCodes(bool force) const;
    quint16 stringCode(quint32 rootId) const;
    quint32 rootForStringCode(quint16 code) const;
    quint32 stringCodeLength() const { return m_stringCodeLength; }

signals:
    void changed();
    void stringCodeLengthChanged(uint codeLength);
    void onlineTypesChanged();

private:
    struct ByNodeAddress { };
    struct ByPanelId { };
    using Devices = boost::multi_index_container<
        std::shared_ptr<Device>,
        boost::multi_index::indexed_by<
            boost::multi_index::ordered_unique<boost::multi_index::tag<ByNodeAddress>,
                                               boost::multi_index::member<Device, quint64, &Device::nodeAddress>>,
            boost::multi_index::ordered_unique<boost::multi_index::tag<ByPanelId>,
                                               boost::multi_index::member<Device, quint32, &Device::panelId>>>>;

    Device *deviceById(quint32 panelId) const;
    Node *node(quint64 address);
    void attachUpstream(Device *device, quint64 address);
    void detachUpstream(Device *device);
    void attachDownstream(Device *device, quint64 address);
    void detachDownstream(Device *device);
    void propagateRoot(Device *device, quint32 rootId);
    // The next device of the chain after the device, or null; null also where the chain comes back
    // to `first` (a loop of link addresses).
    Device *nextInChain(const Device *device, const Device *first) const;
    void retainRoot(quint32 rootId);
    void releaseRoot(quint32 rootId);
    void invalidatePanelInfo(quint32 rootId);
    void retainOnlineType(const FixTemplateKey &key);
    void releaseOnlineType(const FixTemplateKey &key);
    void countDistributionUnit(const Panel::Interface &panelInterface, bool add);
    void setSubDevicePresent(quint64 nodeAddress);
    void clearSubDevicePresent(quint64 nodeAddress);
    void onLibraryChanged(bool forceRefreshes);
    // The port's trunk; 0 without a platform definition.
    quint32 trunkOf(quint32 port) const;
    bool portOnTrunk(const PanelInfo &info, quint32 trunk) const;
    bool isStringOrderedBefore(const Panel::Interface &a, const Panel::Interface &b) const;

    std::map<quint64, std::unique_ptr<Node>> m_nodes;
    Devices m_devices;
    std::map<quint32, std::bitset<256>> m_subDevicePresence;
    mutable std::map<quint32, PanelInfo> m_panelInfoCache;
    mutable StringCodes m_stringCodes;
    mutable bool m_stringCodesDirty = false;
    mutable quint32 m_nextStringCode = 1;
    mutable quint32 m_stringCodeLength = 0;
    std::map<quint32, qint32> m_roots;
    std::map<FixTemplateKey, qint32> m_onlineTypes;
    std::map<quint32, std::map<quint8, qint32>> m_distributionUnits;
    std::shared_ptr<const PlatformDefinition> m_platformDefinition;
    quint32 m_redundantNetworkLoops = 0;
    quint32 m_packCount = 0;
    QMetaObject::Connection m_packChangeConnection;
    QMetaObject::Connection m_libraryRefreshConnection;
    mutable bool m_loopReported = false;
};
