#pragma once
// The two resets of the output settings in VideoProperties to the values of new ones.
//
// ResetCameraPropertiesCommand resets what the camera panel shows: the genlock block, the
// frame-rate multiplication and the camera section (frame remapping, shutter synchronisation
// with the camera-control address and the unit's default camera password, the hidden markers),
// keeping the per-group hidden-marker overrides.
//
// ResetNetworkPropertiesCommand resets every other setting (chromaticities, bit depth, frame
// delay, genlock, multiplication, rotation, low latency) and the project's redundant network
// loops, keeping the camera section. Platforms with feature bit 40 keep the phase offset and the
// multiplication; a canvas on which the platform requires low latency keeps that flag set.
// Resetting loops that are set asks the caller's check first (loops, 0, the undo text); a false
// answer, or no check, refuses silently.
//
// Each is refused silently when nothing would change; redo and undo are one exchange. Main thread
// only.

#include "commands/ArchiveCommand.h"

#include "zentavo_objects/FrameRate.h"
#include "zentavo_objects/PhaseOffsetType.h"
#include "zentavo_objects/VideoInputKey.h"
#include "zentavo_objects/VideoProperties.h"

#include <QString>

#include <functional>

class ResetCameraPropertiesCommand : public ArchiveCommand
{
public:
    ResetCameraPropertiesCommand();
    bool prepare() override;

protected:
    void redoApply() override { exchange(); }
    void undoApply() override { exchange(); }

private:
    void exchange();

    VideoInputKey m_genlockSource{VideoInputKey::Internal, 0};
    FrameRate m_genlockFrameRate;
    PhaseOffsetType m_phaseOffsetType = PhaseOffsetType::None;
    double m_phaseOffsetFraction = 0.0;
    quint8 m_frameRateMultiplicationFactor = 1;
    VideoCameraProperties m_camera;
};

class ResetNetworkPropertiesCommand : public ArchiveCommand
{
public:
    using Check = std::function<bool(unsigned int, unsigned int, const QString &)>;

    explicit ResetNetworkPropertiesCommand(Check check);
    bool prepare() override;

protected:
    void redoApply() override { exchange(); }
    void undoApply() override { exchange(); }

private:
    void exchange();

    Check m_check;
    VideoProperties m_settings;
    quint32 m_redundantNetworkLoops = 0;
};
