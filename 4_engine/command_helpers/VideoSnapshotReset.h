#pragma once
// Returns the project's video snapshot state to idle: no request, none answered, no image. Called
// inside the caller's open edit transaction; does nothing outside one or without the state object.

namespace ZentavoOperations {

// Returns whether the state was reset. With countRequest, the request counter (the state's value)
// goes up by one: the frame capture counts each request it answers.
bool resetVideoSnapshot(bool countRequest);

} // namespace ZentavoOperations
