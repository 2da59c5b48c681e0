/*
 * Translates a processor properties record to and from XML elements. The constructor fills a table
 * from element name to a small parser, and parsing hands that table to the base class, which
 * drives the reader through it. Most parsers come from the factory functions below, which bind a
 * member pointer of the settings so that fields of one kind share one rule for bad text. Writing
 * goes the other way with a fixed sequence of calls, so a new field needs both a table entry and a
 * write call.
 */
#include "zentavo_session_data/ProcessorPropertiesXmlStreamer.h"

#include "os/net/Ipv4.h"

#include <functional>

namespace {

// A child element inside a field puts the reader into its error state. The calling parser still
// finishes and counts the field, so the count alone does not prove that a document was well
// formed.
QString xmlElementText(QXmlStreamReader &reader)
{
    return reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
}

// Unsigned decimal, non-zero true; text that is no number is false.
ProcessorPropertiesXmlStreamer::ElementParser xmlBoolField(bool ProcessorProperties::Data::*field)
{
    return [field](QXmlStreamReader &reader, ProcessorPropertiesRecord &record) {
        const QString text = xmlElementText(reader);
        bool ok = false;
        const qulonglong number = text.toULongLong(&ok, 10);
        // "1" and "2" give true; "0", "yes" and an empty text give false, replacing the earlier
        // value.
        record.data.*field = ok && number != 0;
        ++record.fieldsRead;
    };
}

// Dotted decimal; other text leaves the field as it was.
ProcessorPropertiesXmlStreamer::ElementParser xmlAddressField(quint32 ProcessorProperties::Data::*field)
{
    return [field](QXmlStreamReader &reader, ProcessorPropertiesRecord &record) {
        uint32_t address = 0;
        // A rejected address is still counted below: the count tells of elements met, not of
        // values changed.
        if (ipv4FromString(xmlElementText(reader).toStdString(), &address))
            record.data.*field = address;
        ++record.fieldsRead;
    };
}

// Callers spell out T because a plain function pointer gives the compiler nothing to deduce the
// std::function parameter from.
template<class T>
ProcessorPropertiesXmlStreamer::ElementParser xmlNamedField(T ProcessorProperties::Data::*field,
                                                            std::function<std::optional<T>(const QString &)> fromName)
{
    // Both captures are copies, since the parser is kept in the table long after this call has
    // returned.
    return [field, fromName](QXmlStreamReader &reader, ProcessorPropertiesRecord &record) {
        if (const std::optional<T> value = fromName(xmlElementText(reader)))
            record.data.*field = *value;
        ++record.fieldsRead;
    };
}

void writeXmlBool(QXmlStreamWriter &writer, const char *name, bool value)
{
    writer.writeTextElement(QLatin1String(name), value ? QStringLiteral("1") : QStringLiteral("0"));
}

void writeXmlAddress(QXmlStreamWriter &writer, const char *name, quint32 address)
{
    writer.writeTextElement(QLatin1String(name), QString::fromStdString(ipv4ToStdString(address)));
}

// Writes no element for an empty text. On reading, a missing element leaves the record's starting
// value in place, so leaving one out means "not stated" rather than "empty".
void writeXmlIfNamed(QXmlStreamWriter &writer, const char *name, const QString &text)
{
    if (text.isEmpty())
        return;
    // A reader turns a carriage return in text into a line feed; written as a character reference
    // it reads back as itself, so a name keeps its line ends.
    writer.writeStartElement(QLatin1String(name));
    // "a\rb" splits into "a" and "b" and is written as a&#13;b. A lone "\r" splits into two empty
    // pieces, which leaves just the reference.
    const QStringList pieces = text.split(QLatin1Char('\r'));
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            writer.writeEntityReference(QStringLiteral("#13"));
        if (!pieces[i].isEmpty())
            writer.writeCharacters(pieces[i]);
    }
    writer.writeEndElement();
}

} // namespace

