#include "fixture_library/FixturePackIdStreamer.h"

FixturePackIdStreamer::FixturePackIdStreamer(quint32 streamVersion) : ZentavoXmlStreamer<FixturePackId>(streamVersion)
{ }

void FixturePackIdStreamer::parse(QXmlStreamReader &reader, FixturePackId &id)
{
    AttributeParserMap attributes;
    attributes[QStringLiteral("SourceUUID")] = [](const QXmlStreamAttribute &attribute, FixturePackId &target) {
        target.sourceUuid = QUuid(attribute.value().toString());
    };
    attributes[QStringLiteral("FirmwareVersion")] = [](const QXmlStreamAttribute &attribute, FixturePackId &target) {
        target.firmwareVersion = FixturePackId::packVersion(SoftwareVersion::fromString(attribute.value().toString()));
    };
    // An issue beyond 8 bits is no issue of a pack: cut to 8 bits it would name another pack, so
    // it is passed over as an absent attribute is.
    attributes[QStringLiteral("Issue")] = [](const QXmlStreamAttribute &attribute, FixturePackId &target) {
        const ushort issue = attribute.value().toUShort(nullptr, 10);
        if (issue <= 0xFF)
            target.issue = quint8(issue);
    };
    parseAttributes(reader, id, attributes);
    reader.skipCurrentElement();
}

void FixturePackIdStreamer::write(QXmlStreamWriter &writer, const FixturePackId &id)
{
    writer.writeEmptyElement(QStringLiteral("PackId"));
    writer.writeAttribute(QStringLiteral("SourceUUID"), id.sourceUuid.toString());
    writer.writeAttribute(QStringLiteral("FirmwareVersion"), id.softwareVersion().toString(false));
    writer.writeAttribute(QStringLiteral("Issue"), QString::number(id.issue));
}
