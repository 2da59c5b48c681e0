// The filters of SLP requests: attribute lists as the agent reads them, tag lists with
// wildcards, predicates with their operators and value types, and the service agent's answers
// to requests that carry them.

#include "SlpTestAttributes.h"

#include "processor_comms/slp/SlpAttributes.h"
#include "processor_comms/slp/SlpMessage.h"
#include "processor_comms/slp/SlpPredicate.h"
#include "processor_comms/slp/SlpServiceAgent.h"

#include <gtest/gtest.h>

namespace {

// The unit's nine attributes and, beside them, one of each other kind of item: a multi-valued
// string, a boolean, an opaque value, a keyword and a negative number.
const QString registered = formatSlpAttributes(unitAttributes()) +
    QStringLiteral(",(colours=red,Green ,  dark   blue),(x=true),(blob=\\FF\\00\\01),wall-mounted,(count=-5)");

std::string describe(const std::vector<Slp::AttributeEntry> &entries)
{
    QStringList items;
    for (const Slp::AttributeEntry &entry : entries) {
        QStringList values;
        for (const QString &value : entry.values)
            values << QLatin1Char('[') + value + QLatin1Char(']');
        items << entry.tag + QLatin1Char(':') + values.join(QString());
    }
    return items.join(QLatin1Char(' ')).toStdString();
}

TEST(SlpAttributeListTest, ItemsValuesKeywordsAndItemsThatDoNotRead)
{
    EXPECT_EQ(describe(Slp::parseAttributeList(
                  QStringLiteral("(a=1,2), kw ,(b=x\\2Cy),(c=),(=1),(d),e=f,(g=(h)),(Two  Words=v),x),(bad,(z=1)"))),
              "a:[1][2] kw: b:[x\\2Cy] c:[] Two Words:[v]");
    EXPECT_EQ(describe(Slp::parseAttributeList(QString())), "");
    // The project name cannot add an item: its parentheses and commas are escaped.
    const std::vector<Slp::AttributeEntry> unit = Slp::parseAttributeList(formatSlpAttributes(unitAttributes()));
    ASSERT_EQ(unit.size(), 9u);
    EXPECT_EQ(unit[3].text, QStringLiteral("(project=x\\29\\2C\\28tcpport\\3D1)"));
}

TEST(SlpAttributeListTest, TagPatterns)
{
    struct Row
    {
        const char *pattern;
        const char *tag;
        bool matches;
    };
    const Row rows[] = {
        {"tcpport", "tcpport", true},
        {"TCPPORT", "tcpport", true},
        {" tcpport ", "tcpport", true},
        {"tcpport", "heartbeat.tcpport", false},
        {"heartbeat.*", "heartbeat.tcpport", true},
        {"*port", "heartbeat.tcpport", true},
        {"*port", "tcpport", true},
        {"t*p*t", "tcpport", true},
        {"t*p*t", "tcp", false},
        {"*", "anything", true},
        {"tcp*x", "tcpport", false},
        {"a**b", "ab", true},
        {"ab*ab", "ab", false},
        {"two words", "Two  Words", true},
        {"a\\2Ab", "a*b", true},
        {"a\\2Ab", "axb", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.pattern) + " / " + row.tag);
        EXPECT_EQ(Slp::tagMatches(QString::fromUtf8(row.pattern), QString::fromUtf8(row.tag)), row.matches);
    }
}

struct PredicateRow
{
    const char *predicate;
    bool matches;
};

// A failure prints the case as its predicate, not as the row's bytes.
void PrintTo(const PredicateRow &c, std::ostream *os)
{
    *os << '"' << c.predicate << '"';
}

