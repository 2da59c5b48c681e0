/*
 * Holds the behaviour of one network node's record: streaming, parameter lookup and update, error
 * status, neighbours and version decoding. setParameterDefinitions creates the parameter entries,
 * setReportedValue fills only existing ones, and the decoding getters fetch their bytes through
 * parameterValue with pending values taking precedence. versionInfo puts decodePanelVersions
 * behind a cache, which read and a newly reported version value empty. write lays down the fields
 * in the order in which read takes them, so the two must change together. The static layout
 * functions touch no panel and pass straight to the shared PanelLayoutCache.
 */
#include "zentavo_objects/Panel.h"

#include "zentavo_objects/CopyWithoutId.h"
#include "zentavo_objects/PanelLayoutCache.h"
#include "zentavo_objects/ValueStreams.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <QObject>

#include <algorithm>

namespace {

bool hasVersionNumber(const SoftwareVersion &version)
{
    return version.major != 0 || version.minor != 0 || version.patch != 0;
}

// Bytes 0-3 of a value as a version; a suffix byte without kind bits is no suffix.
SoftwareVersion versionAt(const QByteArray &value)
{
    // The unsigned cast matters where char is signed: byte 0x80 would otherwise be taken as -128.
    // Callers must have checked for at least four bytes.
    const auto byte = [&](int index) { return quint8(value.at(index)); };
    const quint8 suffix = (byte(3) & SoftwareVersion::KindMask) == 0 ? 0 : byte(3);
    return SoftwareVersion(byte(0), byte(1), byte(2), suffix);
}

quint16 revisionAt(const QByteArray &value)
{
    // The high byte comes first: 0x01 and 0x02 in bytes 4 and 5 give 258. The caller must have
    // checked that the value has six bytes.
    return quint16((quint8(value.at(4)) << 8) | quint8(value.at(5)));
}

bool isDebugNumbered(const SoftwareVersion &version, int lowest, int highest)
{
    return version.kind() == SoftwareVersion::Kind::Debug && version.number() >= lowest && version.number() <= highest;
}

// Whether the node's firmware reports its configuration version in the firmware-version value
// (the firmware releases before the configuration-version parameter existed, and the test builds
// made around them).
bool firmwareCarriesConfiguration(const SoftwareVersion &firmware)
{
    switch (firmware.major) {
    case 0:
        return firmware.minor != 0 || firmware.patch != 0;
    case 1:
    case 2:
        return true;
    case 3:
        if (firmware.minor <= 4)
            return true;
        if (firmware.minor == 5) {
            if (firmware.patch == 0)
                return true;
            // Release 3.5.1 is split by build: a beta numbered up to 2 and any debug build
            // qualify, beta 3 does not.
            if (firmware.patch == 1)
                return (firmware.kind() == SoftwareVersion::Kind::Beta && firmware.number() <= 2) ||
                    firmware.kind() == SoftwareVersion::Kind::Debug;
            return false;
        }
        // Within 3.6 only the debug builds 1 to 19 of 3.6.0 qualify, so debug 20 or any 3.6.1 does
        // not.
        if (firmware.minor == 6)
            return firmware.patch == 0 && isDebugNumbered(firmware, 1, 19);
        return false;
    default:
        return false;
    }
}

void writePidMap(OutStream &out, const std::map<PID, QByteArray> &values)
{
    Archive::writeCountedBlock(out, Archive::TypeCode::Map, values, [&](const auto &entry) {
        writeValueBlock(out, entry.first);
        out << entry.second;
    });
}

// A PID block (id and instance), then a byte array; or a pair block of the access word and the
// byte array.
constexpr uint64_t MinimumPidBytes = Archive::minimumBytes<Archive::TypeBlock, quint16, quint16>();
constexpr uint64_t MinimumPidEntryBytes = MinimumPidBytes + Archive::minimumBytes<QByteArray>();
constexpr uint64_t MinimumParameterEntryBytes =
    MinimumPidBytes + Archive::minimumBytes<Archive::TypeBlock, quint32, QByteArray>();

void readPidMap(InStream &in, std::map<PID, QByteArray> &values)
{
    values.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Map, MinimumPidEntryBytes, [&] {
        // The PID is read in full before it serves as the map key; a PID that occurs twice keeps
        // the later value.
        PID pid;
        readValueBlock(in, pid);
        in >> values[pid];
    });
}

} // namespace

