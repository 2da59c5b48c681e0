/*
 * Answers a request for a set of endpoint ids with one record per id. Each getter first obtains
 * its source (a committed panel, the controller's device counts or the processor status record)
 * and then hands fetchSettings a lambda that turns one id into its record. Failures of the whole
 * request, such as no open project or no such panel, return before that step, while a missing
 * sensor reading is answered per id. Counts and status are reached through the running remote
 * operation, so they are there only while one runs.
 */
#include "remote_api/endpoints/EndPointHandlers.h"

// The read-only views of the discovered panels (devices/items/{serial},
// devices/statistics) and of the unit's own sensors (system/temperature,
// system/fan). The sensors are the unit's, not the project's: their getters
// answer without a project.

#include "remote_api/RemoteIoController.h"
#include "remote_api/endpoints/HandlerServices.h"

#include "fixture_library/FixtureLibrary.h"
#include "processor_status/ProcessorStatus.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QtGlobal>

#include <optional>
#include <utility>

namespace RemoteApi {
namespace {

constexpr EndPointId DeviceFirmwareId = 81;
constexpr EndPointId DeviceTypeId = 82;
constexpr EndPointId AssociatedCountId = 2;
constexpr EndPointId ErrorCountId = 111;
constexpr EndPointId OnlineCountId = 230;

// {endpoint, sensor index of the processor status record}; sensor 3 has no
// endpoint.
constexpr std::pair<EndPointId, int> TemperatureSensors[] = {
    {368, 0}, {369, 1},  {370, 2},  {371, 4},  {372, 5},  {373, 6},  {374, 7},  {375, 8},
    {376, 9}, {377, 10}, {378, 11}, {379, 12}, {380, 13}, {381, 14}, {382, 15},
};

// Ties an endpoint to one value of one fan. Each fan takes two consecutive ids, speed first and
// running flag second, so 386 reads the running flag of fan 1.
struct DeviceFan
{
    EndPointId id;
    int fan;
    bool speed; // else the running flag
};
constexpr DeviceFan Fans[] = {
    {383, 0, true}, {384, 0, false}, {385, 1, true}, {386, 1, false}, {387, 2, true}, {388, 2, false},
};

// Null when no operation is running or the controller has no processorStatus service. The sensor
// getters treat null as "no reading", not as a failed request.
const ProcessorStatus *deviceStatusRecord()
{
    const RemoteIoController::RunningOperation *operation = RemoteIoController::running();
    if (!operation)
        return nullptr;
    const RemoteIoController::Services &services = operation->controller.services();
    return services.processorStatus ? services.processorStatus() : nullptr;
}

// "2.3.1 4.0.2 r17": firmware and configuration versions in the short form and
// the configuration revision; "unknown" while the panel has not reported them.
QString firmwareText(const PanelVersionInfo &versions)
{
    if (!versions.isValid())
        return QStringLiteral("unknown");
    return versions.firmware.toString(false) + QLatin1Char(' ') + versions.configuration.toString(false) +
        QStringLiteral(" r") + QString::number(versions.configurationRevision);
}

} // namespace

TransactionResult getDevice(const QVariant &key, const EndPointIdSet &ids)
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    bool isNumber = false;
    // An invalid key leaves isNumber false and text such as "abc" makes toUInt set it to false, so
    // neither is looked up as object 0.
    const quint32 objectId = key.isValid() ? key.toUInt(&isNumber) : 0;
    const std::shared_ptr<const Panel> panel = isNumber
        ? committedAs<Panel>(Archive::ObjectRef(Archive::CURRENT_DATABASE, PANEL_ARRAY_ID, objectId))
        : nullptr;
    // Covers both a key that is no number and a number without a committed panel.
    if (!panel)
        return TransactionResult(Code::ObjectNotFound, QStringLiteral("Device not found"));
    return fetchSettings(ids, [&panel](ZentavoEndPointId id) {
        switch (EndPointId(id)) {
        case DeviceFirmwareId:
            return valueResult(firmwareText(panel->versionInfo()));
        case DeviceTypeId: {
            const FixtureLibrary *library = FixtureLibrary::instance();
            // Without a fixture library only this record fails; the firmware id of the same
            // request still gets its text.
            return library ? valueResult(library->fixtureName(panel->key)) : statusResult(Code::OperationFailed);
        }
        default:
            return EndPointResult();
        }
    });
}

TransactionResult getDeviceStats(const QVariant & /*key*/, const EndPointIdSet &ids)
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    const RemoteIoController::RunningOperation *operation = RemoteIoController::running();
    const std::optional<RemoteIoController::DeviceCounts> counts =
        operation ? operation->controller.deviceCounts() : std::nullopt;
    // Having no running operation and having no counts from the controller end alike, failing the
    // request as a whole.
    if (!counts)
        return TransactionResult(Code::OperationFailed);
    return fetchSettings(ids, [&counts](ZentavoEndPointId id) {
        switch (EndPointId(id)) {
        case AssociatedCountId:
            return valueResult(counts->associated);
        case ErrorCountId:
            return valueResult(counts->error);
        case OnlineCountId:
            return valueResult(counts->online);
        default:
            return EndPointResult();
        }
    });
}

TransactionResult getTemperature(const QVariant & /*key*/, const EndPointIdSet &ids)
{
    // Fetched once, so that every id of the request reads the same record.
    const ProcessorStatus *status = deviceStatusRecord();
    return fetchSettings(ids, [status](ZentavoEndPointId id) {
        for (const auto &[endPoint, sensor] : TemperatureSensors) {
            if (endPoint != EndPointId(id))
                continue;
            const std::optional<float> degrees = status ? status->temperature(sensor) : std::nullopt;
            if (degrees)
                return valueResult(double(*degrees));
            // A listed sensor without a reading leaves the loop and gets the same answer as an id
            // that is not in the table.
            break;
        }
        return notSupportedOnPlatform(QStringLiteral("Temperature Sensor"));
    });
}

TransactionResult getFan(const QVariant & /*key*/, const EndPointIdSet &ids)
{
    const ProcessorStatus *status = deviceStatusRecord();
    return fetchSettings(ids, [status](ZentavoEndPointId id) {
        for (const DeviceFan &fan : Fans) {
            if (fan.id != EndPointId(id))
                continue;
            // A fan the hardware lacks reads as null.
            if (fan.speed) {
                // A speed of 0 is still a reading and is answered as 0; only an empty optional
                // becomes null.
                const std::optional<uint16_t> speed = status ? status->fanSpeed(fan.fan) : std::nullopt;
                return speed ? valueResult(uint(*speed)) : valueResult(QVariant());
            }
            const std::optional<uint8_t> running = status ? status->fanOk(fan.fan) : std::nullopt;
            // The status holds a byte, and any value but 0 counts as running.
            return running ? valueResult(*running != 0) : valueResult(QVariant());
        }
        return notSupportedOnPlatform(QStringLiteral("Fan"));
    });
}

} // namespace RemoteApi
