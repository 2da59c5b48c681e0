#include "remote_api/registry/EndPointRows.h"

namespace RemoteApi {

EndPointDescriptor descriptorOf(const EndPointRow &row)
{
    const QString summary = QString::fromUtf8(row.summary);
    const std::pair<QVariant, QVariant> range = row.range.valid
        ? std::make_pair(row.range.min.toVariant(), row.range.max.toVariant())
        : std::pair<QVariant, QVariant>();
    EndPointDescriptor descriptor(row.id, QString::fromUtf8(row.title), row.type, row.access, summary,
                                  row.details ? QString::fromUtf8(row.details) : summary,
                                  row.getter ? EndPointGetterFunction(row.getter) : EndPointGetterFunction(),
                                  row.setter ? EndPointSetterFunction(row.setter) : EndPointSetterFunction(),
                                  row.enumKind, range, row.precision);
    if (row.type == Type::ByteArray)
        descriptor.maxSize = row.maxSize > 0 ? row.maxSize : ByteArrayMaxSize;
    return descriptor;
}

void addEndPointRows(EndPointDescriptorTable &table, const EndPointRow *rows, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        table.emplace(rows[i].id, descriptorOf(rows[i]));
}

} // namespace RemoteApi
