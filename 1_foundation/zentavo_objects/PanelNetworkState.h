#pragma once
// The processor's side of the panel network as the hardware sees it (misc_state array 9, object
// 3): the link flag of each panel interface, the state of each trunk, and the channel loops the
// topology discovery found. Created with the platform's trunk count; trunks are never added
// afterwards. Edit it only as the copy of an open transaction.

#include "zentavo_objects/ChannelLoopState.h"
#include "zentavo_objects/OutputPortKey.h"
#include "zentavo_objects/Panel.h"

#include "archive/ObjectBase.h"

#include <QtGlobal>

#include <map>
#include <memory>
#include <optional>

class PanelNetworkState : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 126; }

    // The state of one trunk. Nested in other values it travels in a type block of its code (341).
    struct TrunkState
    {
        static constexpr uint32_t staticTypeId() { return 341; }
        uint32_t typeId() const { return staticTypeId(); }

        bool linkUp = false;
        quint32 distributionMode = 0; // 0 Sorel distribution boxes, 1 Tarvo receiver cards
        bool autodetect = true; // the mode is detected from the traffic

        bool operator==(const TrunkState &other) const
        {
            return linkUp == other.linkUp && distributionMode == other.distributionMode &&
                autodetect == other.autodetect;
        }
    };

    // Trunks 0 to trunkCount - 1 with the defaults; the registry's factory uses 0.
    explicit PanelNetworkState(quint32 trunkCount = 0);

    // Streams before version 404 start with the empty base block; nothing else depends on the
    // version. A key named twice keeps the values read last.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // False for an interface without a flag.
    bool portLinkUp(const Panel::Interface &panelInterface) const;
    void setPortLinkUp(const Panel::Interface &panelInterface, bool linkUp);
    void removePortLink(const Panel::Interface &panelInterface);
    // Whether any interface of the output (any distribution-unit index) has its link up.
    bool anyPortLinkUp(qint32 output) const;

    // Unknown trunks read as false or no value; the setters leave them alone.
    bool trunkLinkUp(quint32 trunk) const;
    std::optional<quint32> trunkDistributionMode(quint32 trunk) const;
    bool trunkAutodetect(quint32 trunk) const;
    void setTrunkLinkUp(quint32 trunk, bool linkUp);
    void setTrunkDistributionMode(quint32 trunk, quint32 mode);
    void setTrunkAutodetect(quint32 trunk, bool autodetect);

    void setChannelLoops(const ChannelLoopState &loops) { channelLoops = loops; }
    // The record of a port in the discovered loops; one shared empty record for an unknown port.
    const OutputPortInfo &portInfo(const OutputPortKey &key) const { return channelLoops.connections(key); }

    std::map<Panel::Interface, bool> interfaceLinks;
    std::map<quint32, TrunkState> trunks;
    ChannelLoopState channelLoops;
};

// The body of the trunk block: bool linkUp, bool autodetect, uint8 distributionMode.
InStream &operator>>(InStream &in, PanelNetworkState::TrunkState &trunk);
OutStream &operator<<(OutStream &out, const PanelNetworkState::TrunkState &trunk);
