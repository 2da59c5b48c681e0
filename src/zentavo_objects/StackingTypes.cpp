/*
 * Turns stacking modes, groups and errors into translated text, and edits and streams sets of
 * groups. The group number is the common link: it indexes the name table, selects the set member
 * and is the single byte stored per group. Numbers without a name are handled by the set functions
 * all the same.
 */
#include "zentavo_objects/StackingTypes.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <QCoreApplication>

QString stackingModeName(int mode)
{
    switch (mode) {
    case int(StackingMode::Disabled):
        return QCoreApplication::translate("StackingMode", "Disabled");
    case int(StackingMode::Member):
        return QCoreApplication::translate("StackingMode", "Member");
    case int(StackingMode::Leader):
        return QCoreApplication::translate("StackingMode", "Leader");
    default:
        // An unknown number gets a visible placeholder instead of an empty label.
        return QStringLiteral("???");
    }
}

QString stackGroupName(int group)
{
    // The position is the group number, so the order must not change. The table holds source text
    // marked for extraction; translation happens at each call and so follows the current language.
    // Group 2 gives "Curves", while 9 is past the end and gives a null string.
    static const char *const names[] = {
        QT_TRANSLATE_NOOP("StackGroup", "Blackout"),       QT_TRANSLATE_NOOP("StackGroup", "Freeze"),
        QT_TRANSLATE_NOOP("StackGroup", "Curves"),         QT_TRANSLATE_NOOP("StackGroup", "Test Pattern"),
        QT_TRANSLATE_NOOP("StackGroup", "Colour Replace"), QT_TRANSLATE_NOOP("StackGroup", "Colour Correction"),
        QT_TRANSLATE_NOOP("StackGroup", "Global Colour"),  QT_TRANSLATE_NOOP("StackGroup", "Input"),
        QT_TRANSLATE_NOOP("StackGroup", "Camera"),
    };
    if (group < 0 || size_t(group) >= std::size(names))
        return QString();
    return QCoreApplication::translate("StackGroup", names[group]);
}

QString stackingErrorText(StackingError error)
{
    switch (error) {
    case StackingMalformedPackets:
        return QCoreApplication::translate("StackingError", "Member receiving malformed stacking data packets");
    case StackingProtocolMismatch:
        return QCoreApplication::translate("StackingError", "Leader and member have different stacking protocol");
    case StackingIncompatiblePlatform:
        return QCoreApplication::translate("StackingError",
                                           "Stacking leader and member have incompatible platform type");
    case StackingMultipleLeaders:
        return QCoreApplication::translate("StackingError", "Multiple Leaders detected");
    }
    // Reached when the value is none of the four errors, for instance when no error is set.
    return QString();
}

bool containsStackGroup(const StackGroupSet &groups, int group)
{
    // The group is cut to 8 bits before the lookup, so 258 would address group 2.
    return groups.count(StackGroup(quint8(group))) != 0;
}

void setStackGroup(StackGroupSet &groups, int group, bool member)
{
    // Adding a present group or removing an absent one changes nothing.
    if (member)
        groups.insert(StackGroup(quint8(group)));
    else
        groups.erase(StackGroup(quint8(group)));
}

void readStackGroups(InStream &in, StackGroupSet &groups)
{
    groups.clear();
    in.beginType(Archive::TypeCode::Set);
    quint32 count = 0;
    in >> count;
    in.checkCount(count, 1);
    for (quint32 i = 0; i < count; ++i) {
        quint8 group = 0;
        in >> group;
        // Numbers are not checked against the name table, so an unnamed group survives reading and
        // writing again.
        groups.insert(StackGroup(group));
    }
    in.endType(Archive::TypeCode::Set);
}

void writeStackGroups(OutStream &out, const StackGroupSet &groups)
{
    out.beginType(Archive::TypeCode::Set, true);
    out << quint32(groups.size());
    for (StackGroup group : groups)
        out << quint8(group);
    out.endType(Archive::TypeCode::Set);
}
