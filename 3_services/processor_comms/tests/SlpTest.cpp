// The SLP layer without sockets: attribute lists, error texts, the messages' bytes and the
// service agent's answers to request datagrams.

#include "SlpTestAttributes.h"

#include "processor_comms/slp/SlpAttributes.h"
#include "processor_comms/slp/SlpError.h"
#include "processor_comms/slp/SlpMessage.h"
#include "processor_comms/slp/SlpRegistration.h"
#include "processor_comms/slp/SlpServiceAgent.h"

#include "os/threads/Clock.h"
#include "testing/Bytes.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using testing_support::bytes;

// "key=type:value" per entry, so that an int and an unsigned int of one value differ.
std::string describe(const QVariantMap &map)
{
    QStringList entries;
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry)
        entries << QStringLiteral("%1=%2:%3").arg(entry.key(), entry.value().typeName(), entry.value().toString());
    return entries.join(QLatin1Char(';')).toStdString();
}

struct AttributeRow
{
    const char *name;
    bool formats; // the map formats to the text; otherwise the text is only parsed
    QVariantMap attributes;
    QString text;
    QVariantMap parsed;
};

// A failure prints the case as its name, not as the row's bytes.
void PrintTo(const AttributeRow &c, std::ostream *os)
{
    *os << c.name;
}

const AttributeRow attributeRows[] = {
    {"KeyOrderAndValueForms",
     true,
     {{QStringLiteral("username"), QStringLiteral("Stage left")},
      {QStringLiteral("x"), true},
      {QStringLiteral("tcpport"), 37564u}},
     QStringLiteral("(tcpport=37564),(username=Stage left),(x=true)"),
     {{QStringLiteral("tcpport"), 37564},
      {QStringLiteral("username"), QStringLiteral("Stage left")},
      {QStringLiteral("x"), true}}},
    {"TheUnitsNineAttributesWithAnInjectedProjectName",
     true,
     unitAttributes(),
     QStringLiteral("(gateway=3232235521),(heartbeat.tcpport=37565),(platform=3),(project=x\\29\\2C\\28tcpport\\3D1),"
                    "(serial=S1234567),(subnet=4294967040),(tcpport=37564),(username=Stage left),(version=1.2.3)"),
     {{QStringLiteral("gateway"), int(3232235521u)},
      {QStringLiteral("heartbeat.tcpport"), 37565},
      {QStringLiteral("platform"), 3},
      {QStringLiteral("project"), QStringLiteral("x),(tcpport=1")},
      {QStringLiteral("serial"), QStringLiteral("S1234567")},
      {QStringLiteral("subnet"), -256},
      {QStringLiteral("tcpport"), 37564},
      {QStringLiteral("username"), QStringLiteral("Stage left")},
      {QStringLiteral("version"), QStringLiteral("1.2.3")}}},
    {"EveryReservedCharacterAndAControl",
     true,
     {{QStringLiteral("v"), QStringLiteral("a\\b!<=>~\n,()")}},
     QStringLiteral("(v=a\\5Cb\\21\\3C\\3D\\3E\\7E\\0A\\2C\\28\\29)"),
     {{QStringLiteral("v"), QStringLiteral("a\\b!<=>~\n,()")}}},
    {"NonAsciiTextIsUnchanged",
     true,
     {{QStringLiteral("username"), QStringLiteral("Bühne – links")}},
     QStringLiteral("(username=Bühne – links)"),
     {{QStringLiteral("username"), QStringLiteral("Bühne – links")}}},
    {"ByteArraysGiveNoItem",
     true,
     {{QStringLiteral("a"), QByteArray("z")}, {QStringLiteral("b"), -7}},
     QStringLiteral("(b=-7)"),
     {{QStringLiteral("b"), -7}}},
    {"Empty", true, {}, QString(), {}},
    {"NumbersAndBools",
     false,
     {},
     QStringLiteral("(a=true),(b=-12),(c=4294967040),(d=abc)"),
     {{QStringLiteral("a"), true},
      {QStringLiteral("b"), -12},
      {QStringLiteral("c"), -256},
      {QStringLiteral("d"), QStringLiteral("abc")}}},
    {"NumberTooLargeForThirtyTwoBits", false, {}, QStringLiteral("(n=99999999999)"), {}},
    {"NegativeNumberTooLarge",
     false,
     {},
     QStringLiteral("(n=-2147483649),(m=-2147483648)"),
     {{QStringLiteral("m"), std::numeric_limits<int>::min()}}},
    {"LaterItemReplacesEarlier",
     false,
     {},
     QStringLiteral("(a=1),(a=two)"),
     {{QStringLiteral("a"), QStringLiteral("two")}}},
    {"BoolsAreCaseSensitive", false, {}, QStringLiteral("(t=True)"), {{QStringLiteral("t"), QStringLiteral("True")}}},
    {"EscapeThatIsNotHexStays",
     false,
     {},
     QStringLiteral("(p=a\\zz\\4)"),
     {{QStringLiteral("p"), QStringLiteral("a\\zz\\4")}}},
    {"NoItems", false, {}, QStringLiteral("garbage,(=),()"), {}},
};

