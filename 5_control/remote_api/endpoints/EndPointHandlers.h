#pragma once
// The endpoint handlers that the registry binds: the group getters and setters, the endpoints'
// own getters and setters, and the functions of the collections. A getter or setter answers one
// record per requested id.
//
// Main thread: the handlers read the open project.

#include "remote_api/controller/TransactionResult.h"
#include "remote_api/registry/GroupHandler.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace RemoteApi {

// ---- Group handlers, by group id.

// 0 groups/items/{number}: the key is the group number.
TransactionResult getGroup(const QVariant &key, const EndPointIdSet &ids);
TransactionResult setGroup(const QVariant &key, const EndPointValueMap &values);
// 1 input/active; 2, 3, 4 the HDMI, SDI and DVI ports: the key is the port number.
TransactionResult getInputSettings(const QVariant &key, const EndPointIdSet &ids);
TransactionResult setInputSettings(const QVariant &key, const EndPointValueMap &values);
TransactionResult getHdmiPort(const QVariant &key, const EndPointIdSet &ids);
TransactionResult setHdmiPort(const QVariant &key, const EndPointValueMap &values);
TransactionResult getSdiPort(const QVariant &key, const EndPointIdSet &ids);
TransactionResult setSdiPort(const QVariant &key, const EndPointValueMap &values);
TransactionResult getDviPort(const QVariant &key, const EndPointIdSet &ids);
TransactionResult setDviPort(const QVariant &key, const EndPointValueMap &values);
// 5 output/global-colour.
TransactionResult getGlobalColourSettings(const QVariant &key, const EndPointIdSet &ids);
TransactionResult setGlobalColourSettings(const QVariant &key, const EndPointValueMap &values);
// 6 output/network/cable-redundancy/loops/{loop-number}, read-only.
TransactionResult getCableRedundancyLoop(const QVariant &key, const EndPointIdSet &ids);
// 7 output/network/failover/settings; 8 output/network/failover/state, read-only.
TransactionResult getFailoverSettings(const QVariant &key, const EndPointIdSet &ids);
TransactionResult setFailoverSettings(const QVariant &key, const EndPointValueMap &values);
TransactionResult getFailoverRuntimeState(const QVariant &key, const EndPointIdSet &ids);
// 9 output/network/frame-remapping/frames/{frame}.
TransactionResult getRemappingFrame(const QVariant &key, const EndPointIdSet &ids);
TransactionResult setRemappingFrame(const QVariant &key, const EndPointValueMap &values);
// 10 output/network/genlock; 11 output/network/quent; 12 output/network/startracker;
// 13 output/network/hidden-markers.
TransactionResult getGenlockSettings(const QVariant &key, const EndPointIdSet &ids);
TransactionResult setGenlockSettings(const QVariant &key, const EndPointValueMap &values);
TransactionResult getQuentSettings(const QVariant &key, const EndPointIdSet &ids);
TransactionResult setQuentSettings(const QVariant &key, const EndPointValueMap &values);
TransactionResult getStarTrackerSettings(const QVariant &key, const EndPointIdSet &ids);
TransactionResult setStarTrackerSettings(const QVariant &key, const EndPointValueMap &values);
TransactionResult getHiddenMarkersSettings(const QVariant &key, const EndPointIdSet &ids);
TransactionResult setHiddenMarkersSettings(const QVariant &key, const EndPointValueMap &values);
// 14 output/spectrel/{panel-type}: the key is a fixture template's object id.
TransactionResult getPanelTypeSpectrelSettings(const QVariant &key, const EndPointIdSet &ids);
TransactionResult setPanelTypeSpectrelSettings(const QVariant &key, const EndPointValueMap &values);
// 15 override/test-pattern/frame-store/frames/{frame-user-number}.
TransactionResult getFrameStoreFrame(const QVariant &key, const EndPointIdSet &ids);
TransactionResult setFrameStoreFrame(const QVariant &key, const EndPointValueMap &values);
// 16 processing.
TransactionResult getProcessingSettings(const QVariant &key, const EndPointIdSet &ids);
TransactionResult setProcessingSettings(const QVariant &key, const EndPointValueMap &values);
// 17 devices/items/{serial}, read-only: the key is a panel's object id. 18 devices/statistics,
// read-only.
TransactionResult getDevice(const QVariant &key, const EndPointIdSet &ids);
TransactionResult getDeviceStats(const QVariant &key, const EndPointIdSet &ids);
// 19 presets/items/{number}; 20 presets/active.
TransactionResult getPreset(const QVariant &key, const EndPointIdSet &ids);
TransactionResult setPreset(const QVariant &key, const EndPointValueMap &values);
TransactionResult getActivePreset(const QVariant &key, const EndPointIdSet &ids);
TransactionResult setActivePreset(const QVariant &key, const EndPointValueMap &values);
// 21 system/temperature and 22 system/fan, read-only.
TransactionResult getTemperature(const QVariant &key, const EndPointIdSet &ids);
TransactionResult getFan(const QVariant &key, const EndPointIdSet &ids);

