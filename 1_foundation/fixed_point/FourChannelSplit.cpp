/*
 * Hands part of the target to the fourth channel, takes the matching share from the colour
 * channels, lifts any that end up negative by one multiple of C and scales all four levels by one
 * factor. The search for the amount measures depth below zero in units of C, so it judges an
 * amount by the lift that balanceChannels will then apply. Levels narrow to UQ4.23 only with that
 * final scale.
 */
#include "fixed_point/FourChannelSplit.h"

#include <cmath>
#include <vector>

namespace {

// r_i = UQ3.24 of 1 / C_i in double precision, r3 = 0.
FourChannels liftReciprocals(const FourChannels &C)
{
    FourChannels r;
    // UQ3.24 ends just below 8, so a coefficient of 0.125 or less gives a saturated reciprocal:
    // 0.1 would need 10 and is held as 8 - 2^-24.
    for (int i = 0; i < 3; ++i)
        r[i] = FixedPoint::uq(3, 24, 1.0 / C[i].value);
    r[3] = FixedPoint::uq(3, 24, 0.0);
    return r;
}

} // namespace

FourChannels splitToFourChannels(bool previewMode, const FourChannels &A, const FourChannels &B, const FourChannels &C,
                                 const FourChannels &D)
{
    FixedPoint z = FixedPoint::uq(4, 23, 0.0);
    if (!previewMode)
        z = fourthChannelAmount(A, B, C);
    const FourChannels W = balanceChannels(A, B, C, z);
    return matchLuminance(z, A, W, D);
}

FourChannels removeFourthChannel(const FixedPoint &z, const FourChannels &A, const FourChannels &B)
{
    FourChannels V;
    for (int i = 0; i < 3; ++i)
        V[i] = subtract(A[i], multiply(z, B[i], 7, 23), 8, 23);
    V[3] = FixedPoint::sq(8, 23, 0.0);
    return V;
}

FixedPoint negativeLiftAmount(const FourChannels &C, const FourChannels &V)
{
    const FourChannels r = liftReciprocals(C);
    FixedPoint t[3];
    // t_i is the multiple of C that brings channel i to zero: V_i = -0.5 with C_i = 0.25 gives 0.5
    // x 4 = 2. The largest serves all three; it is negative when every channel is above zero,
    // hence the floor of 0 below.
    for (int i = 0; i < 3; ++i)
        t[i] = multiply(V[i].negated(), r[i], 11, 23);
    const FixedPoint &m = largerOf(largerOf(t[0], t[1]), largerOf(t[1], t[2]));
    return m.value > 0 ? m : FixedPoint::sq(11, 23, 0.0);
}

FourChannels balanceChannels(const FourChannels &A, const FourChannels &B, const FourChannels &C, const FixedPoint &z)
{
    const FourChannels V = removeFourthChannel(z, A, B);
    const FixedPoint k = negativeLiftAmount(C, V);
    FourChannels W;
    for (int i = 0; i < 3; ++i) {
        W[i] = add(V[i], multiply(C[i], k, 11, 23), 11, 23);
        if (W[i].value < 0)
            W[i] = FixedPoint::sq(11, 23, 0.0);
    }
    W[3] = z;
    return W;
}

FourChannels matchLuminance(const FixedPoint &z, const FourChannels &A, const FourChannels &W, const FourChannels &D)
{
    FixedPoint y[3];
    for (int i = 0; i < 3; ++i)
        y[i] = multiply(A[i], D[i], 3, 27);
    FixedPoint L = add(add(y[0], y[1], 5, 27), y[2], 5, 27);
    // A negative luminance cannot be matched, so it becomes 0 and the ratio then turns all four
    // levels to 0.
    if (L.negative)
        L.assign(L.intBits, L.fracBits, false, 0.0);

    FixedPoint m[4];
    for (int i = 0; i < 3; ++i)
        m[i] = multiply(W[i], D[i], 11, 23);
    m[3] = multiply(z, D[3], 4, 23);
    const FixedPoint M = add(add(add(m[0], m[1], 12, 23), m[2], 12, 23), m[3], 12, 23);
    const FixedPoint luminanceRatio = divide(L, M, 0, 27);

    // Starting at 16 keeps the headroom ratio just below 1 until a level exceeds 16; a level of 32
    // gives about 0.5. Neither ratio has integer bits, so the scale can only lower levels.
    FixedPoint peak = FixedPoint::uq(5, 0, 16.0);
    for (int i = 0; i < 3; ++i) {
        if (W[i].value > peak.value)
            peak = W[i];
    }
    // 16.0 does not fit four integer bits: it enters saturated, just below 16, so that the
    // headroom ratio stays below 1.
    const FixedPoint headroomRatio = divide(FixedPoint::uq(4, 23, 16.0), peak, 0, 27);
    const FixedPoint &s = headroomRatio.value < luminanceRatio.value ? headroomRatio : luminanceRatio;

    FourChannels O;
    for (int i = 0; i < 3; ++i)
        O[i] = multiply(W[i], s, 4, 23);
    O[3] = multiply(z, s, 4, 23);
    return O;
}

