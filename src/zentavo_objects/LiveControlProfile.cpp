/*
 * Keeps a live-control template together with its start address and two parallel lists that give
 * each parameter a group and a video input. Both lists must have one entry per parameter, so the
 * constructor, read and setTemplate all size them after the parameters are in place. Setters
 * refuse a start address or template that would not fit the channel frame, whereas read accepts
 * the data and switches the profile off instead.
 */
#include "zentavo_objects/LiveControlProfile.h"

#include "zentavo_objects/CopyWithoutId.h"
#include "zentavo_objects/ValueStreams.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include "vortan_core/Log.h"

namespace {

constexpr uint64_t GroupBytes = 4;
constexpr uint64_t ProfileKeyBytes = 5;

// For size 3 it accepts 0 to 2. The accessors that take parameter indices all use it, so a bad
// index is ignored or answered with the "none" value.
bool inRange(int index, size_t size)
{
    return index >= 0 && size_t(index) < size;
}

} // namespace

LiveControlProfile::LiveControlProfile(const LiveControlProfileTemplate &profileTemplate)
    : LiveControlProfileTemplate(profileTemplate)
{
    clearAssignments();
}

void LiveControlProfile::read(InStream &in)
{
    const uint16_t version = in.version();
    LiveControlProfileTemplate &ownTemplate = *this;
    // Older streams hold a base block and wrap the template in a value block; newer ones have the
    // template's fields directly, as write produces them.
    if (version < NoBaseBlockVersion) {
        readBaseBlock(in);
        readValueBlock(in, ownTemplate);
    } else {
        in >> ownTemplate;
    }
    in >> enabled;
    if (version >= FirstVersionWithProtocol)
        in >> protocol >> universe;
    in >> m_startAddress;

    m_channelGroups.clear();
    in.beginType(Archive::TypeCode::Vector);
    quint32 count = 0;
    in >> count;
    in.checkCount(count, GroupBytes);
    m_channelGroups.assign(count, 0);
    for (quint32 &group : m_channelGroups)
        in >> group;
    in.endType(Archive::TypeCode::Vector);

    m_channelVideoInputs.clear();
    if (version >= FirstVersionWithInputs) {
        in.beginType(Archive::TypeCode::Vector);
        in >> count;
        in.checkCount(count, ProfileKeyBytes);
        m_channelVideoInputs.assign(count, VideoInputKey());
        for (VideoInputKey &key : m_channelVideoInputs)
            in >> key;
        in.endType(Archive::TypeCode::Vector);
    } else {
        // These streams know no video inputs, so every parameter starts with an empty key.
        m_channelVideoInputs.assign(parameters.size(), VideoInputKey());
    }
    // The lists had to be read to move the stream on, but their entries are not kept for these
    // versions. The resizing below then fills both with "none".
    if (version <= LastVersionWithoutTemplate) {
        m_channelGroups.clear();
        m_channelVideoInputs.clear();
    }
    // Old streams number the protocols one lower: a stored 0 becomes 1.
    if (version <= LastVersionWithOldProtocols)
        ++protocol;

    // Lists of another length than the template (a damaged or hand-made stream) would let a
    // parameter index past them: keep the entries that belong to a parameter, "none" for the rest.
    m_channelGroups.resize(parameters.size(), NoGroup);
    m_channelVideoInputs.resize(parameters.size(), VideoInputKey());
    // The address was read without the check that setStartAddress makes, so the fit is tested
    // here, once template and address are both known. Only enabled changes; the address stays as
    // stored.
    if (!layoutFits() && enabled) {
        logMessage(LogPriorities::Warning,
                   "Live control switched off: profile \"%s\" at channel %u does not fit the %d-channel DMX frame",
                   qUtf8Printable(name), unsigned(m_startAddress), ChannelFrameSize);
        enabled = false;
    }
}

void LiveControlProfile::write(OutStream &out) const
{
    // The cast selects the template's own stream operator, which writes just that part of the
    // object.
    out << static_cast<const LiveControlProfileTemplate &>(*this);
    out << enabled << protocol << universe << m_startAddress;
    out.beginType(Archive::TypeCode::Vector, true);
    out << quint32(m_channelGroups.size());
    for (quint32 group : m_channelGroups)
        out << group;
    out.endType(Archive::TypeCode::Vector);
    out.beginType(Archive::TypeCode::Vector, true);
    out << quint32(m_channelVideoInputs.size());
    for (const VideoInputKey &key : m_channelVideoInputs)
        out << key;
    out.endType(Archive::TypeCode::Vector);
}

std::unique_ptr<Archive::ObjectBase> LiveControlProfile::clone() const
{
    return copyWithoutId(*this);
}

bool LiveControlProfile::setTemplate(const LiveControlProfileTemplate &profileTemplate)
{
    // Setting the profile's own template must not reach clearAssignments, which would wipe the
    // groups and inputs. A separate template with equal contents does reset them.
    if (&profileTemplate == static_cast<const LiveControlProfileTemplate *>(this))
        return true;
    // Tested before anything is changed, so a refusal leaves the profile as it was.
    if (!profileTemplate.fitsChannelFrame(m_startAddress))
        return false;
    name = profileTemplate.name;
    parameters = profileTemplate.parameters;
    channelCountCache = profileTemplate.channelCountCache;
    // Must follow the parameter copy, because the new list lengths come from parameters.size().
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

// Passing NoGroup removes the assignment.
void LiveControlProfile::setChannelGroups(const std::vector<int> &indices, quint32 groupId)
{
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

// Indices come in ascending order: groups 5, NoGroup, 5 give 0 and 2 for group 5. Asking for
// NoGroup lists the unassigned parameters.
std::vector<int> LiveControlProfile::channelsWithGroup(quint32 groupId) const
{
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
    m_channelGroups.assign(parameters.size(), NoGroup);
    m_channelVideoInputs.assign(parameters.size(), VideoInputKey());
}
