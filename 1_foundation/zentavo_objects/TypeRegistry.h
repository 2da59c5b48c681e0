#pragma once
// The registry codes of the project model: every stored class and value type that can stand in a
// project stream, with its tag name and its factory. Binary streams name types by these codes and
// text streams by the names; saved projects, replicated changes and text exports all depend on
// them.
//
// ZentavoObjects::registerTypes must run before the first project stream is read or the first
// project object is created through the registry: the application calls it at start-up, tests in
// their set-up. Registration is explicit because a static library drops unreferenced objects, and
// with them any registration done by a static initialiser.

#include <QString>

#include <cstdint>
#include <functional>
#include <typeindex>

namespace ZentavoObjects {

// Registers the whole table once per process, in its fixed order (where several codes share a
// name, a lookup by name finds the first). Any thread may call it, any number of times.
void registerTypes();

} // namespace ZentavoObjects

// One row of the table: the code, the name (Latin-1) and the factory, null for an abstract type
// that occurs only as a nested block. The factory returns a new default instance, of type
// createdType. Throws std::logic_error "Duplicate registration for code %1" for a code already
// registered.
void registerObjectType(uint32_t code, const char *latin1Name, std::function<void *()> factory,
                        std::type_index createdType);