bool PanelVersionInfo::isValid() const
{
    return hasVersionNumber(firmware) && hasVersionNumber(configuration) && configurationRevision != 0xFFFF;
}

bool PanelVersionInfo::operator==(const PanelVersionInfo &other) const
{
    return firmware == other.firmware && configuration == other.configuration &&
        configurationRevision == other.configurationRevision;
}

PanelVersionInfo decodePanelVersions(const QByteArray &firmwareValue, const QByteArray &configurationValue)
{
    PanelVersionInfo info;
    if (firmwareValue.size() >= 4)
        info.firmware = versionAt(firmwareValue);
    if (configurationValue.size() >= 6) {
        info.configuration = versionAt(configurationValue);
        info.configurationRevision = revisionAt(configurationValue);
    }
    // The configuration's own value wins whenever it is complete; the firmware value is consulted
    // only after that fails.
    if (hasVersionNumber(info.configuration) && info.configurationRevision != 0xFFFF)
        return info;
    // With firmware bytes 3, 4, 0, 0, 0, 7 and no configuration value, release 3.4 qualifies, so
    // the configuration becomes 3.4.0 with revision 7. Firmware 3.7.0 does not qualify, and
    // whatever was decoded from the configuration value stays as it is.
    if (firmwareCarriesConfiguration(info.firmware)) {
        if (firmwareValue.size() >= 6) {
            info.configuration = versionAt(firmwareValue);
            info.configurationRevision = revisionAt(firmwareValue);
        } else {
            // Drops a half-filled configuration, such as a version number with revision 0xFFFF,
            // when the firmware value is too short to supply a replacement.
            info.configuration = SoftwareVersion();
            info.configurationRevision = 0xFFFF;
        }
    }
    return info;
}

Panel::Panel(NodeAddress address, const FixTemplateKey &key) : nodeAddress(address), key(key) { }

void Panel::read(InStream &in)
{
    readBaseBlock(in);
    quint64 address = 0;
    in >> address;
    nodeAddress = NodeAddress(address);
    readValueBlock(in, interface);
    // The key field by field, manufacturer first: not the order of the key's own stream form.
    in >> key.manufacturerId >> key.familyId >> key.productId;
    in >> address;
    portANeighbour = NodeAddress(address);
    in >> address;
    portBNeighbour = NodeAddress(address);
    in >> portAState >> portBState >> viaRedundantOutput;

    parameters.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Map, MinimumParameterEntryBytes, [&] {
        PID pid;
        readValueBlock(in, pid);
        ParameterValue &entry = parameters[pid];
        in.beginType(Archive::TypeCode::Pair);
        in >> entry.access >> entry.value;
        in.endType(Archive::TypeCode::Pair);
    });

    readPidMap(in, pendingValues);
    readPidMap(in, errorStatus[0]);
    readPidMap(in, errorStatus[1]);
    in >> flags;
    // The parameters were replaced, so versions decoded from the old ones no longer apply.
    m_versionCache.reset();
}

void Panel::write(OutStream &out) const
{
    out << nodeAddress.value;
    writeValueBlock(out, interface);
    out << key.manufacturerId << key.familyId << key.productId;
    out << portANeighbour.value << portBNeighbour.value;
    out << portAState << portBState << viaRedundantOutput;

    Archive::writeCountedBlock(out, Archive::TypeCode::Map, parameters, [&](const auto &parameter) {
        writeValueBlock(out, parameter.first);
        out.beginType(Archive::TypeCode::Pair, true);
        out << parameter.second.access << parameter.second.value;
        out.endType(Archive::TypeCode::Pair);
    });

    writePidMap(out, pendingValues);
    writePidMap(out, errorStatus[0]);
    writePidMap(out, errorStatus[1]);
    out << flags;
}

