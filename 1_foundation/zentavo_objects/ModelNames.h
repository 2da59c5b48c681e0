#pragma once
// Two lookups the interface shares: the short name of a processor model (from the platform's model
// number) and the 16 × 16 icon of a severity. Any thread; each icon is made once, on its first
// request, and copies of it are handed out.

#include "zentavo_objects/SeverityLevel.h"

#include <QIcon>
#include <QString>
#include <QtGlobal>

// "Casko" 0, "Dunlo" 1, "Ferro" 2, "Varro" 3, "PC" 4, "Orlen" 6 (untranslated); "Unknown",
// translated, for 5 and every other number.
QString processorModelShortName(quint32 modelNumber);

// The icon of Information, Warning and Error (":/icons/information_16x16.png" and so on); a null
// icon for None and any other value.
QIcon severityIcon(SeverityLevel severity);
