/*
 * Gives the replication hook interface its out-of-line virtual destructor.
 */
#include "archive/Controller.h"

namespace Archive {

Controller::~Controller() = default;

} // namespace Archive
