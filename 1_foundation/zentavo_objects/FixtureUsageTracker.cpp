/*
 * Keeps counts and lookup maps in step with the project's fixtures and templates through small
 * updates instead of counting anew. addTemplate makes a key's entry in templateUsage; addFixture
 * and removeFixture then move its use count together with one of the two totals, and both hand the
 * node address to moveFixtureNode. A template has to stay registered until its last fixture is
 * uncounted, because removeTemplate drops the use count along with the entry. The in-use queries
 * combine these counts with the template object fetched from the archive. read and write pass the
 * members in the same fixed order.
 */
#include "zentavo_objects/FixtureUsageTracker.h"

#include "zentavo_objects/BaseFixture.h"
#include "zentavo_objects/CopyWithoutId.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureTemplateState.h"
#include "zentavo_objects/ValueStreams.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"
#include "vortan_core/Log.h"

namespace {

// A key block holds a uint8, a uint16 and a uint8.
constexpr uint64_t KeyBlockBytes = Archive::minimumBytes<Archive::TypeBlock, quint8, quint16, quint8>();
// The least one usage entry takes in the stream: the key block, then a block of two uint32 and two
// doubles. It has to follow the stream operators of TemplateUsage whenever their fields change.
constexpr uint64_t UsageEntryBytes =
    KeyBlockBytes + Archive::minimumBytes<Archive::TypeBlock, quint32, quint32, double, double>();
constexpr uint64_t IndexEntryBytes = KeyBlockBytes + Archive::minimumBytes<qint32>();
constexpr uint64_t NodeEntryBytes = Archive::minimumBytes<quint64, quint32>();

bool isRootNode(const FixtureTemplate &fixtureTemplate)
{
    return fixtureTemplate.fixtureClass == FixtureClass::RootNode;
}

// The result points into the object, so callers hold the ConstObjectPtr in a local while they use
// it, and test for null first.
const FixtureTemplate *templateOf(const Archive::ConstObjectPtr &object)
{
    return object.as<FixtureTemplate>();
}

// Drops one from a count, never below zero: a caller that uncounts what it never counted has
// broken the order register, count, uncount, unregister.
template<class Count> void decrement(Count &count, const char *what, quint32 fixtureId)
{
    // The counts are unsigned: taking one from a quint16 at 0 would give 65535, and
    // remainingFixtureCapacity would then return 2000 - 65535 = -63535.
    if (count == 0) {
        logMessage(LogPriorities::Error, "Logic error: %s of the fixture usage tracker is already 0 (fixture %u)", what,
                   unsigned(fixtureId));
        return;
    }
    --count;
}

} // namespace

InStream &operator>>(InStream &in, TemplateUsage &usage)
{
    return in >> usage.templateObjectId >> usage.useCount >> usage.horizontalPitch >> usage.verticalPitch;
}

OutStream &operator<<(OutStream &out, const TemplateUsage &usage)
{
    return out << usage.templateObjectId << usage.useCount << usage.horizontalPitch << usage.verticalPitch;
}

// Sized here as well as in read, so a new tracker has a bit for each template slot before the
// first addTemplate.
FixtureUsageTracker::FixtureUsageTracker() : rootNodeTemplates(TemplateSlots) { }

void FixtureUsageTracker::read(InStream &in)
{
    in >> fixtureCount >> rootNodeCount;
    templateUsage.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Map, UsageEntryBytes, [&] {
        FixTemplateKey key;
        TemplateUsage usage;
        readValueBlock(in, key);
        readValueBlock(in, usage);
        templateUsage[key] = usage;
    });
    templateIndices.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Map, IndexEntryBytes, [&] {
        FixTemplateKey key;
        qint32 index = -1;
        readValueBlock(in, key);
        in >> index;
        templateIndices[key] = index;
    });
    rootNodeTemplates.clear();
    in >> rootNodeTemplates;
    // The set has one bit per template slot whatever size the file states, so that a later
    // addTemplate finds its bit.
    rootNodeTemplates.resize(TemplateSlots);
    nodeFixtures.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Map, NodeEntryBytes, [&] {
        quint64 address = 0;
        quint32 fixtureId = 0;
        in >> address >> fixtureId;
        nodeFixtures[address] = fixtureId;
    });
    pitches.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Set, Archive::minimumBytes<double>(), [&] {
        double pitch = 0.0;
        in >> pitch;
        pitches.insert(pitch);
    });
}

