/*
 * Compares and streams the settings field by field, without a version check or a block of its own.
 */
#include "zentavo_objects/VeridelParameters.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <tuple>

bool VeridelParameters::operator==(const VeridelParameters &other) const
{
    // Ties references, so nothing is copied; a new field must be added here too or equality will
    // ignore it.
    const auto fields = [](const VeridelParameters &p) {
        return std::tie(p.enabled, p.spectralPreference, p.spectralBoost, p.spectralBalanceEnabled, p.redBalance,
                        p.greenBalance, p.blueBalance);
    };
    return fields(*this) == fields(other);
}

InStream &operator>>(InStream &in, VeridelParameters &parameters)
{
    // The order must match operator<< exactly, since the fields carry no tags that would reveal a
    // swap.
    return in >> parameters.enabled >> parameters.spectralPreference >> parameters.spectralBoost >>
        parameters.spectralBalanceEnabled >> parameters.redBalance >> parameters.greenBalance >> parameters.blueBalance;
}

OutStream &operator<<(OutStream &out, const VeridelParameters &parameters)
{
    return out << parameters.enabled << parameters.spectralPreference << parameters.spectralBoost
               << parameters.spectralBalanceEnabled << parameters.redBalance << parameters.greenBalance
               << parameters.blueBalance;
}
