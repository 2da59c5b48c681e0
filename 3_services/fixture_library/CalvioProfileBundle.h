#pragma once
// A panel profile bundle (".kvp"): a gzip-compressed GNU tar holding "metadata.xml" (the profile's
// metadata, CalvioMetaDataStreamer.h) and "curves.dat" (the correction data, opaque bytes handed
// unchanged to the receiver cards), in this order, at the top level, mode 0644.
//
// load and save open the device themselves (it must not be open) and leave it open. A load fails
// when the data is not such an archive, a member is missing, too large or in a folder, the
// metadata does not read or the curves are empty; it may leave part of the metadata read, so load
// into a fresh bundle. Nothing is reported: callers choose their own texts.
//
// One thread at a time.

#include "zentavo_objects/CachedProfile.h"

#include <QByteArray>

class QIODevice;

namespace Calvio {

class BundleHelper;

struct ProfileBundle
{
    CommonMetadata metadata;
    QByteArray curves;

    bool load(QIODevice &device);
    bool save(QIODevice &device) const;
    bool loadMetadata(BundleHelper &helper);
    bool saveMetadata(BundleHelper &helper) const;
};

} // namespace Calvio
