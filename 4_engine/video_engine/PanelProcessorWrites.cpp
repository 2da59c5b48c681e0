// The panel parameter writes of the panel processor: which values the receiver cards are sent,
// how they are queued per node (last value wins) and handed over in batches.

#include "video_engine/PanelProcessor.h"

#include "video_engine/PanelProcessorObjects.h"

#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/ColourSpace.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/HiddenMarkerParameters.h"
#include "zentavo_objects/OutputColorimetryState.h"
#include "zentavo_objects/VideoProperties.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace panel_processor;

namespace {

// Rates below this leave the shutter time at 0 in updateQuent, which also keeps a rate of zero out
// of its divisions.
constexpr double MinimumShutterRateHz = 23.5;

// A non-negative count of nanoseconds as unsigned 32-bit: below 0 (or not a number) 0, above the
// range its largest value.
quint32 saturatedNs(double value)
{
    // Negated rather than written as value <= 0.0, because a NaN fails both comparisons and so
    // ends here too.
    if (!(value > 0.0))
        return 0;
    if (value >= 4294967295.0)
        return 0xFFFFFFFF;
    return quint32(value);
}

// Turns a factor into whole hundredths for a 16-bit parameter: 1.25 gives 125, a negative number
// or a NaN gives 0, 655.35 and above give 65535.
quint16 percentTimes100(double value)
{
    const double scaled = std::round(value * 100.0);
    if (!(scaled > 0.0))
        return 0;
    return scaled >= 65535.0 ? 0xFFFF : quint16(scaled);
}

// The writes of one node collected before they are queued under writeMutex.
using NodeWrites = std::vector<std::pair<PID, QByteArray>>;

} // namespace

// Keeps the value until doPendingParamWrites hands it over; a second one for the same node and PID
// replaces it. For node address 0 the value is dropped.
void PanelProcessor::queueWrite(NodeAddress node, const PID &pid, const QByteArray &value)
{
    if (node.value == 0)
        return;
    std::lock_guard<std::mutex> lock(writeMutex);
    pending[node][pid] = value;
}

// Turns what is pending into one shared list and gives it to the writer in a single call: 100 and
// then 200 queued for one PID of a node leave as one entry with 200. The writer runs while
// writeMutex is held, so it must not call a method that queues writes, or the thread would block
// on itself.
void PanelProcessor::doPendingParamWrites()
{
    std::lock_guard<std::mutex> lock(writeMutex);
    if (writer) {
        auto list = std::make_shared<ParameterWriteList>();
        for (const auto &node : pending) {
            if (node.second.empty())
                continue;
            auto &entries = (*list)[node.first];
            entries.reserve(node.second.size());
            for (const auto &write : node.second)
                entries.emplace_back(write.first, write.second);
        }
        if (!list->empty())
            writer(list);
    }
    // Cleared with or without a writer: values queued while there is none are dropped, not kept
    // for a later one.
    pending.clear();
}

// Goes past the pending map and takes no lock, so the batch reaches the writer ahead of what is
// still queued. A queued value for the same PID follows at the next doPendingParamWrites.
void PanelProcessor::sendImmediately(const SharedParameterWriteList &batch)
{
    if (writer && batch && !batch->empty())
        writer(batch);
}

