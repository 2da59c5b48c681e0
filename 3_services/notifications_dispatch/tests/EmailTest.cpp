// E-mail notifications: the subject, body and message text, then real transfers to SMTP sinks on
// 127.0.0.1:25 in a network namespace of the test alone (aiosmtpd for delivery, a socket
// responder that keeps the raw DATA bytes, rejects or stays silent).

#include "DispatchTesting.h"

#include "notifications_dispatch/EmailEventHandler.h"

#include "appengine/notifications_settings/NotificationsSettings.h"

#include "hardware/BoardState.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include "testing/Bytes.h"
#include "testing/LogCapture.h"
#include "testing/WholeLines.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace {

using namespace dispatch_testing;
using namespace std::chrono_literals;

// Created on the first call and kept until the process ends, so the tests share one object and
// have to undo what they change in it.
ProcessorProperties &processorProperties()
{
    static ProcessorProperties *properties = ProcessorProperties::create();
    return *properties;
}

// Reads the whole data, changes the one field and writes everything back, so the other properties
// keep their values.
void setUserName(const QString &name)
{
    ProcessorProperties::Data data = processorProperties().data();
    data.userName = name;
    processorProperties().setData(data);
}

// The processor's identity for one test.
class Identity
{
public:
    // Sets two process-wide values for the lifetime of the object. The destructor empties them
    // instead of putting back what was there before, so two of these must not overlap in one test.
    Identity(const QString &userName, const QString &serial)
    {
        setUserName(userName);
        Hardware::boardState().serialNumberText = serial;
    }
    ~Identity()
    {
        setUserName(QString());
        Hardware::boardState().serialNumberText.clear();
    }
};

// Builds one recipient entry and switches on the listed conditions; an empty list gives a
// recipient with nothing switched on here.
EmailSettings recipient(const QString &server, const QString &address, std::initializer_list<Condition> conditions)
{
    EmailSettings entry{server, address, {}};
    for (Condition condition : conditions)
        entry.setEnabledForCondition(condition, true);
    return entry;
}

TEST(EmailMessageTest, SubjectNamesTheProcessorInFourForms)
{
    quint32 model = 3;
    NotificationsSettings settings;
    // The handler is given pointers to the model and the settings data, so both are declared
    // before it and outlive it.
    EmailEventHandler handler(&model, &settings.data());
    const auto record = recordOf({entryAt(0, offline('A'))});
    struct Case
    {
        const char *userName;
        const char *serial;
        const char *subject;
    } cases[] = {
        {"", "", "Corvane Notification - Varro - Panel Offline"},
        {"", "PU-7", "Corvane Notification - Varro (PU-7) - Panel Offline"},
        {"Stage left", "", "Corvane Notification - Stage left (Varro) - Panel Offline"},
        {"Stage left", "PU-7", "Corvane Notification - Stage left (Varro PU-7) - Panel Offline"},
    };
    for (const Case &test : cases) {
        // Lives for one round of the loop. The handler was made before it, so this also checks
        // that subjectOf reads the identity at the time of the call and not at construction.
        const Identity identity(QString::fromUtf8(test.userName), QString::fromUtf8(test.serial));
        EXPECT_EQ(handler.subjectOf(record), QString::fromUtf8(test.subject));
    }
}

TEST(EmailMessageTest, MessageTextEndsEveryLineWithCrLf)
{
    // The subject holds a line break that would start a Bcc header if it were sent as it stands;
    // in the expected text the CR and the LF have each become a space. The body mixes the three
    // kinds of line break (LF, CRLF and a lone CR), and each has to come out as one CRLF.
    EmailMessage message{QStringLiteral("smtp://s"),
                         QStringLiteral("F@x.y"),
                         {QStringLiteral("A@b.c"), QStringLiteral("B@b.c")},
                         QStringLiteral("S\r\nBcc: evil@x.y"),
                         QStringLiteral("one\ntwo\r\nthree\rfour"),
                         QStringLiteral("I")};
    QString text = EmailClient::buildMessage(message);
    // The date is the one part that changes from run to run. The pattern stops at the carriage
    // return, so the line end stays in the text and is still compared.
    text.replace(QRegularExpression(QStringLiteral("^Date: [^\r]*")), QStringLiteral("Date: D"));
    EXPECT_EQ(text,
              QStringLiteral("Date: D\r\nTo: A@b.c, B@b.c\r\nFrom: F@x.y\r\nMessage-ID: <I>\r\nSubject: S  Bcc: "
                             "evil@x.y\r\n\r\none\r\ntwo\r\nthree\r\nfour\r\n"));

    // Entries at 0, 1 and 2 seconds after 07:08:09 give three lines, the last stamped 07:08:11.
    const auto record = recordOf({entryAt(0, offline('A')), entryAt(1000, offline('B')), entryAt(2000, offline('C'))});
    const QStringList lines = EmailEventHandler::bodyOf(record).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("07:08:09 06/05/2026 ")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("07:08:11 06/05/2026 ")));

    // A line holding a lone dot ends the message in SMTP. Line feeds inside a payload value
    // therefore must not reach the body, which for a single entry has no line break of its own.
    PanelIdentity sneaky = panelNamed('A');
    sneaky.serialNumber = QStringLiteral("X\n.\nQUIT");
    EXPECT_FALSE(EmailEventHandler::bodyOf(recordOf({entryAt(0, PanelOfflineEventPayload(sneaky))}))
                     .contains(QLatin1Char('\n')));
}

