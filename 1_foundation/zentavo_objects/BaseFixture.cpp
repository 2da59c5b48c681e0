/*
 * Reads and writes the data that fixtures share: the template, the links to other objects, the
 * node address and the parameter values. Both maps travel as counted blocks through helpers that
 * take the map as an argument. An absent entry stands for "not set", and the accessors translate
 * between that and an invalid id or a null byte array.
 */
#include "zentavo_objects/BaseFixture.h"

#include "zentavo_objects/ValueStreams.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"

namespace {

using Archive::minimumBytes;
using Archive::TypeBlock;

// The smallest stream forms of one map entry: a link index and target; a PID block and a byte
// array.
constexpr uint64_t MinimumLinkBytes = minimumBytes<quint8, quint32>();
constexpr uint64_t MinimumFixtureParameterBytes = minimumBytes<TypeBlock, quint16, quint16, QByteArray>();

} // namespace

BaseFixture::BaseFixture(quint32 templateId) : templateId(templateId) { }

// The order of the fields is the stream format and must match write.
void BaseFixture::read(InStream &in)
{
    readBaseBlock(in);
    in >> templateId;
    readLinks(in, links);
    in >> nodeAddress;
    readParameterValues(in, parameterValues);
}

void BaseFixture::write(OutStream &out) const
{
    out << templateId;
    writeLinks(out, links);
    out << nodeAddress;
    writeParameterValues(out, parameterValues);
}

// Reads the fixture part where older streams wrap it in a type block of its own; newer ones hold
// the bare fields. The qualified call keeps to this class's read even if the object is of a
// derived class.
void BaseFixture::readBlock(InStream &in)
{
    if (in.version() >= NoBaseBlockVersion) {
        BaseFixture::read(in);
        return;
    }
    in.beginType(staticTypeId());
    BaseFixture::read(in);
    in.endType(staticTypeId());
}

quint32 BaseFixture::linkTarget(quint8 linkIndex) const
{
    const auto found = links.find(linkIndex);
    return found == links.end() ? Archive::INVALID_OBJECT : found->second;
}

// Setting the invalid id removes the link.
void BaseFixture::setLinkTarget(quint32 targetId, quint8 linkIndex)
{
    if (targetId == Archive::INVALID_OBJECT)
        links.erase(linkIndex);
    else
        links[linkIndex] = targetId;
}

QByteArray BaseFixture::parameterValue(const PID &pid) const
{
    const auto found = parameterValues.find(pid);
    return found == parameterValues.end() ? QByteArray() : found->second;
}

// Only a null array removes the entry; an empty but non-null one is stored as a value.
void BaseFixture::setParameterValue(const PID &pid, const QByteArray &value)
{
    if (value.isNull())
        parameterValues.erase(pid);
    else
        parameterValues[pid] = value;
}

void BaseFixture::writeLinks(OutStream &out, const std::map<quint8, quint32> &links)
{
    Archive::writeCountedBlock(out, Archive::TypeCode::Map, links,
                               [&](const auto &link) { out << link.first << link.second; });
}

void BaseFixture::readLinks(InStream &in, std::map<quint8, quint32> &links)
{
    // Reading replaces the old links and does not merge with them.
    links.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Map, MinimumLinkBytes, [&] {
        quint8 index = 0;
        quint32 target = 0;
        in >> index >> target;
        // If an index is repeated, its last target wins.
        links[index] = target;
    });
}

void BaseFixture::writeParameterValues(OutStream &out, const std::map<PID, QByteArray> &values)
{
    Archive::writeCountedBlock(out, Archive::TypeCode::Map, values, [&](const auto &entry) {
        // The PID gets a block of its own, the value follows bare; reading relies on the same
        // split.
        writeValueBlock(out, entry.first);
        out << entry.second;
    });
}

void BaseFixture::readParameterValues(InStream &in, std::map<PID, QByteArray> &values)
{
    values.clear();
    // For a repeated PID the last entry decides, so a later null also removes an earlier value.
    Archive::readCountedBlock(in, Archive::TypeCode::Map, MinimumFixtureParameterBytes, [&] {
        PID pid;
        QByteArray value;
        readValueBlock(in, pid);
        in >> value;
        // A null value means "not set" (see setParameterValue), so the map never holds one.
        if (value.isNull())
            values.erase(pid);
        else
            values[pid] = value;
    });
}
