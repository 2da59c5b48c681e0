/*
 * Reads and writes the payloads of the panel packets. Each read mirrors its write field by field,
 * so both must change together and keep the same order. Lists travel as a 32-bit count followed by
 * their elements, and the shared helpers handle panel ids, parameter writes, packed keys and
 * versions. Each read returns true, so a payload is refused only when the stream or a helper
 * throws.
 */
#include "processor_comms/PanelPackets.h"

#include "processor_comms/PacketElements.h"

#include <QtEndian>

namespace PanelPacketForms {

// The manufacturer takes the upper 16 bits, the family the next 8 and the product the lowest 8:
// manufacturer 0x0102, family 3 and product 4 give 0x01020304. The casts come before the shifts so
// that they work on unsigned 32-bit values.
quint32 packKey(const FixTemplateKey &key)
{
    return (quint32(key.manufacturerId) << 16) | (quint32(key.familyId) << 8) | key.productId;
}

// The inverse of packKey, with the arguments running from the lowest bits up: 0x01020304 gives 4,
// 3 and 0x0102.
FixTemplateKey unpackKey(quint32 packed)
{
    return FixTemplateKey(quint8(packed), quint8(packed >> 8), quint16(packed >> 16));
}

} // namespace PanelPacketForms

namespace {

using PanelPacketForms::ParameterWrites;

// These are the smallest sizes an element can have in the payload, handed to readElementCount with
// each count.
constexpr uint64_t PanelIdBytes = 8;
// Ten bytes is a write with an empty value; one with a 3-byte value takes 13.
constexpr uint64_t WriteBytes = 2 + 4 + 4; // parameter id element and the value's length
constexpr uint64_t PackedKeyBytes = 4;
constexpr uint64_t VersionBytes = 4;

using PacketElements::readElementCount;

void writePanelIds(OutStream &out, const std::set<quint64> &ids)
{
    out << quint32(ids.size());
    for (quint64 id : ids)
        out << id;
}

// Repeated ids collapse in the set, so the result may hold fewer ids than the count announced.
std::set<quint64> readPanelIds(InStream &in)
{
    const quint32 count = readElementCount(in, PanelIdBytes);
    std::set<quint64> ids;
    for (quint32 i = 0; i < count; ++i) {
        quint64 id = 0;
        in >> id;
        ids.insert(id);
    }
    return ids;
}

void writeWrites(OutStream &out, const ParameterWrites &writes)
{
    out << quint32(writes.size());
    for (const auto &[pid, value] : writes) {
        PacketElements::writeParameterId(out, pid);
        out << value;
    }
}

// Unlike the panel ids, writes keep their order and their repeats, so a parameter may appear twice
// in one list.
ParameterWrites readWrites(InStream &in)
{
    const quint32 count = readElementCount(in, WriteBytes);
    ParameterWrites writes;
    writes.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        const PID pid = PacketElements::readParameterId(in);
        QByteArray value;
        in >> value;
        writes.emplace_back(pid, value);
    }
    return writes;
}

// Firmware versions travel byte-reversed: least significant byte first.
void writeVersion(OutStream &out, quint32 version)
{
    out << qbswap(version);
}

// Swapping is its own inverse, so the same qbswap undoes writeVersion: 0x01020304 travels as
// 0x04030201 and comes back unchanged.
quint32 readVersion(InStream &in)
{
    quint32 version = 0;
    in >> version;
    return qbswap(version);
}

void writeKey(OutStream &out, const FixTemplateKey &key)
{
    out << PanelPacketForms::packKey(key);
}

FixTemplateKey readKey(InStream &in)
{
    quint32 packed = 0;
    in >> packed;
    return PanelPacketForms::unpackKey(packed);
}

} // namespace

bool ReloadPanelFirmwarePacket::read(InStream &in)
{
    panels = PacketElements::readBitSet(in);
    return true;
}

bool ReloadPanelFirmwarePacket::write(OutStream &out) const
{
    PacketElements::writeBitSet(out, panels);
    return true;
}

// One list of writes is shared by the whole set of panels; SetPanelParametersPacket2 carries a
// separate list for each panel.
bool SetPanelParametersPacket::read(InStream &in)
{
    panelIds = readPanelIds(in);
    writes = readWrites(in);
    return true;
}

bool SetPanelParametersPacket::write(OutStream &out) const
{
    writePanelIds(out, panelIds);
    writeWrites(out, writes);
    return true;
}