// Works out each parameter the panel's flags call for, compares it with the last value in the
// record and queues it if it differs or force is set. The result is that of updateFixtureGains and
// does not tell whether writes were queued. Without a port or node address the method returns
// before the last values below are touched, so differences are still found once the panel has
// both.
bool PanelProcessor::writeFixtureParameters(quint32 fixtureId, FixtureOutput &record, bool force)
{
    const bool changed = updateFixtureGains(fixtureId, record);
    if (record.port < 0 || record.nodeAddress == 0)
        return changed;
    static const ColourParameters defaultParameters;
    static const VeridelParameters defaultVeridel;
    const ColourParameters &params =
        colourPreset ? colourPreset->parametersFor(fixtureRef(fixtureId)) : defaultParameters;
    const VeridelParameters &veridel =
        colourPreset ? colourPreset->veridelParametersFor(fixtureRef(fixtureId)) : defaultVeridel;
    NodeWrites writes;
    const auto send = [&writes](quint16 id, const QByteArray &value, quint16 instance = 0) {
        writes.emplace_back(PID(id, instance), value);
    };

    // Luminance, white point and transfer curve (panels that take them from the processor).
    if (record.flags & FixtureOutputFlag::LegacyFirmware) {
        const auto brightness = globalLiveControlOverride(OpBrightness);
        const auto temperature = globalLiveControlOverride(OpTemperature);
        const auto gamma = globalLiveControlOverride(OpGamma);
        const quint16 luminance =
            brightness ? *brightness : params.applyLimitOverride(lowestLuminance, highestLuminance);
        quint16 whiteX = params.colourSpace.whiteX;
        quint16 whiteY = params.colourSpace.whiteY;
        if (temperature) {
            const FixedDaylightXy white = colourTemperatureToFixedXy(*temperature);
            whiteX = white.x;
            whiteY = white.y;
        }
        const quint16 gammaInput = gamma ? *gamma : params.colourSpace.gamma;
        if (force || luminance != record.lastLuminance) {
            record.lastLuminance = luminance;
            send(5, bigEndian32(luminance));
        }
        // The last values are kept after a cast to signed 16-bit, so the new ones are cast alike.
        // Otherwise 40000 would be compared with its stored form -25536 and be sent on every call.
        if (force || qint16(whiteX) != record.lastWhiteX || qint16(whiteY) != record.lastWhiteY) {
            record.lastWhiteX = qint16(whiteX);
            record.lastWhiteY = qint16(whiteY);
            send(202, bigEndian16(whiteX) + bigEndian16(whiteY));
        }
        if (force || gammaInput != record.lastGamma) {
            record.lastGamma = gammaInput;
            QByteArray curve;
            for (const qint16 value : gammaCurveParameters(params.colourSpace.kind, gammaInput))
                curve += bigEndian16(quint16(value));
            send(203, curve);
        }
    }
    if (record.flags & FixtureOutputFlag::LowEndBoost) {
        const auto boost = globalLiveControlOverride(OpLowEndBoost);
        const quint16 value = boost ? *boost : params.lowEndBoost;
        if (force || value != record.lastLowEndBoost) {
            record.lastLowEndBoost = value;
            send(211, bigEndian16(value));
        }
    }
    if (record.flags & FixtureOutputFlag::ExtendedBitDepth) {
        // A forced value is remembered too, so that the next change check does not send it again.
        const quint8 value = params.extendedBitDepthEnabled ? 1 : 0;
        if (force || value != record.lastExtendedBitDepth) {
            record.lastExtendedBitDepth = value;
            send(222, singleByte(value));
        }
    }
    {
        // Worked out for panels without the Umbrel flag as well, because Calvio below depends on
        // it: switching Umbrel off turns an active Calvio value from 1 to 0.
        const auto umbrelOverride = globalLiveControlOverride(OpUmbrel);
        const bool umbrel = umbrelOverride ? *umbrelOverride != 0 : params.umbrelEnabled;
        if (record.flags & FixtureOutputFlag::Umbrel) {
            if (force || quint8(umbrel) != record.lastUmbrel) {
                record.lastUmbrel = quint8(umbrel);
                send(212, singleByte(quint8(umbrel)));
            }
        }
        if (record.flags & FixtureOutputFlag::Calvio) {
            const auto calvioOverride = globalLiveControlOverride(OpCalvio);
            const bool calvio = calvioOverride ? *calvioOverride != 0 : params.calvioEnabled;
            // Calvio runs only under Umbrel.
            const quint8 value = (umbrel && calvio) ? 1 : 0;
            if (force || value != record.lastCalvio) {
                record.lastCalvio = value;
                send(215, singleByte(value));
            }
        }
    }
    if (record.flags & FixtureOutputFlag::Veridel) {
        const quint8 enable = veridel.enabled ? 1 : 0;
        if (force || enable != record.lastVeridelEnable) {
            record.lastVeridelEnable = enable;
            send(720, singleByte(enable));
        }
        const auto sendFactor = [&](quint16 id, double value, double &last) {
            if (force || !(value == last)) {
                last = value;
                send(id, bigEndian16(percentTimes100(value)));
            }
        };
        sendFactor(721, veridel.spectralPreference, record.lastSpectralPreference);
        sendFactor(722, veridel.spectralBoost, record.lastSpectralBoost);
        // Instances 0, 1 and 2 take red, blue and green.
        const double balance[3] = {veridel.redBalance, veridel.blueBalance, veridel.greenBalance};
        const quint8 balanceOn = veridel.spectralBalanceEnabled ? 1 : 0;
        // Switching the balance changes what is sent, 0 when off, although the three factors stay
        // the same, so the switch alone has to send all three instances.
        const bool flagChanged = balanceOn != record.lastBalanceEnabled;
        if (flagChanged)
            record.lastBalanceEnabled = balanceOn;
        for (quint16 i = 0; i < 3; ++i) {
            const QByteArray value = bigEndian16(balanceOn ? percentTimes100(balance[i]) : 0);
            if (force || flagChanged || !(balance[i] == record.lastBalance[i])) {
                record.lastBalance[i] = balance[i];
                send(723, value, i);
            }
        }
    }

    if (!writes.empty()) {
        std::lock_guard<std::mutex> lock(writeMutex);
        // Merged under one lock, so doPendingParamWrites sees either none or all of the writes
        // collected by this call.
        auto &entry = pending[NodeAddress(record.nodeAddress)];
        for (auto &write : writes)
            entry[write.first] = std::move(write.second);
    }
    return changed;
}

