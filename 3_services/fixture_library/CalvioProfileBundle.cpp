/*
 * Turns a bundle device into metadata and curves and back, leaving the archive and the temporary
 * files to a BundleHelper that lives for one call. The metadata comes first in both directions,
 * and when it fails the curves are not tried.
 */
#include "fixture_library/CalvioProfileBundle.h"

#include "fixture_library/CalvioBundleHelper.h"
#include "fixture_library/CalvioMetaDataStreamer.h"

namespace Calvio {

bool ProfileBundle::load(QIODevice &device)
{
    BundleHelper helper;
    if (!helper.open(BundleHelper::Read, &device) || !loadMetadata(helper))
        return false;
    return helper.readEntry(QString::fromLatin1(BundleHelper::CurvesEntry), [this](QIODevice &file) {
        // readAll reports a read error only by returning no bytes, so the test for empty curves
        // catches that case as well.
        curves = file.readAll();
        return !curves.isEmpty();
    });
}

bool ProfileBundle::loadMetadata(BundleHelper &helper)
{
    return helper.readEntry(QString::fromLatin1(BundleHelper::MetadataEntry), [this](QIODevice &file) {
        // Only the first part of the result decides; the rest is dropped.
        return MetaDataStreamer::ProfileBundle().load(&file, *this).first;
    });
}

bool ProfileBundle::save(QIODevice &device) const
{
    BundleHelper helper;
    if (!helper.open(BundleHelper::Write, &device) || !saveMetadata(helper))
        return false;
    const bool curvesWritten =
        helper.writeEntry(QString::fromLatin1(BundleHelper::CurvesEntry),
                          [this](QIODevice &file) { return file.write(curves) == qint64(curves.size()); });
    // close is called first so that the archive is finished even when the curves could not be
    // written; the save still fails then.
    return helper.close() && curvesWritten;
}

bool ProfileBundle::saveMetadata(BundleHelper &helper) const
{
    return helper.writeEntry(QString::fromLatin1(BundleHelper::MetadataEntry),
                             [this](QIODevice &file) { return MetaDataStreamer::ProfileBundle().save(&file, *this); });
}

} // namespace Calvio