// ---- Own handlers of the endpoints outside every group.

TransactionResult getOverrideSettings(const QVariant &key, EndPointId id);
TransactionResult setOverrideSettings(const QVariant &key, EndPointId id, const QVariant &value);
TransactionResult getFrameStoreCapture(const QVariant &key, EndPointId id);
TransactionResult setFrameStoreCapture(const QVariant &key, EndPointId id, const QVariant &value);
TransactionResult getFrameStoreDelete(const QVariant &key, EndPointId id);
TransactionResult setFrameStoreDelete(const QVariant &key, EndPointId id, const QVariant &value);
TransactionResult getUptime(const QVariant &key, EndPointId id);
TransactionResult getCurrentDateTime(const QVariant &key, EndPointId id);
TransactionResult getProcessorName(const QVariant &key, EndPointId id);
TransactionResult getSerialNumber(const QVariant &key, EndPointId id);
TransactionResult getSoftwareVersion(const QVariant &key, EndPointId id);
TransactionResult getProcessorType(const QVariant &key, EndPointId id);
TransactionResult getProjectName(const QVariant &key, EndPointId id);
TransactionResult getRebootRequest(const QVariant &key, EndPointId id);
TransactionResult requestReboot(const QVariant &key, EndPointId id, const QVariant &value);
TransactionResult getShutdownRequest(const QVariant &key, EndPointId id);
TransactionResult requestShutdown(const QVariant &key, EndPointId id, const QVariant &value);
TransactionResult getFrameRemappingEnabled(const QVariant &key, EndPointId id);
TransactionResult setFrameRemappingEnabled(const QVariant &key, EndPointId id, const QVariant &value);
TransactionResult getNetworkBitDepth(const QVariant &key, EndPointId id);
TransactionResult setNetworkBitDepth(const QVariant &key, EndPointId id, const QVariant &value);
TransactionResult getFrameRateMultiplier(const QVariant &key, EndPointId id);
TransactionResult setFrameRateMultiplier(const QVariant &key, EndPointId id, const QVariant &value);
TransactionResult getFailoverRequest(const QVariant &key, EndPointId id);
TransactionResult setFailoverRequest(const QVariant &key, EndPointId id, const QVariant &value);

// ---- Texts of the system endpoints.

// Milliseconds as "1d 1h 1m 1s", rounded to the second; days, hours and minutes only when not 0,
// the seconds always ("0s").
QString uptimeText(qint64 ms);
// "yyyy-MM-dd hh:mm:ss", 24-hour clock.
QString dateTimeText(const QDateTime &time);

// ---- Collection functions. A list function appends the key of every item (code 3), or lists
// nothing without an open project (code 6).

// The object id of every panel of the project, ascending.
TransactionResult listDeviceKeys(QList<QVariant> &keys);
// The object id plus 1 of every group of the project, ascending.
TransactionResult listGroupKeys(QList<QVariant> &keys);
// The object id of every fixture template of the project, ascending.
TransactionResult listPanelTypeKeys(QList<QVariant> &keys);
// The port numbers of the platform's video inputs of a kind (1 DVI, 2 SDI, 6 HDMI).
TransactionResult listPortNumbers(quint32 kind, QList<QVariant> &keys);
TransactionResult listCableLoopKeys(QList<QVariant> &keys);
TransactionResult listRemappingFrameKeys(QList<QVariant> &keys);
TransactionResult listFrameStoreFrameKeys(QList<QVariant> &keys);
// The user number of every preset of the preset directory, ascending, as doubles; code 6 also
// without the directory.
TransactionResult listPresetKeys(QList<QVariant> &keys);

// Panels are addressed by their serial number and panel types by their name, lower-cased, with
// "%" written "%25" and "/" written "%2f" so that every name makes one path element (a name
// without either reads as itself). From text: the object id of the first object in ascending id
// whose encoded name equals the text ("%2F" is taken as "%2f"); an invalid key when none does, or
// when the text holds a "%" that is not one of the two codes. Two objects whose names differ only
// in case give the same text: the lower id answers and the clash is logged once. To text: the
// encoded name of the object with that id; empty when there is none.
QVariant deviceKeyFromText(const QString &text);
QString deviceKeyToText(const QVariant &key);
QVariant panelTypeKeyFromText(const QString &text);
QString panelTypeKeyToText(const QVariant &key);

// The element text of a name as above, and the name back; none for a text that no name gives.
QString encodeKeyName(const QString &name);
std::optional<QString> decodeKeyName(const QString &text);

} // namespace RemoteApi
