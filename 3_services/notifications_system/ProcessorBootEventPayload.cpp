/*
 * Describes a processor's start for notifications and stores it in the archive. The display lines
 * turn the raw numbers into text through the hardware and socket helpers, while the comparison and
 * the archive work on the numbers themselves. The boot reason is 32 bits wide in memory and one
 * byte in the stream, so both operators convert it.
 */
#include "notifications_system/ProcessorBootEventPayload.h"

#include "hardware/HardwareTexts.h"
#include "os/net/SocketAddress.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <QObject>

Condition ProcessorBootEventPayload::condition() const
{
    return Condition::ProcessorBoot;
}

NotificationEventKind ProcessorBootEventPayload::eventKind() const
{
    return NotificationEventKind::Single;
}

QStringList ProcessorBootEventPayload::details() const
{
    const QString address =
        QString::fromStdString(SocketAddress::fromAddressAndPort(managementAddress, 0).toStdString(false));
    // An empty processor name means that none was set, so it gets its own text instead of the one
    // for unknown values.
    QStringList lines{
        QObject::tr("Processor Name: %1").arg(processorName.isEmpty() ? QObject::tr("(not set)") : processorName),
        QObject::tr("Management IP Address: %1").arg(notificationValueOrUnknown(address)),
        QObject::tr("Boot Reason: %1")
            .arg(notificationValueOrUnknown(Hardware::bootReasonText(Hardware::BootReason(bootReason)))),
    };
    if (initErrors == 0) {
        lines << QObject::tr("No Init Errors");
    } else {
        // The number of names selects the plural form, while %1 takes the joined names. If a
        // non-zero mask yields no names, the line shows the unknown text.
        const QStringList names = Hardware::initResultTexts(initErrors);
        lines << QObject::tr("Init Error(s): %1", "", names.size())
                     .arg(notificationValueOrUnknown(names.join(QStringLiteral(", "))));
    }
    return lines;
}

bool ProcessorBootEventPayload::hasEqualFields(const AbstractNotificationEventPayload &other) const
{
    // Throws std::bad_cast when the other payload is of a different class.
    const auto &that = dynamic_cast<const ProcessorBootEventPayload &>(other);
    return processorName == that.processorName && managementAddress == that.managementAddress &&
        bootReason == that.bootReason && initErrors == that.initErrors;
}

const char *ProcessorBootEventPayload::name() const
{
    return QT_TRANSLATE_NOOP("NotificationEvents", "Processor Boot");
}

OutStream &operator<<(OutStream &out, const ProcessorBootEventPayload &payload)
{
    // The stored form keeps the boot reason in one byte; every reason the coprocessor reports fits.
    return out << payload.processorName << payload.managementAddress << quint8(payload.bootReason)
               << payload.initErrors;
}

InStream &operator>>(InStream &in, ProcessorBootEventPayload &payload)
{
    // Reading straight into the 32-bit field would consume four bytes instead of the one written
    // and shift the fields after it.
    quint8 bootReason = 0;
    in >> payload.processorName >> payload.managementAddress >> bootReason >> payload.initErrors;
    payload.bootReason = bootReason;
    return in;
}
