#pragma once
// The value records of the endpoint-setter targets: a list of records, each one byte choosing the
// id (an index into the target's id list), one byte choosing the value's type, then the value: a
// byte for a boolean, eight for a double, four for an integer, a length byte and that many Latin-1
// characters for a text, nothing for an empty value. A record cut short ends the list. The seed
// builders write the same form.

#include "FuzzTarget.h"

#include "remote_api/controller/TransactionResult.h"
#include "remote_api/registry/GroupHandler.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstring>
#include <set>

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

// Every id of the request answered once with one of the codes, the ids of `unset` (read-only or of
// another group) with 11; returns how many answered 3, which bounds the undo steps.
inline int checkEndPointAnswers(const RemoteApi::EndPointValueMap &values, const RemoteApi::TransactionResult &set,
                                const std::set<RemoteApi::ResponseCode> &codes,
                                const std::set<RemoteApi::EndPointId> &unset)
{
    if (set.results.size() != values.size())
        fail("not one record per id");
    int changes = 0;
    for (const auto &[id, result] : set.results) {
        if (!values.count(id) || !codes.count(result.code))
            fail("an id answered with a code the setter never gives");
        if (unset.count(id) && result.code != RemoteApi::Code::InternalError)
            fail("a read-only or foreign id was set");
        if (result.code == RemoteApi::Code::Ok)
            ++changes;
    }
    return changes;
}

// Every endpoint read answers 3 with a value.
inline void checkEndPointReadBack(const RemoteApi::TransactionResult &got)
{
    for (const auto &[id, result] : got.results) {
        if (result.code != RemoteApi::Code::Ok || result.value.isNull())
            fail("an endpoint does not read back");
    }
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
