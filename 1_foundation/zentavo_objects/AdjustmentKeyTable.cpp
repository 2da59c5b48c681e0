/*
 * Translates between keys and adjustment codes through one constant table. Both directions scan it
 * from the top and stop at the first match, so the order of the rows decides between rows that fit
 * equally.
 */
#include "zentavo_objects/AdjustmentKeyTable.h"

#include <Qt>

namespace {

enum class Condition { BNotC, BAndC, B, A, Always };

struct Row
{
    quint32 adjustment;
    quint32 key;
    Condition condition;
};

// Key 1 with both A and B true gives 7, because the B rows stand before the A rows. Key X always
// gives 14; row 15 is reached only when looking up by adjustment.
constexpr Row table[] = {
    {0, Qt::Key_Q, Condition::BNotC},   {1, Qt::Key_W, Condition::BNotC}, {2, Qt::Key_E, Condition::BNotC},
    {3, Qt::Key_Q, Condition::BAndC},   {4, Qt::Key_W, Condition::BAndC}, {5, Qt::Key_E, Condition::BAndC},
    {6, Qt::Key_R, Condition::BAndC},   {7, Qt::Key_1, Condition::B},     {8, Qt::Key_2, Condition::B},
    {9, Qt::Key_3, Condition::B},       {10, Qt::Key_4, Condition::B},    {11, Qt::Key_1, Condition::A},
    {12, Qt::Key_2, Condition::A},      {13, Qt::Key_3, Condition::A},    {14, Qt::Key_X, Condition::Always},
    {15, Qt::Key_X, Condition::Always},
};

bool holds(Condition condition, bool a, bool b, bool c)
{
    switch (condition) {
    case Condition::BNotC:
        return b && !c;
    case Condition::BAndC:
        return b && c;
    case Condition::B:
        return b;
    case Condition::A:
        return a;
    case Condition::Always:
        return true;
    }
    return false;
}

} // namespace

quint32 adjustmentForKey(quint32 key, bool a, bool b, bool c)
{
    // For Q with B and C true, row 0 fails on C and row 3 answers.
    for (const Row &row : table) {
        if (row.key == key && holds(row.condition, a, b, c))
            return row.adjustment;
    }
    return NoAdjustment;
}

quint32 keyForAdjustment(quint32 adjustment)
{
    for (const Row &row : table) {
        if (row.adjustment == adjustment)
            return row.key;
    }
    return UnknownKey;
}
