#pragma once
// The wrapped and container forms that packet payloads use, each a type block (a uint16 tag)
// around its content. Readers throw std::runtime_error (tag mismatch, data past the end, a count
// larger than the payload left can hold) and size nothing before the count is checked.
//
//   string list         7    uint32 count, then count QString
//   pack id             151  QUuid source, uint32 firmware version, uint8 issue
//   pack id list        6    uint32 count, then count pack id elements
//   panel type key      149  uint8 family id, uint16 manufacturer id, uint8 product id
//   panel type key set  9    uint32 count, then count panel type key elements (repeats collapse)
//   key to pack map     8    uint32 count, then per entry a panel type key element and a pack
//                            id element (a repeated key keeps the pack id read last)
//   item cell           8    uint32 count, then per entry uint32 role and QVariant value (a
//                            repeated role keeps the value read last)
//   parameter id        132  uint16 parameter id, uint16 instance
//   bit set             24   uint32 bit count n, then ceil(n/8) raw bytes, bit i in byte i/8
//   new project data    172  NewProjectData in its stream form
//
// Any thread.

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "os/util/Bitvector.h"
#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/FixturePackId.h"
#include "zentavo_objects/NewProjectData.h"
#include "zentavo_objects/PID.h"

#include <QMap>
#include <QStringList>
#include <QVariant>

#include <map>
#include <set>
#include <vector>

namespace PacketElements {

// The fewest bytes one element of each kind takes, used to bound counts.
constexpr uint64_t MinStringBytes = 4; // a QString's length field
constexpr uint64_t PackIdElementBytes = 2 + 16 + 4 + 1;
constexpr uint64_t KeyElementBytes = 2 + 4;
constexpr uint64_t ItemCellEntryBytes = 4 + 5; // a role and the smallest QVariant

// A uint32 count that must fit in the bytes left at minimumBytesEach bytes per element.
quint32 readElementCount(InStream &in, uint64_t minimumBytesEach);

void writeStringList(OutStream &out, const QStringList &list);
QStringList readStringList(InStream &in);

void writePackId(OutStream &out, const FixturePackId &id);
FixturePackId readPackId(InStream &in);
void writePackIdList(OutStream &out, const std::vector<FixturePackId> &ids);
std::vector<FixturePackId> readPackIdList(InStream &in);

void writeKey(OutStream &out, const FixTemplateKey &key);
FixTemplateKey readKey(InStream &in);
void writeKeySet(OutStream &out, const std::set<FixTemplateKey> &keys);
std::set<FixTemplateKey> readKeySet(InStream &in);
void writeKeyToPackMap(OutStream &out, const std::map<FixTemplateKey, FixturePackId> &map);
std::map<FixTemplateKey, FixturePackId> readKeyToPackMap(InStream &in);

void writeItemCell(OutStream &out, const QMap<quint32, QVariant> &cell);
QMap<quint32, QVariant> readItemCell(InStream &in);

void writeParameterId(OutStream &out, const PID &pid);
PID readParameterId(InStream &in);

// The bit set form is the stream's own Bitvector operation.
void writeBitSet(OutStream &out, const Bitvector &bits);
Bitvector readBitSet(InStream &in);

void writeNewProjectData(OutStream &out, const NewProjectData &data);
NewProjectData readNewProjectData(InStream &in);

} // namespace PacketElements
