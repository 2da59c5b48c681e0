/*
 * Streams the status record, converts its serial number between text and a fixed character field,
 * and writes it as XML. Both the stream and the XML carry the product type and the serial number,
 * not the fill mark.
 */
#include "processor_comms/ProcessorStatus.h"

#include <QIODevice>
#include <QXmlStreamWriter>

#include <cstring>

void ProcessorStatus::read(InStream &in)
{
    // The order has to match write: product type, then serial number.
    QString serial;
    in >> productType >> serial;
    setSerialNumber(serial);
}

void ProcessorStatus::write(OutStream &out) const
{
    out << productType << serialNumberText();
}

QString ProcessorStatus::serialNumberText() const
{
    return QString::fromLatin1(serialNumber, int(strnlen(serialNumber, SerialNumberSize)));
}

void ProcessorStatus::setSerialNumber(const QString &text)
{
    // At most 31 characters are kept, which leaves the last of the 32 bytes for the terminating
    // NUL.
    const QByteArray latin1 = text.toLatin1().left(int(SerialNumberSize) - 1);
    // Clearing the whole field first removes the tail of a longer earlier number.
    std::memset(serialNumber, 0, SerialNumberSize);
    std::memcpy(serialNumber, latin1.constData(), size_t(latin1.size()));
}

bool ProcessorStatus::toXml(QIODevice *device) const
{
    QXmlStreamWriter xml(device);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("ProcessorStatus"));
    xml.writeTextElement(QStringLiteral("ProductType"), QString::number(productType));
    xml.writeTextElement(QStringLiteral("SerialNumber"), serialNumberText());
    xml.writeEndElement();
    xml.writeEndDocument();
    return !xml.hasError();
}
