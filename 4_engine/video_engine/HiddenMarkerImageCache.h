#pragma once
// The custom hidden-marker images of the project, decoded once per change of their bytes and sent
// to the panels: the global image and one per group override of VideoProperties. For every
// configured fixture on a panel with firmware 3.5 or later the cache cuts the part of the image
// that falls on the fixture (after cropping, rotating and scaling the image to the edit preset's
// active area), reduces it to 4 bits per pixel (alpha, red, green, blue: the top bit of each) and
// hands it to the panel controller. Each change sends only to the fixtures whose picture can have
// changed; every configured fixture only when the active area moves or the global image changes.
//
// An image that cannot be decoded, or whose encoded size is above MaximumImagePixels, counts as
// no image: its fixtures receive one zero byte. Without a panel controller or an edit preset
// nothing is sent. Fixture geometry comes from GeometryCache::instance().
//
// Main thread only (the application object's change handlers); no lock.

#include "video_engine/MarkerImageSender.h"

#include "zentavo_objects/ConfiguredFixtures.h"

#include "vortan_core/ScaleMode.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class EditPreset;
class Fixture;
class VideoProperties;
struct HiddenMarkerParameters;

struct MarkerImageEntry
{
    QImage image; // Format_ARGB32; null without a usable image
    Vortan::ScaleMode scaleMode = Vortan::ScaleMode::None;
};

// The change of ConfiguredFixtures: the fixtures that gained a configured panel, and per changed
// fixture its previous and current record.
struct ConfiguredFixturesChange
{
    std::vector<quint32> added;
    std::map<quint32, std::pair<ConfiguredFixtures::Entry, ConfiguredFixtures::Entry>> changed;
};

// One changed fixture of the fixture array, as committed before and after.
struct FixtureChange
{
    std::shared_ptr<const Fixture> previous;
    std::shared_ptr<const Fixture> current;
};

class HiddenMarkerImageCache
{
public:
    // 4096 × 4096, the largest canvas: larger images are refused before they are decoded.
    static constexpr qint64 MaximumImagePixels = qint64(4096) * 4096;
    static constexpr int MaximumImageSide = 16384;
    // Panels with older receiver firmware cannot show custom markers.
    static constexpr int MinimumFirmwareMajor = 3;
    static constexpr int MinimumFirmwareMinor = 5;

    // Held weakly; the back end sets it when it has created the panel controller.
    void setPanelController(std::weak_ptr<MarkerImageSender> controller) { m_panelController = std::move(controller); }

    // After a project was opened: the entries from its VideoProperties; sends nothing.
    void rebuild();
    void onVideoPropertiesChanged(const VideoProperties *previous, const VideoProperties &current);
    void onEditPresetChanged(const EditPreset *previous, const EditPreset *current);
    void onConfiguredFixturesChanged(const ConfiguredFixturesChange &change);
    void onFixturesChanged(const std::vector<FixtureChange> &changes);

    // The group's entry, else the global one (also for group -1).
    const MarkerImageEntry &imageFor(quint32 groupId) const;
    const std::map<quint32, MarkerImageEntry> &groupEntries() const { return m_groupEntries; }

    // A null image for empty data or name, an undecodable image or one above the size bound (with
    // one log line); the format is the file name's suffix.
    static QImage decodeMarkerImage(const QByteArray &data, const QString &fileName);
    // True when the mode or any further marker setting differs (not the image, name or scaling).
    static bool markerSettingsDiffer(const HiddenMarkerParameters &a, const HiddenMarkerParameters &b);
    // Crops (1:1 and Fill, to the top-left active-area-sized part), turns by the rotation and
    // scales to the active area (not for 1:1).
    static QImage prepareImage(const QImage &image, Vortan::ScaleMode scaleMode, double rotation,
                               const QSize &activeArea);
    // width × height / 2 bytes of two 4-bit codes each, rows and columns from the first ones; parts
    // outside the image give 0. A pending byte is dropped at each row's end (an odd width loses
    // the last pixel of each row; the cards read this format). Empty when the size does not come
    // out exactly.
    static QByteArray packNibbles(const QImage &image, int firstColumn, int firstRow, int width, int height);

private:
    struct Pass;

    Pass beginPass() const;
    static void readProject(Pass &pass);
    bool updateEntry(const HiddenMarkerParameters &previous, const HiddenMarkerParameters &current, quint32 groupId);
    std::vector<quint32> syncGroupImages(const VideoProperties *previous, const VideoProperties &current,
                                         bool globalChanged);
    void sendToGroup(Pass &pass, quint32 groupId, const MarkerImageEntry &entry);
    void sendToFixtureId(Pass &pass, quint32 fixtureId);
    void sendImage(Pass &pass, const Fixture &fixture, const MarkerImageEntry &entry);
    QByteArray encodeForFixture(const Pass &pass, const QImage &prepared, const Fixture &fixture) const;

    std::weak_ptr<MarkerImageSender> m_panelController;
    MarkerImageEntry m_defaultEntry;
    std::map<quint32, MarkerImageEntry> m_groupEntries;
};
