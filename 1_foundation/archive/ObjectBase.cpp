#include "archive/ObjectBase.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

namespace Archive {

void ObjectBase::read(InStream &) { }

void ObjectBase::write(OutStream &) const { }

uint32_t ObjectBase::typeId() const
{
    return staticTypeId();
}

ObjectBase::~ObjectBase() = default;

std::unique_ptr<ObjectBase> ObjectBase::clone() const
{
    return nullptr;
}

void ObjectBase::readBaseBlock(InStream &in)
{
    if (in.version() >= NoBaseBlockVersion)
        return;
    in.beginType(TypeCode::ObjectBase);
    in.endType(TypeCode::ObjectBase);
}

} // namespace Archive