ChannelProducts sortedChannelProducts(const FourChannels &A, const FourChannels &B, const FourChannels &r)
{
    FixedPoint x[3];
    FixedPoint y[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = multiply(A[i], r[i], 6, 23);
        y[i] = multiply(B[i].negated(), r[i], 6, 23);
    }
    std::array<int, 3> order;
    // Channel 0 is compared with the other two, which are not compared with each other: x = (1, 3,
    // 2) and (1, 2, 3) both give the order 0, 2, 1.
    if (x[1].value > x[0].value)
        order = x[2].value > x[0].value ? std::array<int, 3>{0, 2, 1} : std::array<int, 3>{2, 0, 1};
    else
        order = x[0].value > x[2].value ? std::array<int, 3>{2, 1, 0} : std::array<int, 3>{1, 0, 2};

    ChannelProducts products;
    products.channel = order;
    for (int position = 0; position < 3; ++position) {
        products.colour[position] = x[order[position]];
        products.composition[position] = y[order[position]];
    }
    return products;
}

FixedPoint fourthChannelAmount(const FourChannels &A, const FourChannels &B, const FourChannels &C)
{
    const FixedPoint zero = FixedPoint::uq(4, 23, 0.0);
    const ChannelProducts p = sortedChannelProducts(A, B, liftReciprocals(C));
    if (p.colour[0].positive && p.colour[1].positive && p.colour[2].positive)
        return zero;

    // In units of the lift coefficients, colour channel i after moving z onto the fourth channel
    // is the line x_i + z y_i, and the lift needed is the depth of the lowest line below zero.
    // That lowest line is concave in z, so its best points are where a line crosses zero or two
    // lines cross.
    const auto lowestLine = [&p](const FixedPoint &z) {
        FixedPoint lowest;
        for (int i = 0; i < 3; ++i) {
            // A slope can come near 64 and z near 16, so the product may widen beyond seven
            // integer bits; saturating it instead could rank a candidate wrongly.
            const FixedPoint line = add(p.colour[i], multiply(z, p.composition[i], 7, 23, true), 7, 23);
            if (i == 0 || line.value < lowest.value)
                lowest = line;
        }
        return lowest;
    };
    std::vector<FixedPoint> candidates;
    for (int i = 0; i < 3; ++i) {
        // A line that starts below zero and rises crosses zero at a positive z: x = -0.5, y = 2
        // gives 0.25. Below, the lines (-1, 3) and (1, -1) meet at 2 / 4 = 0.5.
        if (p.composition[i].value > 0 && p.colour[i].value < 0)
            candidates.push_back(divide(p.colour[i].negated(), p.composition[i], 4, 23));
        for (int j = i + 1; j < 3; ++j) {
            const FixedPoint slope = subtract(p.composition[i], p.composition[j], 7, 23);
            if (slope.value != 0)
                candidates.push_back(divide(subtract(p.colour[j], p.colour[i], 7, 23), slope, 4, 23));
        }
    }

    // A line's own zero, rounded to 23 bits, may leave it a few units below zero; the lift of
    // balanceChannels covers that.
    const double roundingMargin = std::ldexp(1.0, -20);
    FixedPoint best = zero;
    double bestLowest = lowestLine(zero).value;
    for (const FixedPoint &candidate : candidates) {
        if (!(candidate.value > 0))
            continue;
        const double lowest = lowestLine(candidate).value;
        const bool reachesZero = lowest > -roundingMargin;
        const bool bestReachesZero = bestLowest > -roundingMargin;
        // An amount that reaches zero beats one that does not. Between two that do, the smaller
        // wins; between two that do not, the higher lowest line wins, and on a tie the smaller
        // amount.
        const bool better = reachesZero
            ? (!bestReachesZero || candidate.value < best.value)
            : (!bestReachesZero && (lowest > bestLowest || (lowest == bestLowest && candidate.value < best.value)));
        if (better) {
            best = candidate;
            bestLowest = lowest;
        }
    }
    return FixedPoint::uq(4, 23, best.value);
}
