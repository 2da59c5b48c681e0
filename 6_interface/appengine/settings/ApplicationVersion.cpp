#include "appengine/settings/ApplicationVersion.h"

SoftwareVersion applicationSoftwareVersion()
{
    return SoftwareVersion(CORVANE_VERSION_MAJOR, CORVANE_VERSION_MINOR, CORVANE_VERSION_PATCH, CORVANE_VERSION_SUFFIX);
}
