#pragma once
// Packets of file transfer. A file travels as one header and then its data in chunks of at most
// 1024 bytes, in order, the chunk index counting from 0 and wrapping at 65536.
//
//   4   FILE_HEADER            uint8 file type; QString file name (as the sender gives it);
//                              uint32 size in bytes; QByteArray extra data
//   5   FILE_CHUNK             uint16 chunk index; uint16 size n; n raw bytes
//   6   CANCEL_FILE_TRANSFER   none
//   203 PENDING_FILE_TRANSFER  none
//   209 (no name)              none: asks for the processor status export

#include "processor_comms/ProcessorCommsPacket.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <string>

class FileHeaderPacket : public TypedPacket<4>
{
public:
    bool read(InStream &in) override
    {
        in >> fileType >> fileName >> fileSize >> extraData;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << fileType << fileName << fileSize << extraData;
        return true;
    }

    quint8 fileType = 0;
    QString fileName;
    quint32 fileSize = 0;
    QByteArray extraData;
};

class FileChunkPacket : public TypedPacket<5>
{
public:
    static constexpr int MaxChunkBytes = 1024;

    // A size field larger than the bytes the payload holds is refused (throws): the chunk is not
    // taken with made-up bytes.
    bool read(InStream &in) override
    {
        quint16 size = 0;
        in >> chunkIndex >> size;
        in.checkCount(size, 1);
        data.resize(size);
        if (size)
            in.readRaw(data.data(), size);
        return true;
    }
    // Data above 65535 bytes cannot be described by the size field: throws.
    bool write(OutStream &out) const override
    {
        if (data.size() > 0xFFFF)
            throw std::runtime_error("File chunk of " + std::to_string(data.size()) + " bytes");
        out << chunkIndex << quint16(data.size());
        out.writeRaw(data.constData(), uint32_t(data.size()));
        return true;
    }

    quint16 chunkIndex = 0;
    QByteArray data;
};

class CancelFileTransferPacket : public TypedPacket<6>
{ };

class FilePendingPacket : public TypedPacket<203>
{ };

class StatusExportDataRequestPacket : public TypedPacket<209>
{ };
