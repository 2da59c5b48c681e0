#pragma once
// A numbered directory whose ids are objects of class T held in array N of the same database.

#include "archive/DirectoryBase.h"

template<class T, Archive::ArrayId N> class Directory : public DirectoryBase
{
public:
    using ObjectType = T;
    static constexpr Archive::ArrayId arrayId = N;
};
