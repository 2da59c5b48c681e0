// The XML form of the processor status record: the status export's state file and, from the
// crash reporter's copy, the processor status section of a crash report.
#include "processor_status/ProcessorStatus.h"

#include "hardware/HardwareTexts.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QXmlStreamWriter>

#include <cstring>

namespace ProcessorStatusXml {

QString tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

QString versionText(const uint8_t *bytes, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << QString::number(bytes[i]);
    return parts.join(QLatin1Char('.'));
}

QString fpgaText(const ProcessorStatus::FpgaVersion &version)
{
    const uint16_t pair[] = {version.major, version.minor};
    return formatVersionPair(pair);
}

// A text field up to its NUL, never past the field.
QString fieldText(const char *field, size_t size)
{
    return QString::fromLatin1(field, int(strnlen(field, size)));
}

bool isZero(const ProcessorStatus::Mac &mac)
{
    for (uint8_t byte : mac)
        if (byte != 0)
            return false;
    return true;
}

void mac(QXmlStreamWriter &xml, const QString &name, const ProcessorStatus::Mac &address)
{
    xml.writeTextElement(name, QString::fromLatin1(formatMacAddress(address)));
}

void macIfSet(QXmlStreamWriter &xml, const QString &name, const ProcessorStatus::Mac &address)
{
    if (!isZero(address))
        mac(xml, name, address);
}

void fpgaIfKnown(QXmlStreamWriter &xml, const QString &name, const ProcessorStatus::FpgaVersion &version)
{
    if (version.known())
        xml.writeTextElement(name, fpgaText(version));
}

// A sensor without a value gives an empty element, never a number.
void temperatureElement(QXmlStreamWriter &xml, const ProcessorStatus &status, const QString &name, int sensor)
{
    const std::optional<float> celsius = status.temperature(sensor);
    xml.writeTextElement(name, celsius ? QString::number(double(*celsius), 'g', 6) + QStringLiteral("°C") : QString());
}

void fans(QXmlStreamWriter &xml, const ProcessorStatus &status, int count, bool translated)
{
    for (int fan = 0; fan < count; ++fan) {
        const bool ok = status.fanOk(fan).value_or(0) != 0;
        const char *word = ok ? "Ok" : "Error";
        xml.writeTextElement(QStringLiteral("Fan%1Status").arg(fan + 1),
                             translated ? tr(word) : QString::fromLatin1(word));
        xml.writeTextElement(QStringLiteral("Fan%1Speed").arg(fan + 1),
                             QString::number(status.fanSpeed(fan).value_or(0)) + QStringLiteral("rpm"));
    }
}

void droppedPackets(QXmlStreamWriter &xml, const ProcessorStatus::DroppedPackets &dropped, int portCount)
{
    xml.writeStartElement(QStringLiteral("DroppedPackets"));
    for (int i = 0; i < std::min(portCount, 6); ++i)
        xml.writeTextElement(
            QStringLiteral("Port%1").arg(i + 1),
            QStringLiteral("%1/%2/%3/%4").arg(dropped.a[i]).arg(dropped.b[i]).arg(dropped.c[i]).arg(dropped.d[i]));
    xml.writeEndElement();
}

void cardHead(QXmlStreamWriter &xml, const ProcessorStatus::IoCardSlot &card)
{
    xml.writeTextElement(QStringLiteral("Present"), card.present ? QStringLiteral("Yes") : QStringLiteral("No"));
    if (card.present) {
        xml.writeTextElement(QStringLiteral("Revision"), QString::number(card.revision));
        xml.writeTextElement(QStringLiteral("Serial"), fieldText(card.serial, sizeof(card.serial)));
    }
}

QString productTypeName(uint8_t type)
{
    switch (type) {
    case 0:
        return QStringLiteral("R&D");
    case 1:
        return QStringLiteral("Casko");
    case 3:
        return QStringLiteral("Dunlo");
    case 4:
        return QStringLiteral("Ferro");
    case 7:
        return QStringLiteral("Varro");
    case 9:
        return QStringLiteral("Orlen");
    default:
        return QString();
    }
}

void caskoCards(QXmlStreamWriter &xml, const ProcessorStatus::CaskoPart &p)
{
    xml.writeStartElement(QStringLiteral("DVIIOCard"));
    cardHead(xml, p.dviCard);
    if (p.dviCard.present)
        xml.writeTextElement(QStringLiteral("FPGAVersion"), fpgaText(p.dviCardFpgaVersion));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("SDIIOCard"));
    cardHead(xml, p.sdiCard);
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("DMXIOCard"));
    cardHead(xml, p.dmxCard);
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("EthIOCard"));
    cardHead(xml, p.ethCard);
    if (p.ethCard.present)
        for (int i = 0; i < 4; ++i)
            mac(xml, QStringLiteral("MacAddress%1").arg(i + 1), p.ethCardMacs[i]);
    xml.writeEndElement();
    if (p.ethExpCard.present) {
        xml.writeStartElement(QStringLiteral("EthExpIOCard"));
        cardHead(xml, p.ethExpCard);
        xml.writeTextElement(QStringLiteral("FPGAVersion"), fpgaText(p.ethExpCardFpgaVersion));
        for (int i = 0; i < 2; ++i)
            mac(xml, QStringLiteral("MacAddress%1").arg(i + 1), p.ethExpCardMacs[i]);
        xml.writeEndElement();
    }
}

