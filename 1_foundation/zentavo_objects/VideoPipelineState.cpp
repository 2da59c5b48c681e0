/*
 * Streams and copies the reported rectangle; write emits no base block, while read first calls
 * readBaseBlock for the sake of old streams.
 */
#include "zentavo_objects/VideoPipelineState.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

void VideoPipelineState::read(InStream &in)
{
    readBaseBlock(in);
    in >> area;
}

void VideoPipelineState::write(OutStream &out) const
{
    out << area;
}

std::unique_ptr<Archive::ObjectBase> VideoPipelineState::clone() const
{
    auto copy = std::make_unique<VideoPipelineState>(*this);
    copy->setId(Archive::INVALID_OBJECT);
    return copy;
}
