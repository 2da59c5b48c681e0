/*
 * Stores a processor properties record as a flat binary stream and reads it back. Nothing in the
 * stream names a field, so both functions must agree on the order and width of the values, and the
 * version read from the header tells the reader which of them are there. A failure while reading
 * leaves the record partly filled, with its count showing how far it got.
 */
#include "zentavo_session_data/ProcessorPropertiesLegacyFormat.h"

#include "archive/BinaryInStream.h"
#include "archive/BinaryStreamFormat.h"
#include "archive/OldBinaryOutStream.h"

namespace ProcessorPropertiesLegacyFormat {

void write(const QString &path, const ProcessorPropertiesRecord &record)
{
    const ProcessorProperties::Data &data = record.data;
    OldBinaryOutStream out(WrittenVersion, true);
    out.open(path);
    QDataStream &header = out.dataStream();
    header.setVersion(DataStreamVersion);
    // The casts fix the widths on disk: 8 bytes, 4 for the null array and 2, so the fields start
    // at offset 14.
    header << qint64(BinaryStreamFormat::OldMagic) << QByteArray() << qint16(WrittenVersion);
    out << data.userName << data.dhcpEnabled << data.ipAddress << data.subnetMask << data.defaultGateway
        << data.logLevel << data.syslogEnabled << data.syslogAddress << data.autoLoadEnabled << data.autoLoadTimeoutSecs
        << data.keyboardLayout << data.resolutionType << data.watchdogEnabled << data.hasPassword
        << record.storedDigest;
    out.checkStatus();
    out.close();
}

void read(const QString &path, ProcessorPropertiesRecord &record)
{
    ProcessorProperties::Data &data = record.data;
    BinaryInStream in;
    in.open(path, NewestReadVersion);
    const uint16_t version = in.version();
    // Each field is taken and counted only once it has been read whole, so that a damaged file
    // still gives what came before the damage and nothing of it.
    const auto take = [&record](auto &field, InStream &stream) {
        auto value = field;
        stream >> value;
        field = value;
        ++record.fieldsRead;
    };
    if (version != 0)
        take(data.userName, in);
    take(data.dhcpEnabled, in);
    take(data.ipAddress, in);
    take(data.subnetMask, in);
    take(data.defaultGateway, in);
    take(data.logLevel, in);
    take(data.syslogEnabled, in);
    take(data.syslogAddress, in);
    // A wrong version test would shift every later field. Version 0 yields 10 fields, version 1
    // yields 11, 2 yields 12, 3 yields 13, and 4 yields 15.
    if (version > 3) {
        take(data.autoLoadEnabled, in);
        take(data.autoLoadTimeoutSecs, in);
    }
    if (version > 1)
        take(data.keyboardLayout, in);
    if (version > 2)
        take(data.resolutionType, in);
    take(data.watchdogEnabled, in);
    take(data.hasPassword, in);
    take(record.storedDigest, in);
}

} // namespace ProcessorPropertiesLegacyFormat
