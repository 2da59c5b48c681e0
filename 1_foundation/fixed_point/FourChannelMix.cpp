/*
 * Splits a colour over four drive levels by moving light from the first three channels into the
 * fourth, in proportions given by B. mixFourChannels limits the peak to K, finds the amount that
 * brings the highest level down to its rivals, and tries it. If a level still reaches 1 there,
 * that trial is normalised at once and P plays no part. Otherwise P blends between the least and
 * the greatest usable fourth amount, and the blend is normalised. Each step fixes its own integer
 * and fraction widths, so regrouping the arithmetic changes the resulting bits.
 */
#include "fixed_point/FourChannelMix.h"

#include <optional>

namespace {

// The amount w where the lines Q_a + w T_a and Q_b + w T_b meet, when they meet ahead (the
// denominator T_b - T_a is positive).
std::optional<FixedPoint> crossing(const FourChannels &Q, const FourChannels &T, int a, int b)
{
    // Parallel or diverging lines give no candidate, which also keeps a zero divisor away from
    // divide. Example: Q_a 0.8 with slope -0.5 and Q_b 0.2 with slope 1 give d = 1.5 and w = 0.6 /
    // 1.5 = 0.4, where both lines stand at 0.6.
    const FixedPoint d = subtract(T[b], T[a], 4, 23);
    if (!(d.value > 0))
        return std::nullopt;
    return divide(subtract(Q[a], Q[b], 7, 27), d, 8, 27);
}

// Of two optional candidates: the chosen one of both when both exist, else the one that exists,
// else UQ8.27 of 0.
template<typename Choose>
FixedPoint pickCandidate(const std::optional<FixedPoint> &first, const std::optional<FixedPoint> &second, Choose choose)
{
    if (first && second)
        return choose(*first, *second);
    if (first)
        return *first;
    if (second)
        return *second;
    return FixedPoint::uq(8, 27, 0.0);
}

} // namespace

FourChannels mixFourChannels(bool previewMode, const FourChannels &E, const FourChannels &B, const FixedPoint &K,
                             const FixedPoint &P)
{
    const FixedPoint peak = peakRgbLevel(E, B);
    const FourChannels S = applyBoostLimit(E, K, peak);
    // Slopes of the levels per unit moved: channel i falls by B[i] while the fourth rises by 1.
    const FourChannels NB = {B[0].negated(), B[1].negated(), B[2].negated(), FixedPoint::uq(3, 23, 1.0)};
    const PeakOrder order = orderByPeak(S, NB);

    PeakBalance balance;
    if (order.go) {
        balance = peakBalancingAmount(order.Q, order.T, S, B);
    } else {
        // Nothing is to be gained by balancing, so the trial shift is zero. The limit of 0 marked
        // as present also makes maximumFourthAmount start from 0 instead of from the headroom
        // alone.
        balance.amount = FixedPoint::uq(8, 27, 0.0);
        balance.smallestLimit = FixedPoint::uq(8, 27, 0.0);
        balance.anyLimited = true;
    }

    const FourChannels X = shiftToFourthChannel(S, balance.amount, B);
    const FixedPoint fullDrive = FixedPoint::uq(8, 27, 1.0);
    for (const FixedPoint &level : X) {
        if (level.value >= fullDrive.value)
            return normaliseToFullDrive(X, previewMode, E);
    }

    const MinimumFourth minimum = minimumFourthAmount(S, B);
    const FixedPoint V =
        maximumFourthAmount(order.Q, balance.smallestLimit, balance.anyLimited, minimum.quotients, S, B);
    return normaliseToFullDrive(preferredMix(P, minimum.amount, V, S, B), previewMode, E);
}

FixedPoint peakRgbLevel(const FourChannels &E, const FourChannels &B)
{
    FixedPoint peak;
    for (int i = 0; i < 3; ++i) {
        FixedPoint level = add(E[i], multiply(E[3], B[i], 10, 27), 11, 27);
        if (level.negative)
            level = FixedPoint::uq(11, 27, 0.0);
        if (i == 0 || level.value > peak.value)
            peak = level;
    }
    return peak;
}

FourChannels applyBoostLimit(const FourChannels &E, const FixedPoint &K, const FixedPoint &peak)
{
    // A peak within K returns E in its own formats. Above it, all four channels share one factor,
    // which keeps their ratios: K = 1.5 and peak = 2 give about 0.75.
    if (!(peak.value > K.value))
        return E;
    const FixedPoint k = divide(K, peak, 0, 27);
    FourChannels S;
    for (int i = 0; i < 4; ++i)
        S[i] = multiply(E[i], k, 7, 27);
    return S;
}