TEST(EmailMessageTest, ReadCallbackHandsOutTheMessageOnce)
{
    // This client has not been given a message. Zero bytes is how a libcurl read callback reports
    // the end of the data, so it is the answer for an empty buffer (0 times 8) and for one with
    // room (1 times 8).
    EmailClient client;
    char buffer[8];
    EXPECT_EQ(client.readPayload(buffer, 0, 8), 0u);
    EXPECT_EQ(client.readPayload(buffer, 1, 8), 0u) << "no message yet";
}

// One SMTP sink on 127.0.0.1:25 of a network namespace that the test thread enters and leaves.
class EmailTransferTest : public ::testing::Test
{
protected:
    // One line of the sink's journal. What rcpt holds depends on the sink's mode: the bare address
    // with "deliver", the whole RCPT TO command with "raw".
    struct Delivery
    {
        QString from;
        QStringList rcpt;
        QByteArray data;
        QStringList commands;
    };

    void SetUp() override
    {
        SKIP_UNLESS_ROOT("create a network namespace for the SMTP sink on port 25");
        // Opened before unshare, because afterwards this path would name the new namespace and
        // TearDown would have no way back to the old one.
        m_savedNamespace = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(m_savedNamespace, 0);
        // Moves the calling thread alone. Processes and threads started from it later inherit the
        // new namespace, which is how the sink and the sending code come to share one loopback, so
        // both must be started after this point.
        if (unshare(CLONE_NEWNET) != 0)
            GTEST_SKIP() << "no network namespace: " << strerror(errno);
        // Set only once unshare has succeeded: TearDown also runs after a skip or a failed
        // assertion in SetUp, and must not switch namespaces then.
        m_inNamespace = true;
        // Loopback is down in a fresh network namespace; without this nothing could connect to
        // 127.0.0.1.
        ASSERT_EQ(QProcess::execute(QStringLiteral("ip"), {"link", "set", "lo", "up"}), 0);
        ASSERT_TRUE(m_dir.isValid());
        settings = std::make_unique<NotificationsSettings>();
    }

    void TearDown() override
    {
        // The handler goes first, while the settings it points to and the sink it may still be
        // talking to exist.
        handler.reset();
        if (m_sink.state() != QProcess::NotRunning) {
            // Closing its standard input gives the sink the chance to end by itself; if it is
            // still running after 5 seconds it is killed, so that no process is left behind.
            m_sink.closeWriteChannel();
            if (!m_sink.waitForFinished(5000)) {
                m_sink.kill();
                m_sink.waitForFinished(2000);
            }
        }
        if (m_inNamespace) {
            EXPECT_EQ(setns(m_savedNamespace, CLONE_NEWNET), 0);
            m_inNamespace = false;
        }
        // The descriptor and the flag above are reset so that SetUp and TearDown can be run again
        // on the same fixture object, as the refusals test does.
        if (m_savedNamespace >= 0) {
            close(m_savedNamespace);
            m_savedNamespace = -1;
        }
    }