// Derives the shutter time, its flag and the readout time, compares them and the blackout switch
// with the last ones, and queues what changed for the configured panels. Without a camera viewer
// or inserted dark time the three values are 0, 1 and 0.
void PanelProcessor::updateQuent(bool force)
{
    quint32 time = 0;
    quint8 flag = 1;
    quint32 readout = 0;
    const bool forCamera = quent.viewer == QuentViewer::Camera;
    if (forCamera) {
        switch (quent.mode) {
        case QuentMode::Speed:
            time = saturatedNs(std::floor(quent.time / 1000.0 * 1e9));
            break;
        case QuentMode::Angle: {
            // Without a custom rate the angle refers to the reference rate divided by the output
            // frames: 100 Hz and 4 frames give 25 Hz, and 180 degrees of that is 20,000,000 ns.
            const double rate =
                quent.usingCustomFrameRate ? quent.customFrameRate : referenceFrameRate / double(outputFrameCount);
            if (rate >= MinimumShutterRateHz)
                time = saturatedNs(std::floor(quent.angle / 360.0 * 1e9 / rate));
            break;
        }
        case QuentMode::FollowCamera:
            // The division needs a frame rate above zero; without a connected camera the time
            // stays 0.
            if (camera.connection == CameraState::Connected && camera.frameRate > 0.0)
                time = saturatedNs(std::floor(camera.shutterAngle / 360.0 * 1e9 / camera.frameRate));
            break;
        default:
            break;
        }
        flag = quent.prioritiseRefreshRate ? 1 : 0;
        readout = saturatedNs(std::trunc(quent.effectiveReadoutTime().count() * 1e6));
    } else if (quent.insertDarkTime) {
        if (quent.darkTimeMode == DarkTimeMode::Time) {
            if (referenceFrameRate >= MinimumShutterRateHz) {
                // A dark time longer than the frame leaves none rather than wrapping.
                const double frameNs = std::floor(1e9 / referenceFrameRate);
                const double darkNs = std::floor(1e6 * quent.darkTime.count());
                // At 50 Hz a frame lasts 20,000,000 ns; a dark time of 5 ms leaves 15,000,000 of
                // them.
                time = saturatedNs(frameNs - darkNs);
            }
        } else {
            const double rate = referenceFrameRate / double(outputFrameCount);
            // The percentage is the dark share and the rest is sent: 25 percent at 50 Hz leaves
            // 15,000,000 of 20,000,000 ns.
            if (rate >= MinimumShutterRateHz)
                time = saturatedNs(std::round((100.0 - quent.darkTimePercent) / 100.0 * std::floor(1e9 / rate)));
        }
    }

    bool timeChanged = time != lastQuentTime || flag != lastQuentFlag;
    // Stored before the panels are visited, since queueQuentWrites reads the values from these
    // members.
    lastQuentTime = time;
    lastQuentFlag = flag;
    bool readoutChanged = readout != lastQuentReadout;
    lastQuentReadout = readout;
    const quint8 blackoutInactive = quent.insertDarkTime ? 1 : 0;
    bool blackoutChanged = blackoutInactive != lastBlackoutInactive;
    lastBlackoutInactive = blackoutInactive;
    if (force)
        timeChanged = readoutChanged = blackoutChanged = true;
    if (!timeChanged && !readoutChanged && !blackoutChanged)
        return;
    for (FixtureOutput &record : outputs) {
        if (record.hasFixture() && record.isConfigured())
            queueQuentWrites(record, timeChanged, readoutChanged, blackoutChanged);
    }
}

