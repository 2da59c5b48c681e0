#pragma once
// Objects of the stored classes with their fields away from the defaults and from one another, so
// that a writer that swaps two fields or drops one shows in any test that reads them back.

#include "archive/ObjectBase.h"

#include <functional>
#include <memory>
#include <vector>

namespace object_test {

struct Sample
{
    const char *name;
    std::function<std::unique_ptr<Archive::ObjectBase>()> make;
};

const std::vector<Sample> &storedObjectSamples();

} // namespace object_test
