#pragma once
// How the parameter element below one collection path becomes a key and back, and how the keys
// of the collection's items are listed. All three functions are always set.

#include "remote_api/controller/ResponseCode.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace RemoteApi {

struct CollectionHandler
{
    // Fills the list with the key of every item; the effective code of the listing (3 success,
    // 6 no project, 1 not supported).
    std::function<ResponseCode(QList<QVariant> &keys)> listKeys;
    // The key of an element text, or an invalid variant (presets: 4294967295).
    std::function<QVariant(const QString &text)> textToKey;
    // The element text of a key, or an empty text.
    std::function<QString(const QVariant &key)> keyToText;
};

} // namespace RemoteApi
