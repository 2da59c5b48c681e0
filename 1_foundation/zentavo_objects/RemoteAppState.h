#pragma once
// What a connected remote management application reports about itself ("misc_state" array 9,
// object 8): whether it shows input thumbnails and which inputs it wants, whether it waits for a
// file, whether it is active. The remote application writes it; the unit reads it to decide
// whether to produce thumbnails. Main thread, as the copy of an open transaction.

#include "zentavo_objects/VideoInputKey.h"

#include "archive/ObjectBase.h"

#include <map>

class RemoteAppState : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 177; }

    RemoteAppState() = default;
    RemoteAppState(const RemoteAppState &) = default;
    RemoteAppState &operator=(const RemoteAppState &) = default;

    // Streams before version 404 hold the empty base block first; a repeated input keeps the
    // flag read last.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    void setInputThumbnail(const VideoInputKey &key, bool wanted) { inputThumbnails[key] = wanted; }
    // False for an input never set.
    bool inputThumbnail(const VideoInputKey &key) const;
    bool wantsThumbnails() const { return thumbnailsVisible && active && !waitingForFile; }
    bool wantsThumbnail(const VideoInputKey &key) const { return inputThumbnail(key) && active && !waitingForFile; }

    bool thumbnailsVisible = false;
    std::map<VideoInputKey, bool> inputThumbnails;
    bool waitingForFile = false;
    bool active = false;
};