PeakOrder orderByPeak(const FourChannels &S, const FourChannels &NB)
{
    int j;
    // Ties go to the lower index. S = 0.3, 0.9, 0.5 gives the order 1, 0, 2, and the fourth
    // channel stays last.
    if (S[0].value >= S[1].value && S[0].value >= S[2].value)
        j = 0;
    else if (S[1].value >= S[2].value)
        j = 1;
    else
        j = 2;

    PeakOrder order;
    int position = 0;
    order.Q[position] = S[j];
    order.T[position] = NB[j];
    for (int i = 0; i < 3; ++i) {
        if (i != j) {
            ++position;
            order.Q[position] = S[i];
            order.T[position] = NB[i];
        }
    }
    order.Q[3] = S[3];
    order.T[3] = NB[3];

    const FixedPoint zero = FixedPoint::uq(3, 23, 0.0);
    // Balancing helps only if the peak exceeds the fourth level and falls as the fourth rises.
    order.go = order.Q[0].value > order.Q[3].value && order.T[0].value < zero.value;
    // Leaves T[1] >= T[2], so peakBalancingAmount never meets a negative T[1] with a non-negative
    // T[2].
    if (order.go && order.T[2].value > order.T[1].value) {
        std::swap(order.Q[1], order.Q[2]);
        std::swap(order.T[1], order.T[2]);
    }
    return order;
}

PeakBalance peakBalancingAmount(const FourChannels &Q, const FourChannels &T, const FourChannels &S,
                                const FourChannels &B)
{
    const bool t1NonNegative = T[1].positive;
    const bool t2NonNegative = T[2].positive;
    const std::optional<FixedPoint> p1 = t2NonNegative ? crossing(Q, T, 1, 0) : crossing(Q, T, 1, 3);
    // Exists whenever order.go held, as T[0] is below 0 and T[3] is 1. Peak 0.9, fourth 0.1 and
    // slope -0.6 give 0.8 / 1.6 = 0.5, with both levels at 0.6.
    const std::optional<FixedPoint> p2 = crossing(Q, T, 0, 3);
    const std::optional<FixedPoint> p3 =
        (t1NonNegative && !t2NonNegative) ? crossing(Q, T, 2, 1) : std::optional<FixedPoint>();
    const std::optional<FixedPoint> p4 = t2NonNegative ? crossing(Q, T, 2, 0) : crossing(Q, T, 2, 3);

    const bool bothNegative = !t1NonNegative && !t2NonNegative;
    const FixedPoint a = pickCandidate(p1, p2, [bothNegative](const FixedPoint &x, const FixedPoint &y) {
        return bothNegative ? largerOf(x, y) : smallerOf(x, y);
    });
    const FixedPoint aPrime = pickCandidate(p3, p4, smallerOf);
    const FixedPoint &c = (t1NonNegative && t2NonNegative) ? smallerOf(a, aPrime) : largerOf(a, aPrime);

    PeakBalance balance;
    std::optional<FixedPoint> smallest;
    for (int i = 0; i < 3; ++i) {
        // The amount that empties channel i: S = 0.3 with B = 0.6 gives 0.5. It counts only for B
        // above 0, since other channels do not fall; the quotient is stored regardless.
        balance.limits[i] = divide(S[i], B[i], 8, 27);
        balance.limited[i] = B[i].value > 0;
        if (balance.limited[i]) {
            balance.anyLimited = true;
            smallest = smallest ? smallerOf(*smallest, balance.limits[i]) : balance.limits[i];
        }
    }
    balance.smallestLimit = smallest ? *smallest : FixedPoint::uq(8, 27, 0.0);
    // Going past the smallest limit would push a channel below zero, where the clamp in
    // shiftToFourthChannel would alter the colour.
    balance.amount = c.value <= balance.smallestLimit.value ? c : balance.smallestLimit;
    return balance;
}

FourChannels shiftToFourthChannel(const FourChannels &S, const FixedPoint &w, const FourChannels &B)
{
    FourChannels X;
    for (int i = 0; i < 3; ++i)
        X[i] = subtract(S[i], multiply(w, B[i], 7, 27), 8, 27);
    X[3] = add(S[3], w, 8, 27);
    for (FixedPoint &level : X) {
        if (level.negative)
            level = FixedPoint::uq(8, 27, 0.0);
    }
    return X;
}

