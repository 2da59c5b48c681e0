// The notification ids of the output and video property models: each made once while the program
// starts, before main, and only read afterwards. createId depends on no other static of this
// program, so the order in which the units are initialised does not matter.
#include "appengine/notifications/NotificationController.h"
#include "property_models/PropertyModelRoles.h"

const NotificationId OutputPropertyModel::frameRateOutOfRangeNotificationId = NotificationController::createId();
const NotificationId OutputPropertyModel::panelFrameRateNotificationId = NotificationController::createId();
const NotificationId OutputPropertyModel::capacityOverloadNotificationId = NotificationController::createId();
const NotificationId OutputPropertyModel::redundancyErrorNotificationId = NotificationController::createId();
const NotificationId OutputPropertyModel::secondRedundancyErrorNotificationId = NotificationController::createId();
const NotificationId ProcessorStatusPropertyModel::fanNotificationId = NotificationController::createId();
const NotificationId ProcessorStatusPropertyModel::overtempNotificationId = NotificationController::createId();
const NotificationId TestPatternPropertyModel::pixelClockNotificationId = NotificationController::createId();
const NotificationId FailoverPropertyModel::duplicateRoleNotificationId = NotificationController::createId();
