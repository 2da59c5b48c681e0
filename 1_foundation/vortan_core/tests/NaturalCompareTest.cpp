/*
 * Pins down three ways of ordering texts that hold numbers: the natural comparison with and
 * without case, chunkLess in its three modes, and whitespaceInsensitiveLess. Most tests walk a
 * table of text pairs and call the comparison in both argument orders, so a wrong sign or a
 * missing tie shows up at once. The natural comparison returns -1, 0 or 1, while the other two
 * answer only whether the first text is less, so a tie there means false both ways. Two further
 * tests feed the comparisons to the standard sort algorithms, which rely on a consistent ordering.
 */
#include "vortan_core/NaturalCompare.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(NaturalCompareTest, Cases)
{
    struct Case
    {
        QString a;
        QString b;
        // Exact result of comparing a with b when case counts; foldCase is the result when it does
        // not. The pair "Item2" and "item2" gives -1 and 0.
        int keepCase;
        int foldCase;
    } cases[] = {
        {"", "", 0, 0},
        {"a", "a", 0, 0},
        {"a", "a1", -1, -1},
        {"a", "", 1, 1},
        {"file2", "file10", -1, -1},
        {"item9", "item10", -1, -1},
        {"item010", "item9", -1, -1},
        {"item10", "item10", 0, 0},
        {"item10a", "item10b", -1, -1},
        {"x12y3", "x12y20", -1, -1},
        {"123", "124", -1, -1},
        {"200", "1000", -1, -1},
        // Runs starting with zero compare from the left: 01 < 012 < 02.
        {"01", "012", -1, -1},
        {"012", "02", -1, -1},
        {"0", "00", -1, -1},
        {"Item2", "item2", -1, 0},
        {"ITEM", "item", -1, 0},
        {"B", "a", -1, 1},
        // A longer white-space run sorts after, once a common run has been passed.
        {"a b", "a  b", -1, -1},
        {"a b", "a   ", -1, -1},
        {"a\tb", "a b", 0, 0},
        {"a b", "ab", -1, -1},
        {"a 1", "a 10", -1, -1},
        {" x", "x", -1, -1},
        {"a ", "a", 1, 1},
        // Non-ASCII decimal digits count as digits (Arabic-Indic 2 before 10).
        {QString::fromUtf8("n\u0662"), QString::fromUtf8("n\u0661\u0660"), -1, -1},
        // A zero code unit inside the text is an ordinary unit; the end comes before it.
        {"a", QString("a") + QChar(0), -1, -1},
        {QString("a") + QChar(0) + "b", QString("a") + QChar(0) + "c", -1, -1},
    };
    for (const Case &c : cases) {
        // The converted copies serve only as failure text. They carry their own length, so the
        // rows with a zero code unit print in full.
        const std::string a = c.a.toStdString();
        const std::string b = c.b.toStdString();
        EXPECT_EQ(naturalCompareStrings(c.a, c.b), c.keepCase) << a << " / " << b;
        EXPECT_EQ(naturalCompareNoCase(c.a, c.b), c.foldCase) << a << " / " << b;
        // Swapping the arguments must flip the sign. For "B" and "a" the swapped call gives 1 with
        // case and -1 with the flag true, which folds case.
        EXPECT_EQ(naturalCompare(c.b, c.a, false), -c.keepCase) << b << " / " << a;
        EXPECT_EQ(naturalCompare(c.b, c.a, true), -c.foldCase) << b << " / " << a;
    }
}

TEST(NaturalCompareTest, SortsNames)
{
    QStringList names = {"file10", "file2", "File1", "file1", "file02", "file", "file 3"};
    // Copied before either sort, so both sorts start from the same input order, in which File1
    // stands before file1.
    QStringList folded = names;
    // File1 and file1 tie once case is folded, so only a stable sort gives them a fixed order.
    // file02 precedes both because its digit run starts with zero and is compared from the left, 0
    // before 1.
    std::stable_sort(folded.begin(), folded.end(),
                     [](const QString &a, const QString &b) { return naturalCompareNoCase(a, b) < 0; });
    EXPECT_EQ(folded.join('|'), "file|file 3|file02|File1|file1|file2|file10");
    // With case counted no two of these names tie, so a plain sort has just one valid result.
    // File1 moves to the front because F sorts before f.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return naturalCompareStrings(a, b) < 0; });
    EXPECT_EQ(names.join('|'), "File1|file|file 3|file02|file1|file2|file10");
}