void PanelProcessor::queueQuentWrites(FixtureOutput &record, bool time, bool readout, bool blackoutInactive)
{
    if (record.nodeAddress == 0)
        return;
    NodeWrites writes;
    if (record.flags & FixtureOutputFlag::Quent) {
        if (time)
            writes.emplace_back(PID(217, 0), bigEndian32(lastQuentTime) + singleByte(lastQuentFlag));
        if (readout)
            writes.emplace_back(PID(223, 0), bigEndian32(lastQuentReadout));
    }
    if ((record.flags & FixtureOutputFlag::BlackOutInactive) && blackoutInactive)
        writes.emplace_back(PID(226, 0), singleByte(lastBlackoutInactive));
    if (writes.empty())
        return;
    std::lock_guard<std::mutex> lock(writeMutex);
    auto &entry = pending[NodeAddress(record.nodeAddress)];
    for (auto &write : writes)
        entry[write.first] = std::move(write.second);
}

// Queues position, rotation and a byte made from the low bits of the position. Nothing is compared
// with earlier values: each call queues all four again.
void PanelProcessor::writeCanvasPosition(FixtureOutput &record)
{
    if (record.nodeAddress == 0)
        return;
    double x = record.canvasX;
    double y = record.canvasY;
    if (physicalScaling) {
        // The position is multiplied by the canvas scale and divided by the pitch: 100 at scale 2
        // and pitch 4 becomes 50. An axis whose pitch is not above zero stays unscaled, which
        // avoids the division.
        const double scale = effectiveCanvasScale();
        if (record.horizontalPitch > 0.0)
            x = x * scale / record.horizontalPitch;
        if (record.verticalPitch > 0.0)
            y = y * scale / record.verticalPitch;
    }
    const qint32 X = qint32(std::clamp(std::round(x), -2147483648.0, 2147483647.0));
    const qint32 Y = qint32(std::clamp(std::round(y), -2147483648.0, 2147483647.0));
    // The low four bits of Y form the upper half of the byte and those of X the lower: X 18 and Y
    // 5 give 0x52.
    const quint8 zebra = quint8((quint32(Y) & 0xF) << 4 | (quint32(X) & 0xF));
    // Quarter turns 0 to 3 of the rotation brought into 0 to 359 degrees.
    const int degrees = ((int(record.rotation) % 360) + 360) % 360;
    std::lock_guard<std::mutex> lock(writeMutex);
    auto &entry = pending[NodeAddress(record.nodeAddress)];
    entry[PID(1207, 0)] = singleByte(zebra);
    entry[PID(700, 0)] = bigEndian16(quint16(X));
    entry[PID(701, 0)] = bigEndian16(quint16(Y));
    // A rotation of -90 has become 270 and is sent as 3; 100 degrees is cut down to 1.
    entry[PID(702, 0)] = singleByte(quint8(degrees / 90));
}

