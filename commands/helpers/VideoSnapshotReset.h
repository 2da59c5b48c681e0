#pragma once
// Returns the project's video snapshot state to idle: no request, none answered, no image. Called
// inside the caller's open edit transaction; does nothing outside one or without the state object.

namespace ZentavoOperations {

// Returns whether the state was reset. countRequest is accepted for the callers that count the
// snapshot requests they answer; nothing counts them yet.
bool resetVideoSnapshot(bool countRequest);

} // namespace ZentavoOperations