void nerinCard(QXmlStreamWriter &xml, const ProcessorStatus &status)
{
    const ProcessorStatus::NerinPart &p = status.nerin;
    xml.writeStartElement(QStringLiteral("EthIOCard"));
    xml.writeTextElement(QStringLiteral("Present"), p.ioCardPresent ? tr("Yes") : tr("No"));
    if (p.ioCardPresent) {
        xml.writeTextElement(QStringLiteral("Revision"), QString::number(p.ioCardRevision));
        xml.writeTextElement(QStringLiteral("BOMRevision"), QString::number(p.ioCardBomRevision));
        xml.writeTextElement(QStringLiteral("PHYFirmwareVersion"), versionText(p.phyFirmwareVersion, 4));
        for (int i = 0; i < 4; ++i)
            mac(xml, QStringLiteral("MacAddress%1").arg(i + 1), p.ioCardMacs[i]);
    }
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("EthIOCardTemperature"));
    if (p.ioCardPresent) {
        const char *names[] = {"CopperPHYA", "CopperPHYB", "SFPA", "SFPB", "SFPC", "SFPD"};
        for (int i = 0; i < 6; ++i)
            temperatureElement(xml, status, QString::fromLatin1(names[i]), 10 + i);
    }
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("Engine"));
    xml.writeTextElement(QStringLiteral("BufferFlipDelay"),
                         QString::number(double(p.bufferFlipDelay), 'f', 0) + QStringLiteral("ns"));
    for (int i = 0; i < 4; ++i)
        xml.writeTextElement(QStringLiteral("MaxFrameTime%1").arg(i + 1),
                             QString::number(double(float(p.maxFrameTime[i]) / 1000000.0f), 'f', 2) +
                                 QStringLiteral("ms"));
    xml.writeEndElement();
}

} // namespace ProcessorStatusXml

