/*
 * Reads and writes the profile metadata as XML by pairing element names with small parsers. The
 * outer streamer adds the document element and hands "CommonData" to Common, which handles the
 * plain fields itself and leaves the identity and the operating modes to streamers of their own.
 * The stream version given to the outer streamer is passed down to all of them. The parser maps
 * are built anew in each parse call, because some entries are tied to the very object being
 * filled.
 */
#include "fixture_library/CalvioMetaDataStreamer.h"

#include "fixture_library/CalvioProfileVersion.h"
#include "fixture_library/FixTemplateKeyStreamer.h"
#include "fixture_library/OperatingModeStreamer.h"

namespace Calvio::MetaDataStreamer {

namespace {

QString textOf(QXmlStreamReader &reader)
{
    return reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
}

} // namespace

Common::Common(quint32 streamVersion) : ZentavoXmlStreamer<CommonMetadata>(streamVersion) { }

void Common::parse(QXmlStreamReader &reader, CommonMetadata &metadata)
{
    const quint32 version = streamVersion;
    ElementParserMap elements;
    elements[QStringLiteral("Name")] = makeElementParser(metadata.name);
    // Text that is not a UUID gives the null UUID; the load goes on.
    elements[QStringLiteral("Id")] = [](QXmlStreamReader &r, CommonMetadata &m) { m.id = QUuid(textOf(r)); };
    elements[QStringLiteral("Identity")] = makeSubstreamer(FixTemplateKeyStreamer(version), metadata.identity);
    // One text sets three fields: "2.1 1.4.2 r12" gives software 2.1, firmware 1.4.2 and revision
    // 12. A repeated element therefore replaces all three together.
    elements[QStringLiteral("Version")] = [](QXmlStreamReader &r, CommonMetadata &m) {
        const ProfileVersion parsed = parseProfileVersion(textOf(r));
        m.softwareVersion = parsed.softwareVersion;
        m.firmwareVersion = parsed.firmwareVersion;
        m.firmwareRevision = parsed.firmwareRevision;
    };
    elements[QStringLiteral("Note")] = makeElementParser(metadata.note);
    elements[QStringLiteral("Timestamp")] = [](QXmlStreamReader &r, CommonMetadata &m) {
        // Text that is not ISO 8601 gives an invalid QDateTime and raises no error; write turns
        // such a value into an empty text.
        m.timestamp = QDateTime::fromString(textOf(r), Qt::ISODate);
    };
    elements[QStringLiteral("OperatingModes")] = makeCollectionParser(
        OperatingModeStreamer(version),
        [](CommonMetadata &m, std::pair<quint8, QString> &&mode) { m.operatingModes.insert(std::move(mode)); },
        QStringLiteral("OperatingMode"));
    parseElements(reader, metadata, elements);
}

void Common::write(QXmlStreamWriter &writer, const CommonMetadata &metadata)
{
    writer.writeStartElement(QStringLiteral("CommonData"));
    writer.writeTextElement(QStringLiteral("Name"), metadata.name);
    writer.writeTextElement(QStringLiteral("Id"), metadata.id.toString());
    // No start element is written here, so the key streamer has to supply the "Identity" element
    // that parse looks for.
    FixTemplateKeyStreamer(streamVersion).write(writer, metadata.identity);
    writer.writeTextElement(QStringLiteral("Version"),
                            profileVersionText(metadata.softwareVersion, metadata.firmware()));
    writer.writeTextElement(QStringLiteral("Note"), metadata.note);
    writer.writeTextElement(QStringLiteral("Timestamp"), metadata.timestamp.toString(Qt::ISODate));
    // The list element is written even when there are no modes; each mode then adds its own
    // element inside it.
    writer.writeStartElement(QStringLiteral("OperatingModes"));
    OperatingModeStreamer modes(streamVersion);
    for (const auto &mode : metadata.operatingModes)
        modes.write(writer, mode);
    // The first call closes "OperatingModes", the second "CommonData"; both are needed before the
    // caller closes its own element.
    writer.writeEndElement();
    writer.writeEndElement();
}

ProfileBundle::ProfileBundle(quint32 streamVersion) : ZentavoXmlStreamer<Calvio::ProfileBundle>(streamVersion) { }

void ProfileBundle::parse(QXmlStreamReader &reader, Calvio::ProfileBundle &bundle)
{
    ElementParserMap elements;
    // Only the metadata half of the bundle is XML: bundle.curves is left untouched here and is not
    // looked at in write.
    elements[QStringLiteral("CommonData")] = makeSubstreamer(Common(streamVersion), bundle.metadata);
    parseElements(reader, bundle, elements);
}

void ProfileBundle::write(QXmlStreamWriter &writer, const Calvio::ProfileBundle &bundle)
{
    writer.writeStartElement(QStringLiteral("ProfileMetaData"));
    Common(streamVersion).write(writer, bundle.metadata);
    writer.writeEndElement();
}

} // namespace Calvio::MetaDataStreamer
