#include "remote_api/endpoints/EndPointHandlers.h"

#include "remote_api/endpoints/EnumConversions.h"
#include "remote_api/endpoints/HandlerServices.h"
#include "remote_api/registry/Enumerations.h"

#include "commands/QuentCommands.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/QuentSettings.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <cmath>
#include <memory>
#include <optional>

// Camera shutter synchronisation (output/network/quent): the QuentSettings record of the video
// properties, one undoable command per changed setting. Both handlers read one copy of the
// record taken before the request, so the checks of a later endpoint do not see what an earlier
// one of the same request changed.

namespace RemoteApi {
namespace {

namespace QuentId {
constexpr EndPointId ShutterAngle = 297;
constexpr EndPointId CustomFrameRate = 298;
constexpr EndPointId InsertDarkTime = 299;
constexpr EndPointId DarkTime = 300;
constexpr EndPointId DarkTimePercentage = 301;
constexpr EndPointId DarkTimeMode = 302;
constexpr EndPointId Mode = 303;
constexpr EndPointId PrioritiseRefreshRate = 304;
constexpr EndPointId SensorReadoutTime = 305;
constexpr EndPointId SensorType = 306;
constexpr EndPointId ShutterSpeed = 307;
constexpr EndPointId Time = 308;
constexpr EndPointId UseCustomFrameRate = 309;
constexpr EndPointId Viewer = 310;
} // namespace QuentId

const QString &customFrameRateNotEnabled()
{
    static const QString text = QStringLiteral("Custom frame rate not enabled");
    return text;
}

const QString &angleModeNotEnabled()
{
    static const QString text = QStringLiteral("Angle mode not enabled");
    return text;
}

std::optional<double> quentDoubleOf(const QVariant &value)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Code 3 when the value equals the stored one, else the command's answer.
template<class Command, class Value> EndPointResult quentChange(bool same, const Value &value)
{
    if (same)
        return statusResult(Code::Ok);
    return commandResult(std::make_unique<Command>(value));
}

template<class Command> EndPointResult quentNumberChange(const QVariant &value, double stored)
{
    const std::optional<double> v = quentDoubleOf(value);
    if (!v)
        return statusResult(Code::BadParameterType);
    return quentChange<Command>(nearlyEqual(*v, stored), *v);
}

// The stored value of an enumeration looked up by its interface name; none for an unknown name.
template<class ApiEnum, class Stored>
std::optional<Stored> quentEnumOf(const QVariant &value, std::optional<Stored> (*fromApi)(quint8))
{
    const int number = EnumNames<ApiEnum>::fromString(value.toString());
    return number < 0 ? std::nullopt : fromApi(quint8(number));
}

EndPointResult getQuentEndPoint(const QuentSettings &quent, ZentavoEndPointId id, bool askedAlone)
{
    switch (EndPointId(id)) {
    case QuentId::ShutterAngle:
        return valueResult(quent.angle);
    case QuentId::CustomFrameRate:
        if (quent.usingCustomFrameRate)
            return valueResult(quent.customFrameRate);
        if (askedAlone)
            return statusResult(Code::BadOperation, customFrameRateNotEnabled());
        return statusResult(Code::Ok);
    case QuentId::InsertDarkTime:
        return valueResult(quent.insertDarkTime);
    case QuentId::DarkTime:
        return valueResult(quent.darkTime.count());
    case QuentId::DarkTimePercentage:
        return valueResult(quent.darkTimePercent);
    case QuentId::DarkTimeMode:
        return valueResult(EnumNames<QuentDarkTimeMode>::toString(toApiQuentDarkTimeMode(quent.darkTimeMode)));
    case QuentId::Mode:
        return valueResult(EnumNames<QuentType>::toString(toApiQuentType(quent.mode)));
    case QuentId::PrioritiseRefreshRate:
        return valueResult(quent.prioritiseRefreshRate);
    case QuentId::SensorReadoutTime:
        return valueResult(quent.sensorReadoutTime.count());
    case QuentId::SensorType:
        return valueResult(EnumNames<QuentSensorType>::toString(toApiQuentSensorType(quent.sensorType)));
    case QuentId::ShutterSpeed:
        // No speed before a shutter time was ever set.
        if (!(quent.time > 0.0))
            return statusResult(Code::Ok);
        return valueResult(1000.0 / quent.time);
    case QuentId::Time:
        return valueResult(quent.time);
    case QuentId::UseCustomFrameRate:
        return valueResult(quent.usingCustomFrameRate);
    case QuentId::Viewer:
        return valueResult(EnumNames<QuentViewerMode>::toString(toApiQuentViewerMode(quent.viewer)));
    default:
        return EndPointResult();
    }
}

// Speed and time: one is worked out from the other, so a request may set only one of them.
EndPointResult setQuentShutterTime(const QuentSettings &quent, EndPointId id, const QVariant &value, bool bothGiven)
{
    if (bothGiven) {
        return statusResult(
            Code::BadOperation,
            QStringLiteral("Cannot set Quent speed and time simultaneously, one is calulated from the other"));
    }
    if (quent.mode != QuentMode::Speed)
        return statusResult(Code::BadOperation, QStringLiteral("Speed mode not enabled"));
    const std::optional<double> v = quentDoubleOf(value);
    if (!v)
        return statusResult(Code::BadParameterType);
    const bool speed = id == QuentId::ShutterSpeed;
    if (nearlyEqual(*v, speed ? 1000.0 / quent.time : quent.time))
        return statusResult(Code::Ok);
    return commandResult(std::make_unique<QuentCommands::SetTime>(speed ? 1000.0 / *v : *v));
}

EndPointResult setQuentEndPoint(const QuentSettings &quent, ZentavoEndPointId rawId, const QVariant &value,
                                bool speedAndTime)
{
    const EndPointId id = EndPointId(rawId);
    const bool angleMode = quent.mode == QuentMode::Angle;
    switch (id) {
    case QuentId::ShutterAngle:
        if (!angleMode)
            return statusResult(Code::BadOperation, angleModeNotEnabled());
        return quentNumberChange<QuentCommands::SetAngle>(value, quent.angle);
    case QuentId::CustomFrameRate:
        if (!angleMode)
            return statusResult(Code::BadOperation, angleModeNotEnabled());
        if (!quent.usingCustomFrameRate)
            return statusResult(Code::BadOperation, customFrameRateNotEnabled());
        return quentNumberChange<QuentCommands::SetCustomFrameRate>(value, quent.customFrameRate);
    case QuentId::InsertDarkTime:
        return quentChange<QuentCommands::SetInsertDarkTime>(value.toBool() == quent.insertDarkTime, value.toBool());
    case QuentId::DarkTime: {
        const std::optional<double> v = quentDoubleOf(value);
        if (!v)
            return statusResult(Code::BadParameterType);
        if (quent.darkTimeMode != DarkTimeMode::Time) {
            return statusResult(Code::BadOperation,
                                QStringLiteral("Cannot change time value. Dark Time Mode must be set to 'Time'."));
        }
        return quentChange<QuentCommands::SetDarkFrameTimeMs>(nearlyEqual(*v, quent.darkTime.count()),
                                                              QuentSettings::MsAsDouble(*v));
    }
    case QuentId::DarkTimePercentage: {
        const std::optional<double> v = quentDoubleOf(value);
        if (!v)
            return statusResult(Code::BadParameterType);
        if (quent.darkTimeMode != DarkTimeMode::Percentage) {
            return statusResult(
                Code::BadOperation,
                QStringLiteral("Cannot change percentage value. Dark Time Mode must be set to 'Percentage'."));
        }
        return quentChange<QuentCommands::SetDarkFrameTimePercent>(nearlyEqual(*v, quent.darkTimePercent), *v);
    }
    case QuentId::DarkTimeMode: {
        const std::optional<::DarkTimeMode> mode =
            quentEnumOf<QuentDarkTimeMode, ::DarkTimeMode>(value, &fromApiQuentDarkTimeMode);
        if (!mode)
            return statusResult(Code::BadParameterValue, QStringLiteral("Unrecognised Quent dark time mode"));
        if (*mode == quent.darkTimeMode)
            return statusResult(Code::Ok);
        return commandResult(std::make_unique<QuentCommands::SetDarkFrameTimeMode>(*mode, std::nullopt));
    }
    case QuentId::Mode: {
        const std::optional<QuentMode> mode = quentEnumOf<QuentType, QuentMode>(value, &fromApiQuentType);
        if (!mode)
            return statusResult(Code::BadParameterValue, QStringLiteral("Unrecognised Quent type"));
        return quentChange<QuentCommands::SetMode>(*mode == quent.mode, *mode);
    }
    case QuentId::PrioritiseRefreshRate:
        return quentChange<QuentCommands::SetPrioritiseRefreshRate>(value.toBool() == quent.prioritiseRefreshRate,
                                                                    value.toBool());
    case QuentId::SensorReadoutTime: {
        const std::optional<double> v = quentDoubleOf(value);
        if (!v)
            return statusResult(Code::BadParameterType);
        return quentChange<QuentCommands::SetSensorReadoutTime>(nearlyEqual(*v, quent.sensorReadoutTime.count()),
                                                                QuentSettings::MsAsDouble(*v));
    }
    case QuentId::SensorType: {
        const std::optional<CameraSensorType> type =
            quentEnumOf<QuentSensorType, CameraSensorType>(value, &fromApiQuentSensorType);
        if (!type)
            return statusResult(Code::BadParameterValue, QStringLiteral("Unrecognised Quent sensor type"));
        return quentChange<QuentCommands::SetSensorType>(*type == quent.sensorType, *type);
    }
    case QuentId::ShutterSpeed:
    case QuentId::Time:
        return setQuentShutterTime(quent, id, value, speedAndTime);
    case QuentId::UseCustomFrameRate:
        if (!angleMode)
            return statusResult(Code::BadOperation, angleModeNotEnabled());
        return quentChange<QuentCommands::SetUsingCustomFrameRate>(value.toBool() == quent.usingCustomFrameRate,
                                                                   value.toBool());
    case QuentId::Viewer: {
        const std::optional<QuentViewer> viewer =
            quentEnumOf<QuentViewerMode, QuentViewer>(value, &fromApiQuentViewerMode);
        if (!viewer)
            return statusResult(Code::BadParameterValue, QStringLiteral("Unrecognised Quent viewer mode"));
        return quentChange<QuentCommands::SetViewer>(*viewer == quent.viewer, *viewer);
    }
    default:
        return EndPointResult();
    }
}

// The record as the request found it; none without a project or its video properties. Code 1
// where the running model has no Quent.
std::optional<QuentSettings> quentSettingsOrRefusal(TransactionResult &refusal)
{
    if (!isProjectLoaded()) {
        refusal = TransactionResult(Code::NoProjectLoaded);
        return std::nullopt;
    }
    if (!hasPlatformFeature(PlatformFeature::QuentSupport)) {
        refusal = transactionNotSupportedOnPlatform(QStringLiteral("Quent"));
        return std::nullopt;
    }
    const std::shared_ptr<const VideoProperties> video = committedAs<VideoProperties>(videoPropertiesRef);
    if (!video) {
        refusal = TransactionResult(Code::NoProjectLoaded);
        return std::nullopt;
    }
    return video->quentSettings;
}

} // namespace

TransactionResult getQuentSettings(const QVariant & /*key*/, const EndPointIdSet &ids)
{
    TransactionResult refusal;
    const std::optional<QuentSettings> quent = quentSettingsOrRefusal(refusal);
    if (!quent)
        return refusal;
    const bool alone = ids.size() == 1;
    return fetchSettings(ids, [&](ZentavoEndPointId id) { return getQuentEndPoint(*quent, id, alone); });
}

TransactionResult setQuentSettings(const QVariant & /*key*/, const EndPointValueMap &values)
{
    TransactionResult refusal;
    const std::optional<QuentSettings> quent = quentSettingsOrRefusal(refusal);
    if (!quent)
        return refusal;
    const bool speedAndTime = values.count(QuentId::ShutterSpeed) && values.count(QuentId::Time);
    return applySettings(values, [&](ZentavoEndPointId id, const QVariant &value) {
        return setQuentEndPoint(*quent, id, value, speedAndTime);
    });
}

} // namespace RemoteApi
