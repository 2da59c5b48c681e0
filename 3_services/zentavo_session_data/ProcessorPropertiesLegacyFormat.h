#pragma once
// The older binary file of the processor properties, still written beside the XML file on every
// save. A Qt data stream (big-endian, data-stream version 17):
//
//   offset 0   8  stream magic, int64 0x5C5CFF335C5C3301 (the older binary stream header)
//   offset 8   4  user data: a null QByteArray, FF FF FF FF
//   offset 12  2  stream version, int16 (4 when written)
//   offset 14     userName          QString (uint32 byte length, FF FF FF FF when null; UTF-16BE)
//                 dhcpEnabled       bool (1 byte)
//                 ipAddress, subnetMask, defaultGateway   uint32 each
//                 logLevel          uint8
//                 syslogEnabled     bool
//                 syslogAddress     uint32
//                 autoLoadEnabled   bool     }  versions 4 and 5
//                 autoLoadTimeoutSecs uint32 }
//                 keyboardLayout    uint8    versions 2 to 5
//                 resolutionType    uint32   versions 3 to 5
//                 watchdogEnabled   bool
//                 hasPassword       bool
//                 digest            QByteArray (uint32 length, FF FF FF FF when null; the bytes)
//
// Version 0 has no userName. The file has no commsPort. The digest field holds the stored form
// of the password digest (StoredAuthDigest), in files of older software the plain digest.
// Readers accept the newer binary header too (BinaryInStream) and refuse versions above 5.

#include "zentavo_session_data/ProcessorPropertiesRecord.h"

#include <QString>

#include <cstdint>

namespace ProcessorPropertiesLegacyFormat {

constexpr uint16_t WrittenVersion = 4;
constexpr uint16_t NewestReadVersion = 5;
constexpr int DataStreamVersion = 17;

// Writes the file durably (a temporary file synced and renamed over the old one). Throws
// std::runtime_error with the stream's text ("Unable to open file", "Error writing to file").
void write(const QString &path, const ProcessorPropertiesRecord &record);
// Reads the file into the record, counting the fields taken; throws std::runtime_error (the
// stream's text) when the file is missing, not of this format, newer than version 5, short or
// damaged. The fields read before a failure stay in the record.
void read(const QString &path, ProcessorPropertiesRecord &record);

} // namespace ProcessorPropertiesLegacyFormat