TEST(ChunkLessTest, Cases)
{
    using Mode = ChunkCompareMode;
    struct Case
    {
        const char *a;
        const char *b;
        Mode mode;
        // Expected answer for a before b; greater is the one for b before a. Both false means the
        // texts are equivalent, and both true would contradict a strict ordering.
        bool less;
        bool greater;
    } cases[] = {
        {"a", "a", Mode::CaseSensitive, false, false},
        {"file2", "file10", Mode::CaseSensitive, true, false},
        {"file2", "file10", Mode::CaseInsensitive, true, false},
        {"a", "a1", Mode::CaseSensitive, true, false},
        {"10", "9a", Mode::CaseSensitive, false, true},
        {"x", "10", Mode::CaseSensitive, false, true},
        {"abc", "ABD", Mode::CaseInsensitive, true, false},
        {"abc", "ABD", Mode::CaseSensitive, false, true},
        {"abc", "ABC", Mode::CaseSensitive, false, true},
        // Character by character: a difference in lower case decides, else a difference in case
        // only puts the upper-case letter first.
        {"abc", "ABD", Mode::UpperCaseFirst, false, true},
        {"abc", "abD", Mode::UpperCaseFirst, true, false},
        {"Abc", "abc", Mode::UpperCaseFirst, true, false},
        {"aBc", "abC", Mode::UpperCaseFirst, true, false},
        {"ab", "abc", Mode::UpperCaseFirst, true, false},
        // Texts whose runs compare equal are equivalent: neither is less.
        {"01", "1", Mode::CaseSensitive, false, false},
        {"a007", "a7", Mode::UpperCaseFirst, false, false},
        {"abc", "ABC", Mode::CaseInsensitive, false, false},
        // Digit runs too long for an int compare as text.
        {"n99999999999", "n100000000000", Mode::CaseSensitive, false, true},
    };
    // In the last row the text rule reverses the numeric order: 99999999999 is the smaller number,
    // but its first digit 9 sorts after 1, so a counts as greater.
    for (const Case &c : cases) {
        const QString a = QString::fromLatin1(c.a);
        const QString b = QString::fromLatin1(c.b);
        EXPECT_EQ(chunkLess(a, b, c.mode), c.less) << c.a << " < " << c.b << " mode " << int(c.mode);
        EXPECT_EQ(chunkLess(b, a, c.mode), c.greater) << c.b << " < " << c.a << " mode " << int(c.mode);
    }
}

// chunkLess serves as a sort predicate: a strict weak ordering even with equivalent texts.
TEST(ChunkLessTest, SortsWithEquivalentNames)
{
    // The list mixes names that tie by number (a1, a01, a001), names that differ only in case (a1,
    // A1) and plain ones, so that ties and strict differences meet in the triples below.
    std::vector<QString> names;
    for (const char *n : {"a1", "a01", "A1", "a001", "a10", "b", "a2", "a", "A", "a02"})
        names.push_back(QString::fromLatin1(n));
    for (ChunkCompareMode mode :
         {ChunkCompareMode::CaseInsensitive, ChunkCompareMode::CaseSensitive, ChunkCompareMode::UpperCaseFirst}) {
        for (const QString &x : names)
            for (const QString &y : names) {
                // Two texts may not each be less than the other. As y also runs over x itself,
                // this includes that no text is less than itself.
                EXPECT_FALSE(chunkLess(x, y, mode) && chunkLess(y, x, mode))
                    << x.toStdString() << " " << y.toStdString();
                for (const QString &z : names) {
                    // Transitivity: x before y and y before z must put x before z. Without it
                    // std::sort has undefined behaviour.
                    if (chunkLess(x, y, mode) && chunkLess(y, z, mode)) {
                        EXPECT_TRUE(chunkLess(x, z, mode));
                    }
                }
            }
        std::vector<QString> sorted = names;
        std::sort(sorted.begin(), sorted.end(),
                  [mode](const QString &x, const QString &y) { return chunkLess(x, y, mode); });
        // Checks the order through the predicate rather than against a fixed list, since std::sort
        // may leave equivalent names such as a1 and a01 in either order.
        EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(),
                                   [mode](const QString &x, const QString &y) { return chunkLess(x, y, mode); }));
    }
}

// Unlike the natural comparison, leading zeros do not count here, so "Project 10" and "Project
// 010" tie, and so do one space, two spaces and a tab. Case still counts: B comes before a.
TEST(WhitespaceInsensitiveLessTest, Cases)
{
    struct Case
    {
        const char *a;
        const char *b;
        bool less;
        bool greater;
    } cases[] = {
        {"", "", false, false},
        {"", "a", true, false},
        {"Project 9", "Project 10", true, false},
        {"Project 009", "Project 10", true, false},
        {"Project 10", "Project 010", false, false},
        {"Project  10", "Project 10", false, false},
        {"Project\t2", "Project 2", false, false},
        {"Project 2", "Project 2b", true, false},
        {"a10b2", "a10b10", true, false},
        {"B", "a", true, false},
        {"item 99999999999999999999", "item 100000000000000000000", true, false},
        {"x1", "x", false, true},
    };
    // The row with 20 and 21 digits must still order by number, so a digit run has no size limit
    // at an integer type, in contrast to chunkLess, which falls back to text.
    for (const Case &c : cases) {
        EXPECT_EQ(whitespaceInsensitiveLess(c.a, c.b), c.less) << c.a << " / " << c.b;
        EXPECT_EQ(whitespaceInsensitiveLess(c.b, c.a), c.greater) << c.b << " / " << c.a;
    }
}

} // namespace
