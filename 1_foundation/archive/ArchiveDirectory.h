#pragma once
// A numbered directory stored as an object of its own. Its stream holds an empty "ObjectBase"
// block and then a "DirectoryBase" block with the directory's two maps, at every version.
//
// The registry code of each ArchiveDirectory<T, N> is given by specialising
// ArchiveDirectoryTypeId<T, N> with a constexpr `value` beside the class T.

#include "archive/Directory.h"
#include "archive/InStream.h"
#include "archive/ObjectBase.h"
#include "archive/OutStream.h"

#include <memory>

template<class T, Archive::ArrayId N> struct ArchiveDirectoryTypeId;

template<class T, Archive::ArrayId N> class ArchiveDirectory : public Archive::ObjectBase, public Directory<T, N>
{
public:
    static constexpr uint32_t staticTypeId() { return ArchiveDirectoryTypeId<T, N>::value; }

    void read(InStream &in) override
    {
        in.beginType(Archive::TypeCode::ObjectBase);
        ObjectBase::read(in);
        in.endType(Archive::TypeCode::ObjectBase);
        in.beginType(Archive::TypeCode::DirectoryBase);
        DirectoryBase::read(in);
        in.endType(Archive::TypeCode::DirectoryBase);
    }

    void write(OutStream &out) const override
    {
        out.beginType(Archive::TypeCode::ObjectBase, true);
        ObjectBase::write(out);
        out.endType(Archive::TypeCode::ObjectBase);
        out.beginType(Archive::TypeCode::DirectoryBase, true);
        DirectoryBase::write(out);
        out.endType(Archive::TypeCode::DirectoryBase);
    }

    uint32_t typeId() const override { return staticTypeId(); }

    std::unique_ptr<Archive::ObjectBase> clone() const override { return std::make_unique<ArchiveDirectory>(*this); }
};