    void startSink(const char *mode)
    {
        // A journal left by an earlier sink would otherwise be counted among this one's
        // deliveries.
        QFile::remove(journalPath());
        // Passes the sink's error output through to the test's own, while standard output stays
        // readable here for the "ready" and "connected" lines.
        m_sink.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_sink.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(SMTP_SINK_SCRIPT), QString::fromLatin1(mode), journalPath()});
        ASSERT_TRUE(m_sink.waitForStarted(5000));
        // Waiting for this line keeps a test from sending before the sink is up. A failed
        // assertion leaves only this helper, not the test that called it.
        ASSERT_EQ(readSinkLine(15000), QByteArray("ready")) << "the sink did not come up";
    }

    // Whether the responder has accepted a connection (it says so on its output) within the time.
    bool waitForSinkConnection(int timeoutMs = 30000) { return readSinkLine(timeoutMs) == QByteArray("connected"); }

    // The sink's next whole line, or nothing within the time.
    QByteArray readSinkLine(int timeoutMs) { return testing_support::readWholeLine(m_sink, timeoutMs); }

    // Fills the settings first and then builds the handler on them. Call it after SetUp has
    // entered the namespace, since any thread the handler starts takes over the namespace of the
    // thread that creates it.
    void createHandler(std::vector<EmailSettings> recipients = {})
    {
        processorProperties(); // the subject reads its user name
        for (EmailSettings &entry : recipients)
            settings->addEmailSettings(entry);
        handler = std::make_unique<EmailEventHandler>(&model, &settings->data());
    }

    QString journalPath() const { return m_dir.filePath(QStringLiteral("journal")); }

    // Reads the whole journal anew on each call, one JSON object per line, so it can be polled
    // while the sink is still writing. A journal that cannot be opened, such as one not yet
    // created, counts as no deliveries.
    std::vector<Delivery> deliveries() const
    {
        std::vector<Delivery> all;
        QFile file(journalPath());
        if (!file.open(QIODevice::ReadOnly))
            return all;
        while (!file.atEnd()) {
            const QJsonObject line = QJsonDocument::fromJson(file.readLine()).object();
            Delivery delivery;
            delivery.from = line.value(QStringLiteral("from")).toString();
            for (const auto &value : line.value(QStringLiteral("rcpt")).toArray())
                delivery.rcpt << value.toString();
            for (const auto &value : line.value(QStringLiteral("commands")).toArray())
                delivery.commands << value.toString();
            // The message travels through the journal as base64, so its exact bytes, line ends
            // included, survive the JSON.
            delivery.data = QByteArray::fromBase64(line.value(QStringLiteral("data")).toString().toLatin1());
            all.push_back(delivery);
        }
        return all;
    }

    // The deliveries once the handler has sent everything and the sink has written it down.
    std::vector<Delivery> deliveriesAfterSending(size_t expected)
    {
        EXPECT_TRUE(handler->waitUntilIdle(30s));
        QElapsedTimer waited;
        waited.start();
        // The handler can be idle a moment before the sink has written its journal line, hence the
        // polling for up to 5 seconds. The result may hold fewer or more entries than expected, so
        // callers check the size themselves.
        while (deliveries().size() < expected && waited.elapsed() < 5000)
            QThread::msleep(20);
        return deliveries();
    }

    // Appears in the subject as a model name: the wire test below expects "Orlen" for this value,
    // while the subject test above uses 3 and expects "Varro".
    quint32 model = 6;
    std::unique_ptr<NotificationsSettings> settings;
    // Declared after the settings, so it is destroyed before them even without TearDown.
    std::unique_ptr<EmailEventHandler> handler;

private:
    int m_savedNamespace = -1;
    bool m_inNamespace = false;
    QTemporaryDir m_dir;
    QProcess m_sink;
};

// Replaces the value of a leading Date header by "D" and keeps everything from its CRLF on. Data
// without such a header comes back unchanged, so a comparison then fails with the real bytes in
// its message.
QByteArray maskedDate(QByteArray data)
{
    const int end = data.indexOf("\r\n");
    return data.startsWith("Date: ") && end > 0 ? "Date: D" + data.mid(end) : data;
}

