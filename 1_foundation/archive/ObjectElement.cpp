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

namespace {

// The element read with the object that create(code) makes.
template<class Create> auto readElementWith(InStream &in, Create create) -> decltype(create(0u))
{
    const uint32_t code = in.peekType();
    if (code == TypeCode::Null) {
        in.beginType(TypeCode::Null);
        in.endType(TypeCode::Null);
        return nullptr;
    }
    auto object = create(code);
    in.beginType(code);
    object->read(in);
    in.endType(code);
    return object;
}

} // namespace

std::unique_ptr<ObjectBase> readObjectElement(InStream &in)
{
    return readElementWith(in, [](uint32_t code) { return ClassRegistry::instance().create<ObjectBase>(code); });
}

std::shared_ptr<ObjectBase> readSharedObjectElement(InStream &in)
{
    return readElementWith(in, [](uint32_t code) { return ClassRegistry::instance().createShared(code); });
}

} // namespace Archive
