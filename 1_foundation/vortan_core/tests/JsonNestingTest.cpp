/*
 * Runs jsonNestsDeeperThan and jsonExceeds over tables of small JSON texts, each paired with a
 * limit and the expected verdict. A limit is inclusive: a text that just reaches it passes, and
 * one level or value more is reported.
 */
#include "vortan_core/JsonNesting.h"

#include <gtest/gtest.h>

namespace {

// Builds depth openers, the inner text and depth closers, so nested(3, '[', ']') gives "[[[]]]".
QByteArray nested(int depth, char open, char close, const QByteArray &inner = QByteArray())
{
    return QByteArray(depth, open) + inner + QByteArray(depth, close);
}

TEST(JsonNestingTest, DepthAgainstTheLimit)
{
    struct Case
    {
        const char *name;
        QByteArray json;
        int limit;
        bool deeper;
    };
    // Brackets inside strings must not count, so escapes matter: in "\\" the second backslash is
    // itself escaped and the quote after it closes the string, leaving [[1]] to reach level 3.
    // Stray closers must not push the depth below zero, or the three openers after them would stay
    // under limit 2.
    const Case cases[] = {
        {"empty text", "", 0, false},
        {"a scalar", "5", 0, false},
        {"one object at limit 1", "{}", 1, false},
        {"one object at limit 0", "{}", 0, true},
        {"siblings do not add up", R"({"a":{},"b":[],"c":{"d":1}})", 2, false},
        {"the third level", R"({"a":{"b":[1]}})", 2, true},
        {"brackets in a string", R"({"a":"[[[[{{{{"})", 1, false},
        {"an escaped quote keeps the string open", R"({"a":"\"[[[["})", 1, false},
        {"an escaped backslash ends before the quote", R"({"a":"\\","b":[[1]]})", 2, true},
        {"stray closers give no room", "]]]]" + nested(3, '[', ']'), 2, true},
        {"an unterminated string", R"({"a":"[[[[)", 1, false},
        {"at the bound", nested(MaxJsonNesting, '[', ']'), MaxJsonNesting, false},
        {"one past the bound", nested(MaxJsonNesting + 1, '[', ']'), MaxJsonNesting, true},
        {"a thousand deep, unclosed", QByteArray("{\"data\":") + QByteArray(1000, '['), MaxJsonNesting, true},
        {"objects a thousand deep", nested(1000, '{', '}'), MaxJsonNesting, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(jsonNestsDeeperThan(c.json, c.limit), c.deeper) << c.name;
}

TEST(JsonNestingTest, ValuesAgainstTheLimit)
{
    struct Case
    {
        const char *name;
        QByteArray json;
        qint64 limit;
        bool exceeds;
    };
    // The expected counts leave out the outermost value: [[1],[2]] holds two arrays and two
    // numbers, which makes 4.
    const Case cases[] = {
        {"a scalar", "5", 0, false},
        {"an object of three members", R"({"a":1,"b":2,"c":3})", 3, false},
        {"the fourth value", R"({"a":1,"b":2,"c":3,"d":4})", 3, true},
        {"containers count", R"([[1],[2]])", 4, false},
        {"one container more", R"([[1],[2],[]])", 4, true},
        {"commas in strings do not count", R"(["a,b,c,d,e,f"])", 1, false},
        {"a million values", "[" + QByteArray(1000000, '1').replace("1", "1,") + "1]", 65536, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(jsonExceeds(c.json, MaxJsonNesting, c.limit), c.exceeds) << c.name;
    // Three containers stay far below 100 values, so only the depth limit of 2 can make this true.
    EXPECT_TRUE(jsonExceeds(nested(3, '[', ']'), 2, 100)) << "the depth still counts";
}

// Both sides are needed: a smaller default would fail the first check, a larger one the second.
TEST(JsonNestingTest, DefaultLimitIsTheBound)
{
    EXPECT_FALSE(jsonNestsDeeperThan(nested(MaxJsonNesting, '{', '}')));
    EXPECT_TRUE(jsonNestsDeeperThan(nested(MaxJsonNesting + 1, '[', ']')));
}

} // namespace
