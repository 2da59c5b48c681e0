// Response codes, the combination of per-endpoint results and the JSON and text replies.

#include "remote_api/controller/Response.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <vector>

using namespace RemoteApi;

namespace {

EndPointResult record(ResponseCode code, const QString &message = QString(), const QJsonValue &value = QJsonValue())
{
    return EndPointResult{code, message, value};
}

// A result of its own code and records given as {id, code}.
TransactionResult resultOf(ResponseCode ownCode, const std::vector<std::pair<EndPointId, ResponseCode>> &records)
{
    TransactionResult result;
    // Code 255 stands for not set. With it, effectiveCode has to work out the answer from the
    // records alone.
    result.code = ownCode;
    for (const auto &[id, code] : records)
        result.setEndPointResult(id, record(code));
    return result;
}

// QJsonObject keeps its keys sorted, so the text does not depend on the order of insertion and can
// be compared with a fixed string.
std::string compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace

TEST(ResponseCodeTest, MessagesOfEveryCode)
{
    // The code is held as int so that values above 255 can be listed: 256 + 4 = 260 keeps 4 in its
    // low 8 bits and reads "Path not found".
    const std::vector<std::pair<int, const char *>> cases = {
        {0, "Access denied"},
        {1, "Not supported"},
        {2, "Not implemented"},
        {3, ""},
        {4, "Path not found"},
        {5, "Object not found"},
        {6, "No project loaded"},
        {7, "Bad operation"},
        {8, "Missing or malformed input parameter(s)"},
        {9, "Bad input parameter type"},
        {10, "Bad input parameter value"},
        {11, "Internal error"},
        {12, "Operation failed"},
        {13, "Unmapped response code"},
        {254, "Unmapped response code"},
        {255, "Unmapped response code"},
        {256 + 4, "Path not found"}, // only the low 8 bits count
        {256 + 3, ""},
    };
    for (const auto &[code, message] : cases)
        EXPECT_EQ(responseCodeMessage(code).toStdString(), message) << code;
}

// An own code other than 255 is the answer, whatever the records say. Otherwise the records are
// combined in the order of their ids, where OK outweighs the weak codes below it and a failure
// above 3 outweighs OK.
TEST(TransactionResultTest, EffectiveCode)
{
    struct Case
    {
        const char *name;
        TransactionResult result;
        ResponseCode expected;
    };
    // An unset record takes over from OK but gives way to whatever follows it. The records 3, 255,
    // 4 therefore run 3, then 255, then 4, and end at 4; without the third record the answer stays
    // 255.
    const std::vector<Case> cases = {
        {"own code wins over records", resultOf(6, {{1, 3}, {2, 3}}), 6},
        {"OK outweighs not supported", resultOf(255, {{1, 3}, {2, 1}}), 3},
        {"higher failure wins", resultOf(255, {{1, 4}, {2, 11}}), 11},
        {"nothing set", resultOf(255, {}), 255},
        {"unset in the middle gives way to the next", resultOf(255, {{1, 3}, {2, 255}, {3, 4}}), 4},
        {"unset after OK", resultOf(255, {{1, 3}, {2, 255}}), 255},
        {"unset first gives way", resultOf(255, {{1, 255}, {2, 1}}), 1},
        {"weak after weak", resultOf(255, {{1, 2}, {2, 0}}), 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result.effectiveCode(), c.expected) << c.name;
}

// The later record replaces the earlier one as a whole, so the message "first" does not linger
// beside the new code and value.
TEST(TransactionResultTest, LaterRecordOfAnIdReplacesTheEarlier)
{
    TransactionResult result;
    result.setEndPointResult(7, record(4, QStringLiteral("first")));
    result.setEndPointResult(7, record(3, QString(), QJsonValue(2)));
    ASSERT_EQ(result.results.size(), 1u);
    EXPECT_EQ(result.results.at(7).code, 3);
    EXPECT_TRUE(result.results.at(7).message.isEmpty());
    EXPECT_EQ(result.results.at(7).value, QJsonValue(2));
}

TEST(TransactionResultTest, Merge)
{
    struct Case
    {
        const char *name;
        TransactionResult a;
        TransactionResult b;
        ResponseCode ownCode;
        ResponseCode effective;
        std::vector<EndPointId> ids;
    };
    // Merging an OK result with one of code 1 keeps the OK side and drops the other's records, in
    // either direction, which is why one id remains. A failure keeps the records of both sides. In
    // the last case neither own code is set, so it stays 255 and the effective 11 comes from the
    // records.
    const std::vector<Case> cases = {
        {"6 over 3 gives 6", resultOf(3, {{1, 3}}), resultOf(6, {{2, 6}}), 6, 6, {1, 2}},
        {"weak into OK changes nothing", resultOf(3, {{1, 3}}), resultOf(1, {{2, 1}}), 3, 3, {1}},
        {"OK into weak replaces", resultOf(1, {{1, 1}}), resultOf(3, {{2, 3}}), 3, 3, {2}},
        {"unset into OK changes nothing", resultOf(3, {{1, 3}}), resultOf(255, {}), 3, 3, {1}},
        {"anything into unset replaces", resultOf(255, {}), resultOf(2, {{5, 2}}), 2, 2, {5}},
        {"lower failure keeps the own code unset", resultOf(255, {{1, 11}}), resultOf(255, {{2, 4}}), 255, 11, {1, 2}},
    };
    // Taken by value because merge changes its left side and the case list is const.
    for (Case c : cases) {
        c.a.merge(c.b);
        EXPECT_EQ(c.a.code, c.ownCode) << c.name;
        EXPECT_EQ(c.a.effectiveCode(), c.effective) << c.name;
        std::vector<EndPointId> ids;
        for (const auto &entry : c.a.results)
            ids.push_back(entry.first);
        EXPECT_EQ(ids, c.ids) << c.name;
    }
}

// For an id that both sides hold, merge keeps the record already there, even though the other has
// the higher code (11 against 4). setEndPointResult does the opposite and replaces it. The own
// code still rises to 11.
TEST(TransactionResultTest, MergingTwoFailuresKeepsOwnRecordsAndAppendsMessages)
{
    TransactionResult a(4, QStringLiteral("a1"));
    a.setEndPointResult(1, record(4, QStringLiteral("mine")));
    TransactionResult b(11, QStringLiteral("b1"));
    b.setEndPointResult(1, record(11, QStringLiteral("theirs")));
    b.setEndPointResult(2, record(11, QStringLiteral("other")));
    a.merge(b);
    EXPECT_EQ(a.code, 11);
    EXPECT_EQ(a.messages, (QStringList{"a1", "b1"}));
    EXPECT_EQ(a.results.at(1).message, QStringLiteral("mine"));
    EXPECT_EQ(a.results.at(2).message, QStringLiteral("other"));
    // The result's own messages come first, then those of the records by ascending id. "theirs" is
    // gone together with the record that was not taken.
    EXPECT_EQ(a.allMessages(), (QStringList{"a1", "b1", "mine", "other"}));
}

TEST(TransactionResultTest, CopiesShareNothing)
{
    TransactionResult a(3);
    a.setEndPointResult(1, record(3));
    // Both the record map and the message list of the copy are changed below, since either could
    // be shared by mistake.
    TransactionResult b = a;
    b.setEndPointResult(1, record(4));
    b.messages << QStringLiteral("x");
    EXPECT_EQ(a.results.at(1).code, 3);
    EXPECT_TRUE(a.messages.isEmpty());
}

TEST(ResponseTest, JsonAndTextGoldens)
{
    QJsonObject nested;
    // One object with each kind of value: number, boolean, deeper object, array, null and empty
    // string. The JSON keeps them all, while the text leaves out the last three.
    insertNested(nested, {"a", "b"}, 1.5);
    insertNested(nested, {"a", "c"}, true);
    insertNested(nested, {"a", "d", "e"}, QStringLiteral("x"));
    insertNested(nested, {"a", "f"}, QJsonArray());
    insertNested(nested, {"a", "g"}, QJsonValue());
    insertNested(nested, {"a", "h"}, QString());
    // Its single value is null, so the text omits the heading "z/" too and comes out empty.
    QJsonObject onlyEmpty;
    insertNested(onlyEmpty, {"z", "n"}, QJsonValue());
    // For this object and the next, the expected JSON holds just the first top-level key in sorted
    // order, "a" and "frames-enabled-on". The text goes through both keys and prints a=1 and b=2.
    QJsonObject two{{"b", 2}, {"a", 1}};
    QJsonObject points{{"points", QJsonArray{QJsonObject{{"x", 0}, {"y", 0}}, QJsonObject{{"x", 1}, {"y", 1}}}},
                       {"frames-enabled-on", QJsonArray{1, 3}}};

    // assignment selects the style of the text, "key=value" or "key: value". The JSON does not
    // depend on it.
    struct Case
    {
        const char *name;
        ResponseCode code;
        QStringList messages;
        QJsonObject result;
        bool assignment;
        const char *json;
        const char *text;
    };
    // With OK neither form mentions the code. Otherwise the text starts with the code's message,
    // followed by one line per error message. Line breaks stand between those lines, and each
    // value line ends with one, so "Operation failed\nm\nv=100\n" ends in a break while a reply
    // without values does not.
    const std::vector<Case> cases = {
        {"OK and nothing", 3, {}, {}, true, "{}", ""},
        {"unset", 255, {}, {}, true, R"({"response-code":"Unmapped response code"})", "Unmapped response code"},
        {"path not found", 4, {}, {}, true, R"({"response-code":"Path not found"})", "Path not found"},
        {"messages",
         10,
         {"one", "two"},
         {},
         false,
         R"({"error-messages":["one","two"],"response-code":"Bad input parameter value"})",
         "Bad input parameter value\none\ntwo"},
        {"nested in assignment style",
         3,
         {},
         nested,
         true,
         R"({"a":{"b":1.5,"c":true,"d":{"e":"x"},"f":[],"g":null,"h":""}})",
         "a/\n    b=1.5\n    c=true\n    d/\n        e=x\n"},
        {"listing style", 3, {}, QJsonObject{{"t", QStringLiteral("Title")}}, false, R"({"t":"Title"})", "t: Title\n"},
        {"an object with nothing to show", 3, {}, onlyEmpty, true, R"({"z":{"n":null}})", ""},
        {"two entries", 3, {}, two, true, R"({"a":1})", "a=1\nb=2\n"},
        {"arrays only in JSON", 3, {}, points, true, R"({"frames-enabled-on":[1,3]})", ""},
        {"an object of arrays is left out with them",
         3,
         {},
         QJsonObject{{"a", QJsonObject{{"list", QJsonArray{1}}}}, {"b", 2}},
         true,
         R"({"a":{"list":[1]}})",
         "b=2\n"},
        {"a failure with values",
         12,
         {"m"},
         QJsonObject{{"v", 100}},
         true,
         R"({"error-messages":["m"],"response-code":"Operation failed","v":100})",
         "Operation failed\nm\nv=100\n"},
    };
    for (const Case &c : cases) {
        TransactionResult transaction(c.code);
        transaction.messages = c.messages;
        const Response response(transaction, c.result);
        EXPECT_EQ(compact(response.toJson()), c.json) << c.name;
        EXPECT_EQ(response.toText(c.assignment).toStdString(), c.text) << c.name;
    }
}

// The own code is left unset, so the reply has to take 9 from the second record, which outweighs
// the OK of the first, and fetch the message from there too.
TEST(ResponseTest, ResponseTakesEffectiveCodeAndGatheredMessages)
{
    TransactionResult transaction;
    transaction.setEndPointResult(1, record(3));
    transaction.setEndPointResult(2, record(9, QStringLiteral("bad type")));
    const Response response(transaction, {});
    EXPECT_EQ(response.code, 9);
    EXPECT_EQ(response.messages, QStringList{"bad type"});
}

TEST(ResponseTest, NumberTexts)
{
    // "%g" switches to an exponent below 0.0001 and from a million upwards, once rounded to six
    // digits: 0.0001 stays as it is and 0.00001 becomes 1e-05. Trailing zeros are dropped, and the
    // rounding hides binary residue, so 0.1 + 0.2 prints as 0.3.
    const std::vector<std::pair<double, const char *>> cases = {
        {100, "100"},
        {0.5, "0.5"},
        {0.00001, "1e-05"},
        {1.5, "1.5"},
        {-180, "-180"},
        {0.1234, "0.1234"},
        {2.25, "2.25"},
        // Six significant digits, as "%g" writes them.
        {1234567, "1.23457e+06"},
        {123456, "123456"},
        {123.4567, "123.457"},
        {0.123456, "0.123456"},
        {1234.56789, "1234.57"},
        {1e21, "1e+21"},
        {-0.25, "-0.25"},
        {0.1 + 0.2, "0.3"},
        {0.0001, "0.0001"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(numberText(value).toStdString(), text) << value;
}

TEST(ResponseTest, InsertNestedReplacesScalarsOnTheWay)
{
    QJsonObject object;
    insertNested(object, {"x", "y"}, 1);
    // "x" already holds an object, so the second value has to join "y" there rather than replace
    // it.
    insertNested(object, {"x", "z"}, 2);
    EXPECT_EQ(compact(object), R"({"x":{"y":1,"z":2}})");
    // "y" holds the number 1, which cannot contain "w". It gives way to a new object, while its
    // neighbour "z" is kept.
    insertNested(object, {"x", "y", "w"}, 3);
    EXPECT_EQ(compact(object), R"({"x":{"y":{"w":3},"z":2}})");
    // A path that ends at an object replaces it with everything below it.
    insertNested(object, {"x"}, 4);
    EXPECT_EQ(compact(object), R"({"x":4})");
}
