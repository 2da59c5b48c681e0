// Helpers of the diagnostics files: one-shot formatted reads, copies of written text, name
// tables and keyword comparison.

#include "DriverApi.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>

using ::testing::IsEmpty;

namespace {

class DiagFileTest : public ::testing::Test
{
protected:
    void SetUp() override { kernel.reset(); }
    void TearDown() override
    {
        EXPECT_THAT(kernel.held(), IsEmpty());
        EXPECT_THAT(kernel.faults(), IsEmpty());
    }
    fake::Kernel &kernel = fake::Kernel::get();
};

struct FormatCase
{
    const char *name;
    size_t size;
    unsigned value;
    const char *format;
    std::string expected; // all bytes that reach the reader
};

TEST_F(DiagFileTest, SnprintfToUserCopiesTheWholeZeroPaddedSize)
{
    const FormatCase cases[] = {
        {"text cut to size - 1", 4, 123456, "%u", std::string("123\0", 4)},
        {"short text padded", 64, 7, "%u\n", std::string("7\n") + std::string(62, '\0')},
        {"exact fit", 4, 123, "%u", std::string("123\0", 4)},
        {"one byte holds only the terminator", 1, 5, "%u", std::string(1, '\0')},
        {"nothing asked", 0, 5, "%u", ""},
    };
    for (const FormatCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::string reader(100, 'x');
        ssize_t copied = snprintf_to_user(reader.data(), c.size, c.format, c.value);
        EXPECT_EQ(copied, static_cast<ssize_t>(c.expected.size()));
        EXPECT_EQ(reader.substr(0, c.expected.size()), c.expected);
        EXPECT_EQ(reader[c.expected.size()], 'x') << "wrote past the size";
    }
}

TEST_F(DiagFileTest, SnprintfToUserRefusesSizesAboveIntMaxAndReportsFaults)
{
    char reader[16] = {};
    EXPECT_EQ(snprintf_to_user(reader, static_cast<size_t>(INT_MAX) + 1, "%u", 1u), 0);
    EXPECT_EQ(reader[0], 0);

    kernel.limitNextCopy(3);
    EXPECT_EQ(snprintf_to_user(reader, 16, "%s", "abcdef"), 3) << "bytes copied before the fault";

    kernel.failCall("kzalloc");
    EXPECT_EQ(snprintf_to_user(reader, 16, "%u", 1u), -ENOMEM);
    EXPECT_TRUE(kernel.logged("Error allocating memory for kernel_buf\n"));
}

TEST_F(DiagFileTest, CopyDataFromUserspaceTerminatesTheText)
{
    ssize_t result = -1;
    char *text = copy_data_from_userspace("abc", 3, &result);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(result, 3);
    EXPECT_EQ(std::string(text, 4), std::string("abc\0", 4));
    kfree(text);

    text = copy_data_from_userspace("ignored", 0, &result);
    ASSERT_NE(text, nullptr) << "an empty write is an empty text";
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(text, "");
    kfree(text);
}

TEST_F(DiagFileTest, CopyDataFromUserspaceFailures)
{
    ssize_t result = -1;
    EXPECT_EQ(copy_data_from_userspace("abc", static_cast<size_t>(INT_MAX) + 1, &result), nullptr);
    EXPECT_EQ(result, 0);

    kernel.failCall("kzalloc");
    EXPECT_EQ(copy_data_from_userspace("abc", 3, &result), nullptr);
    EXPECT_EQ(result, -ENOMEM);
    EXPECT_TRUE(kernel.logged("error allocating memory for kernel buf\n"));

    kernel.limitNextCopy(2);
    EXPECT_EQ(copy_data_from_userspace("abcdef", 6, &result), nullptr) << "the buffer is freed after a fault";
    EXPECT_EQ(result, 2);
}

TEST_F(DiagFileTest, NamedMapLookupFindsTheFirstMatchingKey)
{
    const named_map_entry table[] = {
        {0, "zero"}, {0xFFFFFFFFFFFFFFFFull, "all ones"}, {7, "seven"}, {7, "second seven"}, {0, nullptr},
    };
    struct
    {
        u64 key;
        const char *expected;
    } cases[] = {
        {0, "zero"}, {7, "seven"}, {0xFFFFFFFFFFFFFFFFull, "all ones"}, {0xFFFFFFFFull, "not found"}, {8, "not found"}};
    for (const auto &c : cases)
        EXPECT_STREQ(named_map_lookup(table, c.key), c.expected) << c.key;
    EXPECT_EQ(named_map_lookup(table, 8), MAP_NOT_FOUND);

    const named_map_entry empty[] = {{1, nullptr}};
    EXPECT_EQ(named_map_lookup(empty, 1), MAP_NOT_FOUND) << "the end row is never a match";
}

TEST_F(DiagFileTest, KeywordMatchesComparesTheShorterLength)
{
    struct
    {
        const char *written;
        size_t count;
        const char *keyword;
        size_t n;
        bool matches;
    } cases[] = {
        {"enable", 6, "enable", 6, true},   {"ena", 3, "enable", 6, true}, {"enabled", 7, "enable", 6, true},
        {"disable", 7, "enable", 6, false}, {"", 0, "anything", 8, true},  {"enXble", 6, "enable", 6, false},
        {"on", 2, "off", 3, false},         {"o", 1, "off", 3, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(keyword_matches(c.written, c.count, c.keyword, c.n), c.matches) << c.written << " / " << c.keyword;
}

TEST_F(DiagFileTest, OneShotReadAnswersOnceThenEndsTheFile)
{
    int flag = 0;
    char reader[64];
    EXPECT_EQ(one_shot_read(&flag, reader, sizeof(reader), 32, "%u\n", 42u), 32) << "min(count, cap) bytes";
    EXPECT_STREQ(reader, "42\n");
    EXPECT_EQ(one_shot_read(&flag, reader, sizeof(reader), 32, "%u\n", 42u), 0) << "end of file";
    EXPECT_EQ(one_shot_read(&flag, reader, 2, 32, "%u\n", 42u), 2) << "answers again after the end";
    EXPECT_EQ(std::string(reader, 2), std::string("4\0", 2));
}

} // namespace
