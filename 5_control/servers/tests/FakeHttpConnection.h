#pragma once
// An HTTP request held in memory for the helpers' and the handler's tests and fuzz targets: the
// request line's parts, the headers and the body it hands out, at most chunkBytes per read, and
// every write it was given.

#include "servers/HttpConnection.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <map>

namespace http_test {

class FakeHttpConnection : public HttpConnection
{
public:
    QByteArray localUri() const override { return uri; }
    QByteArray queryString() const override { return query; }
    QByteArray remoteAddress() const override { return address; }
    const char *header(const char *name) const override
    {
        for (const auto &[key, value] : headers)
            if (key.compare(QByteArray(name), Qt::CaseInsensitive) == 0)
                return value.constData();
        return nullptr;
    }
    int read(char *buffer, size_t size) override
    {
        const int count = int(std::min<qint64>({qint64(size), qint64(body.size() - bodyOffset), chunkBytes}));
        std::copy(body.constData() + bodyOffset, body.constData() + bodyOffset + count, buffer);
        bodyOffset += count;
        ++reads;
        return count;
    }
    void write(const char *data, size_t size) override { writes.append(QByteArray(data, int(size))); }

    QByteArray written() const { return writes.join(); }

    QByteArray uri = "/api/";
    QByteArray query;
    QByteArray address = "192.0.2.7";
    std::map<QByteArray, QByteArray> headers;
    QByteArray body;
    qint64 bodyOffset = 0;
    qint64 chunkBytes = 1 << 30;
    int reads = 0;
    QList<QByteArray> writes;
};

} // namespace http_test