const PredicateRow predicateRows[] = {
    // Empty: everything.
    {"", true},
    {"   ", true},
    // Integers compare as numbers, and only as numbers.
    {"(tcpport=37564)", true},
    {"(TCPPORT=37564)", true},
    {"(tcpport= 037564 )", true},
    {"(tcpport=1)", false}, // the project name's injected item is no item
    {"(tcpport=abc)", false},
    {"(tcpport=37*)", false},
    {"(tcpport>=37564)", true},
    {"(tcpport>=37565)", false},
    {"(tcpport<=37564)", true},
    {"(tcpport<=9999)", false}, // as text "37564" would sort below "9999"
    {"(gateway>=3232235520)", true},
    {"(count<=-1)", true},
    {"(count>=0)", false},
    {"(count~=-5)", true},
    // Strings: case and white space folded, wildcards, lexical order.
    {"(username=stage left)", true},
    {"(username=  Stage   LEFT )", true},
    {"(username~=STAGE LEFT)", true},
    {"(username=Stage)", false},
    {"(username=Stage*)", true},
    {"(username=*left)", true},
    {"(username=s*g*t)", true},
    {"(username=*ge l*)", true},
    {"(username=*x*)", false},
    {"(username=stage left*t)", false},
    {"(username>=stage)", true},
    {"(username<=stage)", false},
    {"(username<=Stage left)", true},
    {"(version=1.2.*)", true},
    {"(version=1.3.*)", false},
    {"(project=x\\29,\\28tcpport\\3D1)", true},
    // Any value of a multi-valued attribute.
    {"(colours=green)", true},
    {"(colours=dark blue)", true},
    {"(colours=*blue)", true},
    {"(colours=purple)", false},
    // Booleans: equality only.
    {"(x=TRUE)", true},
    {"(x=false)", false},
    {"(x>=false)", false},
    {"(x=t*)", false},
    // Opaque values: the bytes.
    {"(blob=\\FF\\00\\01)", true},
    {"(blob=\\ff\\00\\01)", true},
    {"(blob=\\FF\\00\\02)", false},
    {"(blob=\\FF*)", false},
    {"(blob>=\\FF\\00\\00)", true},
    // Present, keywords and absent tags.
    {"(serial=*)", true},
    {"(wall-mounted=*)", true},
    {"(Wall-Mounted=*)", true},
    {"(wall-mounted=x)", false},
    {"(missing=*)", false},
    {"(missing=1)", false},
    {"(!(missing=1))", true},
    {"(!(tcpport=37564))", false},
    {"(!(!(tcpport=37564)))", true},
    // And, or, nesting and white space between filters.
    {"(&(platform=3)(tcpport=37564))", true},
    {"(&(platform=3)(tcpport=1))", false},
    {"(|(missing=1)(platform=4))", false},
    {"(|(missing=1)(platform=3))", true},
    {"(&(platform=3)(|(serial=S1*)(missing=1))(!(x=false)))", true},
    {" ( & (platform=3) ( tcpport =37564) ) ", true},
};

class SlpPredicateTest : public ::testing::TestWithParam<PredicateRow>
{ };

TEST_P(SlpPredicateTest, MatchesTheAttributesOfARegistration)
{
    const PredicateRow &row = GetParam();
    const std::optional<Slp::Predicate> predicate = Slp::Predicate::parse(row.predicate);
    ASSERT_TRUE(predicate.has_value());
    EXPECT_EQ(predicate->matches(Slp::parseAttributeList(registered)), row.matches);
}

INSTANTIATE_TEST_SUITE_P(Slp, SlpPredicateTest, ::testing::ValuesIn(predicateRows),
                         [](const ::testing::TestParamInfo<PredicateRow> &info) {
                             return "Row" + std::to_string(info.index);
                         });

TEST(SlpPredicateParseTest, MalformedPredicatesDoNotParse)
{
    const char *malformed[] = {
        "(tcpport=1",
        "tcpport=1",
        "(&)",
        "(!)",
        "(|(a=1)",
        "(tcpport>1)",
        "(tcpport~1)",
        "(=1)",
        "(  =1)",
        "(tcpport<=3*)",
        "(tcpport~=*a)",
        "(tcpport=1))",
        "(a=1)(b=2)",
        "(a=(b))",
        "(a*=1)",
        "(!(a=1)(b=2))",
        "()",
        "(",
        ")",
        "(&(a=1)x)",
        "(project=x),(tcpport=1)",
    };
    for (const char *text : malformed) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Slp::Predicate::parse(text).has_value());
    }
}