TEST_F(EmailTransferTest, MessageBytesOnTheWire)
{
    startSink("raw");
    createHandler(
        {recipient(QStringLiteral("127.0.0.1"), QStringLiteral("ops@example.com"), {Condition::PanelOffline})});
    // The line break in the user name must not open a Bcc header; further down the subject is
    // expected to carry it as two spaces on a single line.
    const Identity identity(QStringLiteral("Main\r\nBcc: evil@example.com"), QString());
    const auto record = recordOf({entryAt(0, offline('A')), entryAt(1000, offline('B')), entryAt(2000, offline('C'))});
    handler->handleEvent(record);
    const auto sent = deliveriesAfterSending(1);
    ASSERT_EQ(sent.size(), 1u);
    const QByteArray data = maskedDate(sent[0].data);
    const QByteArray expected =
        "Date: D\r\nTo: ops@example.com\r\nFrom: " + EmailEventHandler::senderAddress().toUtf8() + "\r\nMessage-ID: <";
    ASSERT_TRUE(data.startsWith(expected)) << data.constData();
    const QByteArray rest = data.mid(expected.size());
    // The identifier differs from message to message, so its shape is checked (hex groups of 8, 4,
    // 4, 4 and 12 digits) and not its value.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}>\r\n"))
                    .match(QString::fromUtf8(rest))
                    .hasMatch());
    EXPECT_TRUE(rest.contains("\r\nSubject: Corvane Notification - Main  Bcc: evil@example.com (Orlen) - Panel "
                              "Offline\r\n\r\n"))
        << rest.constData();
    // The raw sink also keeps the line with the lone dot that ends the DATA phase, so the expected
    // end is the body, a CRLF and that dot line.
    EXPECT_TRUE(data.endsWith(EmailEventHandler::bodyOf(record).toUtf8() + "\r\n.\r\n"));
    // Each CRLF contains one line feed, so equal counts mean that no line feed stands without its
    // carriage return.
    EXPECT_EQ(data.count('\n'), data.count("\r\n")) << "no bare line feed";
    EXPECT_EQ(sent[0].rcpt, QStringList{QStringLiteral("RCPT TO:<ops@example.com>")});
}

TEST_F(EmailTransferTest, EverySubscribedValidRecipientGetsItsOwnTransfer)
{
    startSink("deliver");
    // Of the five entries only the first and the last qualify. The others fall out for three
    // different reasons: not subscribed to the condition, no server, and an address whose domain
    // has no dot.
    createHandler({
        recipient(QStringLiteral("127.0.0.1"), QStringLiteral("first@example.com"), {Condition::DeviceError}),
        recipient(QStringLiteral("127.0.0.1"), QStringLiteral("other@example.com"), {Condition::PanelOffline}),
        recipient(QStringLiteral(""), QStringLiteral("noserver@example.com"), {Condition::DeviceError}),
        recipient(QStringLiteral("127.0.0.1"), QStringLiteral("bad-address@example"), {Condition::DeviceError}),
        recipient(QStringLiteral("127.0.0.1:2525"), QStringLiteral("second@example.com"), {Condition::DeviceError}),
    });
    handler->handleEvent(recordOf({entryAt(0, deviceError('A'))}));
    const auto sent = deliveriesAfterSending(2);
    ASSERT_EQ(sent.size(), 2u) << "the unsubscribed and invalid recipients get nothing";
    EXPECT_EQ(sent[0].rcpt, QStringList{QStringLiteral("first@example.com")});
    EXPECT_EQ(sent[1].rcpt, QStringList{QStringLiteral("second@example.com")}) << "a port in the URL still goes to 25";
    // Two transfers of the same record must still carry different message identifiers.
    const QRegularExpression messageId(QStringLiteral("Message-ID: <([^>]*)>"));
    const QString first = messageId.match(QString::fromUtf8(sent[0].data)).captured(1);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_NE(first, messageId.match(QString::fromUtf8(sent[1].data)).captured(1));
    EXPECT_EQ(sent[0].from, EmailEventHandler::senderAddress());
}

TEST_F(EmailTransferTest, NonAsciiBytesArriveWhole)
{
    startSink("deliver");
    createHandler(
        {recipient(QStringLiteral("127.0.0.1"), QStringLiteral("ops@example.com"), {Condition::ProcessorBoot})});
    // Mixes characters of two and three UTF-8 bytes: the data must contain these bytes as they
    // are, neither encoded nor cut off.
    const QString name = QStringLiteral("Zürich Bühne – 東京");
    handler->handleEvent(recordOf({entryAt(0, boot(name))}));
    const auto sent = deliveriesAfterSending(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].data.contains(name.toUtf8())) << sent[0].data.constData();
}

