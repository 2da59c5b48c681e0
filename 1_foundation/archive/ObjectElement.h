#pragma once
// The object element: how a possibly absent stored object is written to any stream (array slot
// records, single-object files, replication messages). An object is a type block named by its
// typeId holding its write; no object is the empty "NULL" block.

#include "archive/ObjectBase.h"

#include <memory>

class InStream;
class OutStream;

namespace Archive {

void writeObjectElement(OutStream &out, const ObjectBase *object);
// Null for the "NULL" block; otherwise a new object of the code found, created by the class
// registry and read from the stream. Registry and stream failures throw std::runtime_error.
std::unique_ptr<ObjectBase> readObjectElement(InStream &in);
// The same, held shared: the object and its owners' count in one allocation.
std::shared_ptr<ObjectBase> readSharedObjectElement(InStream &in);

} // namespace Archive