std::unique_ptr<Archive::ObjectBase> Panel::clone() const
{
    return copyWithoutId(*this);
}

void Panel::setParameterDefinitions(const std::vector<Parameter> &definitions)
{
    parameters.clear();
    for (const Parameter &definition : definitions)
        parameters.try_emplace(definition.pid,
                               ParameterValue{quint32(definition.access), QByteArray(definition.size, '\0')});
}

bool Panel::hasParameter(const PID &pid, bool readable) const
{
    const auto found = parameters.find(pid);
    if (found == parameters.end())
        return false;
    // Only the opposite one-way access refuses: a write-only entry fails just the readable test, a
    // read-only one just the writable test, and any other access passes both.
    const Parameter::Access refused = readable ? Parameter::Access::WriteOnly : Parameter::Access::ReadOnly;
    return found->second.access != quint32(refused);
}

QByteArray Panel::parameterValue(const PID &pid, bool includePending) const
{
    // A pending value hides the known one even when it is empty, because presence in the map
    // decides.
    if (includePending) {
        const auto pending = pendingValues.find(pid);
        if (pending != pendingValues.end())
            return pending->second;
    }
    const auto found = parameters.find(pid);
    return found == parameters.end() ? QByteArray() : found->second.value;
}

QVariant Panel::typedParameterValue(const PID &pid, const Parameter *definition) const
{
    const QByteArray value = parameterValue(pid, true);
    if (value.isEmpty() || !definition)
        return QVariant();
    return definition->decodeValue(value);
}

bool Panel::setReportedValue(const PID &pid, const QByteArray &value)
{
    const auto found = parameters.find(pid);
    // The stored length sets the rule: a parameter holding 4 bytes refuses a 6-byte value, and an
    // unknown PID never gains an entry here.
    if (found == parameters.end() || found->second.value.size() != value.size())
        return false;
    found->second.value = value;
    // versionInfo decodes just these two parameters, so other values can change without emptying
    // its cache.
    if (pid == FirmwareVersionPid || pid == ConfigVersionPid)
        m_versionCache.reset();
    return true;
}

bool Panel::setPendingValue(const PID &pid, const QByteArray &value)
{
    // Null and empty differ: QByteArray() removes the entry, whereas an empty array that is not
    // null is stored and then masks the known value in parameterValue.
    if (value.isNull())
        return pendingValues.erase(pid) != 0;
    pendingValues[pid] = value;
    return true;
}

void Panel::clearErrorStatus(unsigned index)
{
    // errorStatus has two maps, so an index of 2 or more is ignored instead of reaching past the
    // array.
    if (index < errorStatus.size())
        errorStatus[index].clear();
}

void Panel::addErrorStatus(unsigned index, const PID &pid, const QByteArray &value)
{
    if (index < errorStatus.size())
        errorStatus[index].try_emplace(pid, value);
}

bool Panel::hasErrorOfSeverity(SeverityLevel severity) const
{
    // Severity follows from the parameter id alone; the instance and the stored bytes play no
    // part, so an entry counts even if its value is zero.
    return std::any_of(errorStatus.begin(), errorStatus.end(), [&](const std::map<PID, QByteArray> &status) {
        return std::any_of(status.begin(), status.end(),
                           [&](const auto &entry) { return panelErrorSeverity(entry.first.id) == severity; });
    });
}

SeverityLevel Panel::maxErrorSeverity() const
{
    // std::max relies on the enumerators rising with severity, so their order matters; with both
    // maps empty, None remains.
    SeverityLevel highest = SeverityLevel::None;
    for (const std::map<PID, QByteArray> &status : errorStatus)
        for (const auto &entry : status)
            highest = std::max(highest, panelErrorSeverity(entry.first.id));
    return highest;
}

