#pragma once
// Bitvector as a Qt meta type, for the headers that carry it in a QVariant or a queued signal;
// registered under the name "bitvector" by its users.

#include "os/util/Bitvector.h"

#include <QMetaType>

Q_DECLARE_METATYPE(Bitvector)
