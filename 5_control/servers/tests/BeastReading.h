#pragma once
// A second reading of HTTP heads, by Boost.Beast's parser, for tests and fuzz targets to hold the
// front end's own reading against: what the front end writes on must read the same to any strict
// reader.

#include <QByteArray>

#include <boost/beast/core/error.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace server_test {

struct BeastReading
{
    bool ok = false;
    QByteArray method;
    QByteArray target;
    int status = 0;
    // -1 without a Content-Length.
    qint64 contentLength = -1;
    bool chunked = false;
    bool keepAlive = false;
    std::vector<std::pair<QByteArray, QByteArray>> fields;
};

template<bool isRequest> BeastReading beastRead(const QByteArray &head, bool headOnly = false)
{
    namespace http = boost::beast::http;
    http::parser<isRequest, http::empty_body> parser;
    parser.eager(false);
    parser.header_limit(1 << 20);
    // Its own default would refuse a body's length above 1 MiB.
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    if constexpr (!isRequest)
        parser.skip(headOnly);
    boost::beast::error_code error;
    size_t used = 0;
    while (used < size_t(head.size()) && !parser.is_header_done()) {
        const size_t now = parser.put(boost::asio::buffer(head.constData() + used, size_t(head.size()) - used), error);
        if (error || now == 0)
            break;
        used += now;
    }
    BeastReading reading;
    if (error || !parser.is_header_done())
        return reading;
    const auto &message = parser.get();
    reading.ok = true;
    if constexpr (isRequest) {
        reading.method = QByteArray(message.method_string().data(), int(message.method_string().size()));
        reading.target = QByteArray(message.target().data(), int(message.target().size()));
    } else {
        reading.status = int(message.result_int());
    }
    reading.contentLength = parser.content_length() ? qint64(*parser.content_length()) : -1;
    reading.chunked = parser.chunked();
    reading.keepAlive = parser.keep_alive();
    for (const auto &field : message)
        reading.fields.emplace_back(QByteArray(field.name_string().data(), int(field.name_string().size())),
                                    QByteArray(field.value().data(), int(field.value().size())));
    return reading;
}

} // namespace server_test
