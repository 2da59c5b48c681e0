#pragma once
// The unit's nine service attributes as the tests register them, with a project name that tries
// to inject an item; slp_peer.py holds the same values.

#include <QString>
#include <QVariantMap>

inline QVariantMap unitAttributes()
{
    return {
        {QStringLiteral("gateway"), 3232235521u},
        {QStringLiteral("heartbeat.tcpport"), 37565u},
        {QStringLiteral("platform"), 3},
        {QStringLiteral("project"), QStringLiteral("x),(tcpport=1")},
        {QStringLiteral("serial"), QStringLiteral("S1234567")},
        {QStringLiteral("subnet"), 4294967040u},
        {QStringLiteral("tcpport"), 37564u},
        {QStringLiteral("username"), QStringLiteral("Stage left")},
        {QStringLiteral("version"), QStringLiteral("1.2.3")},
    };
}
