#pragma once
// The role of a processing unit in processor redundancy (one byte on a stream), and the failover
// modes, which index the mode flags of FailoverProperties.

#include <QMetaType>
#include <QtGlobal>

enum class FailoverRole : quint8 { Primary = 0, Backup = 1 };

enum class FailoverMode : int {
    OnPartnerFail = 0, // take over when the partner is lost
    OnPartnerVideoFail = 1, // take over when the partner loses its video
    OnButtonPress = 2, // take over on request
    PreferPrimary = 3, // the primary takes control back whenever it works
};

Q_DECLARE_METATYPE(FailoverRole)