// Fixtures whose template is not in the map get no write. The values are built before writeMutex
// is taken, which keeps the lock short.
void PanelProcessor::queueBrightnessLimitWrites(const std::map<FixTemplateKey, quint16> &luminances)
{
    if (luminances.empty())
        return;
    std::vector<std::pair<NodeAddress, QByteArray>> writes;
    for (quint32 id = 0; id < outputs.size(); ++id) {
        const FixtureOutput &record = outputs[id];
        if (!record.hasFixture() || record.nodeAddress == 0)
            continue;
        const auto found = luminances.find(unpackedKey(record.templateKey));
        if (found != luminances.end())
            writes.emplace_back(NodeAddress(record.nodeAddress), brightnessLimitValue(id, found->second));
    }
    std::lock_guard<std::mutex> lock(writeMutex);
    for (auto &write : writes)
        pending[write.first][PID(1213, 0)] = std::move(write.second);
}

// The state lists luminances by template object, while the fixtures know their template by key, so
// each entry is translated through the committed template; entries without one are left out.
void PanelProcessor::refreshBrightnessLimits()
{
    const auto state = committedObject<OutputColorimetryState>(outputColorimetryStateRef);
    if (!state)
        return;
    std::map<FixTemplateKey, quint16> luminances;
    for (const auto &entry : state->luminances()) {
        const auto fixtureTemplate = committedObject<FixtureTemplate>(FIXTURE_TEMPLATE_ARRAY_ID, entry.first);
        if (fixtureTemplate)
            luminances[fixtureTemplate->key] = entry.second;
    }
    queueBrightnessLimitWrites(luminances);
}

// Builds the whole parameter list and leaves it to queueChangedParameters to pick what differs
// from the fixture's cached list. An empty cache, as on first use, makes every entry a difference.
void PanelProcessor::updateHiddenMarkers(quint32 fixtureId, FixtureOutput &record, const VideoProperties &properties)
{
    if (!record.hasFixture() || !record.isConfigured() || !(record.flags & FixtureOutputFlag::HiddenMarkers))
        return;
    const ParameterList list = buildHiddenMarkerParameters(record, hiddenMarkerParametersFor(record, properties));
    ParameterList cache;
    {
        // Only the copy is made under the lock: queueChangedParameters takes writeMutex itself and
        // would block if it were still held here.
        std::lock_guard<std::mutex> lock(writeMutex);
        cache = parameterCache[fixtureId];
    }
    queueChangedParameters(record, cache, list);
    std::lock_guard<std::mutex> lock(writeMutex);
    parameterCache[fixtureId] = std::move(cache);
}

void PanelProcessor::updateAllHiddenMarkers(const VideoProperties &properties)
{
    for (quint32 id = 0; id < outputs.size(); ++id)
        updateHiddenMarkers(id, outputs[id], properties);
}

void PanelProcessor::refreshHiddenMarkers()
{
    if (const auto properties = committedObject<VideoProperties>(videoPropertiesRef))
        updateAllHiddenMarkers(*properties);
}

// Collects the entries that are new or have another value and brings the cache up to date. With
// 1=a, 3=b cached and 1=a, 2=c, 3=d wanted, 2=c and 3=d are collected and the cache becomes 1=a,
// 2=c, 3=d. Lists out of PID order would lead to missed matches.
void PanelProcessor::queueChangedParameters(FixtureOutput &record, ParameterList &cache, const ParameterList &list)
{
    // Both lists are in PID order: walk them together.
    NodeWrites writes;
    ParameterList merged;
    merged.reserve(std::max(cache.size(), list.size()));
    auto cached = cache.begin();
    for (const auto &entry : list) {
        // Parameters missing from the new list stay in the cache, so one that returns with its old
        // value is not sent again.
        while (cached != cache.end() && cached->first < entry.first)
            merged.push_back(*cached++);
        if (cached != cache.end() && cached->first == entry.first) {
            if (cached->second != entry.second)
                writes.push_back(entry);
            merged.push_back(entry);
            ++cached;
        } else {
            writes.push_back(entry);
            merged.push_back(entry);
        }
    }
    // The rest of the cache is taken over before the assignment below, which makes the iterator
    // invalid.
    merged.insert(merged.end(), cached, cache.end());
    cache = std::move(merged);
    if (writes.empty() || record.nodeAddress == 0)
        return;
    std::lock_guard<std::mutex> lock(writeMutex);
    auto &entry = pending[NodeAddress(record.nodeAddress)];
    for (auto &write : writes)
        entry[write.first] = std::move(write.second);
}