ProcessorPropertiesXmlStreamer::ProcessorPropertiesXmlStreamer(quint32 version)
    : XmlStreamer<ProcessorPropertiesRecord>(version)
{
    // The name is taken as it stands, so an empty element, unlike a missing one, clears it.
    m_parsers["userName"] = [](QXmlStreamReader &reader, ProcessorPropertiesRecord &record) {
        record.data.userName = xmlElementText(reader);
        ++record.fieldsRead;
    };
    m_parsers["dhcpEnabled"] = xmlBoolField(&ProcessorProperties::Data::dhcpEnabled);
    m_parsers["ipAddress"] = xmlAddressField(&ProcessorProperties::Data::ipAddress);
    m_parsers["subnetMask"] = xmlAddressField(&ProcessorProperties::Data::subnetMask);
    m_parsers["defaultGateway"] = xmlAddressField(&ProcessorProperties::Data::defaultGateway);
    m_parsers["logLevel"] =
        xmlNamedField<quint8>(&ProcessorProperties::Data::logLevel, &ProcessorProperties::logLevelFromXmlName);
    m_parsers["syslogEnabled"] = xmlBoolField(&ProcessorProperties::Data::syslogEnabled);
    m_parsers["syslogAddress"] = xmlAddressField(&ProcessorProperties::Data::syslogAddress);
    m_parsers["autoLoadEnabled"] = xmlBoolField(&ProcessorProperties::Data::autoLoadEnabled);
    m_parsers["autoLoadTimeoutSecs"] = [](QXmlStreamReader &reader, ProcessorPropertiesRecord &record) {
        bool ok = false;
        // The number is parsed with 64 bits and then cut, so 4294967301 becomes 5. Text that is no
        // number sets 0 here, where an address or a port would keep its value.
        const qulonglong seconds = xmlElementText(reader).toULongLong(&ok, 10);
        record.data.autoLoadTimeoutSecs = ok ? quint32(seconds) : 0;
        ++record.fieldsRead;
    };
    m_parsers["keyboardLayout"] = xmlNamedField<quint8>(&ProcessorProperties::Data::keyboardLayout,
                                                        &ProcessorProperties::keyboardLayoutFromXmlName);
    m_parsers["resolutionType"] =
        xmlNamedField<quint32>(&ProcessorProperties::Data::resolutionType, &ProcessorProperties::resolutionFromXmlName);
    m_parsers["watchdogEnabled"] = xmlBoolField(&ProcessorProperties::Data::watchdogEnabled);
    m_parsers["hasPassword"] = xmlBoolField(&ProcessorProperties::Data::hasPassword);
    m_parsers["commsPort"] = [](QXmlStreamReader &reader, ProcessorPropertiesRecord &record) {
        bool ok = false;
        // The 16-bit conversion does the range check: 65535 is taken, while 65536 fails and leaves
        // the port as it was.
        const ushort port = xmlElementText(reader).toUShort(&ok, 10);
        if (ok)
            record.data.commsPort = port;
        ++record.fieldsRead;
    };
    m_parsers["authDigest"] = [](QXmlStreamReader &reader, ProcessorPropertiesRecord &record) {
        // Qt's default decoding skips characters outside the Base64 alphabet, so line breaks
        // inside the text do no harm. The result replaces the digest even when it is empty.
        record.storedDigest = QByteArray::fromBase64(xmlElementText(reader).toLatin1());
        ++record.fieldsRead;
    };
}

// Neither the record nor its count is reset here; the caller chooses the starting values and a
// count of zero.
void ProcessorPropertiesXmlStreamer::parse(QXmlStreamReader &reader, ProcessorPropertiesRecord &record)
{
    parseElements(reader, record, m_parsers);
}

void ProcessorPropertiesXmlStreamer::write(QXmlStreamWriter &writer, const ProcessorPropertiesRecord &record)
{
    const ProcessorProperties::Data &data = record.data;
    writer.writeStartElement(QStringLiteral("ProcessorProperties"));
    writeXmlIfNamed(writer, "userName", data.userName);
    writeXmlBool(writer, "dhcpEnabled", data.dhcpEnabled);
    writeXmlAddress(writer, "ipAddress", data.ipAddress);
    writeXmlAddress(writer, "subnetMask", data.subnetMask);
    writeXmlAddress(writer, "defaultGateway", data.defaultGateway);
    // An empty name from the lookup drops the element, so a level without an XML name is left out
    // instead of being written as a number.
    writeXmlIfNamed(writer, "logLevel", ProcessorProperties::logLevelXmlName(data.logLevel));
    writeXmlBool(writer, "syslogEnabled", data.syslogEnabled);
    writeXmlAddress(writer, "syslogAddress", data.syslogAddress);
    writeXmlBool(writer, "autoLoadEnabled", data.autoLoadEnabled);
    writer.writeTextElement(QStringLiteral("autoLoadTimeoutSecs"), QString::number(data.autoLoadTimeoutSecs));
    writeXmlIfNamed(writer, "keyboardLayout", ProcessorProperties::keyboardLayoutXmlName(data.keyboardLayout));
    writeXmlIfNamed(writer, "resolutionType", ProcessorProperties::resolutionXmlName(data.resolutionType));
    writeXmlBool(writer, "watchdogEnabled", data.watchdogEnabled);
    writeXmlBool(writer, "hasPassword", data.hasPassword);
    // The port is optional: unset writes nothing, while a set port of 0 is still written.
    if (data.commsPort)
        writer.writeTextElement(QStringLiteral("commsPort"), QString::number(*data.commsPort));
    if (!record.storedDigest.isEmpty())
        writer.writeTextElement(QStringLiteral("authDigest"), QString::fromLatin1(record.storedDigest.toBase64()));
    writer.writeEndElement();
}
