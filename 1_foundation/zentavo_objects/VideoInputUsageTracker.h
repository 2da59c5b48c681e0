#pragma once
// Which state object describes each video input (usage_tracker array 11, object 0): a two-way
// map between VideoInputState object ids (in the video input array, 8) and VideoInputKey values,
// unique on both sides. Pairs are only ever added.
//
// Stream form (every version): uint32 pair count, then per pair by ascending id the uint32 id
// and the key form (uint32 kind, uint8 index); no block around them. Reading inserts each pair as
// addInput does.
//
// A plain value owned by the project database, used under its rules.

#include "zentavo_objects/VideoInputKey.h"

#include "archive/ObjectBase.h"

#include <QtGlobal>

#include <map>
#include <memory>

class InStream;
class OutStream;
class VideoInputState;

class VideoInputUsageTracker : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 218; }

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    void addInput(const VideoInputState &state);
    // Nothing changes when the id or the key is present already.
    void addInput(quint32 stateId, const VideoInputKey &key);
    // The state's object id, or -1 when the key is absent.
    qint32 inputSlot(const VideoInputKey &key) const;

    const std::map<quint32, VideoInputKey> &inputsById() const { return m_byId; }
    const std::map<VideoInputKey, quint32> &inputsByKey() const { return m_byKey; }

private:
    std::map<quint32, VideoInputKey> m_byId;
    std::map<VideoInputKey, quint32> m_byKey;
};