bool SetPanelParametersPacket2::read(InStream &in)
{
    // The smallest element is 12 bytes: the 8-byte id and the 4-byte count of an empty list.
    const quint32 count = readElementCount(in, PanelIdBytes + 4);
    panelWrites.clear();
    for (quint32 i = 0; i < count; ++i) {
        quint64 id = 0;
        in >> id;
        // If an id comes twice, its later list replaces the earlier one.
        panelWrites[id] = readWrites(in);
    }
    return true;
}

bool SetPanelParametersPacket2::write(OutStream &out) const
{
    out << quint32(panelWrites.size());
    for (const auto &[id, writes] : panelWrites) {
        out << id;
        writeWrites(out, writes);
    }
    return true;
}

bool ResetPanelsPacket::read(InStream &in)
{
    panelIds = readPanelIds(in);
    return true;
}

bool ResetPanelsPacket::write(OutStream &out) const
{
    writePanelIds(out, panelIds);
    return true;
}

// The flag comes first because it decides which fields follow. All three are cleared before either
// branch, so a reused packet keeps nothing from the form that was not sent.
bool ConfigureRootNodePacket::read(InStream &in)
{
    in >> byBitSet;
    panels.clear();
    panelIds.clear();
    configurationData.clear();
    if (byBitSet) {
        panels = PacketElements::readBitSet(in);
    } else {
        panelIds = readPanelIds(in);
        in >> configurationData;
    }
    return true;
}

// Only the fields of the chosen form are sent; anything set in the other form is left out without
// notice.
bool ConfigureRootNodePacket::write(OutStream &out) const
{
    out << byBitSet;
    if (byBitSet) {
        PacketElements::writeBitSet(out, panels);
    } else {
        writePanelIds(out, panelIds);
        out << configurationData;
    }
    return true;
}

bool SetPanelFirmwareRequestPacket::read(InStream &in)
{
    const quint32 count = readElementCount(in, PackedKeyBytes);
    keys.clear();
    for (quint32 i = 0; i < count; ++i)
        keys.insert(readKey(in));
    // A single version follows the keys and belongs to all of them: three keys make 4 + 12 + 4 =
    // 20 bytes.
    firmwareVersion = readVersion(in);
    return true;
}

bool SetPanelFirmwareRequestPacket::write(OutStream &out) const
{
    out << quint32(keys.size());
    for (const FixTemplateKey &key : keys)
        writeKey(out, key);
    writeVersion(out, firmwareVersion);
    return true;
}

bool SetPanelFirmwareResponsePacket::read(InStream &in)
{
    const quint32 count = readElementCount(in, PackedKeyBytes + VersionBytes);
    firmwareVersions.clear();
    for (quint32 i = 0; i < count; ++i) {
        // The key needs its own statement. In a single assignment C++17 evaluates the right side
        // first, which would read the version before the key.
        const FixTemplateKey key = readKey(in);
        firmwareVersions[key] = readVersion(in);
    }
    return true;
}

bool SetPanelFirmwareResponsePacket::write(OutStream &out) const
{
    out << quint32(firmwareVersions.size());
    for (const auto &[key, version] : firmwareVersions) {
        writeKey(out, key);
        writeVersion(out, version);
    }
    return true;
}

bool PanelFirmwareVersionsPacket::read(InStream &in)
{
    // The 4 in the middle is the entry's own version count, so an entry without listed versions
    // takes 12 bytes.
    const quint32 count = readElementCount(in, PackedKeyBytes + 4 + VersionBytes);
    entries.clear();
    for (quint32 i = 0; i < count; ++i) {
        const FixTemplateKey key = readKey(in);
        // A fresh entry for each key, so versions of the one before do not carry over.
        Entry entry;
        const quint32 versionCount = readElementCount(in, VersionBytes);
        for (quint32 v = 0; v < versionCount; ++v)
            entry.versions.insert(readVersion(in));
        // Always present and not included in versionCount: an entry with two listed versions takes
        // 4 + 4 + 8 + 4 = 20 bytes.
        entry.furtherVersion = readVersion(in);
        entries[key] = std::move(entry);
    }
    return true;
}

bool PanelFirmwareVersionsPacket::write(OutStream &out) const
{
    out << quint32(entries.size());
    for (const auto &[key, entry] : entries) {
        writeKey(out, key);
        out << quint32(entry.versions.size());
        for (quint32 version : entry.versions)
            writeVersion(out, version);
        writeVersion(out, entry.furtherVersion);
    }
    return true;
}
