/*
 * Translates between a mask of capability bits and a list of XML words, with one table serving
 * both directions. parse looks up each word and adds its bit to the caller's value, while write
 * walks the table and emits the words whose bits are set. A new capability therefore needs only a
 * table entry here.
 */
#include "fixture_library/CapabilitiesXmlStreamer.h"

#include "zentavo_objects/FixtureTemplate.h"

const std::map<QString, quint32, Vortan::OrdererCaseInsensitive> &capabilityNames()
{
    // C++ initialises a local static once, even when several threads make the first call together;
    // after that the table is only read.
    static const std::map<QString, quint32, Vortan::OrdererCaseInsensitive> names{
        {QStringLiteral("VariableBitsPerColour"), TemplateCapability::VariableBitsPerColour},
        {QStringLiteral("PixelLayouts"), TemplateCapability::PixelLayouts},
        {QStringLiteral("FramerateLock"), TemplateCapability::FramerateLock},
        {QStringLiteral("ColourCorrection"), TemplateCapability::ColourCorrection},
        {QStringLiteral("SubDisplaySupport"), TemplateCapability::SubDisplaySupport},
        {QStringLiteral("ColourData"), TemplateCapability::ColourData},
    };
    return names;
}

CapabilitiesXmlStreamer::CapabilitiesXmlStreamer(quint32 streamVersion, quint32 unknownElementBehaviour)
    : ZentavoXmlStreamer<quint32>(streamVersion, unknownElementBehaviour)
{ }

void CapabilitiesXmlStreamer::parse(QXmlStreamReader &reader, quint32 &capabilities)
{
    ElementParserMap elements;
    // The bits add up over the children: "PixelLayouts" and "ColourData" leave both bits set, and
    // a repeated word changes nothing.
    elements[QStringLiteral("Capability")] = [](QXmlStreamReader &r, quint32 &bits) {
        const QString text = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        const auto found = capabilityNames().find(text);
        if (found != capabilityNames().end())
            bits |= found->second;
    };
    parseElements(reader, capabilities, elements);
}

void CapabilitiesXmlStreamer::write(QXmlStreamWriter &writer, const quint32 &capabilities)
{
    writer.writeStartElement(QStringLiteral("Capabilities"));
    for (const auto &[name, bit] : capabilityNames()) {
        // A set bit without a name in the table is passed over, so it is lost when the mask is
        // written and read back.
        if (capabilities & bit)
            writer.writeTextElement(QStringLiteral("Capability"), name);
    }
    writer.writeEndElement();
}
