#pragma once
// The objects the object targets are seeded with: the samples of the object-model tests (every
// field away from its default) and a default object of every registered object class; and the
// hostile object elements of mended faults.

#include "FuzzTarget.h"

#include "archive/ObjectBase.h"

#include <memory>

namespace fuzz {

struct StoredObject
{
    QString name;
    std::shared_ptr<const Archive::ObjectBase> object;
};

const std::vector<StoredObject> &storedObjects();

// Object elements (after the two version bytes of the object-element target).
std::vector<NamedInput> storedObjectRegressions();

// An object element written at the project's version, without the version bytes.
QByteArray objectElementBytes(const Archive::ObjectBase &object);

// The two version bytes of the object-element target before an element.
QByteArray withProjectVersion(const QByteArray &element);

} // namespace fuzz
