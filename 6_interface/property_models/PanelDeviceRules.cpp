/*
 * Turns root-node settings into the fixed-size byte values sent to a device, and reads names,
 * serial numbers and state flags back out of a panel record. The functions keep no state; what
 * they share is the handling of zero-padded UTF-8 text and the fixed lengths from the header.
 */
#include "property_models/PanelDeviceRules.h"

#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Panel.h"

namespace {

QString utf8UpToZero(const QByteArray &value)
{
    // A value that fills its whole length has no zero byte and is taken entire.
    const int end = value.indexOf('\0');
    return QString::fromUtf8(end < 0 ? value : value.left(end));
}

} // namespace

bool isUsedRootNodeEntry(const FixTemplateKey &key)
{
    return key.productId != 0xFF && key.familyId != 0xFF && key.manufacturerId != 0xFFFF;
}

QByteArray rootNodeConfigurationBlock(const RootNodeConfiguration &configuration)
{
    static_assert(4 + 4 * std::tuple_size<RootNodeConfiguration>::value == RootNodeConfigurationBytes,
                  "a count and four bytes per sub-slot");
    QByteArray block(RootNodeConfigurationBytes, '\0');
    quint32 count = 0;
    for (size_t slot = 0; slot < configuration.size(); ++slot) {
        const FixTemplateKey &key = configuration[slot];
        if (isUsedRootNodeEntry(key))
            ++count;
        // Index 0 is sub-slot 1 at bytes 4 to 7, index 254 ends at byte 1023. Unused entries keep
        // their place, so the count does not tell where the last used one stands.
        const int at = 4 + 4 * int(slot);
        block[at] = char(key.productId);
        block[at + 1] = char(key.familyId);
        // Low byte first: 0x1234 becomes 0x34, 0x12.
        block[at + 2] = char(key.manufacturerId & 0xFF);
        block[at + 3] = char(key.manufacturerId >> 8);
    }
    // The count is known only after the loop; 3 is written as 03 00 00 00.
    for (int i = 0; i < 4; ++i)
        block[i] = char((count >> (8 * i)) & 0xFF);
    return block;
}

QByteArray rootNodeNameValue(const QString &name)
{
    QByteArray value = name.toUtf8();
    if (value.size() > RootNodeNameBytes) {
        // Back to the first byte of the character that would cross the end: continuation bytes
        // are 10xxxxxx.
        int end = RootNodeNameBytes;
        // With 251 ASCII bytes and a two-byte character, the byte at 252 is a continuation, so end
        // drops to 251 and the whole character goes.
        while (end > 0 && (quint8(value.at(end)) & 0xC0) == 0x80)
            --end;
        value.truncate(end);
    }
    // A name of exactly 252 bytes gets no terminating zero.
    value.append(QByteArray(RootNodeNameBytes - value.size(), '\0'));
    return value;
}

QString panelSerialNumber(const Panel &panel)
{
    // A pending value written by anyone can be longer than the parameter.
    QByteArray value = panel.parameterValue(Panel::SerialNumberPid, true);
    const auto reported = panel.parameters.find(Panel::SerialNumberPid);
    // If nothing, or an empty value, was reported, there is no length to go by and the value stays
    // uncut.
    if (reported != panel.parameters.end() && !reported->second.value.isEmpty())
        value.truncate(reported->second.value.size());
    return utf8UpToZero(value);
}

QString reportedRootNodeName(const Panel &panel, const FixtureTemplate *type)
{
    const Parameter *definition = type ? type->findParameter(RootNodeNamePid) : nullptr;
    if (definition)
        return panel.typedParameterValue(RootNodeNamePid, definition).toString().left(RootNodeNameBytes);
    // Here the limit counts bytes before decoding; above it counts characters of the decoded
    // string.
    return utf8UpToZero(panel.parameterValue(RootNodeNamePid, true).left(RootNodeNameBytes));
}

PanelClasses classifyPanel(const Panel &panel)
{
    PanelClasses classes;
    // The four flags are independent, so one panel can fall into several classes.
    classes.legacyCard = (panel.flags & Panel::OldProtocolFlag) != 0;
    classes.unsupported = (panel.flags & Panel::NoTemplateFlag) != 0;
    classes.incorrectFirmware = (panel.flags & Panel::FirmwareComparisonMask) != 0;
    classes.firmwareReload = (panel.flags & Panel::FaultyFirmwareFlag) != 0;
    return classes;
}
