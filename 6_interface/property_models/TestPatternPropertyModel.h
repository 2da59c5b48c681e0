#pragma once
// The property model of the test pattern stage (property model 17, stack group TestPattern):
// whether a pattern replaces the video, the pattern or stored frame shown, scrolling, the HDR
// format and colour restriction, and the colours and gradient orientation of the two custom
// patterns (custom colour 24, custom gradient 19).
//
// The selected pattern (6) is the one whose custom settings the panel shows, chosen locally; the
// active pattern (7) is the one on the output, from VideoModeState, kept in its non-scrolling
// form with scrolling (8) beside it. Moving patterns need pixel rate: when width × height × frame
// rate of the output exceeds the platform's limit, the model marks 8 with Indicator1 and posts one
// error notification; nothing while the rate is unknown. Colours are QColor values with 16-bit
// components. Main thread only.

#include "property_models/PropertyModelRoles.h"

#include "appengine/notifications/Notification.h"
#include "zentavo_objects/TestPatternType.h"
#include "zentavo_objects/VideoModeState.h"

#include <QColor>

class PlatformDefinition;
class TestPatternProperties;
class ToggleControlAction;

class TestPatternPropertyModel : public TestPatternModelRole
{
    Q_OBJECT

public:
    enum Property {
        ConfigurationVariant = 4,
        TestPatternEnabled = 5,
        SelectedPattern = 6,
        ActivePattern = 7,
        Scrolling = 8,
        PatternFormat = 9,
        ColoursRestricted = 10,
        OutputBitDepth = 11,
        FirstColourLabel = 12,
        SecondColourLabel = 13,
        FirstColour = 14,
        SecondColour = 15,
        GradientOrientation = 16,
    };

    // The definition may be null (no capabilities, no moving patterns at all).
    TestPatternPropertyModel(bool configurationVariant, const PlatformDefinition *definition, QObject *parent);
    ~TestPatternPropertyModel() override;

    QString title() const override;
    QVariant value(int property) const override;
    bool setValue(int property, const QVariant &value) override;
    Flags flags(int property) const override;
    QAction *action(int number) override;
    void retranslate() override;

    void reload() override;
    void refresh() override { reload(); }
    void projectClosed() override { detach(); }
    void detach();
    void stackingPropertiesChanged(const Archive::ObjectChangeSignal &change) override
    {
        onStackingPropertiesChanged(change);
    }
    void stackingMemberStateChanged(const Archive::ObjectChangeSignal &change) override
    {
        onStackingMemberStateChanged(change);
    }

    void testPatternPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void videoModeStateChanged(const Archive::ObjectChangeSignal &change) override;
    void videoPipelineStateChanged(const Archive::ObjectChangeSignal &change) override;
    void videoPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void videoTimingStateChanged(const Archive::ObjectChangeSignal &change) override;

    void refreshPixelClockNotification();
    bool isPixelRateOverLimit() const;

    // The scrolling counterpart of a pattern when on (else the pattern itself); the split of a
    // scrolling pattern into its still form and true.
    static TestPatternTypeOrFrame toScrollingForm(const TestPatternTypeOrFrame &pattern, bool on);
    static std::pair<TestPatternTypeOrFrame, bool> split(const TestPatternTypeOrFrame &pattern);
    bool isScrollingSupported(const TestPatternTypeOrFrame &pattern) const;

    // The colour a value holds (a QColor or anything that converts to one); opaque black otherwise.
    static QColor colourFromVariant(const QVariant &value);

private:
    void applyProperties(const TestPatternProperties &properties);
    void applyModeState(const Archive::ObjectBase *object);
    void announceAll();
    bool isSelectedType(TestPatternType type) const;

    bool m_variant;
    bool m_hdrFormatSupported = false;
    bool m_customColoursSupported = false;
    bool m_colourBarScrollingSupported = false;
    quint32 m_outputBitDepth = 0;
    quint32 m_outputWidth = 0;
    quint32 m_outputHeight = 0;
    double m_outputFrameRate = 0.0;
    quint32 m_pixelRateLimit = 0;
    bool m_enabled = false;
    TestPatternTypeOrFrame m_selected;
    TestPatternTypeOrFrame m_active;
    bool m_scrolling = false;
    QColor m_customColour = QColor::fromRgba64(0, 0, 0, 0xFFFF);
    QColor m_startColour = QColor::fromRgba64(0, 0, 0, 0xFFFF);
    QColor m_endColour = QColor::fromRgba64(0, 0, 0, 0xFFFF);
    Qt::Orientation m_orientation = Qt::Horizontal;
    quint8 m_format = 0;
    bool m_coloursRestricted = true;
    ToggleControlAction *m_toggle;
};
