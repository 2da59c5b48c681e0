#pragma once
// The project's live-control profile (array 0, object 3): its own copy of a template (whose
// parameter ranges the user may edit), the DMX source (protocol 1 "DMX", 2 "Art-Net", 3 "sACN",
// 5 "Debug", 0 none), the universe, the channel of the first parameter within the 512-channel
// frame, whether live control is on, and per parameter the group object id (0xFFFFFFFF none) and
// the video input ({0, 255} none) it acts on.
//
// Invariants: both assignment lists have one entry per template parameter, and every parameter
// begins inside the DMX frame (fitsChannelFrame); the setters refuse what would break them and a
// read restores them. Edit it only as the copy of an open transaction; main thread.

#include "zentavo_objects/LiveControlProfileTemplate.h"
#include "zentavo_objects/VideoInputKey.h"

#include "archive/ObjectBase.h"

#include <vector>

class LiveControlProfile : public Archive::ObjectBase, public LiveControlProfileTemplate
{
public:
    static constexpr uint32_t staticTypeId() { return 117; }
    static constexpr quint32 NoGroup = 0xFFFFFFFF;
    // Streams before version 32 have no protocol and universe, streams before 33 no input list;
    // streams up to 252 number the protocols one lower.
    static constexpr uint16_t FirstVersionWithProtocol = 32;
    static constexpr uint16_t FirstVersionWithInputs = 33;
    static constexpr uint16_t LastVersionWithOldProtocols = 252;

    LiveControlProfile() = default;
    // A profile of a copy of the template (with its channel count), off, on no source, with
    // nothing assigned.
    explicit LiveControlProfile(const LiveControlProfileTemplate &profileTemplate);
    LiveControlProfile(const LiveControlProfile &) = default;
    LiveControlProfile &operator=(const LiveControlProfile &) = default;

    // A profile whose parameters do not all fit the DMX frame at its start address is read as
    // stored but switched off, with a log line.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // Replaces the template and clears every assignment. Returns false and changes nothing when
    // the new template does not fit the DMX frame at the current start address. Given the
    // profile's own template it changes nothing.
    bool setTemplate(const LiveControlProfileTemplate &profileTemplate);

    quint16 startAddress() const { return m_startAddress; }
    // Returns false and changes nothing when the parameters would not fit the DMX frame there.
    bool setStartAddress(quint16 startAddress);
    bool layoutFits() const { return fitsChannelFrame(m_startAddress); }

    // Per-parameter accessors: an index out of range reads as "none" (or the default range) and
    // is skipped by the setters.
    quint32 channelGroup(int index) const;
    void setChannelGroups(const std::vector<int> &indices, quint32 groupId);
    VideoInputKey channelVideoInput(int index) const;
    void setChannelVideoInputs(const std::vector<int> &indices, const VideoInputKey &key);
    // The indices, ascending, assigned to the group or the input.
    std::vector<int> channelsWithGroup(quint32 groupId) const;
    std::vector<int> channelsWithVideoInput(const VideoInputKey &key) const;
    const std::vector<quint32> &channelGroups() const { return m_channelGroups; }
    const std::vector<VideoInputKey> &channelVideoInputs() const { return m_channelVideoInputs; }

    qint16 minimum(int index) const { return parameter(index).minimum; }
    void setMinimum(int index, qint16 value);
    qint16 maximum(int index) const { return parameter(index).maximum; }
    void setMaximum(int index, qint16 value);

    quint32 protocol = 0;
    quint16 universe = 0;
    bool enabled = false;

private:
    // Gives both lists one "none" entry per parameter.
    void clearAssignments();

    quint16 m_startAddress = 0;
    std::vector<quint32> m_channelGroups;
    std::vector<VideoInputKey> m_channelVideoInputs;
};
