// What the panel property model reads from the panel records the panel controller fills with the
// cards' replies, and the bytes it sends back: the serial number and root-node name parameters,
// the root-node name value and the root-node configuration block.
#include "FuzzTarget.h"

#include "property_models/PanelDeviceRules.h"

#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Panel.h"

namespace fuzz {
namespace {

// Byte 0: the length of the reported serial number (the rest of the input is split at it and at
// the following byte's length: reported serial, pending serial, root-node name); the bytes after
// those three, repeated as needed, the 255 keys of a root-node configuration.
void runPanelDeviceTexts(const uint8_t *data, size_t size)
{
    if (size < 2)
        return;
    const size_t reportedSize = std::min<size_t>(data[0], size - 2);
    const size_t pendingSize = std::min<size_t>(data[1], size - 2 - reportedSize);
    const QByteArray reported = bytesOf(data + 2, reportedSize);
    const QByteArray pending = bytesOf(data + 2 + reportedSize, pendingSize);
    const QByteArray name = bytesOf(data + 2 + reportedSize + pendingSize, size - 2 - reportedSize - pendingSize);

    Panel panel(NodeAddress(0x001a2b3c4d010000ull), FixTemplateKey(1, 2, 0x0123));
    panel.parameters[Panel::SerialNumberPid] = {quint32(Parameter::Access::ReadOnly), reported};
    if (!pending.isEmpty())
        panel.pendingValues[Panel::SerialNumberPid] = pending;
    panel.parameters[RootNodeNamePid] = {quint32(Parameter::Access::ReadWrite), name};
    const QString serial = panelSerialNumber(panel);
    if (!reported.isEmpty() && serial.toUtf8().size() > 3 * reported.size())
        fail("a serial number beyond its parameter");

    FixtureTemplate type;
    type.addParameter(Parameter::define(RootNodeNamePid, RootNodeNameBytes, Parameter::Access::ReadWrite,
                                        Parameter::Type::String, Parameter::Unit::Dimensionless, Parameter::Visible,
                                        Parameter::Scope::All),
                      false);
    const FixtureTemplate *const types[] = {nullptr, &type};
    for (const FixtureTemplate *withType : types) {
        const QString read = reportedRootNodeName(panel, withType);
        if (read.size() > RootNodeNameBytes)
            fail("a root-node name beyond its parameter");
        // Written back as the model would: 252 bytes, cut on a character boundary.
        const QByteArray utf8 = read.toUtf8();
        const QByteArray value = rootNodeNameValue(read);
        if (value.size() != RootNodeNameBytes)
            fail("a root-node name value of another length");
        const int kept = std::min(int(utf8.size()), RootNodeNameBytes);
        int cut = 0;
        while (cut < kept && value.at(cut) == utf8.at(cut))
            ++cut;
        if (cut < utf8.size() && (quint8(utf8.at(cut)) & 0xC0) == 0x80)
            fail("a root-node name cut inside a character");
        if (value.mid(cut).count('\0') != value.size() - cut)
            fail("a root-node name value not padded with zero bytes");
    }

    RootNodeConfiguration configuration;
    quint32 used = 0;
    for (size_t slot = 0; slot < configuration.size(); ++slot) {
        const size_t at = (4 * slot) % size_t(size);
        const auto byte = [&](size_t i) { return quint8(data[(at + i) % size]); };
        configuration[slot] = FixTemplateKey(byte(0), byte(1), quint16(byte(2) | byte(3) << 8));
        used += isUsedRootNodeEntry(configuration[slot]) ? 1 : 0;
    }
    const QByteArray block = rootNodeConfigurationBlock(configuration);
    if (block.size() != RootNodeConfigurationBytes)
        fail("a root-node configuration block of another length");
    const quint32 count =
        quint8(block[0]) | quint8(block[1]) << 8 | quint8(block[2]) << 16 | quint32(quint8(block[3])) << 24;
    if (count != used)
        fail("the block's count is not the number of used entries");
    for (size_t slot = 0; slot < configuration.size(); ++slot) {
        const int at = 4 + 4 * int(slot);
        const FixTemplateKey &key = configuration[slot];
        if (quint8(block[at]) != key.productId || quint8(block[at + 1]) != key.familyId ||
            (quint8(block[at + 2]) | quint8(block[at + 3]) << 8) != key.manufacturerId)
            fail("a block entry that is not its key");
    }
}

QByteArray textsInput(const QByteArray &reported, const QByteArray &pending, const QByteArray &name)
{
    QByteArray bytes;
    bytes.append(char(reported.size()));
    bytes.append(char(pending.size()));
    return bytes + reported + pending + name;
}

std::vector<NamedInput> panelDeviceSeeds()
{
    return {
        {QStringLiteral("serial-and-name"),
         textsInput(QByteArray("SN1").leftJustified(16, '\0'), {}, QByteArray("Stage").leftJustified(252, '\0'))},
        {QStringLiteral("longer-pending-serial"),
         textsInput(QByteArray("SN2").leftJustified(16, '\0'), QByteArray(60, 'X'), QByteArray(300, 'n'))},
        {QStringLiteral("multibyte-name"),
         textsInput({}, {}, QByteArray(251, 'a') + QByteArray("\xc3\xa9") + QByteArray(40, 'b'))},
        {QStringLiteral("unused-entries"), textsInput({}, {}, QByteArray(1020, '\xff'))},
    };
}

} // namespace

std::vector<Target> panelDeviceTargets()
{
    return {
        {"panel-device-texts", runPanelDeviceTexts, panelDeviceSeeds, nullptr},
    };
}

} // namespace fuzz
