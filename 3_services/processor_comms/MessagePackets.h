#pragma once
// Packets of messages, prompts, notifications, log lines and replication chunks.
//
//   8   ALERT_MESSAGE                     QString title; QString text
//   195 PROMPT_MESSAGE                    QString title; QString text
//   196 PROMPT_MESSAGE_RESPONSE           uint32 answer (1 OK, 2 Cancel, 0 none)
//   197 NOTIFICATION                      QUuid id; QString text; int32 value
//   140 LOG_MESSAGE                       uint32 priority; QDateTime time; QString text
//   210 LOG_SYNC                          uint8 phase (0 request, 1 start, 2 end); uint32 count
//   223 TEST_NOTIFICATION_EVENT_REQUEST   QString smtpServer; QString emailAddress
//   225 TEST_NOTIFICATION_EVENT_RESPONSE  QString smtpServer; QString emailAddress; bool result
//   141 COMM_MESSAGE                      QUuid message id; uint32 total length;
//                                         uint32 piece length n; n raw bytes

#include "processor_comms/ProcessorCommsPacket.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <cstdint>

// The two packets of a title and a text.
template<int Type> class TitledTextPacket : public TypedPacket<Type>
{
public:
    bool read(InStream &in) override
    {
        in >> title >> text;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << title << text;
        return true;
    }

    QString title;
    QString text;
};

class AlertMessagePacket : public TitledTextPacket<8>
{ };

class PromptMessagePacket : public TitledTextPacket<195>
{ };

class PromptMessageResponsePacket : public TypedPacket<196>
{
public:
    bool read(InStream &in) override
    {
        in >> answer;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << answer;
        return true;
    }

    quint32 answer = 0;
};

class NotificationPacket : public TypedPacket<197>
{
public:
    bool read(InStream &in) override
    {
        in >> notificationId >> text >> value;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << notificationId << text << value;
        return true;
    }

    QUuid notificationId;
    QString text;
    qint32 value = 0;
};

class LogMessagePacket : public TypedPacket<140>
{
public:
    bool read(InStream &in) override
    {
        in >> priority >> time >> text;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << priority << time << text;
        return true;
    }

    quint32 priority = 0;
    QDateTime time;
    QString text;
};

class LogSyncPacket : public TypedPacket<210>
{
public:
    bool read(InStream &in) override
    {
        in >> phase >> count;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << phase << count;
        return true;
    }

    quint8 phase = 0;
    quint32 count = 0;
};

class TestNotificationEventRequestPacket : public TypedPacket<223>
{
public:
    bool read(InStream &in) override
    {
        in >> smtpServer >> emailAddress;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << smtpServer << emailAddress;
        return true;
    }

    QString smtpServer;
    QString emailAddress;
};

class TestNotificationResponsePacket : public TypedPacket<225>
{
public:
    bool read(InStream &in) override
    {
        in >> smtpServer >> emailAddress >> result;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << smtpServer << emailAddress << result;
        return true;
    }

    QString smtpServer;
    QString emailAddress;
    bool result = false;
};

// One piece of a replication message; the pieces of one message share its id and total length.
class CommMessagePacket : public TypedPacket<141>
{
public:
    // A piece length beyond the bytes the payload holds is refused (throws).
    bool read(InStream &in) override
    {
        quint32 pieceLength = 0;
        in >> messageId >> totalLength >> pieceLength;
        in.checkCount(pieceLength, 1);
        data.resize(int(pieceLength));
        if (pieceLength)
            in.readRaw(data.data(), pieceLength);
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << messageId << totalLength << quint32(data.size());
        out.writeRaw(data.constData(), uint32_t(data.size()));
        return true;
    }

    QUuid messageId;
    quint32 totalLength = 0;
    QByteArray data; // may share the sender's block (QByteArray::fromRawData)
};
