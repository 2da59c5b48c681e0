#pragma once
// The value records of the endpoint-setter targets: a list of records, each one byte choosing the
// id (an index into the target's id list), one byte choosing the value's type, then the value: a
// byte for a boolean, eight for a double, four for an integer, a length byte and that many Latin-1
// characters for a text, nothing for an empty value. A record cut short ends the list. The seed
// builders write the same form.

#include "remote_api/registry/GroupHandler.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstring>

namespace fuzz {

// A number of the record's bytes at `at`, moved past; false when the input ends first.
template<class T> bool takeEndPointNumber(const uint8_t *data, size_t size, size_t &at, QVariant &value)
{
    if (at + sizeof(T) > size)
        return false;
    T number{};
    std::memcpy(&number, data + at, sizeof(T));
    value = number;
    at += sizeof(T);
    return true;
}

inline RemoteApi::EndPointValueMap endPointValuesOf(const uint8_t *data, size_t size, size_t at,
                                                    const RemoteApi::EndPointId *ids, size_t idCount)
{
    RemoteApi::EndPointValueMap values;
    while (at + 2 <= size) {
        const RemoteApi::EndPointId id = ids[data[at] % idCount];
        const uint8_t kind = data[at + 1] % 5;
        at += 2;
        QVariant value;
        if (kind == 0) {
            if (at + 1 > size)
                break;
            value = bool(data[at] & 1);
            at += 1;
        } else if (kind == 1) {
            if (!takeEndPointNumber<double>(data, size, at, value))
                break;
        } else if (kind == 2) {
            if (!takeEndPointNumber<qint32>(data, size, at, value))
                break;
        } else if (kind == 3) {
            if (at + 1 > size || at + 1 + data[at] > size)
                break;
            value = QString::fromLatin1(reinterpret_cast<const char *>(data + at + 1), data[at]);
            at += 1 + data[at];
        }
        values[id] = value;
    }
    return values;
}

// Seed records. Kinds: 0 boolean, 1 double, 2 integer, 3 text, 4 empty.
inline QByteArray endPointRecord(uint8_t idIndex, uint8_t kind, const QByteArray &payload)
{
    QByteArray bytes;
    bytes.append(char(idIndex)).append(char(kind)).append(payload);
    return bytes;
}

inline QByteArray endPointDouble(double value)
{
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
}

inline QByteArray endPointInteger(qint32 value)
{
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
}

inline QByteArray endPointText(const char *text)
{
    const QByteArray bytes(text);
    return QByteArray(1, char(bytes.size())) + bytes;
}

} // namespace fuzz
