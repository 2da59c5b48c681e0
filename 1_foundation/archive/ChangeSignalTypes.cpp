/*
 * Registers a fixed set of value types with Qt by name; std::call_once makes threads that arrive
 * during the first call wait until the names are in place, and later calls return at once.
 */
#include "archive/ChangeSignalTypes.h"

#include "archive/ArrayChangeSignal.h"
#include "archive/DirectoryBase.h"
#include "archive/ObjectChangeSignal.h"

#include <QMetaType>

#include <mutex>

namespace Archive {

void registerChangeSignalTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<ObjectChangeSignal>("Archive::ObjectChangeSignal");
        qRegisterMetaType<ArrayChangeSignal>("Archive::ArrayChangeSignal");
        // The parameter names of the directory signal.
        qRegisterMetaType<ArrayId>("Archive::ArrayId");
        qRegisterMetaType<ObjectId>("Archive::ObjectId");
        qRegisterMetaType<decimal>("decimal");
    });
}

} // namespace Archive
