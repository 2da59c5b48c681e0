/*
 * Stores an object as one element headed by its own type code, so the reader can create the right
 * class before that object reads its fields. A null pointer becomes an element of type Null with
 * no body.
 */
#include "archive/ObjectElement.h"

#include "archive/ClassRegistry.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"

namespace Archive {

void writeObjectElement(OutStream &out, const ObjectBase *object)
{
    if (!object) {
        out.beginType(TypeCode::Null, false);
        out.endType(TypeCode::Null);
        return;
    }
    const uint32_t code = object->typeId();
    out.beginType(code, true);
    object->write(out);
    out.endType(code);
}

std::unique_ptr<ObjectBase> readObjectElement(InStream &in)
{
    // The code is only peeked at, because beginType still has to read it in both branches.
    const uint32_t code = in.peekType();
    if (code == TypeCode::Null) {
        in.beginType(TypeCode::Null);
        in.endType(TypeCode::Null);
        return nullptr;
    }
    std::unique_ptr<ObjectBase> object = ClassRegistry::instance().create<ObjectBase>(code);
    in.beginType(code);
    object->read(in);
    in.endType(code);
    return object;
}

} // namespace Archive
