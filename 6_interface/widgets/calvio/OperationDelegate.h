#pragma once
// What the Calvio profile code (its models and upload dialog) needs of the application: the
// profiles the processor holds, the panel type and panels of the current selection, and the
// storing, removing and uploading of profiles. The application object owns the implementation.
// Main thread.

#include "os/util/Bitvector.h"

class QObject;
class QString;

namespace Calvio {

class CachedProfile;

// What an upload reached: the panels the profile went to and the selected panels left out because
// their fixture type is not the profile's.
struct UploadResult
{
    int sent = 0;
    int skipped = 0;
};

class OperationDelegate
{
public:
    virtual ~OperationDelegate() = default;

    // The item model of the profiles that the processor holds; null when there is none.
    virtual QObject *availableProfiles() = 0;
    // The 32-bit panel-type key (manufacturer << 16 | family << 8 | product) of the one fixture or
    // panel the selection stands for; -1 when it stands for none or several.
    virtual int currentPanelTypeKey() = 0;
    // The selected panels, one bit per panel object id.
    virtual Bitvector selectedPanels() = 0;
    // Stores the bundle file and adds its profile to the project; false when nothing was added.
    virtual bool importProfileBundle(const QString &path) = 0;
    virtual bool removeProfile(const CachedProfile &profile) = 0;
    // Sends the profile to the receiver cards of those panels whose fixture type is the profile's;
    // nothing is sent without a panel controller or the profile's curves.
    virtual UploadResult uploadProfile(const Bitvector &panels, const CachedProfile &profile) = 0;
};

} // namespace Calvio