class SlpAttributesTest : public ::testing::TestWithParam<AttributeRow>
{ };

TEST_P(SlpAttributesTest, FormatsAndParses)
{
    const AttributeRow &row = GetParam();
    if (row.formats) {
        EXPECT_EQ(formatSlpAttributes(row.attributes).toStdString(), row.text.toStdString());
    }
    EXPECT_EQ(describe(parseSlpAttributes(row.text)), describe(row.parsed));
}

INSTANTIATE_TEST_SUITE_P(Slp, SlpAttributesTest, ::testing::ValuesIn(attributeRows),
                         [](const ::testing::TestParamInfo<AttributeRow> &info) {
                             return std::string(info.param.name);
                         });

TEST(SlpErrorTest, NamesAndUnknownCodes)
{
    EXPECT_EQ(slpErrorText("Failed to register service", -2), "Failed to register service: SLP_PARSE_ERROR");
    EXPECT_EQ(slpErrorText("x", 0), "x: SLP_OK");
    EXPECT_EQ(slpErrorText("x", -19), "x: SLP_NETWORK_TIMED_OUT");
    EXPECT_EQ(slpErrorText("x", -26), "x: SLP_TYPE_ERROR");
    EXPECT_EQ(slpErrorText("x", 1), "x: Unknown error 1");
    for (int unnamed : {-5, -8, -12, -14, -16, -27, 2})
        EXPECT_EQ(slpErrorText("x", unnamed), "x: Unknown error " + std::to_string(unnamed));
    EXPECT_EQ(slpErrorText(std::string(300, 't').c_str(), -1).size(), 255u);
}

TEST(SlpMessageTest, ServiceRequestBytesAndReplyWithAnAuthenticationBlock)
{
    Slp::ServiceRequest request;
    request.header.xid = 0xBEEF;
    request.header.flags = Slp::Flags::RequestMulticast;
    request.serviceType = "service:x";
    request.scopes = "DEFAULT";
    EXPECT_BYTES(Slp::encode(request),
                 bytes({2, 1, 0,   0,   42,  0x20, 0,   0,   0,   0,   0xBE, 0xEF, 0, 2, 'e', 'n', // header
                        0, 0, // previous responders
                        0, 9, 's', 'e', 'r', 'v',  'i', 'c', 'e', ':', 'x', // type
                        0, 7, 'D', 'E', 'F', 'A',  'U', 'L', 'T', // scopes
                        0, 0, 0,   0})); // predicate, SPI

    // A reply whose one entry carries an authentication block of 10 bytes, which is skipped.
    const QByteArray reply =
        bytes({2, 2, 0,  0, 39, 0,   0,   0,   0, 0, 0, 5, 0, 2, 'e', 'n', 0, 0, 0, 1, // error, count
               0, 0, 60, 0, 3,  'u', ':', '/', // lifetime 60, URL
               1, 0, 2,  0, 10, 1,   2,   3,   4, 5, 6}); // one block
    Slp::ServiceReply parsed;
    ASSERT_EQ(Slp::parse(reply, parsed), Slp::ParseResult::Ok);
    EXPECT_EQ(parsed.header.xid, 5);
    ASSERT_EQ(parsed.urls.size(), 1u);
    EXPECT_EQ(parsed.urls[0].lifetimeSecs, 60);
    EXPECT_EQ(parsed.urls[0].url, QByteArray("u:/"));

    Slp::AttributeReply attributes;
    EXPECT_EQ(Slp::parse(reply, attributes), Slp::ParseResult::BadHeader); // another function
    QByteArray cut = reply.left(30);
    cut[4] = 30;
    EXPECT_EQ(Slp::parse(cut, parsed), Slp::ParseResult::BadBody);
}

