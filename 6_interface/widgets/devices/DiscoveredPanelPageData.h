#pragma once
// The value that names one page of the discovered-panels browser: the level of the panel network
// it lists and the trunk, output, string or device it lists it for. Each type holds one kind of
// reference: Trunks none, Outputs a TrunkRef, Strings an OutputRef, RootNodes and Association a
// StringRef, Ports a DeviceRef. Registered as the meta type "DiscoveredPanelPageData"; a QVariant
// that holds neither it nor something that converts to it reads back as the Trunks page.
//
// A value type; any thread.

#include <QColor>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <variant>

struct DiscoveredPanelPageData
{
    enum Type { Trunks = 0, Outputs = 1, Strings = 2, RootNodes = 3, Ports = 4, Association = 5 };

    // The port of a StringRef that means the whole string from its root device. Ports are 16 bits
    // wide, as many as a device's template may have sub-devices.
    static constexpr quint16 WholeString = 0xFFFF;

    struct TrunkRef
    {
        quint32 trunk = 0;
        bool operator==(const TrunkRef &other) const { return trunk == other.trunk; }
    };
    struct OutputRef
    {
        quint32 output = 0;
        quint8 subPort = 0;
        bool pair = false;
        bool operator==(const OutputRef &other) const
        {
            return output == other.output && subPort == other.subPort && pair == other.pair;
        }
    };
    // The sub-device count of the device's template; 16 bits, since templates with 256 or more
    // sub-devices exist.
    struct DeviceRef
    {
        quint32 panelId = 0;
        quint16 subDeviceCount = 0;
        bool operator==(const DeviceRef &other) const
        {
            return panelId == other.panelId && subDeviceCount == other.subDeviceCount;
        }
    };
    // port: zero-based port of the device whose chain is meant, or WholeString. rgb: the colour the
    // string is highlighted in during association (QColor::rgb form).
    struct StringRef
    {
        quint32 panelId = 0;
        quint16 port = WholeString;
        quint32 rgb = 0;
        bool operator==(const StringRef &other) const
        {
            return panelId == other.panelId && port == other.port && rgb == other.rgb;
        }
    };
    using Ref = std::variant<std::monostate, TrunkRef, OutputRef, DeviceRef, StringRef>;

    int type = Trunks;
    Ref ref;

    static DiscoveredPanelPageData trunks() { return {}; }
    static DiscoveredPanelPageData outputs(quint32 trunk) { return {Outputs, TrunkRef{trunk}}; }
    static DiscoveredPanelPageData strings(quint32 output, bool pair) { return {Strings, OutputRef{output, 0, pair}}; }
    static DiscoveredPanelPageData rootNodes(quint32 rootId, quint32 rgb)
    {
        return {RootNodes, StringRef{rootId, WholeString, rgb}};
    }
    static DiscoveredPanelPageData ports(quint32 panelId, quint16 subDeviceCount)
    {
        return {Ports, DeviceRef{panelId, subDeviceCount}};
    }
    static DiscoveredPanelPageData association(quint32 panelId, quint16 port, quint32 rgb)
    {
        return {Association, StringRef{panelId, port, rgb}};
    }

    // The reference of its kind, or the all-zero one when the page holds another kind.
    TrunkRef trunkRef() const;
    OutputRef outputRef() const;
    DeviceRef deviceRef() const;
    StringRef stringRef() const;

    bool operator==(const DiscoveredPanelPageData &other) const { return type == other.type && ref == other.ref; }
    bool operator!=(const DiscoveredPanelPageData &other) const { return !(*this == other); }

    QVariant toVariant() const;
    // The page a QVariant holds: its value, else a conversion, else the Trunks page.
    static DiscoveredPanelPageData fromVariant(const QVariant &value);
    // The meta type id, registered on first use.
    static int metaTypeId();
};

Q_DECLARE_METATYPE(DiscoveredPanelPageData)

// The hue colour of index of count: QColor::fromHsvF(index / count, 1, 1); red when count is 0.
QColor discoveredPanelsHueColour(quint32 index, quint32 count);
// Two lines of a chip item: first, U+2028, second.
QString discoveredPanelsTwoLines(const QString &first, const QString &second);
