#include "vortan_core/NaturalCompare.h"

namespace {

// The end of a text orders before every code unit, an embedded zero unit included.
constexpr int EndOfText = -1;

int unitAt(const QString &s, int i)
{
    return i < s.size() ? s.at(i).unicode() : EndOfText;
}

bool isSpace(int unit)
{
    return unit != EndOfText && QChar(ushort(unit)).isSpace();
}
bool isDigit(int unit)
{
    return unit != EndOfText && QChar(ushort(unit)).isDigit();
}

// The order of two units: plain by code unit, or, after a common white-space run, every
// non-white-space unit before every white-space unit.
int compareUnits(int a, int b, bool afterSpace)
{
    if (afterSpace && isSpace(a) != isSpace(b))
        return isSpace(a) ? 1 : -1;
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Digit runs starting at i and j, compared digit by digit from the left. 0 when both end
// together without a difference; i and j are left after the runs.
int compareLeftAligned(const QString &a, int &i, const QString &b, int &j)
{
    for (;; ++i, ++j) {
        const bool aDigit = isDigit(unitAt(a, i));
        const bool bDigit = isDigit(unitAt(b, j));
        if (!aDigit && !bDigit)
            return 0;
        if (!aDigit)
            return -1;
        if (!bDigit)
            return 1;
        if (unitAt(a, i) != unitAt(b, j))
            return unitAt(a, i) < unitAt(b, j) ? -1 : 1;
    }
}

// Digit runs compared as numbers: the longer run is larger, else the first difference decides.
int compareRightAligned(const QString &a, int &i, const QString &b, int &j)
{
    int bias = 0;
    for (;; ++i, ++j) {
        const bool aDigit = isDigit(unitAt(a, i));
        const bool bDigit = isDigit(unitAt(b, j));
        if (!aDigit && !bDigit)
            return bias;
        if (!aDigit)
            return -1;
        if (!bDigit)
            return 1;
        if (bias == 0 && unitAt(a, i) != unitAt(b, j))
            bias = unitAt(a, i) < unitAt(b, j) ? -1 : 1;
    }
}

// The run of digits or of non-digits that starts at the position; empty at the end.
QStringRef nextRun(const QString &s, int position)
{
    if (position >= s.size())
        return QStringRef();
    const bool digits = s.at(position).isDigit();
    int end = position + 1;
    while (end < s.size() && s.at(end).isDigit() == digits)
        ++end;
    return QStringRef(&s, position, end - position);
}

// Lower case first decides; where two characters differ in case only, the upper-case one is first.
int compareUpperCaseFirst(const QStringRef &a, const QStringRef &b)
{
    const int n = std::min(a.size(), b.size());
    for (int k = 0; k < n; ++k) {
        const QChar ca = a.at(k);
        const QChar cb = b.at(k);
        if (ca == cb)
            continue;
        const QChar la = ca.toLower();
        const QChar lb = cb.toLower();
        if (la != lb)
            return la.unicode() < lb.unicode() ? -1 : 1;
        return ca.isUpper() ? -1 : 1;
    }
    return a.size() - b.size();
}

int64_t compareRuns(const QStringRef &a, const QStringRef &b, ChunkCompareMode mode)
{
    bool aIsNumber = false;
    bool bIsNumber = false;
    const int aValue = a.toInt(&aIsNumber);
    const int bValue = b.toInt(&bIsNumber);
    if (aIsNumber && bIsNumber)
        return int64_t(aValue) - int64_t(bValue);
    if (mode == ChunkCompareMode::UpperCaseFirst)
        return compareUpperCaseFirst(a, b);
    return QStringRef::compare(a, b,
                               mode == ChunkCompareMode::CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

} // namespace

int naturalCompare(const QString &a, const QString &b, bool foldCase)
{
    bool afterSpace = false;
    int i = 0;
    int j = 0;
    for (;;) {
        int ca = unitAt(a, i);
        int cb = unitAt(b, j);
        if (isSpace(ca) && isSpace(cb)) {
            afterSpace = true;
            ++i;
            ++j;
            continue;
        }
        if (isDigit(ca) && isDigit(cb)) {
            const int result =
                (ca == '0' || cb == '0') ? compareLeftAligned(a, i, b, j) : compareRightAligned(a, i, b, j);
            if (result != 0)
                return result;
            ca = unitAt(a, i);
            cb = unitAt(b, j);
        }
        if (ca == EndOfText && cb == EndOfText)
            return 0;
        if (foldCase) {
            if (ca != EndOfText)
                ca = QChar(ushort(ca)).toUpper().unicode();
            if (cb != EndOfText)
                cb = QChar(ushort(cb)).toUpper().unicode();
        }
        const int result = compareUnits(ca, cb, afterSpace);
        if (result != 0)
            return result;
        afterSpace = false;
        ++i;
        ++j;
    }
}

int naturalCompareStrings(const QString &a, const QString &b)
{
    return naturalCompare(a, b, false);
}

int naturalCompareNoCase(const QString &a, const QString &b)
{
    return naturalCompare(a, b, true);
}

bool chunkLess(const QString &a, const QString &b, ChunkCompareMode mode)
{
    if (a == b)
        return false;
    int i = 0;
    int j = 0;
    for (;;) {
        const QStringRef runA = nextRun(a, i);
        const QStringRef runB = nextRun(b, j);
        if (runA.isEmpty())
            return !runB.isEmpty();
        if (runB.isEmpty())
            return false;
        const int64_t difference = compareRuns(runA, runB, mode);
        if (difference != 0)
            return difference < 0;
        i += runA.size();
        j += runB.size();
    }
}

bool whitespaceInsensitiveLess(const QString &a, const QString &b)
{
    const int sizeA = a.size();
    const int sizeB = b.size();
    int i = 0;
    int j = 0;
    while (i < sizeA && j < sizeB) {
        const QChar ca = a[i];
        const QChar cb = b[j];
        if (ca.isSpace() && cb.isSpace()) {
            while (i < sizeA && a[i].isSpace())
                ++i;
            while (j < sizeB && b[j].isSpace())
                ++j;
            continue;
        }
        const bool digitA = ca >= '0' && ca <= '9';
        const bool digitB = cb >= '0' && cb <= '9';
        if (digitA && digitB) {
            // Compare the runs by value without converting them: past the leading zeros, a longer
            // run is larger, and runs of one length compare digit by digit.
            while (i < sizeA && a[i] == '0')
                ++i;
            while (j < sizeB && b[j] == '0')
                ++j;
            int endA = i;
            int endB = j;
            while (endA < sizeA && a[endA] >= '0' && a[endA] <= '9')
                ++endA;
            while (endB < sizeB && b[endB] >= '0' && b[endB] <= '9')
                ++endB;
            if (endA - i != endB - j)
                return endA - i < endB - j;
            for (; i < endA; ++i, ++j) {
                if (a[i] != b[j])
                    return a[i] < b[j];
            }
            continue;
        }
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    return i >= sizeA && j < sizeB;
}
