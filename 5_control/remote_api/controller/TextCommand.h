#pragma once
// The text syntax of the telnet server and the unit's console: one line is a verb, a path and
// optionally a comma-separated list of key=value pairs ("set output/global-colour brightness=50,
// gamma=2.2"); blanks around "=" and "," and runs of blanks do not matter, and a line may end in
// CR LF. A value may also stand behind the path ("set system/processor-name=abc"): it is filed
// under the empty key, the form of a set of one endpoint. Values stay texts; the set operation
// checks them against the endpoint's type.
//
// Value code, any thread.

#include "remote_api/controller/OperationInput.h"

#include <QString>

namespace RemoteApi {

// Lines longer than this are refused unread.
constexpr int MaxTextCommandLength = 65536;

// The code of a verb compared exactly ("get" 0 ... "help" 5), -1 for any other text.
int operationFromVerb(const QString &verb);
// Fills operation, path and body; subscriber and source stay. On false the input may be partly
// filled and must not be run.
bool parseTextCommand(const QString &line, OperationInput &input);

} // namespace RemoteApi