MinimumFourth minimumFourthAmount(const FourChannels &S, const FourChannels &B)
{
    const FixedPoint one = FixedPoint::sq(7, 27, 1.0);
    const FixedPoint zero = FixedPoint::uq(3, 23, 0.0);
    MinimumFourth minimum;
    std::optional<FixedPoint> largest;
    for (int i = 0; i < 3; ++i) {
        // The amount at which channel i stands at exactly 1. S = 1.3 with B = 0.6 must give up
        // 0.5; S = 0.7 with B = -0.5 climbs to 1 at 0.6. The second kind is not used here but by
        // maximumFourthAmount, so all three quotients are kept.
        minimum.quotients[i] = divide(subtract(S[i], one, 7, 23), B[i], 8, 27);
        if (S[i].value >= 1.0 && B[i].value > zero.value)
            largest = largest ? largerOf(*largest, minimum.quotients[i]) : minimum.quotients[i];
    }
    const FixedPoint m = largest ? *largest : FixedPoint::uq(8, 27, 0.0);
    minimum.amount = m.value > 0 ? m : zero;
    return minimum;
}

FixedPoint maximumFourthAmount(const FourChannels &Q, const FixedPoint &smallestLimit, bool anyLimited,
                               const std::array<FixedPoint, 3> &quotients, const FourChannels &S, const FourChannels &B)
{
    const FixedPoint fullDrive = FixedPoint::uq(7, 27, 1.0);
    // Room left in the fourth channel before it reaches 1; negative if it is already above.
    const FixedPoint headroom = subtract(fullDrive, Q[3], 1, 27);
    std::optional<FixedPoint> smallest;
    if (anyLimited)
        smallest = smallestLimit;
    for (int i = 0; i < 3; ++i) {
        // A negative B makes the channel grow with the fourth, so its quotient is an upper bound
        // too. With a limit of 0.5, a rise bound of 0.6 and a headroom of 0.7, the result is 0.5.
        const bool rises = S[i].value <= fullDrive.value && B[i].value < 0;
        if (rises && (!smallest || quotients[i].value <= smallest->value))
            smallest = quotients[i];
    }
    return (smallest && smallest->value < headroom.value) ? *smallest : headroom;
}

FourChannels preferredMix(const FixedPoint &P, const FixedPoint &u, const FixedPoint &V, const FourChannels &S,
                          const FourChannels &B)
{
    FixedPoint half;
    half.assign(P.intBits, P.fracBits, false, 0.5);
    // UQ0.16 holds 100 % as 1 - 2^-16; one unit more makes the upper half reach 1 exactly.
    const FixedPoint preference = P.value < half.value ? P : add(P, FixedPoint::uq(0, 16, 1.0 / 65536), 1, 16);
    const FixedPoint rest = subtract(FixedPoint::uq(1, 16, 1.0), preference, 1, 16);
    // Preference 0.25 with u = 0.2 and V = 0.6 gives 0.15 + 0.15 = 0.3; full preference gives V
    // alone.
    const FixedPoint w = add(multiply(rest, u, 8, 27), multiply(preference, V, 8, 27), 8, 27);
    return shiftToFourthChannel(S, w, B);
}

FourChannels normaliseToFullDrive(const FourChannels &Y, bool previewMode, const FourChannels &E)
{
    // Without previewMode, Y is ignored: E's first three channels pass on with the fourth at zero,
    // still subject to the scaling below.
    const FourChannels levels = previewMode ? Y : FourChannels{E[0], E[1], E[2], FixedPoint::uq(7, 27, 0.0)};
    FixedPoint largest = levels[0];
    for (int i = 1; i < 4; ++i) {
        if (levels[i].value > largest.value)
            largest = levels[i];
    }
    const FixedPoint one = FixedPoint::uq(1, 26, 1.0);
    // Levels are only scaled down, so dim colours stay dim. A largest level of 2 gives k = 0.5.
    // UQ0.27 cannot hold 1, so multiply saturates a full level to 1 - 2^-27.
    const FixedPoint k = largest.value > 1.0 ? divide(one, largest, 1, 26) : one;
    FourChannels result;
    for (int i = 0; i < 4; ++i)
        result[i] = multiply(levels[i], k, 0, 27);
    return result;
}
