#pragma once
// What the two hidden-marker property models share (the global parameter set, and the override
// sets of the selected groups; property models 28 and 29): the property numbers 0 to 30 with
// their values read from a parameter set, the edit of a property as one HiddenMarker::Command,
// the frame-rate multiplier of the video properties (3, read-only), whether markers can be kept
// to closed-shutter time (6 is enabled only while the camera synchronisation runs for a camera
// with a known sensor), and three actions: 0 reset to defaults, 1 browse for a custom marker
// image, 2 clear it. Clear is enabled exactly while a custom image is shown.
//
// Per-colour properties come in six families of three (red, green, blue) from 9 to 26. Values:
// 0 HiddenMarker::MarkersMode, 8 Vortan::ScaleMode, 2 Bitvector ("bitvector", bit n: output
// frame n of each input frame), 7 the image's file name, 21 to 23 and 30 unsigned short seeds,
// distances (12 to 14, 27) in metres, gains and sizes in percent. A model never writes its values
// in setValue: the commit comes back through onVideoPropertiesChanged. Main thread only.

#include "property_model_core/AbstractPropertyModel.h"

#include "os/util/BitvectorMetaType.h"
#include "property_model_core/ModelSteps.h"
#include "zentavo_objects/HiddenMarkerParameters.h"
#include "zentavo_objects/ModuleNames.h"

#include <QMetaType>
#include <QVariant>

#include <vector>

class QAction;
class VideoProperties;

Q_DECLARE_METATYPE(HiddenMarker::MarkersMode)
Q_DECLARE_METATYPE(CustomMarkersImage)

// The colour of a per-colour property: (id - 9) mod 3 for ids 9 to 26, Colour::Invalid otherwise.
Colour hiddenMarkerPropertyColour(int property);
// The property of a colour in the family whose first id is given (9, 12, 15, 18, 21 or 24);
// -1 for any other first id or a colour other than red, green and blue.
int hiddenMarkerColourProperty(int firstProperty, Colour colour);

class HiddenMarkerPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT

public:
    enum Property {
        ActiveMarkersMode = 0,
        MarkersEnabled = 1,
        OutputFrames = 2,
        FrameRateMultiplier = 3,
        BackgroundGain = 4,
        BlackoutHidesMarkers = 5,
        ClosedShutterMarkers = 6,
        CustomImageFile = 7,
        CustomScalingMode = 8,
        StarTrackerEnabled = 9,
        StarTrackerDistance = 12,
        StarTrackerMarkerSize = 15,
        StarTrackerMarkerGain = 18,
        StarTrackerMarkerSeed = 21,
        CustomMarkerGain = 24,
        RedSpyDistance = 27,
        RedSpyMarkerSize = 28,
        RedSpyMarkerGain = 29,
        RedSpyMarkerSeed = 30,
        PropertyCount = 31,
    };
    enum Action { ResetAction = 0, BrowseAction = 1, ClearAction = 2 };

    explicit HiddenMarkerPropertyModel(QObject *parent = nullptr);
    ~HiddenMarkerPropertyModel() override;

    QString title() const override;
    // Property 3; the subclasses give the others.
    QVariant value(int property) const override;
    Flags flags(int property) const override;
    QAction *action(int number) override;
    void retranslate() override;
    // Reads the project's video properties (refreshFromProject).
    void refresh() override;
    // Takes the committed video properties (the roles' videoPropertiesChanged).
    void onVideoPropertiesChanged(const Archive::ObjectChangeSignal &change);

    // Takes the multiplier and the closed-shutter availability; the subclasses then their values.
    virtual void updateFromVideoProperties(const VideoProperties &video);
    virtual void resetToDefaults() { }

    // The browse and clear actions.
    void browseForImage();
    void clearImage();

    // The value of a property (0 to 30 but 3) in a parameter set; 6 is the stored flag, 7 the
    // image's file name. Invalid for any other id.
    static QVariant parameterValue(const HiddenMarkerParameters &parameters, int property);
    // Exact equality of two values of one property: doubles exactly (a NaN equals nothing), the
    // output frames by size and bits.
    static bool sameValue(const QVariant &a, const QVariant &b);
    // Properties 0 to 30 but 3 in the order in which their changes are announced: 0, 8, 7, 1, 2,
    // 4, 5, 6, then per colour (red, green, blue) its ids of the families 9 to 24, then 27 to 30.
    static const std::vector<int> &announcementOrder();

protected:
    bool closedShutterAvailable() const { return m_closedShutterAvailable; }
    // Converts the value as the property's rule gives (a failed conversion sends the fallback: 0,
    // false, an empty set or an empty image) and runs the property's command: on the global set
    // when groups is null, else on the override sets of the groups. False for 3, ids beyond 30
    // and refused commands.
    static bool runEdit(int property, const QVariant &value, const Bitvector *groups);
    // Clear follows the image the model shows.
    void updateClearAction();

private:
    void showLoadError(const QString &text) const;

    bool m_closedShutterAvailable = false;
    quint32 m_frameRateMultiplier = 1;
    QAction *m_resetAction;
    QAction *m_browseAction;
    QAction *m_clearAction;
    bool m_browsing = false;
};