TEST_F(EmailTransferTest, RefusalsGiveTwoWarningsAndTheLoopGoesOn)
{
    for (const char *mode : {"reject-rcpt", "reject-data", "close421"}) {
        SCOPED_TRACE(mode);
        // Gives each mode a fresh sink, journal and settings. The framework has already run SetUp
        // before the body and runs TearDown after it, so calling them in this order keeps the
        // pairs balanced. Without new settings the recipients of the earlier modes would be sent
        // to again.
        TearDown();
        SetUp();
        startSink(mode);
        createHandler({recipient(QStringLiteral("127.0.0.1"), QStringLiteral("a@example.com"), {Condition::Failover}),
                       recipient(QStringLiteral("127.0.0.1"), QStringLiteral("b@example.com"), {Condition::Failover})});
        testing_support::LogCapture log;
        handler->handleEvent(
            recordOf({entryAt(0, FailoverEventPayload(QStringLiteral("S"), QStringLiteral("P"), true))}));
        // The sink journals refused attempts as well, so two entries show that the second
        // recipient was tried after the first had failed.
        const auto sent = deliveriesAfterSending(2);
        EXPECT_EQ(sent.size(), 2u) << "both recipients were tried";
        const std::string text = log.text();
        size_t curl = 0, handled = 0;
        for (const std::string &line : log.lines()) {
            // rfind with position 0 tests for a prefix, and the comparison adds 0 or 1. A failed
            // transfer logs one line of each kind, so two recipients give two of both.
            curl += line.rfind("LibCurl failed to send email: ", 0) == 0;
            handled += line.rfind("Failed to send subscribed email for `", 0) == 0;
        }
        EXPECT_EQ(curl, 2u) << text;
        EXPECT_EQ(handled, 2u) << text;
        EXPECT_TRUE(log.contains("to b@example.com")) << text;
    }
}

TEST_F(EmailTransferTest, LineBreaksNeverBecomeHeadersOrCommands)
{
    startSink("raw");
    // The first address ends in a line break and the second server text carries a whole RCPT
    // command. Both have to be refused before any transfer, while the third entry shows that the
    // loop still reaches a good recipient.
    createHandler(
        {recipient(QStringLiteral("127.0.0.1"), QStringLiteral("ops@example.com\r\n"), {Condition::PanelOffline}),
         recipient(QStringLiteral("127.0.0.1\r\nRCPT TO:<evil@example.com>"), QStringLiteral("x@example.com"),
                   {Condition::PanelOffline}),
         recipient(QStringLiteral("127.0.0.1"), QStringLiteral("good@example.com"), {Condition::PanelOffline})});
    PanelIdentity sneaky = panelNamed('A');
    // Tries to end the message early with a lone dot and then to add a command and a header.
    sneaky.serialNumber = QStringLiteral("X\r\n.\r\nRCPT TO:<evil@example.com>\r\nBcc: evil@example.com");
    testing_support::LogCapture log;
    handler->handleEvent(recordOf({entryAt(0, PanelOfflineEventPayload(sneaky))}));
    const auto sent = deliveriesAfterSending(1);
    ASSERT_EQ(sent.size(), 1u) << "only the clean recipient is sent anything";
    EXPECT_EQ(sent[0].rcpt, QStringList{QStringLiteral("RCPT TO:<good@example.com>")});
    for (const QString &command : sent[0].commands)
        EXPECT_FALSE(command.contains(QLatin1String("evil"))) << command.toStdString();
    const QByteArray data = sent[0].data;
    EXPECT_FALSE(data.contains("\r\nBcc:"));
    EXPECT_FALSE(data.contains("\r\n.\r\nRCPT"));
    EXPECT_TRUE(log.contains("LibCurl failed to send email: server or address holds control characters"));
}