class SlpAgentAnswerTest : public ::testing::Test
{
protected:
    QByteArray serviceRequest(uint16_t xid, const QByteArray &type = "service:processor.corvane")
    {
        Slp::ServiceRequest request;
        request.header.xid = xid;
        request.serviceType = type;
        return Slp::encode(request);
    }
    std::vector<Slp::UrlEntry> answeredUrls(const QByteArray &request)
    {
        Slp::ServiceReply reply;
        const QByteArray answer = agent.answer(request);
        EXPECT_EQ(Slp::parse(answer, reply), Slp::ParseResult::Ok);
        EXPECT_EQ(reply.error, 0);
        return reply.urls;
    }

    std::atomic<uint32_t> address{0x0A000005};
    SlpServiceAgent agent{{0, [this] { return address.load(); }}};
};

TEST_F(SlpAgentAnswerTest, RegistrationsAreHeldWhileTheUnitHasNoAddress)
{
    testing_support::LogCapture log;
    SlpRegistration registration(agent, QStringLiteral("processor.corvane"));
    registration.setAttributes({{QStringLiteral("tcpport"), 37564u}});
    address = 0;
    registration.registerSlpService();
    EXPECT_TRUE(log.contains("Registered service: service:processor.corvane://0.0.0.0")) << log.text();
    EXPECT_TRUE(agent.answer(serviceRequest(1)).isEmpty());
    address = 0x0A000005;
    EXPECT_EQ(answeredUrls(serviceRequest(1)).size(), 1u);

    // Deregistration removes the URL registered, although the address has changed since.
    registration.registerSlpService();
    registration.deregisterSlpService();
    ASSERT_EQ(agent.registrations().size(), 1u);
    EXPECT_EQ(agent.registrations()[0].url, QStringLiteral("service:processor.corvane://0.0.0.0"));
    EXPECT_TRUE(log.contains("Deregistered service"));
}

TEST_F(SlpAgentAnswerTest, FreshRegistrationReplacesAndResetClearsEverything)
{
    const QString url = QStringLiteral("service:processor.corvane://10.0.0.5");
    EXPECT_EQ(agent.registerService(url, 65535, QStringLiteral("(a=1)"), true), SlpError::Ok);
    EXPECT_EQ(agent.registerService(url, 65535, QStringLiteral("(a=2)"), true), SlpError::Ok);
    EXPECT_EQ(agent.registerService(QStringLiteral("service:other://10.0.0.5"), 120, QString(), true), SlpError::Ok);
    ASSERT_EQ(agent.registrations().size(), 2u);
    EXPECT_EQ(agent.registrations()[0].attributes, QStringLiteral("(a=2)"));

    const std::vector<Slp::UrlEntry> other = answeredUrls(serviceRequest(2, "service:OTHER"));
    ASSERT_EQ(other.size(), 1u);
    EXPECT_GE(other[0].lifetimeSecs, 119);
    EXPECT_LE(other[0].lifetimeSecs, 120);

    EXPECT_EQ(agent.registerService(url, 65535, QString(), false), SlpError::NotImplemented);
    EXPECT_EQ(agent.registerService(QStringLiteral("http://10.0.0.5"), 65535, QString(), true), SlpError::ParseError);
    EXPECT_EQ(agent.registerService(QStringLiteral("service:x"), 65535, QString(), true), SlpError::ParseError);
    EXPECT_EQ(agent.registerService(url, 0, QString(), true), SlpError::ParameterBad);
    EXPECT_EQ(agent.deregisterService(QStringLiteral("service:none://1.2.3.4")), SlpError::Ok);

    agent.reset();
    EXPECT_TRUE(agent.registrations().empty());
    EXPECT_TRUE(answeredUrls(serviceRequest(3)).empty());
}

TEST_F(SlpAgentAnswerTest, AttributeRequestsSelectTagsAndFunctionsWithoutAnswerAreDropped)
{
    agent.registerService(QStringLiteral("service:processor.corvane://10.0.0.5"), 65535,
                          QStringLiteral("(platform=3),(tcpport=37564),(version=1.0)"), true);
    Slp::AttributeRequest request;
    request.header.xid = 9;
    request.url = "service:processor.corvane";
    request.tags = "TCPPORT, version";
    Slp::AttributeReply reply;
    ASSERT_EQ(Slp::parse(agent.answer(Slp::encode(request)), reply), Slp::ParseResult::Ok);
    EXPECT_EQ(reply.attributes, QByteArray("(tcpport=37564),(version=1.0)"));

    Slp::ServiceReply registrationLike; // a reply sent to the agent gets no answer
    EXPECT_TRUE(agent.answer(Slp::encode(registrationLike)).isEmpty());
    EXPECT_TRUE(agent.answer(QByteArray()).isEmpty());
}

} // namespace
