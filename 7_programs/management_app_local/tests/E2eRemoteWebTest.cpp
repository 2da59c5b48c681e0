// Remote control of the running unit from curl, as a show's controller drives it: the program on a
// simulated unit with IP control switched on by a management client, and curl against the web
// server's endpoints. Gets, sets (query item and PUT body) and subscriptions with their refusals;
// clients that leave in the middle of a request or a reply, after which the unit serves on and
// stops cleanly; state changes sent from another site refused, reads from it still served; heads
// the embedded server would read otherwise refused; and the processor password set from the
// management client guarding every request.
#include "management_app_local/tests/E2eRemoteSupport.h"

#include "testing/Bytes.h"
#include "testing/CurlReply.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonValue>
#include <QProcess>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <csignal>

namespace e2e_remote_web_test {

using e2e_panels::pumpEventsUntil;
using e2e_remote::RemoteUnit;

// Anything around a child process or the network waits this long at most.
constexpr int WaitMs = 60000;
// The management packet that sets the processor password (its digest).
constexpr uint16_t SetProcessorAuth = 139;

const QString FadeTime = QStringLiteral("/api/override/blackout/fade-time");
const QString BlackoutEnabled = QStringLiteral("/api/override/blackout/enabled");
const QString FreezeEnabled = QStringLiteral("/api/override/freeze/enabled");

using Reply = testing_support::CurlReply;

// The remote control's own members of a reply.
QString codeOf(const Reply &reply)
{
    return reply.json().value(QStringLiteral("response-code")).toString();
}

QStringList messagesOf(const Reply &reply)
{
    QStringList texts;
    for (const QJsonValue &message : reply.json().value(QStringLiteral("error-messages")).toArray()) {
        texts << message.toString();
    }
    return texts;
}

class E2eRemoteWeb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_UNLESS_ROOT("create network namespaces");
        ASSERT_TRUE(unit.start()) << unit.error().toStdString();
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(unit.webPort()).arg(path);
    }

    // curl in the unit's namespace; -v reports on standard error what went and came.
    void startCurl(QProcess &curl, const QString &path, const QStringList &arguments)
    {
        curl.start(unit.execProgram(),
                   unit.execArguments(QStringLiteral("curl"),
                                      testing_support::curlReplyArguments()
                                          << QStringLiteral("-v") << QStringLiteral("--max-time")
                                          << QStringLiteral("50") << arguments << url(path)));
        ASSERT_TRUE(curl.waitForStarted(WaitMs));
    }

    Reply finish(QProcess &curl)
    {
        // Pumping keeps the program's output read while curl runs.
        EXPECT_TRUE(pumpEventsUntil([&curl] { return curl.state() == QProcess::NotRunning; }, WaitMs))
            << "curl did not end";
        return testing_support::curlReplyOf(curl.readAllStandardOutput());
    }

    Reply request(const QString &path, const QStringList &arguments = {})
    {
        QProcess curl;
        startCurl(curl, path, arguments);
        return finish(curl);
    }

    Reply put(const QString &path, const QByteArray &json, const QStringList &more = {})
    {
        return request(path, testing_support::curlPutJsonArguments(json) << more);
    }

    // The value an endpoint reports, by the last element of its path.
    QJsonValue valueOf(const QString &path)
    {
        const Reply reply = request(path);
        EXPECT_EQ(reply.status, 200) << reply.text();
        return reply.json().value(path.section(QLatin1Char('/'), -1));
    }

    // The web server's connections that it has not closed yet (established, or closed only by
    // the client), from the unit's namespace's socket table.
    int openServerConnections()
    {
        int open = 0;
        for (const char *table : {"tcp", "tcp6"}) {
            QFile file(QStringLiteral("/proc/%1/net/%2").arg(unit.program().pid()).arg(QLatin1String(table)));
            if (!file.open(QIODevice::ReadOnly)) {
                continue;
            }
            const QList<QByteArray> lines = file.readAll().split('\n');
            for (int i = 1; i < lines.size(); ++i) {
                const QList<QByteArray> fields = lines[i].simplified().split(' ');
                if (fields.size() < 4) {
                    continue;
                }
                const quint16 localPort = quint16(fields[1].mid(fields[1].indexOf(':') + 1).toUInt(nullptr, 16));
                const QByteArray state = fields[3];
                if (localPort == unit.webPort() && (state == "01" || state == "03" || state == "08")) {
                    ++open;
                }
            }
        }
        return open;
    }

    // Waits until the server has finished with every connection, so that a request cut off has
    // been handled for good.
    void expectServerDoneWithClients()
    {
        EXPECT_TRUE(
            pumpEventsUntil([this] { return openServerConnections() == 0 || !unit.program().isRunning(); }, WaitMs))
            << "the web server keeps a connection of a client that left";
        ASSERT_TRUE(unit.program().isRunning()) << unit.program().output().toStdString();
    }

    // Starts a request whose body is cut short of its announced length, and kills curl once the
    // part went out: the client is gone in the middle of the request.
    void cutOffPut(const QString &path, const QByteArray &part, int announcedLength)
    {
        QProcess curl;
        startCurl(curl, path,
                  {"-X", "PUT", "-H", "Content-Type: application/json", "-H",
                   QStringLiteral("Content-Length: %1").arg(announcedLength), "--data-binary",
                   QString::fromUtf8(part)});
        const QByteArray sent = "} [" + QByteArray::number(part.size()) + " bytes data]";
        QByteArray trace;
        EXPECT_TRUE(pumpEventsUntil(
            [&] {
                trace += curl.readAllStandardError();
                return trace.contains(sent) || curl.state() == QProcess::NotRunning;
            },
            WaitMs))
            << trace.constData();
        EXPECT_TRUE(trace.contains(sent)) << trace.constData();
        ::kill(pid_t(curl.processId()), SIGKILL);
        curl.waitForFinished(WaitMs);
        expectServerDoneWithClients();
    }

    RemoteUnit unit;
};