void ProcessorStatus::writeXml(QXmlStreamWriter &xml) const
{
    using namespace ProcessorStatusXml;
    xml.writeStartElement(QStringLiteral("ProcessorStatus"));

    xml.writeStartElement(QStringLiteral("Firmware"));
    xml.writeTextElement(QStringLiteral("FirmwareVersion"), firmwareVersion.toString(false));
    xml.writeTextElement(QStringLiteral("FirmwareBuildRevision"), buildRevisionText());
    const QString bootLoader = QStringLiteral("%1.%2").arg(bootLoaderMajor).arg(bootLoaderMinor);
    if (family == Casko) {
        xml.writeTextElement(QStringLiteral("BootLoaderVersion"), bootLoader);
        xml.writeTextElement(QStringLiteral("TrevokPICVersion"), versionText(casko.trevokPicVersion, 2));
        xml.writeTextElement(QStringLiteral("FrontPanelVersion"), versionText(casko.frontPanelVersion, 2));
        fpgaIfKnown(xml, QStringLiteral("MainFPGAVersion"), casko.mainFpgaVersion);
        fpgaIfKnown(xml, QStringLiteral("DSPFPGAVersion"), casko.dspFpgaVersion);
    } else if (family == Selvin) {
        xml.writeTextElement(QStringLiteral("BootLoaderVersion"), bootLoader);
        fpgaIfKnown(xml, QStringLiteral("FPGAVersion"), selvin.fpgaVersion);
    } else if (family == Nerin) {
        xml.writeTextElement(QStringLiteral("MainMCUVersion"), versionText(nerin.mainMcuVersion, 3));
        xml.writeTextElement(QStringLiteral("HDMIMCUVersion"), versionText(nerin.hdmiMcuVersion, 3));
        fpgaIfKnown(xml, QStringLiteral("MainFPGAVersion"), nerin.mainFpgaVersion);
    }
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("Hardware"));
    xml.writeTextElement(QStringLiteral("ProductType"), productTypeName(productType));
    xml.writeTextElement(QStringLiteral("SerialNumber"), serialNumberText());
    if (family == Casko) {
        macIfSet(xml, QStringLiteral("ManagementMACAddress"), casko.managementMac);
        macIfSet(xml, QStringLiteral("DSPMacAddress2"), casko.dspMac2);
        macIfSet(xml, QStringLiteral("MainFPGAMacAddress"), casko.mainFpgaMac);
    } else if (family == Selvin) {
        macIfSet(xml, QStringLiteral("ManagementMACAddress"), selvin.managementMac);
        for (int i = 0; i < std::min<int>(portCount, 4); ++i)
            macIfSet(xml, QStringLiteral("EthernetIOMacAddress%1").arg(i + 1), selvin.ethernetIoMacs[i]);
    } else if (family == Nerin) {
        macIfSet(xml, QStringLiteral("ManagementMACAddress"), nerin.managementMac);
        macIfSet(xml, QStringLiteral("FPGAMACAddressA"), nerin.fpgaMacA);
        macIfSet(xml, QStringLiteral("FPGAMACAddressB"), nerin.fpgaMacB);
        xml.writeTextElement(QStringLiteral("MainBoardRevision"), QString::number(nerin.mainBoardRevision));
        xml.writeTextElement(QStringLiteral("CexVendor"), cpuVendorName(nerin.cpuVendor));
        xml.writeTextElement(QStringLiteral("CexModel"), cpuCodeName(nerin.cpuModel));
    }
    QStringList switches;
    for (int bit = 0; bit < 4; ++bit)
        switches << ((dipSwitches >> bit) & 1 ? tr("On") : tr("Off"));
    xml.writeTextElement(QStringLiteral("DIPSwitches"), switches.join(QStringLiteral(", ")));
    xml.writeTextElement(QStringLiteral("BootSource"), Hardware::bootSourceText(int(bootSource)));
    if (family != Selvin)
        xml.writeTextElement(QStringLiteral("BootReason"), Hardware::bootReasonText(int(bootReason)));
    xml.writeTextElement(QStringLiteral("Uptime"), formatUptime());
    xml.writeTextElement(QStringLiteral("UserStorageCapacity"), Hardware::formatStorageSize(userStorageCapacity));
    xml.writeTextElement(QStringLiteral("UserStorageAvailable"), Hardware::formatStorageSize(userStorageAvailable));
    xml.writeTextElement(QStringLiteral("SystemStorageCapacity"), Hardware::formatStorageSize(systemStorageCapacity));
    xml.writeTextElement(QStringLiteral("SystemStorageAvailable"), Hardware::formatStorageSize(systemStorageAvailable));
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("ManagementNetwork"));
    xml.writeTextElement(QStringLiteral("IPAddress"), formatIpAddress(managementIp));
    xml.writeTextElement(QStringLiteral("SubnetMask"), formatIpAddress(managementSubnetMask));
    xml.writeTextElement(QStringLiteral("DefaultGateway"), formatIpAddress(managementGateway));
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("Temperature"));
    if (family == Casko) {
        temperatureElement(xml, *this, QStringLiteral("Front"), 0);
        temperatureElement(xml, *this, QStringLiteral("Rear"), 1);
        temperatureElement(xml, *this, QStringLiteral("Fpga"), 2);
        temperatureElement(xml, *this, QStringLiteral("DSP"), 4);
    } else if (family == Selvin) {
        temperatureElement(xml, *this, QStringLiteral("DSP"), 0);
    } else if (family == Nerin) {
        temperatureElement(xml, *this, QStringLiteral("Ambient"), 5);
        temperatureElement(xml, *this, QStringLiteral("Main"), 6);
        temperatureElement(xml, *this, QStringLiteral("Fpga"), 2);
        temperatureElement(xml, *this, QStringLiteral("PSU"), 7);
        temperatureElement(xml, *this, QStringLiteral("CPU"), 8);
        temperatureElement(xml, *this, QStringLiteral("GPU"), 9);
    }
    xml.writeTextElement(QStringLiteral("OvertempState"), Hardware::overtempStateText(int(overtempState)));
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("Fan"));
    if (family == Casko || family == Selvin)
        fans(xml, *this, 2, false);
    else if (family == Nerin)
        fans(xml, *this, 3, true);
    xml.writeEndElement();

    if (family == Casko) {
        droppedPackets(xml, casko.droppedPackets, portCount);
        caskoCards(xml, casko);
    } else if (family == Selvin) {
        droppedPackets(xml, selvin.droppedPackets, portCount);
    } else if (family == Nerin) {
        nerinCard(xml, *this);
    }

    xml.writeEndElement();
}

bool ProcessorStatus::toXml(QIODevice *device) const
{
    QXmlStreamWriter xml(device);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    writeXml(xml);
    xml.writeEndDocument();
    return !xml.hasError();
}
