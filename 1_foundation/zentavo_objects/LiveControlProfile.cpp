/*
 * Keeps a template copy, a start address and two assignment lists in step while they are read,
 * written and edited. A parameter index addresses the same position in the template's parameters
 * and in both lists, so whatever replaces the parameters must also resize or clear the lists.
 * Reading first takes the stored fields as they are, then adapts old versions, and last repairs
 * list lengths and switches off a layout that does not fit. The setters test the layout before
 * they change anything.
 */
#include "zentavo_objects/LiveControlProfile.h"

#include "zentavo_objects/CopyWithoutId.h"
#include "zentavo_objects/ValueStreams.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include "vortan_core/Log.h"

namespace {

// A channel's group id, and a channel's video input key (kind, index).
constexpr uint64_t GroupBytes = Archive::minimumBytes<quint32>();
constexpr uint64_t ProfileKeyBytes = Archive::minimumBytes<quint32, quint8>();

// With a size of 3, indices 0 to 2 pass, while -1 and 3 fail.
bool inRange(int index, size_t size)
{
    return index >= 0 && size_t(index) < size;
}

} // namespace

LiveControlProfile::LiveControlProfile(const LiveControlProfileTemplate &profileTemplate)
    : LiveControlProfileTemplate(profileTemplate)
{
    // The base copy brings the parameters but leaves both lists empty, so they get their entries
    // here.
    clearAssignments();
}

void LiveControlProfile::read(InStream &in)
{
    const uint16_t version = in.version();
    LiveControlProfileTemplate &ownTemplate = *this;
    // Older streams wrap the profile in a base block and the template in a value block; newer ones
    // hold the template's fields inline.
    if (version < NoBaseBlockVersion) {
        readBaseBlock(in);
        readValueBlock(in, ownTemplate);
    } else {
        in >> ownTemplate;
    }
    in >> enabled;
    // Without these fields, protocol and universe keep the values the object already had.
    if (version >= FirstVersionWithProtocol)
        in >> protocol >> universe;
    in >> m_startAddress;

    m_channelGroups.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Vector, GroupBytes, [&] {
        quint32 group = 0;
        in >> group;
        m_channelGroups.push_back(group);
    });

    m_channelVideoInputs.clear();
    if (version >= FirstVersionWithInputs) {
        Archive::readCountedBlock(in, Archive::TypeCode::Vector, ProfileKeyBytes, [&] {
            VideoInputKey key;
            in >> key;
            m_channelVideoInputs.push_back(key);
        });
    } else {
        m_channelVideoInputs.assign(parameters.size(), VideoInputKey());
    }
    // The template reader has already dropped the parameters of these versions, so assignments
    // read for them would belong to nothing.
    if (version <= LastVersionWithoutTemplate) {
        m_channelGroups.clear();
        m_channelVideoInputs.clear();
    }
    // A stored 0 becomes 1 and a stored 2 becomes 3. The step also runs for streams without a
    // protocol field, so a fresh object ends at 1.
    if (version <= LastVersionWithOldProtocols)
        ++protocol;

    // Lists of another length than the template (a damaged or hand-made stream) would let a
    // parameter index past them: keep the entries that belong to a parameter, "none" for the rest.
    m_channelGroups.resize(parameters.size(), NoGroup);
    m_channelVideoInputs.resize(parameters.size(), VideoInputKey());
    // This check must come after the template and the start address are both known.
    if (!layoutFits() && enabled) {
        logMessage(LogPriorities::Warning,
                   "Live control switched off: profile \"%s\" at channel %u does not fit the %d-channel DMX frame",
                   qUtf8Printable(name), unsigned(m_startAddress), ChannelFrameSize);
        enabled = false;
    }
}

void LiveControlProfile::write(OutStream &out) const
{
    // The cast picks out the template part; the order from here on must match the newest layout
    // that read expects.
    out << static_cast<const LiveControlProfileTemplate &>(*this);
    out << enabled << protocol << universe << m_startAddress;
    Archive::writeCountedBlock(out, Archive::TypeCode::Vector, m_channelGroups, [&](quint32 group) { out << group; });
    Archive::writeCountedBlock(out, Archive::TypeCode::Vector, m_channelVideoInputs,
                               [&](const VideoInputKey &key) { out << key; });
}

std::unique_ptr<Archive::ObjectBase> LiveControlProfile::clone() const
{
    return copyWithoutId(*this);
}

bool LiveControlProfile::setTemplate(const LiveControlProfileTemplate &profileTemplate)
{
    // Without this early return, passing the profile's own template would clear its assignments.
    if (&profileTemplate == static_cast<const LiveControlProfileTemplate *>(this))
        return true;
    // Tested before the first assignment, so a refusal leaves the old template and its assignments
    // whole.
    if (!profileTemplate.fitsChannelFrame(m_startAddress))
        return false;
    name = profileTemplate.name;
    parameters = profileTemplate.parameters;
    // The count is copied together with the parameters it was computed from, so a cached value
    // stays right.
    channelCountCache = profileTemplate.channelCountCache;
    clearAssignments();
    return true;
}

bool LiveControlProfile::setStartAddress(quint16 startAddress)
{
    if (!fitsChannelFrame(startAddress))
        return false;
    m_startAddress = startAddress;
    return true;
}

quint32 LiveControlProfile::channelGroup(int index) const
{
    return inRange(index, m_channelGroups.size()) ? m_channelGroups[size_t(index)] : NoGroup;
}

void LiveControlProfile::setChannelGroups(const std::vector<int> &indices, quint32 groupId)
{
    // Each index is checked on its own: a bad one is skipped and the rest still take effect. A
    // repeated index just stores the same id again.
    for (int index : indices)
        if (inRange(index, m_channelGroups.size()))
            m_channelGroups[size_t(index)] = groupId;
}

VideoInputKey LiveControlProfile::channelVideoInput(int index) const
{
    return inRange(index, m_channelVideoInputs.size()) ? m_channelVideoInputs[size_t(index)] : VideoInputKey();
}

void LiveControlProfile::setChannelVideoInputs(const std::vector<int> &indices, const VideoInputKey &key)
{
    for (int index : indices)
        if (inRange(index, m_channelVideoInputs.size()))
            m_channelVideoInputs[size_t(index)] = key;
}

std::vector<int> LiveControlProfile::channelsWithGroup(quint32 groupId) const
{
    // Passing NoGroup lists the parameters that have no group.
    std::vector<int> indices;
    for (size_t i = 0; i < m_channelGroups.size(); ++i)
        if (m_channelGroups[i] == groupId)
            indices.push_back(int(i));
    return indices;
}

std::vector<int> LiveControlProfile::channelsWithVideoInput(const VideoInputKey &key) const
{
    std::vector<int> indices;
    for (size_t i = 0; i < m_channelVideoInputs.size(); ++i)
        if (m_channelVideoInputs[i] == key)
            indices.push_back(int(i));
    return indices;
}

void LiveControlProfile::setMinimum(int index, qint16 value)
{
    // Changes the value range alone, so the channel layout and the cached count stay valid.
    if (inRange(index, parameters.size()))
        parameters[size_t(index)].minimum = value;
}

void LiveControlProfile::setMaximum(int index, qint16 value)
{
    if (inRange(index, parameters.size()))
        parameters[size_t(index)].maximum = value;
}

void LiveControlProfile::clearAssignments()
{
    // assign overwrites existing entries too, whereas resize would keep old assignments for the
    // first parameters.
    m_channelGroups.assign(parameters.size(), NoGroup);
    m_channelVideoInputs.assign(parameters.size(), VideoInputKey());
}