void FixtureUsageTracker::write(OutStream &out) const
{
    // The maps and the set are sorted containers, so equal contents go out in the same order,
    // however they were built up.
    out << fixtureCount << rootNodeCount;
    Archive::writeCountedBlock(out, Archive::TypeCode::Map, templateUsage, [&](const auto &entry) {
        writeValueBlock(out, entry.first);
        writeValueBlock(out, entry.second);
    });
    Archive::writeCountedBlock(out, Archive::TypeCode::Map, templateIndices, [&](const auto &entry) {
        writeValueBlock(out, entry.first);
        out << entry.second;
    });
    out << rootNodeTemplates;
    Archive::writeCountedBlock(out, Archive::TypeCode::Map, nodeFixtures,
                               [&](const auto &entry) { out << entry.first << entry.second; });
    Archive::writeCountedBlock(out, Archive::TypeCode::Set, pitches, [&](double pitch) { out << pitch; });
}

std::unique_ptr<Archive::ObjectBase> FixtureUsageTracker::clone() const
{
    return copyWithoutId(*this);
}

void FixtureUsageTracker::addTemplate(const FixtureTemplate &fixtureTemplate)
{
    const FixtureClass fixtureClass = fixtureTemplate.fixtureClass;
    // Root nodes and distribution units are registered with pitch 0, the value that is kept out of
    // the pitch set here and in removeTemplate.
    const bool hasPixels = fixtureClass != FixtureClass::RootNode && fixtureClass != FixtureClass::DistributionUnit;
    // operator[] finds the entry of an earlier registration or makes one with a use count of 0;
    // the lines below leave useCount alone, so registering again does not lose the fixtures
    // counted so far.
    TemplateUsage &usage = templateUsage[fixtureTemplate.key];
    usage.templateObjectId = fixtureTemplate.id();
    usage.horizontalPitch = hasPixels ? fixtureTemplate.horizontalPitch() : 0.0;
    usage.verticalPitch = hasPixels ? fixtureTemplate.verticalPitch() : 0.0;
    if (fixtureClass == FixtureClass::RootNode) {
        // The bit number is the template's object id, not anything from its key, which lets
        // rootNodeTemplatesNotInUse pass it straight to isTemplateInUse.
        rootNodeTemplates.set(fixtureTemplate.id());
        return;
    }
    if (!hasPixels)
        return;
    // A template of 2.5 by 3.0 adds two values, one of 2.5 by 2.5 a single one, since the set
    // holds equal pitches once.
    for (double pitch : {usage.horizontalPitch, usage.verticalPitch}) {
        if (pitch != 0.0)
            pitches.insert(pitch);
    }
}

void FixtureUsageTracker::removeTemplate(const FixtureTemplate &fixtureTemplate)
{
    // Erased before the pitches are collected again below, so that this template's own values no
    // longer contribute.
    templateUsage.erase(fixtureTemplate.key);
    // addTemplate sets no bit and adds no pitch for a distribution unit, so nothing else has to be
    // undone.
    if (fixtureTemplate.fixtureClass == FixtureClass::DistributionUnit)
        return;
    rootNodeTemplates.reset(fixtureTemplate.id());
    // The set does not record how many templates share a pitch, so it is rebuilt from the
    // remaining entries. With two templates of pitch 2.5, erasing the value along with the first
    // would lose it for the second.
    pitches.clear();
    for (const auto &entry : templateUsage) {
        for (double pitch : {entry.second.horizontalPitch, entry.second.verticalPitch}) {
            if (pitch != 0.0)
                pitches.insert(pitch);
        }
    }
}

void FixtureUsageTracker::addFixture(const BaseFixture &fixture)
{
    const Archive::ConstObjectPtr object = Archive::getPendingObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture.templateId);
    const FixtureTemplate *fixtureTemplate = templateOf(object);
    if (!fixtureTemplate) {
        // Counted as an ordinary fixture so that the capacity still holds.
        logMessage(LogPriorities::Error, "Logic error: fixture %u counted without its template %u",
                   unsigned(fixture.id()), unsigned(fixture.templateId));
        ++fixtureCount;
    } else {
        // Both totals are quint16, so the conditional yields the member itself and the increment
        // lands in the one chosen.
        ++(isRootNode(*fixtureTemplate) ? rootNodeCount : fixtureCount);
        // For a key without an entry, operator[] makes one with a use count of 1 and the object id
        // 0xFFFFFFFF, which templateObjectId returns as -1.
        ++templateUsage[fixtureTemplate->key].useCount;
    }
    // Done even when the template is missing, so the node can still be found by its address. The
    // old address 0 means there is no entry to drop.
    moveFixtureNode(fixture.id(), 0, fixture.nodeAddress);
}

