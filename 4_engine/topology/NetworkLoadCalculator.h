#pragma once
// How much picture data the panel network has to carry: per output the bits per second that the
// fixtures configured on it need, and one total for the processor (bits per second, or processing
// pixels on Varro and Orlen), against the fixed capacities of the output's port kind and of the
// processor model at the output bit depth.
//
// A fixture's load is 3 × bit depth × its template's pixels (scaled to canvas pixels on an
// interpolated canvas) × LoadPenalty × frame rate, doubled when a rotation penalty applies and
// doubled again with ultra low latency. Changes of single fixtures, groups, presets, live control
// and output assignments are booked at once; changes that alter every load (canvas, bit depth,
// frame rate, removals) mark the state dirty, and onArchiveEdit recalculates once for the edit.
// loadsChanged names the outputs whose figures may have changed (with their loop partners while
// redundant loops are enabled).
//
// The application engine creates one without a parent; the application object feeds it. Main
// thread only. Without a platform, a frame rate or a bit depth nothing is booked.

#include "topology/ConfiguredFixturesChangeSet.h"

#include "zentavo_objects/Fixture.h"

#include "archive/ArrayChange.h"
#include "archive/ArrayChangeSignal.h"
#include "archive/ObjectChangeSignal.h"
#include "archive/ObjectHandle.h"
#include "os/util/Bitvector.h"
#include "os/util/BitvectorMetaType.h"

#include <QMetaType>
#include <QObject>
#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CanvasProperties;
class PlatformDefinition;
class ProjectProperties;
class VideoProperties;
class VideoTimingState;

class NetworkLoadCalculator : public QObject
{
    Q_OBJECT

public:
    struct TemplateLoad
    {
        double loadFactor = 0.0; // canvas pixels × LoadPenalty
        quint32 processingPixels = 0; // max(h, 64) × max(v, 64)
    };

    struct FixtureLoadEntry
    {
        quint32 templateId = 0;
        quint32 output = 0;
        bool rotationPenalty = false;
        double fixtureRotation = 0.0;
        double groupRotation = 0.0;
        bool liveRotation = false;

        // Live rotation always; otherwise with the template's penalty unless the summed angle is
        // a multiple of 90 degrees. A non-finite angle counts as 0.
        bool rotationPenaltyApplies() const;
    };

    explicit NetworkLoadCalculator(QObject *parent = nullptr);
    ~NetworkLoadCalculator() override;

    void setPlatformDefinition(std::shared_ptr<const PlatformDefinition> platformDefinition);
    // The project closed: the project's state goes, the platform stays. Nothing is signalled.
    void reset();

    // The project's change handlers, each after the database committed the change.
    void reload();
    void onFixtureTemplateArrayChange(const Archive::ArrayChangeSignal &change);
    void onCanvasPropertiesChange(const Archive::ObjectChangeSignal &change);
    void onVideoPropertiesChange(const Archive::ObjectChangeSignal &change);
    void onVideoTimingStateChange(const Archive::ObjectChangeSignal &change);
    void onProjectPropertiesChange(const Archive::ObjectChangeSignal &change);
    void onFixtureArrayChange(const Archive::ArrayChange<Fixture> &changes);
    void onCurrentPresetChange(const Archive::ObjectChangeSignal &change);
    void onLiveControlChange();
    void onConfiguredFixturesChange(const ConfiguredFixturesChangeSet &changes);
    void onArchiveEdit();

    // Queries.
    double outputLoadFraction(quint32 output) const;
    bool isOutputOverloaded(quint32 output) const;
    bool isAnyOutputOverloaded() const;
    bool isTrunkOverloaded(quint32 trunk) const;
    double totalLoadFraction() const;
    bool isTotalOverloaded() const;
    quint64 outputCapacity(quint32 output) const;
    double totalCapacity() const;
    quint32 effectiveOutput(quint32 output) const;
    bool isOutputUsable(quint32 output) const;

    // The booked figures, for the property models and tests.
    double outputLoad(quint32 output) const { return output < m_outputLoads.size() ? m_outputLoads[output] : 0.0; }
    double totalLoad() const { return m_totalLoad; }
    quint32 outputCount() const { return m_outputCount; }
    bool isDirty() const { return m_dirty; }
    const std::map<quint32, FixtureLoadEntry> &fixtureEntries() const { return m_fixtureEntries; }

signals:
    void loadsChanged(Bitvector outputIndexes);

private:
    void resetState();
    const TemplateLoad *templateEntry(quint32 templateId);
    double fixtureLoad(bool penalty, double loadFactor) const;
    quint32 processingRate(quint32 templateId);
    bool isProcessingPixelModel() const;
    bool isBookable() const { return m_frameRate != -1.0 && m_bitDepth != 0; }
    void addFixture(quint32 fixtureId, quint32 output, bool immediate);
    void removeFixture(quint32 fixtureId, quint32 output);
    void applyRotationPenaltyChange(bool before, bool after, const FixtureLoadEntry &entry);
    void setGroupOf(FixtureLoadEntry &entry, quint32 groupId) const;
    // Updates the entries of the group's fixtures and moves the load of those whose rotation
    // penalty flips, setting their outputs in changed.
    void updateGroupEntries(quint32 groupId, Bitvector &changed, const std::function<void(FixtureLoadEntry &)> &update);
    void recalculate();
    void emitLoadsChanged(const Bitvector &changed);
    void applyCanvasProperties(const CanvasProperties &canvas);
    void applyVideoProperties(const VideoProperties &video);
    void applyVideoTimingState(const VideoTimingState &timing);
    void applyProjectProperties(const ProjectProperties &project);

    std::shared_ptr<const PlatformDefinition> m_platformDefinition;
    std::map<quint32, TemplateLoad> m_templateLoads;
    std::map<quint32, FixtureLoadEntry> m_fixtureEntries;
    Bitvector m_rotationControlledGroups;
    quint32 m_outputCount = 0;
    std::vector<double> m_outputLoads;
    double m_totalLoad = 0.0;
    bool m_suspended = false;
    quint32 m_bitDepth = 0;
    double m_frameRate = -1.0;
    bool m_ultraLowLatency = false;
    double m_pixelPitch = 0.0;
    bool m_interpolated = false;
    Archive::ConstObjectPtr m_currentPreset;
    quint32 m_redundantNetworkLoops = 0;
    bool m_dirty = false;
};
