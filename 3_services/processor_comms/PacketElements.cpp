/*
 * Writes and reads the tagged blocks that packet payloads are built from. Writers and readers come
 * in pairs that must name the same tag and the same field order, because the stream carries no
 * field names. Container readers open the block, take a bounded count, read that many elements
 * through the single-element readers and close the block. No state is kept between calls, only the
 * position of the stream passed in.
 */
#include "processor_comms/PacketElements.h"

#include "zentavo_objects/ValueStreams.h"

namespace PacketElements {

namespace {

constexpr uint32_t StringListTag = 7;
constexpr uint32_t PackIdTag = 151;
constexpr uint32_t PackIdListTag = 6;
constexpr uint32_t KeyTag = 149;
constexpr uint32_t KeySetTag = 9;
// Shared by the key to pack map and the item cell, so the tag check cannot tell the two apart; the
// caller must know which one comes next.
constexpr uint32_t MapTag = 8;
constexpr uint32_t ParameterIdTag = 132;

} // namespace

quint32 readElementCount(InStream &in, uint64_t minimumBytesEach)
{
    quint32 count = 0;
    in >> count;
    // With 46 bytes left and pack ids of 23 bytes each, a count of 2 passes and 3 (69 bytes)
    // throws, before any caller reserves or loops on it.
    in.checkCount(count, minimumBytesEach);
    return count;
}

void writeStringList(OutStream &out, const QStringList &list)
{
    out.beginType(StringListTag, true);
    out << quint32(list.size());
    for (const QString &text : list)
        out << text;
    out.endType(StringListTag);
}

QStringList readStringList(InStream &in)
{
    in.beginType(StringListTag);
    // An empty string still takes its 4 length bytes, so the bound never refuses a genuine list.
    const quint32 count = readElementCount(in, MinStringBytes);
    QStringList list;
    list.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        QString text;
        in >> text;
        list.append(text);
    }
    in.endType(StringListTag);
    return list;
}

// The pack identity's stream form: source, firmware version, issue.
void writePackId(OutStream &out, const FixturePackId &id)
{
    out.beginType(PackIdTag, true);
    out << id.sourceUuid << id.firmwareVersion << id.issue;
    out.endType(PackIdTag);
}

FixturePackId readPackId(InStream &in)
{
    FixturePackId id;
    in.beginType(PackIdTag);
    in >> id.sourceUuid >> id.firmwareVersion >> id.issue;
    in.endType(PackIdTag);
    return id;
}

void writePackIdList(OutStream &out, const std::vector<FixturePackId> &ids)
{
    out.beginType(PackIdListTag, true);
    out << quint32(ids.size());
    for (const FixturePackId &id : ids)
        writePackId(out, id);
    out.endType(PackIdListTag);
}

std::vector<FixturePackId> readPackIdList(InStream &in)
{
    in.beginType(PackIdListTag);
    const quint32 count = readElementCount(in, PackIdElementBytes);
    std::vector<FixturePackId> ids;
    ids.reserve(count);
    for (quint32 i = 0; i < count; ++i)
        ids.push_back(readPackId(in));
    in.endType(PackIdListTag);
    return ids;
}

void writeKey(OutStream &out, const FixTemplateKey &key)
{
    writeValueBlock(out, key);
}

FixTemplateKey readKey(InStream &in)
{
    FixTemplateKey key;
    readValueBlock(in, key);
    return key;
}

void writeKeySet(OutStream &out, const std::set<FixTemplateKey> &keys)
{
    out.beginType(KeySetTag, true);
    out << quint32(keys.size());
    // The set iterates in key order, so equal sets are written in the same order however they were
    // filled.
    for (const FixTemplateKey &key : keys)
        writeKey(out, key);
    out.endType(KeySetTag);
}

std::set<FixTemplateKey> readKeySet(InStream &in)
{
    in.beginType(KeySetTag);
    const quint32 count = readElementCount(in, KeyElementBytes);
    std::set<FixTemplateKey> keys;
    // A repeated key is dropped by insert, so the set can end up smaller than count while the
    // stream still advances past every element.
    for (quint32 i = 0; i < count; ++i)
        keys.insert(readKey(in));
    in.endType(KeySetTag);
    return keys;
}

void writeKeyToPackMap(OutStream &out, const std::map<FixTemplateKey, FixturePackId> &map)
{
    out.beginType(MapTag, true);
    out << quint32(map.size());
    for (const auto &[key, id] : map) {
        writeKey(out, key);
        writePackId(out, id);
    }
    out.endType(MapTag);
}

std::map<FixTemplateKey, FixturePackId> readKeyToPackMap(InStream &in)
{
    in.beginType(MapTag);
    // Each entry takes 6 + 23 = 29 bytes, so 60 bytes left allow at most 2 entries.
    const quint32 count = readElementCount(in, KeyElementBytes + PackIdElementBytes);
    std::map<FixTemplateKey, FixturePackId> map;
    for (quint32 i = 0; i < count; ++i) {
        // The key needs its own statement: in an assignment C++17 evaluates the right side first,
        // so reading both in one line would take the pack id before the key.
        const FixTemplateKey key = readKey(in);
        map[key] = readPackId(in);
    }
    in.endType(MapTag);
    return map;
}

void writeItemCell(OutStream &out, const QMap<quint32, QVariant> &cell)
{
    out.beginType(MapTag, true);
    out << quint32(cell.size());
    for (auto entry = cell.cbegin(); entry != cell.cend(); ++entry)
        out << entry.key() << entry.value();
    out.endType(MapTag);
}

QMap<quint32, QVariant> readItemCell(InStream &in)
{
    in.beginType(MapTag);
    const quint32 count = readElementCount(in, ItemCellEntryBytes);
    QMap<quint32, QVariant> cell;
    for (quint32 i = 0; i < count; ++i) {
        quint32 role = 0;
        QVariant value;
        in >> role >> value;
        // QMap's insert replaces the value of a role already present, unlike insert on a std::map.
        cell.insert(role, value);
    }
    in.endType(MapTag);
    return cell;
}

void writeParameterId(OutStream &out, const PID &pid)
{
    out.beginType(ParameterIdTag, true);
    out << pid.id << pid.instance;
    out.endType(ParameterIdTag);
}

PID readParameterId(InStream &in)
{
    PID pid;
    in.beginType(ParameterIdTag);
    in >> pid.id >> pid.instance;
    in.endType(ParameterIdTag);
    return pid;
}

void writeBitSet(OutStream &out, const Bitvector &bits)
{
    // No beginType here, since the Bitvector operator writes its own block; another around it
    // would break the format.
    out << bits;
}

Bitvector readBitSet(InStream &in)
{
    Bitvector bits;
    in >> bits;
    return bits;
}

void writeNewProjectData(OutStream &out, const NewProjectData &data)
{
    writeValueBlock(out, data);
}

NewProjectData readNewProjectData(InStream &in)
{
    NewProjectData data;
    readValueBlock(in, data);
    return data;
}

} // namespace PacketElements
