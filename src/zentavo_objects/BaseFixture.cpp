#include "zentavo_objects/BaseFixture.h"

#include "zentavo_objects/ValueStreams.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

namespace {

// The smallest stream forms of one map entry, to bound the counts read from a stream.
constexpr uint64_t MinimumLinkBytes = 1 + 4;
constexpr uint64_t MinimumFixtureParameterBytes = 2 + 4 + 4; // PID block, byte array length

} // namespace

BaseFixture::BaseFixture(quint32 templateId) : templateId(templateId) { }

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

void BaseFixture::readBlock(InStream &in)
{
    // From NoBaseBlockVersion on the fields stand bare in the stream; in earlier versions a type
    // block encloses them and has to be opened and closed around the same read.
    if (in.version() >= NoBaseBlockVersion) {
        // The qualified call runs this class's read even where a derived class overrides it.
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

void BaseFixture::setParameterValue(const PID &pid, const QByteArray &value)
{
    // Null means "not set", while an array that is empty but not null is a value and is stored.
    if (value.isNull())
        parameterValues.erase(pid);
    else
        parameterValues[pid] = value;
}

// Writes the count, then index and target pairs in ascending index, the map's order. readLinks has
// to match this layout.
void BaseFixture::writeLinks(OutStream &out, const std::map<quint8, quint32> &links)
{
    out.beginType(Archive::TypeCode::Map, true);
    out << quint32(links.size());
    for (const auto &[index, target] : links)
        out << index << target;
    out.endType(Archive::TypeCode::Map);
}

void BaseFixture::readLinks(InStream &in, std::map<quint8, quint32> &links)
{
    in.beginType(Archive::TypeCode::Map);
    links.clear();
    quint32 count = 0;
    in >> count;
    // Each link takes at least 1 + 4 = 5 bytes, so the count is checked against that before the
    // loop relies on it.
    in.checkCount(count, MinimumLinkBytes);
    for (quint32 i = 0; i < count; ++i) {
        quint8 index = 0;
        quint32 target = 0;
        in >> index >> target;
        // If an index comes twice, the later target replaces the earlier one.
        links[index] = target;
    }
    in.endType(Archive::TypeCode::Map);
}

void BaseFixture::writeParameterValues(OutStream &out, const std::map<PID, QByteArray> &values)
{
    out.beginType(Archive::TypeCode::Map, true);
    out << quint32(values.size());
    for (const auto &[pid, value] : values) {
        writeValueBlock(out, pid);
        out << value;
    }
    out.endType(Archive::TypeCode::Map);
}

void BaseFixture::readParameterValues(InStream &in, std::map<PID, QByteArray> &values)
{
    in.beginType(Archive::TypeCode::Map);
    values.clear();
    quint32 count = 0;
    in >> count;
    in.checkCount(count, MinimumFixtureParameterBytes);
    // For a PID that comes twice the later entry counts, and a null value then removes the one
    // read before.
    for (quint32 i = 0; i < count; ++i) {
        PID pid;
        QByteArray value;
        readValueBlock(in, pid);
        in >> value;
        // A null value means "not set" (see setParameterValue), so the map never holds one.
        if (value.isNull())
            values.erase(pid);
        else
            values[pid] = value;
    }
    in.endType(Archive::TypeCode::Map);
}