void FixtureUsageTracker::removeFixture(const BaseFixture &fixture)
{
    const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture.templateId);
    const FixtureTemplate *fixtureTemplate = templateOf(object);
    if (!fixtureTemplate) {
        logMessage(LogPriorities::Error, "Logic error: fixture %u uncounted without its template %u",
                   unsigned(fixture.id()), unsigned(fixture.templateId));
        // Mirrors addFixture, which counts a fixture without a template as an ordinary one.
        decrement(fixtureCount, "fixtureCount", fixture.id());
    } else {
        if (isRootNode(*fixtureTemplate))
            decrement(rootNodeCount, "rootNodeCount", fixture.id());
        else
            decrement(fixtureCount, "fixtureCount", fixture.id());
        // Searched with find because operator[] would bring back an entry for a key that
        // removeTemplate has already erased.
        const auto usage = templateUsage.find(fixtureTemplate->key);
        if (usage == templateUsage.end())
            logMessage(LogPriorities::Error, "Logic error: fixture %u uncounted under an unregistered key",
                       unsigned(fixture.id()));
        else
            decrement(usage->second.useCount, "useCount", fixture.id());
    }
    moveFixtureNode(fixture.id(), fixture.nodeAddress, 0);
}

void FixtureUsageTracker::moveFixtureNode(quint32 fixtureId, quint64 oldAddress, quint64 newAddress)
{
    // The old entry goes first, so moving a fixture to the address it already has ends with the
    // entry in place. The owner is compared because an address can change hands: if fixture 7 has
    // taken over the address of fixture 5, a later removal of 5 must leave the entry of 7.
    if (oldAddress != 0) {
        const auto entry = nodeFixtures.find(oldAddress);
        if (entry != nodeFixtures.end() && entry->second == fixtureId)
            nodeFixtures.erase(entry);
    }
    if (newAddress != 0)
        nodeFixtures[newAddress] = fixtureId;
}

void FixtureUsageTracker::setTemplateIndex(const FixtureTemplateState &state)
{
    // The index is the object id of the state object, made signed so that -1 can stand for a key
    // without one.
    templateIndices[state.key] = qint32(state.id());
}

qint32 FixtureUsageTracker::templateIndex(const FixTemplateKey &key) const
{
    const auto entry = templateIndices.find(key);
    return entry == templateIndices.end() ? -1 : entry->second;
}

qint32 FixtureUsageTracker::templateObjectId(const FixTemplateKey &key) const
{
    const auto entry = templateUsage.find(key);
    return entry == templateUsage.end() ? -1 : qint32(entry->second.templateObjectId);
}

bool FixtureUsageTracker::isTemplateKeyUsed(const FixTemplateKey &key) const
{
    const auto entry = templateUsage.find(key);
    // Being registered is not enough: an entry with a use count of 0 is a template that the
    // project holds but no counted fixture uses.
    return entry != templateUsage.end() && entry->second.useCount != 0;
}

bool FixtureUsageTracker::isTemplateInUse(quint32 templateId) const
{
    const Archive::ConstObjectPtr object = Archive::getPendingObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId);
    const FixtureTemplate *fixtureTemplate = templateOf(object);
    if (!fixtureTemplate)
        return false;
    if (isRootNode(*fixtureTemplate)) {
        // Sub-devices are matched by key. A root node with no fixture of its own is therefore in
        // use as soon as one fixture is counted under the key of any sub-device, even if that
        // fixture belongs to another root node.
        for (const auto &subDevice : fixtureTemplate->subDevices) {
            if (isTemplateKeyUsed(subDevice.first))
                return true;
        }
    }
    return isTemplateKeyUsed(fixtureTemplate->key);
}

Bitvector FixtureUsageTracker::rootNodeTemplatesNotInUse() const
{
    Bitvector notInUse(TemplateSlots);
    // An id whose template can no longer be found is reported too, since isTemplateInUse returns
    // false for it.
    for (uint32_t templateId : rootNodeTemplates) {
        if (!isTemplateInUse(templateId))
            notInUse.set(templateId);
    }
    return notInUse;
}

quint32 FixtureUsageTracker::fixtureOfNode(quint64 nodeAddress) const
{
    const auto entry = nodeFixtures.find(nodeAddress);
    return entry == nodeFixtures.end() ? Archive::INVALID_OBJECT : entry->second;
}
