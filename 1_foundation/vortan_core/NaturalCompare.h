#pragma once
// Natural-order comparison of names: runs of digits compare as numbers, so file2 sorts before
// file10. Pure functions; any thread may call them.

#include <QString>

// -1, 0 or 1. Digit runs compare as numbers, except that a run starting with 0 compares digit by
// digit from the left (item010 before item9). After a white-space run common to both texts, a
// longer white-space run sorts after. Folding compares upper-cased code units.
int naturalCompare(const QString &a, const QString &b, bool foldCase);
// naturalCompare with case kept; sort orders take a result below 0 as less.
int naturalCompareStrings(const QString &a, const QString &b);
// naturalCompare with case folded.
int naturalCompareNoCase(const QString &a, const QString &b);

enum class ChunkCompareMode {
    CaseInsensitive = 0,
    CaseSensitive = 1,
    // Compared in lower case; on a difference in case only, the upper-case letter orders first.
    UpperCaseFirst = 2,
};

// A second natural ordering, usable as a sort predicate: both texts are split into runs of digits
// and runs of non-digits; two runs that read as integers compare by value, others as text by the
// mode. Texts whose runs all compare equal are equivalent (neither is less).
bool chunkLess(const QString &a, const QString &b, ChunkCompareMode mode);

// The natural order of display texts, as a sort predicate: runs of decimal digits compare by
// numeric value (leading zeros do not count), runs of white space compare equal whatever their
// length, every other character by its code unit; a text that is a prefix of the other is less.
// "Project 9" is less than "Project 10".
bool whitespaceInsensitiveLess(const QString &a, const QString &b);