TEST_F(EmailTransferTest, TestEmailGoesToItsOneAddressAndReportsItsResult)
{
    startSink("deliver");
    // This recipient is subscribed to test notifications and still must get nothing: a test mail
    // takes its server and address from the payload, not from the settings.
    createHandler(
        {recipient(QStringLiteral("127.0.0.1"), QStringLiteral("ops@example.com"), {Condition::TestNotification})});
    QSignalSpy results(handler.get(), &EmailEventHandler::testEmailResult);
    handler->handleEvent(recordOf(
        {entryAt(0, TestNotificationEventPayload(QStringLiteral("127.0.0.1"), QStringLiteral("test@example.com")))}));
    // Runs the event loop until the signal arrives; its arguments are the server, the address and
    // whether the sending worked.
    ASSERT_TRUE(results.wait(30000));
    EXPECT_EQ(results.at(0).at(0).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(results.at(0).at(1).toString(), QStringLiteral("test@example.com"));
    EXPECT_TRUE(results.at(0).at(2).toBool());
    const auto sent = deliveriesAfterSending(1);
    ASSERT_EQ(sent.size(), 1u) << "the settings' recipients get nothing";
    EXPECT_EQ(sent[0].rcpt, QStringList{QStringLiteral("test@example.com")});
    EXPECT_TRUE(sent[0].data.contains("07:08:09 06/05/2026 This is a test notification event.\r\n"));

    results.clear();
    // An empty server, a malformed address, and a line break in the address and in the server:
    // each is to be answered with a failure without a connection being made.
    for (const auto &[server, address] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral(""), QStringLiteral("test@example.com")},
             {QStringLiteral("127.0.0.1"), QStringLiteral("not an address")},
             {QStringLiteral("127.0.0.1"), QStringLiteral("test@example.com\r\n")},
             {QStringLiteral("127.0.0.1\r\nRSET"), QStringLiteral("test@example.com")}}) {
        handler->handleEvent(recordOf({entryAt(0, TestNotificationEventPayload(server, address))}));
    }
    EXPECT_TRUE(results.isEmpty()) << "answered after the commit, not inside it";
    // The refusals are delivered through the event loop, so one turn of it brings all four.
    QCoreApplication::processEvents();
    ASSERT_EQ(results.size(), 4) << "refused without a transfer";
    for (const auto &result : results)
        EXPECT_FALSE(result.at(2).toBool());
    // The journal still holds the delivery from the first half of the test, so a size of 1 means
    // that nothing was added.
    EXPECT_EQ(deliveriesAfterSending(1).size(), 1u) << "nothing more was sent";
}

TEST_F(EmailTransferTest, ASilentServerHoldsUpOnlyTheWorker)
{
    startSink("silent");
    createHandler(
        {recipient(QStringLiteral("127.0.0.1"), QStringLiteral("a@example.com"), {Condition::ProcessorBoot}),
         recipient(QStringLiteral("127.0.0.1"), QStringLiteral("b@example.com"), {Condition::ProcessorBoot}),
         recipient(QStringLiteral("127.0.0.1"), QStringLiteral("c@example.com"), {Condition::ProcessorBoot})});
    // Kept short so that three transfers, each waiting in vain, are done well within the 20
    // seconds allowed below.
    handler->setTimeouts({500ms, 1000ms});
    testing_support::LogCapture log;
    // Counts afresh from the captured log on each call, so it can be asked before and after the
    // sending.
    const auto failures = [&log] {
        size_t count = 0;
        for (const std::string &line : log.lines())
            count += line.rfind("Failed to send subscribed email for `", 0) == 0;
        return count;
    };
    handler->handleEvent(recordOf({entryAt(0, boot())}));
    // A transfer ends only at its time-out: none has ended when the call returns.
    EXPECT_EQ(failures(), 0u) << "the main thread only queues the messages";

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(50);
    QElapsedTimer sending;
    sending.start();
    bool idle = false;
    // Waits for at most 10 ms at a time and then serves the event loop, so the ticker can fire
    // while the transfers are still hanging.
    while (!(idle = handler->waitUntilIdle(10ms)) && sending.elapsed() < 20000)
        QCoreApplication::processEvents();
    EXPECT_TRUE(idle) << "each transfer ends at its time-out";
    // Ten ticks of 50 ms need half a second of running event loop, less than the three time-outs
    // take together.
    EXPECT_GE(ticks, 10) << "the event loop kept running";
    EXPECT_EQ(failures(), 3u) << log.text();
}

TEST_F(EmailTransferTest, ShutdownWaitsForOneTransferAtMost)
{
    startSink("silent");
    createHandler(
        {recipient(QStringLiteral("127.0.0.1"), QStringLiteral("a@example.com"), {Condition::ProcessorBoot}),
         recipient(QStringLiteral("127.0.0.1"), QStringLiteral("b@example.com"), {Condition::ProcessorBoot}),
         recipient(QStringLiteral("127.0.0.1"), QStringLiteral("c@example.com"), {Condition::ProcessorBoot})});
    handler->setTimeouts({1000ms, 1000ms});
    handler->handleEvent(recordOf({entryAt(0, boot())}));
    // The first message has to be in transfer before the handler is destroyed; if it were still
    // waiting in the queue, the number of unsent messages would not be certain.
    ASSERT_TRUE(waitForSinkConnection()) << "the first transfer did not begin";
    testing_support::LogCapture log;
    // Destroying the handler waits for the running transfer and drops the rest: three messages
    // less the one under way leaves the 2 in the log line.
    handler.reset();
    // One time-out waited for, not three: the two queued behind the first are not tried.
    EXPECT_TRUE(log.contains("2 notification emails not sent at shutdown")) << log.text();
}

} // namespace
