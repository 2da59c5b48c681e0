// The notification ids of the output and video property models: each made once while the program
// starts, before main, and only read afterwards. createId depends on no other static of this
// program, so the order in which the units are initialised does not matter.
#include "appengine/notifications/NotificationController.h"
#include "property_models/PropertyModelRoles.h"

const NotificationId OutputModelRole::frameRateOutOfRangeNotificationId = NotificationController::createId();
const NotificationId OutputModelRole::panelFrameRateNotificationId = NotificationController::createId();
const NotificationId OutputModelRole::capacityOverloadNotificationId = NotificationController::createId();
const NotificationId OutputModelRole::redundancyErrorNotificationId = NotificationController::createId();
const NotificationId OutputModelRole::secondRedundancyErrorNotificationId = NotificationController::createId();
const NotificationId ProcessorStatusPropertyModel::fanNotificationId = NotificationController::createId();
const NotificationId ProcessorStatusPropertyModel::overtempNotificationId = NotificationController::createId();
const NotificationId TestPatternModelRole::pixelClockNotificationId = NotificationController::createId();
const NotificationId FailoverModelRole::duplicateRoleNotificationId = NotificationController::createId();
