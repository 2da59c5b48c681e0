#pragma once
// The height of a list above a splitter handle, as kept in the application's versioned settings
// under a key: the stored value (inherited from older versions), or defaultHeight when nothing
// usable is stored (no number, or a negative one), at most the primary screen's available
// height. Main thread only.

#include <QString>

int storedListHeight(const QString &key, int defaultHeight);
