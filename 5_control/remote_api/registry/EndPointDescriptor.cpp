#include "remote_api/registry/EndPointDescriptor.h"

namespace RemoteApi {

EndPointDescriptor::EndPointDescriptor(EndPointId id_, const QString &title_, ValueType type_, Access access_,
                                       const QString &summary_, const QString &details_, EndPointGetterFunction getter_,
                                       EndPointSetterFunction setter_, EnumKind enumKind_,
                                       const std::pair<QVariant, QVariant> &range, qint32 precision_)
    : id(id_),
      title(title_),
      type(type_),
      enumKind(enumKind_),
      min(range.first),
      max(range.second),
      precision(precision_),
      access(access_),
      summary(summary_),
      details(details_),
      getter(std::move(getter_)),
      setter(std::move(setter_))
{ }

QString valueTypeWord(ValueType type)
{
    static const char *const words[] = {"String",    "Boolean", "Integer", "Float",
                                        "ByteArray", "Enum",    "Array",   "TestPatternType"};
    return type < sizeof words / sizeof words[0] ? QString::fromLatin1(words[type]) : QString();
}

QString accessText(Access access)
{
    static const char *const texts[] = {"R/W", "R/O", "W/O"};
    return access < sizeof texts / sizeof texts[0] ? QString::fromLatin1(texts[access]) : QString();
}

} // namespace RemoteApi
