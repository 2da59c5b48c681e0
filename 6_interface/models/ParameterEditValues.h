#pragma once
// The typed values that the parameter table hands its item delegate in the edit role of a Value
// cell, so that the delegate picks the editor that suits the parameter: named ids, a percentage
// with limits (hundredths or tenths), a panel-profile name. Qt::CheckState travels as itself.
// Plain values; registerParameterEditValues registers them (and Qt::CheckState) by name once per
// process, so the table and the delegates share the ids. Any thread.

#include <QMetaType>
#include <QString>

#include <map>
#include <vector>

struct NamedIdEditValue
{
    // The id the selected panels share, -1 when they disagree.
    int value = 0;
    std::map<quint8, QString> names;
    // A second name per id where the panel type has one (operating modes).
    std::map<quint8, QString> alternativeNames;
    // The panel type's own order of the ids where it defines one.
    std::vector<quint8> order;
};

// A value of 0x80000000 (the smallest int) stands for panels that disagree.
struct CentiPercentEditValue
{
    int value = 0;
    int minimum = 0;
    int maximum = 0;
};

struct DeciPercentEditValue
{
    int value = 0;
    int minimum = 0;
    int maximum = 0;
};

// Empty when the panels disagree.
struct CalvioProfileEditValue
{
    QString profileName;
};

Q_DECLARE_METATYPE(NamedIdEditValue)
Q_DECLARE_METATYPE(CentiPercentEditValue)
Q_DECLARE_TYPEINFO(CentiPercentEditValue, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(DeciPercentEditValue)
Q_DECLARE_TYPEINFO(DeciPercentEditValue, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(CalvioProfileEditValue)

void registerParameterEditValues();