NodeAddress Panel::upstreamNeighbour() const
{
    // Port A wins if both ports have the bit. downstreamNeighbour tests in the same order, so that
    // the two never pick the same port.
    if (portAState & UpstreamPortBit)
        return portANeighbour;
    if (portBState & UpstreamPortBit)
        return portBNeighbour;
    return NodeAddress();
}

NodeAddress Panel::downstreamNeighbour() const
{
    if (portAState & UpstreamPortBit)
        return portBNeighbour;
    if (portBState & UpstreamPortBit)
        return portANeighbour;
    return NodeAddress();
}

PanelVersionInfo Panel::versionInfo() const
{
    // A node that reports neither version keeps an invalid cache, so every call decodes again.
    return m_versionCache.get(
        [&] {
            return decodePanelVersions(parameterValue(FirmwareVersionPid, true),
                                       parameterValue(ConfigVersionPid, true));
        },
        [](const PanelVersionInfo &info) { return info.isValid(); });
}

QString Panel::serialNumber() const
{
    const QByteArray value = parameterValue(SerialNumberPid, true);
    // Zero padding is cut off: the bytes A, B, 1, 0, 0 give AB1. Without a zero byte the whole
    // value is used.
    const int end = value.indexOf('\0');
    return QString::fromUtf8(end < 0 ? value : value.left(end));
}

quint8 Panel::cardType(quint8 defaultType) const
{
    const QByteArray value = parameterValue(CardTypePid, true);
    // Missing and zero are folded into one case before the default is chosen, and an empty array
    // is never indexed.
    const quint8 type = value.isEmpty() ? 0 : quint8(value.at(0));
    return type == 0 ? defaultType : type;
}

QString Panel::factoryFirmwareVersionText() const
{
    // This test comes first so that a node lacking the parameter, or holding it as write-only,
    // gets N/A rather than Unknown.
    if (!hasParameter(FactoryFirmwareVersionPid, true))
        return QObject::tr("N/A");
    const QByteArray value = parameterValue(FactoryFirmwareVersionPid, true);
    const SoftwareVersion version = SoftwareVersion::fromByteArray(value);
    if (value.isEmpty() || !hasVersionNumber(version))
        return QObject::tr("Unknown");
    return version.toString(false);
}

void Panel::setLayoutMap(const FixTemplateKey &key, std::shared_ptr<const QByteArray> layoutMap)
{
    PanelLayoutCache::instance().setLayoutMap(key, std::move(layoutMap));
}

std::shared_ptr<const QByteArray> Panel::findLayoutMap(const FixTemplateKey &key)
{
    return PanelLayoutCache::instance().findLayoutMap(key);
}

void Panel::setParametricLayout(const FixTemplateKey &key, const ParametricLayout &layout)
{
    PanelLayoutCache::instance().setParametricLayout(key, layout);
}

bool Panel::findParametricLayout(const FixTemplateKey &key, ParametricLayout &layout)
{
    return PanelLayoutCache::instance().findParametricLayout(key, layout);
}

void Panel::eraseLayouts(const FixTemplateKey &key)
{
    PanelLayoutCache::instance().eraseLayouts(key);
}

void Panel::clearLayouts()
{
    PanelLayoutCache::instance().clear();
}

InStream &operator>>(InStream &in, Panel::Interface &panelInterface)
{
    // The output travels unsigned: -1 is written as 4294967295, and the cast back restores -1.
    quint32 output = 0;
    in >> output >> panelInterface.dorskIndex;
    panelInterface.output = qint32(output);
    return in;
}

OutStream &operator<<(OutStream &out, const Panel::Interface &panelInterface)
{
    return out << quint32(panelInterface.output) << panelInterface.dorskIndex;
}
