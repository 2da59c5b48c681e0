#pragma once
// The registry's description of one endpoint: its id, title, value type, enumeration, range,
// reporting precision, access, help texts, for an endpoint outside every group its own getter and
// setter (either may be empty; an endpoint of a group has neither) and, for a ByteArray endpoint,
// the largest value a set accepts.
//
// The descriptor tables are built once and only read afterwards, on the main thread.

#include "remote_api/controller/TransactionResult.h"
#include "remote_api/registry/EndPointId.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <utility>

namespace RemoteApi {

// The value type of an endpoint; the help reply shows valueTypeWord.
using ValueType = quint8;
namespace Type {
constexpr ValueType String = 0;
constexpr ValueType Boolean = 1;
constexpr ValueType Integer = 2;
constexpr ValueType Float = 3;
constexpr ValueType ByteArray = 4;
constexpr ValueType Enum = 5;
constexpr ValueType Array = 6;
constexpr ValueType TestPatternType = 7;
} // namespace Type

using Access = quint8;
namespace AccessCode {
constexpr Access ReadWrite = 0;
constexpr Access ReadOnly = 1;
constexpr Access WriteOnly = 2;
} // namespace AccessCode

// The kind of a remote-control enumeration, 0 to 26; NoEnum for an endpoint without one.
using EnumKind = quint8;
constexpr EnumKind NoEnum = 255;

// "String" ... "TestPatternType"; empty for an unknown code.
QString valueTypeWord(ValueType type);
// "R/W", "R/O", "W/O"; empty for an unknown code.
QString accessText(Access access);

// (key bound to the path's parameter or an invalid variant, endpoint id)
using EndPointGetterFunction = std::function<TransactionResult(const QVariant &key, EndPointId id)>;
// (key, endpoint id, value written)
using EndPointSetterFunction =
    std::function<TransactionResult(const QVariant &key, EndPointId id, const QVariant &value)>;

// The largest ByteArray value a set accepts: the 3D LUT text holds a 65-point cube; every other
// ByteArray endpoint takes at most 64 KiB.
constexpr qint32 LutTextMaxSize = 8 * 1024 * 1024;
constexpr qint32 ByteArrayMaxSize = 64 * 1024;

struct EndPointDescriptor
{
    EndPointDescriptor() = default;
    EndPointDescriptor(EndPointId id, const QString &title, ValueType type, Access access, const QString &summary,
                       const QString &details, EndPointGetterFunction getter = {}, EndPointSetterFunction setter = {},
                       EnumKind enumKind = NoEnum, const std::pair<QVariant, QVariant> &range = {},
                       qint32 precision = -1);

    bool hasRange() const { return min.isValid() && max.isValid(); }

    EndPointId id = NoEndPoint;
    QString title;
    ValueType type = Type::String;
    EnumKind enumKind = NoEnum;
    QVariant min; // invalid: no range
    QVariant max;
    qint32 precision = -1; // decimals a Float is rounded to when reported; -1 not rounded
    Access access = AccessCode::ReadWrite;
    QString summary;
    QString details;
    EndPointGetterFunction getter;
    EndPointSetterFunction setter;
    qint32 maxSize = 0; // ByteArray only: the largest value in bytes a set accepts; 0 no limit
};

} // namespace RemoteApi
