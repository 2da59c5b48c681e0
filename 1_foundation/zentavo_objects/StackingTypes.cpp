/*
 * Gives display texts for roles, groups and error bits, and edits and streams sets of groups. The
 * texts are translated at each call, and a number without a text gets a fallback. The sets belong
 * to the caller, and the two stream functions mirror each other.
 */
#include "zentavo_objects/StackingTypes.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <QCoreApplication>

QString stackingModeName(int mode)
{
    // Switching on the int lets a number outside the enum, such as 3, reach the default.
    switch (mode) {
    case int(StackingMode::Disabled):
        return QCoreApplication::translate("StackingMode", "Disabled");
    case int(StackingMode::Member):
        return QCoreApplication::translate("StackingMode", "Member");
    case int(StackingMode::Leader):
        return QCoreApplication::translate("StackingMode", "Leader");
    default:
        return QStringLiteral("???");
    }
}

QString stackGroupName(int group)
{
    // Indexed by StackGroup value, so the order must follow the enum: 5 gives "Colour Correction".
    // The macro only marks the texts for extraction; the translation happens at the return.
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
    // Takes a single bit: combined flags such as 3 match no case and give the empty string.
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
    return QString();
}

bool containsStackGroup(const StackGroupSet &groups, int group)
{
    // Only the low 8 bits count, so 257 is looked up as 1, Freeze.
    return groups.count(StackGroup(quint8(group))) != 0;
}

void setStackGroup(StackGroupSet &groups, int group, bool member)
{
    if (member)
        groups.insert(StackGroup(quint8(group)));
    else
        groups.erase(StackGroup(quint8(group)));
}

void readStackGroups(InStream &in, StackGroupSet &groups)
{
    groups.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Set, Archive::minimumBytes<quint8>(), [&] {
        quint8 group = 0;
        in >> group;
        // Numbers beyond the enum, such as 9, stay in the set and are written back. Repeated ones
        // collapse, so a later write can state a smaller count.
        groups.insert(StackGroup(group));
    });
}

void writeStackGroups(OutStream &out, const StackGroupSet &groups)
{
    Archive::writeCountedBlock(out, Archive::TypeCode::Set, groups, [&](StackGroup group) { out << quint8(group); });
}
