#pragma once
// The canvas settings as properties 0 to 13: the configuration flag, the canvas capacity and its
// size warning, the pixel pitches in use, the pixel pitch, interpolation, the unit, HDR, the
// background's visibility, scale and position, and the grid's colour and spacing; with the
// background actions "Show", "Browse", "Video Snapshot", "Clear" and "Edit" (actions 0 to 4) and
// the checkable "Canvas Edits Enabled" (action 5), which the model registers for the canvas menus
// (ContextMenuActions.h). The values mirror the project's
// CanvasProperties, background image and VideoProperties as the configuration forwards their
// changes; every edit is one undoable command (the snapshot request is one edit transaction).
//
// setValue refuses, with false and no command, a value of the wrong type, a number that is not
// finite, a capacity, pitch or grid spacing at or below 0, a grid spacing above 65535 and a
// background scale or position outside its range (which re-announces the stored value so a view
// returns to it). The position ranges are -W·v to 3·W·v and -H·v to 3·H·v for a canvas of W × H
// and v the pixel pitch when interpolated, else 1; they follow the capacity, the pitch and
// interpolation.
//
// Browse checks the file's size before reading it and the image's size before decoding it, which
// runs on another thread while the main thread keeps processing its events, and
// reports each failure in a "Load error" box (MessageBoxes.h); the file dialog and the scaling
// dialog go through Dialogs.h. Main thread.

#include "property_models/PropertyModelRoles.h"

#include "zentavo_objects/CanvasCapacity.h"

#include <QColor>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <set>

class PresetEditor;
class CanvasProperties;
class QAction;

class CanvasPropertyModel : public CanvasModelRole
{
    Q_OBJECT

public:
    enum Property {
        ConfigurationFlag = 0,
        Capacity = 1,
        CanvasSizeWarning = 2,
        PitchesInUse = 3,
        PixelPitch = 4,
        Interpolated = 5,
        Unit = 6,
        HdrEnabled = 7,
        BackgroundVisible = 8,
        BackgroundScale = 9,
        BackgroundX = 10,
        BackgroundY = 11,
        GridColour = 12,
        GridSpacing = 13,
    };
    enum Action {
        ShowAction = 0,
        BrowseAction = 1,
        SnapshotAction = 2,
        ClearAction = 3,
        EditAction = 4,
        EditsAction = 5
    };

    static constexpr double MinimumScale = 0.1;
    static constexpr double MaximumScale = 1000.0;
    // The platform features read when a project opens; the restriction is of the second word.
    static constexpr quint64 InterpolationFeature = 0x40;
    static constexpr quint64 SnapshotFeature = 0x4000;
    static constexpr quint64 HdrFeature = 0x8000000;
    static constexpr quint64 SnapshotLowLatencyRestriction = 0x4000;

    // The editor is not owned and may be null (no input lock to follow).
    CanvasPropertyModel(bool configurationFlag, PresetEditor *presetEditor, QObject *parent = nullptr);
    ~CanvasPropertyModel() override;

    QString title() const override;
    QVariant value(int property) const override;
    bool setValue(int property, const QVariant &value) override;
    bool stepValue(int property, const QVariant &steps) override;
    Flags flags(int property) const override;
    QAction *action(int property) override;
    void retranslate() override;
    void refresh() override { }

    void projectOpened(const PlatformDefinition &definition) override;
    void projectClosed() override;
    void fixtureTemplatesChanged(const Archive::ArrayChangeSignal &change) override;
    void canvasBackgroundChanged(const Archive::ObjectChangeSignal &change) override;
    void canvasPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void videoPropertiesChanged(const Archive::ObjectChangeSignal &change) override;

    // The background workflow behind Browse, Video Snapshot and Edit.
    void browseBackground();
    void captureVideoSnapshotForBackground();
    void editBackgroundScale();
    // The state, texts and visibility of "Video Snapshot".
    void updateSnapshotAction();
    void setCurrentInputLocked(bool locked);

    // The x and y ranges (minimum, maximum).
    std::pair<double, double> xRange() const { return m_xRange; }
    std::pair<double, double> yRange() const { return m_yRange; }

private:
    void mirrorCanvas(const CanvasProperties &canvas);
    void mirrorBackground(const Archive::ConstObjectPtr &image);
    void mirrorVideoProperties(const Archive::ConstObjectPtr &properties);
    void readPitchesInUse();
    void updateRanges();
    // v: the pixel pitch when interpolated, else 1.
    double positionUnit() const;
    void showLoadError(const QString &text) const;

    const bool m_configurationFlag;
    bool m_lowLatencyActive = false;
    bool m_interpolationSupported = false;
    bool m_hdrSupported = false;
    bool m_snapshotSupported = false;
    bool m_snapshotAllowedInLowLatency = false;
    std::function<QString()> m_canvasSizeWarning = [] { return QString(); };
    bool m_currentInputLocked = false;
    bool m_loadingBackground = false;
    CanvasCapacity m_capacity;
    double m_pixelPitch = -1.0;
    std::set<double> m_pitchesInUse;
    bool m_interpolated = false;
    int m_unit = -1;
    bool m_hdrEnabled = false;
    bool m_hasBackgroundImage = false;
    bool m_backgroundVisible = false;
    double m_backgroundScale = -1.0;
    double m_backgroundX = -1.0;
    double m_backgroundY = -1.0;
    std::pair<double, double> m_xRange{-1000000.0, 1000000.0};
    std::pair<double, double> m_yRange{-1000000.0, 1000000.0};
    QColor m_gridColour;
    int m_gridSpacing = -1;

    QAction *m_show;
    QAction *m_browse;
    QAction *m_snapshot;
    QAction *m_clear;
    QAction *m_edit;
    QAction *m_editsEnabled;
    PresetEditor *m_presetEditor;
    QMetaObject::Connection m_inputLockConnection;
};

Q_DECLARE_METATYPE(std::set<double>)