TEST(SlpPredicateParseTest, NestingIsBounded)
{
    const auto nested = [](int depth) {
        return QByteArray("(!").repeated(depth - 1) + "(a=1)" + QByteArray(")").repeated(depth - 1);
    };
    const std::optional<Slp::Predicate> deepest = Slp::Predicate::parse(nested(Slp::MaxPredicateDepth));
    ASSERT_TRUE(deepest.has_value());
    EXPECT_EQ(deepest->matches(Slp::parseAttributeList(QStringLiteral("(a=1)"))), Slp::MaxPredicateDepth % 2 == 1);
    EXPECT_FALSE(Slp::Predicate::parse(nested(Slp::MaxPredicateDepth + 1)).has_value());
    EXPECT_FALSE(Slp::Predicate::parse(nested(20000)).has_value());
}

class SlpAgentFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        agent.registerService(QStringLiteral("service:processor.corvane://10.0.0.5"), 65535,
                              formatSlpAttributes(unitAttributes()), true);
        agent.registerService(QStringLiteral("service:processor.corvane://10.0.0.6"), 65535,
                              QStringLiteral("(platform=7),(tcpport=37564),(username=Stage right)"), true);
    }
    // The URLs of the reply and its error code, "-" when there is no reply.
    std::string ask(const QByteArray &predicate, bool multicast = false)
    {
        Slp::ServiceRequest request;
        request.header.xid = 3;
        request.header.flags = multicast ? Slp::Flags::RequestMulticast : 0;
        request.serviceType = "service:processor.corvane";
        request.predicate = predicate;
        const QByteArray answer = agent.answer(Slp::encode(request));
        if (answer.isEmpty())
            return "-";
        Slp::ServiceReply reply;
        EXPECT_EQ(Slp::parse(answer, reply), Slp::ParseResult::Ok);
        EXPECT_EQ(reply.header.xid, 3);
        std::string text = "error " + std::to_string(reply.error);
        for (const Slp::UrlEntry &entry : reply.urls)
            text += " " + entry.url.toStdString();
        return text;
    }
    std::string attributes(const QByteArray &url, const QByteArray &tags)
    {
        Slp::AttributeRequest request;
        request.url = url;
        request.tags = tags;
        Slp::AttributeReply reply;
        EXPECT_EQ(Slp::parse(agent.answer(Slp::encode(request)), reply), Slp::ParseResult::Ok);
        return reply.attributes.toStdString();
    }

    SlpServiceAgent agent{{0, [] { return 0x0A000005u; }}};
};

TEST_F(SlpAgentFilterTest, AServiceRequestsPredicateSelectsServices)
{
    const std::string both = "error 0 service:processor.corvane://10.0.0.5 service:processor.corvane://10.0.0.6";
    EXPECT_EQ(ask(""), both);
    EXPECT_EQ(ask("(tcpport=37564)"), both);
    EXPECT_EQ(ask("(platform>=4)"), "error 0 service:processor.corvane://10.0.0.6");
    EXPECT_EQ(ask("(&(username=stage*)(!(platform=7)))"), "error 0 service:processor.corvane://10.0.0.5");
    EXPECT_EQ(ask("(serial=*)"), "error 0 service:processor.corvane://10.0.0.5");
    EXPECT_EQ(ask("(platform=9)"), "error 0");
    EXPECT_EQ(ask("(platform=9)", true), "-");
    EXPECT_EQ(ask("(platform>=4)", true), "error 0 service:processor.corvane://10.0.0.6");
    // A predicate that does not read: a parse error, or silence on multicast.
    EXPECT_EQ(ask("(platform=7"), "error 2");
    EXPECT_EQ(ask("(platform=7", true), "-");
}

TEST_F(SlpAgentFilterTest, AnAttributeRequestsTagListSelectsAttributesWithWildcards)
{
    EXPECT_EQ(attributes("service:processor.corvane://10.0.0.5", "heartbeat.*"), "(heartbeat.tcpport=37565)");
    EXPECT_EQ(attributes("service:processor.corvane://10.0.0.5", "*PORT"), "(heartbeat.tcpport=37565),(tcpport=37564)");
    EXPECT_EQ(attributes("service:processor.corvane", "platform, user*"),
              "(platform=3),(username=Stage left),(platform=7),(username=Stage right)");
    EXPECT_EQ(attributes("service:processor.corvane://10.0.0.5", "project"), "(project=x\\29\\2C\\28tcpport\\3D1)");
    EXPECT_EQ(attributes("service:processor.corvane://10.0.0.6", "nothing*"), "");
}

} // namespace
