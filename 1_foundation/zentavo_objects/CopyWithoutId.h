#pragma once
// The clone of a stored object: a heap copy with every field, without an id of its own yet (the
// array that stores the copy gives it one).

#include "archive/ObjectBase.h"

#include <memory>

template<class T> std::unique_ptr<Archive::ObjectBase> copyWithoutId(const T &object)
{
    auto copy = std::make_unique<T>(object);
    copy->setId(Archive::INVALID_OBJECT);
    return copy;
}
