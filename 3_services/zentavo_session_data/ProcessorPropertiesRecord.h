#pragma once
// What the processor properties files hold: the settings, and the stored form of the password
// digest (StoredAuthDigest::storedForm, or a plain digest in files of older software). Readers
// fill a record that starts as the current values, so fields a file does not hold keep them, and
// count the fields they took.

#include "zentavo_session_data/ProcessorProperties.h"

#include <QByteArray>

struct ProcessorPropertiesRecord
{
    ProcessorProperties::Data data;
    QByteArray storedDigest;
    int fieldsRead = 0;
};
