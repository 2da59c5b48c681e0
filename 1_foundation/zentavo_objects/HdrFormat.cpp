/*
 * Maps a transfer format to its display text, translated anew at each call, and tells PQ and HLG
 * from the rest.
 */
#include "zentavo_objects/HdrFormat.h"

#include <QCoreApplication>

QString transferFunctionName(HdrFormat format)
{
    switch (format) {
    case HdrFormat::FromInput:
        return QCoreApplication::translate("QObject", "From Input");
    case HdrFormat::Sdr:
        return QCoreApplication::translate("QObject", "SDR");
    case HdrFormat::Pq:
        return QCoreApplication::translate("QObject", "PQ");
    case HdrFormat::Hlg:
        return QCoreApplication::translate("QObject", "HLG");
    default:
        return QCoreApplication::translate("QObject", "Unknown");
    }
}

// FromInput gives false whatever the input carries, because only the setting is seen here.
bool isHdrTransferFunction(HdrFormat format)
{
    return format == HdrFormat::Pq || format == HdrFormat::Hlg;
}