TEST_F(E2eRemoteWeb, GetsSetsAndSubscriptionsWithTheirRefusals)
{
    // The show runs on without the management client.
    unit.leave();
    // Set by a query item and by a PUT body, each read back; the path is case-insensitive.
    Reply set = request(FadeTime + QStringLiteral("?set=2.5"));
    ASSERT_EQ(set.status, 200) << set.text();
    EXPECT_DOUBLE_EQ(valueOf(FadeTime).toVariant().toDouble(), 2.5);
    set = put(FadeTime, R"({"data": 4})");
    ASSERT_EQ(set.status, 200) << set.text();
    const Reply upper = request(QStringLiteral("/api/Override/Blackout/Fade-Time/"));
    EXPECT_EQ(upper.status, 200) << upper.text();
    EXPECT_DOUBLE_EQ(upper.json().value(QStringLiteral("fade-time")).toVariant().toDouble(), 4.0) << upper.text();

    // Refused values leave the value as it was, each with its error.
    struct Refusal
    {
        const char *what;
        QString query;
        QByteArray body; // a PUT when not empty
        int status;
        const char *code;
    };
    const Refusal refusals[] = {
        {"above the range", QStringLiteral("?set=10.5"), {}, 400, "Bad input parameter value"},
        {"below the range", QStringLiteral("?set=-1"), {}, 400, "Bad input parameter value"},
        // A text suits a number's type; one that is not a number is refused by the range.
        {"not a number", QStringLiteral("?set=fast"), {}, 400, "Bad input parameter value"},
        {"above the range in a body", {}, R"({"data": 11})", 400, "Bad input parameter value"},
        {"a text in a body", {}, R"({"data": "slow"})", 400, "Bad input parameter value"},
        {"a list in a body", {}, R"({"data": [1]})", 400, "Bad input parameter type"},
        {"no operation in a body", {}, R"({"value": 1})", 400, "Bad operation"},
        {"a body that is no JSON object", {}, R"([1])", 400, "Missing or malformed input parameter(s)"},
    };
    for (const Refusal &refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        const Reply reply = refusal.body.isEmpty() ? request(FadeTime + refusal.query) : put(FadeTime, refusal.body);
        EXPECT_EQ(reply.status, refusal.status) << reply.text();
        EXPECT_EQ(codeOf(reply).toStdString(), refusal.code) << reply.text();
    }
    EXPECT_DOUBLE_EQ(valueOf(FadeTime).toVariant().toDouble(), 4.0);

    // A get of a path the unit does not have.
    const Reply missing = request(QStringLiteral("/api/override/blackout/colour"));
    EXPECT_EQ(missing.status, 404) << missing.text();
    EXPECT_EQ(codeOf(missing), QStringLiteral("Path not found")) << missing.text();

    // Subscriptions: made by a PUT body and by a query item, ended by either; one that is not
    // there and one of a path the unit does not have are refused.
    struct Step
    {
        QString path;
        QString query;
        QByteArray body;
        int status;
        QString message;
    };
    const QString path = QStringLiteral("override/blackout/enabled");
    const Step steps[] = {
        {BlackoutEnabled, {}, R"({"subscribe": true})", 200, QStringLiteral("Subscribed to ") + path},
        {BlackoutEnabled, QStringLiteral("?unsubscribe"), {}, 200, QStringLiteral("Unubscribed from ") + path},
        {BlackoutEnabled,
         QStringLiteral("?unsubscribe"),
         {},
         400,
         QStringLiteral("No matching subscriber found at ") + path},
        {BlackoutEnabled, QStringLiteral("?subscribe"), {}, 200, QStringLiteral("Subscribed to ") + path},
        {BlackoutEnabled, {}, R"({"subscribe": false})", 200, QStringLiteral("Unubscribed from ") + path},
        {QStringLiteral("/api/override/blackout/colour"), {}, R"({"subscribe": true})", 404, {}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE((step.path + step.query + QString::fromUtf8(step.body)).toStdString());
        const Reply reply = step.body.isEmpty() ? request(step.path + step.query) : put(step.path, step.body);
        EXPECT_EQ(reply.status, step.status) << reply.text();
        if (!step.message.isEmpty()) {
            EXPECT_EQ(messagesOf(reply), QStringList{step.message}) << reply.text();
        }
    }
    // Blackout set and read back as a subscriber's controller would.
    ASSERT_EQ(request(BlackoutEnabled + QStringLiteral("?set=true")).status, 200);
    EXPECT_EQ(valueOf(BlackoutEnabled), QJsonValue(true));
    ASSERT_EQ(put(BlackoutEnabled, R"({"data": false})").status, 200);
    EXPECT_EQ(valueOf(BlackoutEnabled), QJsonValue(false));
}

TEST_F(E2eRemoteWeb, ClientsThatLeaveInTheMiddleAndCrossSiteChanges)
{
    unit.leave();
    ASSERT_EQ(put(FadeTime, R"({"data": 3})").status, 200);

    // A set whose body is cut off: a complete JSON object, short of its announced length, is not
    // taken.
    cutOffPut(FadeTime, R"({"data": 7})", 40);
    EXPECT_DOUBLE_EQ(valueOf(FadeTime).toVariant().toDouble(), 3.0);

    // A subscription cut off the same way is not made: there is nothing to end.
    cutOffPut(FreezeEnabled, R"({"subscribe": true})", 60);
    const Reply unsubscribe = request(FreezeEnabled + QStringLiteral("?unsubscribe"));
    EXPECT_EQ(unsubscribe.status, 400) << unsubscribe.text();
    EXPECT_EQ(messagesOf(unsubscribe), QStringList{QStringLiteral("No subscription found at override/freeze/enabled")})
        << unsubscribe.text();

    // A get whose request head is cut off, from a line client.
    {
        e2e_panels::EnteredNamespace inUnit(unit.space());
        ASSERT_TRUE(inUnit.isEntered());
        QTcpSocket line;
        line.connectToHost(QStringLiteral("127.0.0.1"), unit.webPort());
        ASSERT_TRUE(line.waitForConnected(WaitMs)) << line.errorString().toStdString();
        line.write("GET /api/override/blackout/fade-time?set=9 HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        ASSERT_TRUE(line.waitForBytesWritten(WaitMs));
        line.disconnectFromHost();
    }
    expectServerDoneWithClients();
    // A get whose reply curl leaves unread: the help of every endpoint (some 90 kB), read slowly
    // and dropped after its first bytes.
    {
        QProcess curl;
        startCurl(curl, QStringLiteral("/api/?help"), {"--limit-rate", "2K"});
        QByteArray trace;
        EXPECT_TRUE(pumpEventsUntil(
            [&] {
                trace += curl.readAllStandardError();
                return trace.contains("bytes data]") || curl.state() == QProcess::NotRunning;
            },
            WaitMs))
            << trace.constData();
        ::kill(pid_t(curl.processId()), SIGKILL);
        curl.waitForFinished(WaitMs);
    }
    expectServerDoneWithClients();
    EXPECT_DOUBLE_EQ(valueOf(FadeTime).toVariant().toDouble(), 3.0);

    // From another site: state changes are refused with their error and change nothing, in the
    // query or in a body, and a browser's preflight for a body is not granted; reads are served.
    const QString refusedText = QStringLiteral("Cross-site request refused");
    struct CrossSite
    {
        const char *what;
        QStringList arguments;
        QString query;
    };
    const CrossSite refused[] = {
        {"a set from another origin", {"-H", "Origin: http://evil.example"}, QStringLiteral("?set=8")},
        {"a set a browser marks cross-site", {"-H", "Sec-Fetch-Site: cross-site"}, QStringLiteral("?set=8")},
        {"a set linked from another page", {"-H", "Referer: http://evil.example/show"}, QStringLiteral("?set=8")},
        {"a subscription from another origin", {"-H", "Origin: http://evil.example"}, QStringLiteral("?subscribe")},
        {"a set from a page whose name was rebound to the unit",
         {"-H", "Host: evil.example", "-H", "Origin: http://evil.example"},
         QStringLiteral("?set=8")},
        {"a body from another origin",
         {"-X", "PUT", "-H", "Origin: http://evil.example", "-H", "Content-Type: application/json", "--data-binary",
          R"({"data": 8})"},
         {}},
        {"a form body a browser marks cross-site",
         {"-X", "PUT", "-H", "Sec-Fetch-Site: cross-site", "--data-urlencode", "data=8"},
         {}},
    };
    for (const CrossSite &request : refused) {
        SCOPED_TRACE(request.what);
        const Reply reply = this->request(FadeTime + request.query, request.arguments);
        EXPECT_EQ(reply.status, 403) << reply.text();
        EXPECT_EQ(messagesOf(reply), QStringList{refusedText}) << reply.text();
    }
    EXPECT_DOUBLE_EQ(valueOf(FadeTime).toVariant().toDouble(), 3.0);

    const Reply preflight =
        request(FadeTime,
                {"-X", "OPTIONS", "-H", "Origin: http://evil.example", "-H", "Access-Control-Request-Method: PUT", "-H",
                 "Access-Control-Request-Headers: content-type"});
    EXPECT_FALSE(preflight.headers.toLower().contains("access-control-allow-origin")) << preflight.headers.constData();
    EXPECT_FALSE(preflight.headers.toLower().contains("access-control-allow-methods")) << preflight.headers.constData();

    const Reply read = request(FadeTime, {"-H", "Origin: http://evil.example"});
    EXPECT_EQ(read.status, 200) << read.text();
    // The unit's own page may change it.
    const Reply own = put(FadeTime, R"({"data": 5})", {"-H", "Origin: http://127.0.0.1"});
    EXPECT_EQ(own.status, 200) << own.text();
    EXPECT_DOUBLE_EQ(valueOf(FadeTime).toVariant().toDouble(), 5.0);

    // None of it held the server: the unit stops as it should.
    EXPECT_TRUE(unit.program().terminate(WaitMs)) << unit.program().output().toStdString();
}

// Heads that the embedded server would read otherwise than the front end, sent by a line client
// to the unit as shipped: each is refused by the front end (a PUT of the fade time hidden after a
// bare CR, behind 70 header lines, in a body of a GET that hides its length, after LF-only line
// ends, in chunks) and nothing it hides runs; a GET right after each has its own reply.
TEST_F(E2eRemoteWeb, HeadsTheEmbeddedServerWouldReadOtherwiseAreRefusedAndRunNothing)
{
    unit.leave();
    ASSERT_EQ(put(FadeTime, R"({"data": 3})").status, 200);
    const QByteArray hiddenPut = "PUT /api/override/blackout/fade-time HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                 "Content-Type: application/json\r\nContent-Length: 11\r\n\r\n{\"data\": 9}";
    QByteArray manyLines;
    for (int i = 0; i < 70; ++i)
        manyLines += "X-Line-" + QByteArray::number(i) + ": y\r\n";
    const struct
    {
        const char *what;
        QByteArray bytes;
        QByteArray status;
    } heads[] = {
        {"a bare CR hiding keep-alive",
         "GET /api/system/uptime HTTP/1.1\rConnection: keep-alive\r\nHost: 127.0.0.1\r\n\r\n" + hiddenPut, "400"},
        {"70 header lines before the length of a body that is a PUT",
         "GET /api/system/uptime HTTP/1.1\r\nHost: 127.0.0.1\r\n" + manyLines +
             "Content-Length: " + QByteArray::number(hiddenPut.size()) + "\r\n\r\n" + hiddenPut,
         "431"},
        {"a head ending LF CR LF", "HEAD /api/system/uptime HTTP/1.1\nHost: 127.0.0.1\n\r\n" + hiddenPut, "400"},
        {"a bare CR hiding chunks",
         "PUT /api/override/blackout/fade-time HTTP/1.1\rTransfer-Encoding: chunked\r\nHost: 127.0.0.1\r\n\r\n"
         "b\r\n{\"data\": 9}\r\n0\r\n\r\n",
         "400"},
    };
    for (const auto &head : heads) {
        SCOPED_TRACE(head.what);
        QByteArray received;
        {
            e2e_panels::EnteredNamespace inUnit(unit.space());
            ASSERT_TRUE(inUnit.isEntered());
            QTcpSocket line;
            line.connectToHost(QStringLiteral("127.0.0.1"), unit.webPort());
            ASSERT_TRUE(line.waitForConnected(WaitMs)) << line.errorString().toStdString();
            line.write(head.bytes);
            ASSERT_TRUE(line.waitForBytesWritten(WaitMs));
            // The front end answers and closes.
            while (line.state() == QAbstractSocket::ConnectedState && line.waitForReadyRead(WaitMs))
                received += line.readAll();
            received += line.readAll();
        }
        EXPECT_TRUE(received.startsWith("HTTP/1.1 " + head.status + " ")) << received.constData();
        EXPECT_EQ(received.count("HTTP/1.1 "), 1) << received.constData();
        EXPECT_DOUBLE_EQ(valueOf(FadeTime).toVariant().toDouble(), 3.0);
    }
    EXPECT_TRUE(unit.program().terminate(WaitMs)) << unit.program().output().toStdString();
}

// The processor password an operator sets from the management client guards the web server:
// without it, or with a wrong one, nothing runs and the client is asked to log in; with it (any
// user name) requests are served.
TEST_F(E2eRemoteWeb, TheProcessorPasswordSetByTheClientGuardsTheWebServer)
{
    ASSERT_EQ(put(FadeTime, R"({"data": 3})").status, 200);
    const QByteArray digest = QCryptographicHash::hash("show secret", QCryptographicHash::Md5);
    ASSERT_TRUE(unit.client()->send(SetProcessorAuth, (e2e_client::PayloadWriter() << digest).bytes()));
    unit.leave();

    // Once the unit has the password, a read without it is refused.
    Reply unread;
    EXPECT_TRUE(pumpEventsUntil(
        [&] {
            unread = request(FadeTime);
            return unread.status != 200;
        },
        WaitMs))
        << unread.text();
    EXPECT_EQ(unread.status, 401) << unread.text();
    EXPECT_TRUE(unread.headers.contains("WWW-Authenticate: Basic realm=\"corvane\"")) << unread.headers.constData();
    const Reply anonymous = put(FadeTime, R"({"data": 6})");
    EXPECT_EQ(anonymous.status, 401) << anonymous.text();
    const Reply wrong = request(FadeTime + QStringLiteral("?set=6"), {"-u", "operator:show"});
    EXPECT_EQ(wrong.status, 401) << wrong.text();
    EXPECT_EQ(codeOf(wrong), QStringLiteral("Access denied")) << wrong.text();

    const QStringList login = {"-u", "operator:show secret"};
    const auto fadeTime = [&] {
        const Reply read = request(FadeTime, login);
        EXPECT_EQ(read.status, 200) << read.text();
        return read.json().value(QStringLiteral("fade-time")).toVariant().toDouble();
    };
    EXPECT_DOUBLE_EQ(fadeTime(), 3.0) << "a refused request ran";
    const Reply set = request(FadeTime + QStringLiteral("?set=6"), login);
    EXPECT_EQ(set.status, 200) << set.text();
    EXPECT_DOUBLE_EQ(fadeTime(), 6.0);
}

} // namespace e2e_remote_web_test
