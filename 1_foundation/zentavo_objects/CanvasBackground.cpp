#include "zentavo_objects/CanvasBackground.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

void CanvasBackground::read(InStream &in)
{
    // The class only occurs in streams before version 404, which all hold the base block; it is
    // read at every version so that read and write always match.
    in.beginType(Archive::TypeCode::ObjectBase);
    in.endType(Archive::TypeCode::ObjectBase);
    in >> image >> scale >> position;
}

void CanvasBackground::write(OutStream &out) const
{
    out.beginType(Archive::TypeCode::ObjectBase, true);
    out.endType(Archive::TypeCode::ObjectBase);
    out << image << scale << position;
}

std::unique_ptr<Archive::ObjectBase> CanvasBackground::clone() const
{
    return copyWithoutId(*this);
}
