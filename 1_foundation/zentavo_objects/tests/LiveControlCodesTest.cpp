/*
 * Checks the lookups that turn live control parameter and target codes into names, parameter names
 * back into codes, and the rule for which parameter may be used with which target. The functions
 * are called directly with literal codes, so the two tests share no state and can run in either
 * order.
 */
#include "zentavo_objects/LiveControlCodes.h"

#include <gtest/gtest.h>

namespace {

TEST(LiveControlCodesTest, NamesBothWays)
{
    const struct
    {
        qint32 code;
        const char *name;
    } parameters[] = {{0, "Black Level"},
                      {13, "Active Area Height"},
                      {16, "Rotation Offset"},
                      {25, "Gamma"},
                      {26, ""},
                      {27, ""},
                      {28, "Freeze"},
                      {29, "Blackout"},
                      {30, ""},
                      {31, ""},
                      {-1, ""},
                      {1000, ""}};
    for (const auto &p : parameters) {
        EXPECT_EQ(liveControlParameterName(p.code), QLatin1String(p.name)) << p.code;
        // A code without a name is left out of the reverse lookup: an empty name comes back as 31,
        // not as 26 or 27.
        if (*p.name) {
            EXPECT_EQ(liveControlParameterFromName(QLatin1String(p.name)), p.code) << p.name;
        }
    }
    // The name must match exactly. Another letter case, or a space or newline around it, gives 31,
    // a code that has no name itself.
    for (const char *unknown : {"freeze", " Freeze", "Freeze ", "", "Blackout\n"})
        EXPECT_EQ(liveControlParameterFromName(QLatin1String(unknown)), 31) << '"' << unknown << '"';

    EXPECT_EQ(liveControlTargetName(0), QStringLiteral("Global"));
    EXPECT_EQ(liveControlTargetName(1), QStringLiteral("Video Input"));
    EXPECT_EQ(liveControlTargetName(2), QStringLiteral("Group"));
    EXPECT_EQ(liveControlTargetName(3), QString());
    EXPECT_EQ(liveControlTargetName(-1), QString());
}

TEST(LiveControlCodesTest, WhichParametersApplyToWhichTarget)
{
    // Neighbouring codes probe both sides of a change: target 1 takes 9 but not 10, while target 0
    // takes 10 but not 9.
    const struct
    {
        quint32 parameter;
        qint32 target;
        bool valid;
    } cases[] = {
        {0, 1, true},  {9, 1, true},   {10, 1, false}, {17, 1, false}, {13, 2, false}, {14, 2, true},
        {20, 2, true}, {21, 2, false}, {22, 2, false}, {23, 2, true},  {25, 2, true},  {26, 2, false},
        {9, 0, false}, {10, 0, true},  {13, 0, true},  {14, 0, false}, {16, 0, false}, {17, 0, true},
        {26, 0, true}, {30, 0, true},  {31, 0, false}, {0, 3, false},  {0, -1, false}, {0xFFFFFFFF, 1, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isValidLiveControlParameter(c.parameter, c.target), c.valid)
            << "parameter " << c.parameter << " target " << c.target;
}

} // namespace
