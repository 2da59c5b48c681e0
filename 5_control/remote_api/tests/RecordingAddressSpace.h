#pragma once
// The program's whole endpoint address space (its paths, groups, collections and descriptors)
// with recording handlers in place of the program's: every group and own handler writes one line
// per call and answers code 3 for each id, a getter with the value last set under that key (null
// before); every collection lists the keys 0 and 1 and reads decimal element texts.
//
//   get<group> <key> <id>...      set<group> <key> <id>=<value>...
//   get <key> <id>                set <key> <id>=<value>
//
// <key> is "-" for a path without a parameter. For the controller's tests and the fuzz targets.

#include "remote_api/controller/EndPointRegistry.h"

#include <QStringList>

#include <map>
#include <utility>

namespace remote_test {

struct AddressSpaceRecord
{
    QStringList calls;
    std::map<std::pair<QString, RemoteApi::EndPointId>, QVariant> values;
};

AddressSpaceRecord &addressSpaceRecord();
// The calls since the last take, joined with " | ".
QString takeAddressSpaceCalls();
// Builds and installs the tree and the tables (once; later calls only reinstall them) and clears
// the record.
void installRecordingAddressSpace();

} // namespace remote_test
