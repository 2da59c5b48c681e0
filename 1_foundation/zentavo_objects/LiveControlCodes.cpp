/*
 * Translates live control codes to and from fixed, untranslated names and decides which parameters
 * a target accepts. The name lookups share constant tables built on first use, while the validity
 * check uses its own number ranges, so a new parameter has to be added in both places.
 */
#include "zentavo_objects/LiveControlCodes.h"

#include <map>

namespace {

struct Names
{
    std::map<qint32, QString> byCode;
    std::map<QString, qint32> byName;
};

Names namesOf(std::initializer_list<std::pair<qint32, const char *>> rows)
{
    Names names;
    for (const auto &[code, name] : rows) {
        // On a duplicate, emplace keeps the first row, so codes and names must both be unique for
        // the two maps to mirror each other.
        names.byCode.emplace(code, QLatin1String(name));
        names.byName.emplace(QLatin1String(name), code);
    }
    return names;
}

const Names &targetNames()
{
    static const Names names = namesOf({{0, "Global"}, {1, "Video Input"}, {2, "Group"}});
    return names;
}

const Names &parameterNames()
{
    static const Names names = namesOf({
        {0, "Black Level"},
        {1, "Contrast"},
        {2, "Hue"},
        {3, "Saturation"},
        {4, "Red Shadow"},
        {5, "Green Shadow"},
        {6, "Blue Shadow"},
        {7, "Red Highlight"},
        {8, "Green Highlight"},
        {9, "Blue Highlight"},
        {10, "Active Area Top"},
        {11, "Active Area Left"},
        {12, "Active Area Width"},
        {13, "Active Area Height"},
        {14, "X Offset"},
        {15, "Y Offset"},
        {16, "Rotation Offset"},
        {17, "Red Gain"},
        {18, "Green Gain"},
        {19, "Blue Gain"},
        {20, "Intensity Gain"},
        {21, "Test Pattern"},
        {22, "Preset Activate"},
        {23, "Brightness"},
        {24, "Temperature"},
        {25, "Gamma"},
        {28, "Freeze"},
        {29, "Blackout"},
    });
    return names;
}

// An unknown code gives a null QString.
QString nameOf(const Names &names, qint32 code)
{
    const auto found = names.byCode.find(code);
    return found == names.byCode.end() ? QString() : found->second;
}

} // namespace

QString liveControlTargetName(qint32 target)
{
    return nameOf(targetNames(), target);
}

QString liveControlParameterName(qint32 parameter)
{
    return nameOf(parameterNames(), parameter);
}

// The name must match exactly, including case: "Hue" gives 2, "hue" gives None.
qint32 liveControlParameterFromName(const QString &name)
{
    const Names &names = parameterNames();
    const auto found = names.byName.find(name);
    return found == names.byName.end() ? qint32(LiveControlParameter::None) : found->second;
}

// Being valid does not imply having a name: 26, 27 and 30 are accepted for Global but have no row
// in parameterNames. The parameter is unsigned, so a negative code converted to it becomes huge
// and fails every range.
bool isValidLiveControlParameter(quint32 parameter, qint32 target)
{
    switch (LiveControlTarget(target)) {
    case LiveControlTarget::VideoInput:
        return parameter <= 9;
    case LiveControlTarget::Group:
        return (parameter >= 14 && parameter <= 20) || (parameter >= 23 && parameter <= 25);
    case LiveControlTarget::Global:
        return (parameter >= 10 && parameter <= 13) || (parameter >= 17 && parameter <= 30);
    }
    // Reached by target numbers that match no case.
    return false;
}
