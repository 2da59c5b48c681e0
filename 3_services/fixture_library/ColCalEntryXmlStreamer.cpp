/*
 * Reads and writes one colour calibration bank whose data sits entirely in attributes. Each
 * attribute has its own parser, and those for the id and the scope work together through the
 * rejected flag, so that a bank outside the scope filter ends with NoBank whichever of the two
 * comes first. Bad values leave the parsers as thrown, translated messages.
 */
#include "fixture_library/ColCalEntryXmlStreamer.h"

ColCalEntryXmlStreamer::ColCalEntryXmlStreamer(quint32 streamVersion, quint32 unknownElementBehaviour,
                                               Parameter::Scope filter)
    : ZentavoXmlStreamer<ColCalEntry>(streamVersion, unknownElementBehaviour), scopeFilter(filter)
{ }

void ColCalEntryXmlStreamer::parse(QXmlStreamReader &reader, ColCalEntry &entry)
{
    // Cleared for each bank: a flag left over from an earlier rejected one would make parseId
    // ignore this bank's id.
    rejected = false;
    AttributeParserMap attributes;
    attributes[QStringLiteral("id")] = makeMemberParser(&ColCalEntryXmlStreamer::parseId);
    attributes[QStringLiteral("name")] = [](const QXmlStreamAttribute &attribute, ColCalEntry &e) {
        // The message below shows the id read so far, so it names the right bank when "id" stands
        // before "name", as write puts it.
        e.name = attribute.value().toString();
        if (e.name.isEmpty())
            throw tr("Colour Calibration %1 must have a name").arg(e.id);
    };
    attributes[QStringLiteral("type")] = [](const QXmlStreamAttribute &attribute, ColCalEntry &e) {
        e.type = fromKeyName<CalibrationType>(QString::fromLatin1(attribute.value().toLatin1()));
    };
    attributes[QStringLiteral("scope")] = makeMemberParser(&ColCalEntryXmlStreamer::parseScope);
    attributes[QStringLiteral("HasMlcData")] = [](const QXmlStreamAttribute &attribute, ColCalEntry &e) {
        // Text that is not a number converts to 0, so "1" gives true, while "0" and "yes" give
        // false.
        e.hasMlcData = attribute.value().toUInt(nullptr, 10) != 0;
    };
    parseAttributes(reader, entry, attributes);
    // Moves to the end of the element, past any children, so that the caller can go on with the
    // next one.
    reader.skipCurrentElement();
}

void ColCalEntryXmlStreamer::parseId(const QXmlStreamAttribute &attribute, ColCalEntry &entry)
{
    // Without this return, an "id" after the scope would overwrite NoBank and bring the rejected
    // bank back.
    if (rejected)
        return;
    bool ok = false;
    entry.id = attribute.value().toUInt(&ok, 10);
    // NoBank marks a rejected bank, so it cannot be a real id. 4294967295 converts without error
    // and needs its own test; 4294967296 already fails the conversion.
    if (!ok || entry.id == ColCalEntry::NoBank)
        throw tr("Bad colour calibration id");
}

void ColCalEntryXmlStreamer::parseScope(const QXmlStreamAttribute &attribute, ColCalEntry &entry)
{
    entry.scope = fromKeyName<Parameter::Scope>(attribute.value().toString());
    // Tested before the filter, so an unknown word is an error and not a quiet rejection.
    if (entry.scope == Parameter::Scope::Invalid)
        throw tr("Unrecognised scope value: %1").arg(attribute.value().toString());
    if (!scopesMatch(scopeFilter, entry.scope)) {
        // Resetting the id covers an "id" that came before the scope; the flag covers one that
        // comes after it.
        entry.id = ColCalEntry::NoBank;
        rejected = true;
    }
}

void ColCalEntryXmlStreamer::write(QXmlStreamWriter &writer, const ColCalEntry &entry)
{
    writer.writeStartElement(QStringLiteral("ColourCalibration"));
    writer.writeAttribute(QStringLiteral("id"), QString::number(entry.id));
    writer.writeAttribute(QStringLiteral("name"), entry.name);
    if (entry.scope != Parameter::Scope::All && entry.scope != Parameter::Scope::Invalid)
        writer.writeAttribute(QStringLiteral("scope"), keyName(entry.scope));
    writer.writeAttribute(QStringLiteral("type"), keyName(entry.type));
    if (entry.type == CalibrationType::CorvaneCalibration)
        writer.writeAttribute(QStringLiteral("HasMlcData"),
                              entry.hasMlcData ? QStringLiteral("1") : QStringLiteral("0"));
    writer.writeEndElement();
}
