#pragma once
// What the tests that run curl against a web server read back: curl's standard output holding the
// reply's head (-D -), its body and, after a last line break, the HTTP status (-w).

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <string>

namespace testing_support {

struct CurlReply
{
    // 0 when no reply came.
    int status = 0;
    // The status line and the header lines, each ending in CR LF.
    QByteArray headers;
    QByteArray body;

    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    // For failure messages: the status and the body.
    std::string text() const { return std::to_string(status) + " " + body.toStdString(); }
};

// The arguments that make curl write what curlReplyOf reads.
inline QStringList curlReplyArguments()
{
    return {"-s", "-S", "-D", "-", "-w", "\n%{http_code}"};
}

// The arguments of a PUT with a JSON body.
inline QStringList curlPutJsonArguments(const QByteArray &json)
{
    return {"-X", "PUT", "-H", "Content-Type: application/json", "--data-binary", QString::fromUtf8(json)};
}

inline CurlReply curlReplyOf(QByteArray output)
{
    CurlReply reply;
    const int lastLine = output.lastIndexOf('\n');
    reply.status = output.mid(lastLine + 1).toInt();
    output.truncate(lastLine);
    const int headerEnd = output.indexOf("\r\n\r\n");
    reply.headers = output.left(headerEnd + 2);
    reply.body = output.mid(headerEnd + 4);
    return reply;
}

} // namespace testing_support
