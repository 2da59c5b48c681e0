/*
 * Maps test pattern property numbers to cached archive state and turns edits into archive
 * commands. reload and the change handlers compare committed objects with the cache, store the
 * differences and announce them, while most edits send a command and leave the cache to the object
 * change that follows. The selected pattern and the scrolling state are the exceptions and are
 * written at once. Scrolling is held apart from the active pattern, so a pattern is split when
 * read from the archive and joined again when sent. Output size and frame rate feed one limit
 * check behind both the Scrolling indicator and the notification.
 */
#include "property_models/TestPatternPropertyModel.h"

#include "property_models/CommittedObject.h"
#include "property_models/PropertyValues.h"

#include "appengine/notifications/NotificationController.h"
#include "commands/CommandExecutor.h"
#include "commands/StillImageCommands.h"
#include "commands/TestPatternCommands.h"
#include "platform_definitions/PlatformDefinition.h"
#include "vortan_widgets/ToggleControlAction.h"
#include "zentavo_objects/HdrFormat.h"
#include "zentavo_objects/TestPatternProperties.h"
#include "zentavo_objects/VideoPipelineState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace test_pattern_model {

// Still pattern and its scrolling counterpart.
constexpr std::pair<TestPatternType, TestPatternType> ScrollingPairs[] = {
    {TestPatternType::Grid, TestPatternType::ScrollingGrid},
    {TestPatternType::Checkerboard, TestPatternType::ScrollingCheckerboard},
    {TestPatternType::ColourBars, TestPatternType::ScrollingColourBars},
    {TestPatternType::Gradient, TestPatternType::ScrollingGradient},
    {TestPatternType::CustomGradient, TestPatternType::ScrollingCustomGradient},
    {TestPatternType::SmpteBars, TestPatternType::ScrollingSmpteBars},
    {TestPatternType::Grid45, TestPatternType::ScrollingGrid45},
};

void registerTestPatternTypes()
{
    // The initialiser of a function-local static runs once, on the first call, so later models
    // skip the registration.
    static const bool registered = [] {
        qRegisterMetaType<TestPatternTypeOrFrame>("TestPatternTypeOrFrame");
        qRegisterMetaType<HdrFormat>("HdrFormat");
        qRegisterMetaType<Qt::Orientation>("Qt::Orientation");
        return true;
    }();
    Q_UNUSED(registered);
}

using PropertyModels::committedObject;

// The pattern a value holds; type 0 when it holds none.
TestPatternTypeOrFrame patternFromVariant(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<TestPatternTypeOrFrame>())
        return value.value<TestPatternTypeOrFrame>();
    if (value.userType() == qMetaTypeId<TestPatternType>())
        return value.value<TestPatternType>();
    bool ok = false;
    // A number or numeric string becomes a type code without a check that it names a pattern: "19"
    // gives the custom gradient, while text that is no number falls back to type 0.
    const uint number = value.toUInt(&ok);
    return ok ? TestPatternType(number) : TestPatternType(0);
}

// Taking the command by value gives the temporary from make_unique a name, which executeCommand
// needs because it is handed an lvalue.
bool run(std::unique_ptr<ArchiveCommand> command)
{
    return executeCommand(command);
}

} // namespace test_pattern_model

using namespace test_pattern_model;

// Sets the model up from the platform's capabilities, before the archive is read. Without a
// definition the capability flags stay false and the pixel rate limit stays 0, so a non-empty
// output with a known rate counts as over the limit. The selected and active patterns both start
// at the platform's default, or at SMPTE bars; reload later replaces the active one but leaves the
// selection.
TestPatternPropertyModel::TestPatternPropertyModel(bool configurationVariant, const PlatformDefinition *definition,
                                                   QObject *parent)
    : TestPatternModelRole(StackGroup::TestPattern, parent),
      m_variant(configurationVariant),
      m_toggle(new ToggleControlAction(ToggleControlAction::SlideSwitch, this))
{
    registerTestPatternTypes();
    TestPatternType defaultType = TestPatternType::SmpteBars;
    if (definition) {
        m_hdrFormatSupported = definition->features & PlatformFeature::Hdr;
        m_customColoursSupported = definition->features & PlatformFeature::CustomTestPatterns;
        m_colourBarScrollingSupported = definition->features & PlatformFeature::ScrollingColourBars;
        m_pixelRateLimit = definition->testPatternPixelRate();
        defaultType = TestPatternType(definition->defaultTestPattern());
    }
    m_selected = defaultType;
    m_active = defaultType;
    // An action has to be checkable before it emits toggled. A user's click goes straight to the
    // archive as a command, and m_enabled is left for applyModeState to update from the committed
    // state.
    m_toggle->setCheckable(true);
    connect(m_toggle, &QAction::toggled, this, [](bool checked) {
        std::unique_ptr<ArchiveCommand> command = std::make_unique<SetTestPatternEnabled>(checked);
        executeCommand(command);
    });
    retranslate();
}

TestPatternPropertyModel::~TestPatternPropertyModel() = default;

QString TestPatternPropertyModel::title() const
{
    return tr("Test Pattern");
}

// std::get<0> is reached only for index 0, a pattern type, so a stored frame comes back unchanged.
// So does a type without a still entry in ScrollingPairs, which includes one that already moves:
// ScrollingGrid in gives ScrollingGrid out.
TestPatternTypeOrFrame TestPatternPropertyModel::toScrollingForm(const TestPatternTypeOrFrame &pattern, bool on)
{
    if (!on || pattern.index() != 0)
        return pattern;
    for (const auto &[still, moving] : ScrollingPairs) {
        if (std::get<0>(pattern) == still)
            return moving;
    }
    return pattern;
}

// Undoes toScrollingForm when a pattern arrives from the archive: ScrollingGrid becomes Grid with
// true, while Grid, the custom colour or a stored frame comes back as it was with false.
std::pair<TestPatternTypeOrFrame, bool> TestPatternPropertyModel::split(const TestPatternTypeOrFrame &pattern)
{
    if (pattern.index() == 0) {
        for (const auto &[still, moving] : ScrollingPairs) {
            if (std::get<0>(pattern) == moving)
                return {still, true};
        }
    }
    return {pattern, false};
}

// Both forms of a pair are listed, so the answer is the same before and after a split. A pair
// added to ScrollingPairs needs its two cases here as well, or the default refuses it and it is
// sent in its still form.
bool TestPatternPropertyModel::isScrollingSupported(const TestPatternTypeOrFrame &pattern) const
{
    if (pattern.index() != 0)
        return false;
    switch (std::get<0>(pattern)) {
    case TestPatternType::Grid:
    case TestPatternType::ScrollingGrid:
    case TestPatternType::Checkerboard:
    case TestPatternType::ScrollingCheckerboard:
    case TestPatternType::Gradient:
    case TestPatternType::ScrollingGradient:
    case TestPatternType::CustomGradient:
    case TestPatternType::ScrollingCustomGradient:
    case TestPatternType::SmpteBars:
    case TestPatternType::ScrollingSmpteBars:
    case TestPatternType::Grid45:
    case TestPatternType::ScrollingGrid45:
        return true;
    case TestPatternType::ColourBars:
    case TestPatternType::ScrollingColourBars:
        return m_colourBarScrollingSupported;
    default:
        return false;
    }
}

QColor TestPatternPropertyModel::colourFromVariant(const QVariant &value)
{
    if (value.userType() == QMetaType::QColor)
        return value.value<QColor>();
    // canConvert speaks for the type and not for the content, so a string that names no colour
    // still gets this far. isValid catches it, and the opaque black below is returned.
    if (value.canConvert<QColor>()) {
        const QColor colour = value.value<QColor>();
        if (colour.isValid())
            return colour;
    }
    return QColor::fromRgba64(0, 0, 0, 0xFFFF);
}

bool TestPatternPropertyModel::isSelectedType(TestPatternType type) const
{
    // The index must be tested first, because std::get<0> throws when the variant holds a stored
    // frame.
    return m_selected.index() == 0 && std::get<0>(m_selected) == type;
}

bool TestPatternPropertyModel::isPixelRateOverLimit() const
{
    // In double: a product of 64-bit range must not wrap, and an unknown (-1, 0 or NaN) rate is
    // not over anything.
    if (!(m_outputFrameRate > 0) || !std::isfinite(m_outputFrameRate))
        return false;
    // For example, 3840 × 2160 at 60 is 497,664,000 pixels per second: over a limit of
    // 300,000,000, not over one of 500,000,000. A rate exactly at the limit passes.
    return double(m_outputWidth) * double(m_outputHeight) * m_outputFrameRate > double(m_pixelRateLimit);
}

// Answers from the cache without touching the archive. The two colour slots take their meaning
// from the selected pattern: the first is the custom colour for one pattern and the gradient's
// start for another, and an invalid variant for the rest. That is why a new selection has to
// announce labels and colours along with itself.
QVariant TestPatternPropertyModel::value(int property) const
{
    switch (property) {
    case ConfigurationVariant:
        return m_variant;
    case TestPatternEnabled:
        return m_enabled;
    case SelectedPattern:
        return QVariant::fromValue(m_selected);
    case ActivePattern:
        return QVariant::fromValue(m_active);
    case Scrolling:
        // m_scrolling can stay true while a pattern that cannot move is active; the support test
        // keeps that remembered state from being reported as scrolling.
        return isScrollingSupported(m_active) && m_scrolling;
    case PatternFormat:
        return QVariant::fromValue(HdrFormat(m_format));
    case ColoursRestricted:
        return m_coloursRestricted;
    case OutputBitDepth:
        return m_outputBitDepth;
    case FirstColourLabel:
        if (isSelectedType(TestPatternType::CustomColour))
            return tr("Custom Colour");
        if (isSelectedType(TestPatternType::CustomGradient))
            return tr("Start Colour");
        return QVariant();
    case SecondColourLabel:
        return isSelectedType(TestPatternType::CustomGradient) ? QVariant(tr("End Colour")) : QVariant();
    case FirstColour:
        if (isSelectedType(TestPatternType::CustomColour))
            return m_customColour;
        if (isSelectedType(TestPatternType::CustomGradient))
            return m_startColour;
        return QVariant();
    case SecondColour:
        return isSelectedType(TestPatternType::CustomGradient) ? QVariant(m_endColour) : QVariant();
    case GradientOrientation:
        return int(m_orientation);
    default:
        return StackingPropertyModel::value(property);
    }
}

// A setting that the platform or the selected pattern does not offer loses Visible but keeps
// Enabled, so it is hidden and not greyed out.
AbstractPropertyModel::Flags TestPatternPropertyModel::flags(int property) const
{
    const Flags both(Enabled | Visible);
    switch (property) {
    case SelectedPattern:
        return m_variant ? Flags(Enabled) : both;
    case Scrolling: {
        // Scrolling works the other way round: it stays visible and loses Enabled when the pattern
        // cannot move or the stage follows a stack. The rate indicator is added on top and does
        // not change Enabled.
        Flags flags = isScrollingSupported(m_selected) && !isStackFollower() ? both : Flags(Visible);
        if (isPixelRateOverLimit())
            flags |= Indicator1;
        return flags;
    }
    case PatternFormat:
        return m_hdrFormatSupported ? both : Flags(Enabled);
    case FirstColour:
        return m_customColoursSupported &&
                (isSelectedType(TestPatternType::CustomColour) || isSelectedType(TestPatternType::CustomGradient))
            ? both
            : Flags(Enabled);
    case SecondColour:
    case GradientOrientation:
        return m_customColoursSupported && isSelectedType(TestPatternType::CustomGradient) ? both : Flags(Enabled);
    default:
        return both;
    }
}

bool TestPatternPropertyModel::setValue(int property, const QVariant &value)
{
    bool flag = false;
    switch (property) {
    case TestPatternEnabled:
        return PropertyValues::readBool(value, flag) && run(std::make_unique<SetTestPatternEnabled>(flag));
    case SelectedPattern: {
        const TestPatternTypeOrFrame pattern = patternFromVariant(value);
        // Selecting a pattern is local and sends no command. The custom settings are read again
        // from the committed object first, so that announceAll makes listeners fetch labels and
        // colours from an up-to-date cache.
        if (pattern == m_selected)
            return true;
        m_selected = pattern;
        if (const auto *properties = committedObject(testPatternPropertiesRef).as<TestPatternProperties>())
            applyProperties(*properties);
        announceAll();
        return true;
    }
    case ActivePattern: {
        TestPatternTypeOrFrame pattern = patternFromVariant(value);
        // The remembered scrolling state carries over to the new pattern: with scrolling on, Grid
        // is sent as ScrollingGrid, and a pattern that cannot move here is sent as it is. m_active
        // is not touched; it follows when the mode state comes back.
        if (m_scrolling && isScrollingSupported(pattern))
            pattern = toScrollingForm(pattern, true);
        return executeCommandAndDispose(std::make_unique<SetTestPatternType>(pattern, false));
    }
    case Scrolling: {
        if (!PropertyValues::readBool(value, flag) || flag == m_scrolling)
            return false;
        // Stored even if the active pattern cannot move, so that a later ActivePattern edit can
        // apply it to one that can.
        m_scrolling = flag;
        // A pattern without its moving form on this platform is asked for unchanged.
        const bool moving = flag && isScrollingSupported(m_active);
        const bool pushed =
            executeCommandAndDispose(std::make_unique<SetTestPatternType>(toScrollingForm(m_active, moving), false));
        if (pushed)
            emitValueChanged(Scrolling);
        return pushed;
    }
    case PatternFormat: {
        bool ok = false;
        // ok stays false when the variant holds an HdrFormat, which is why its type is tested
        // again below. A number too large for the byte, such as 256, or a failed conversion is
        // sent as Unknown and not cut down to 0.
        const uint number =
            value.userType() == qMetaTypeId<HdrFormat>() ? uint(value.value<HdrFormat>()) : value.toUInt(&ok);
        const HdrFormat format = value.userType() == qMetaTypeId<HdrFormat>() || (ok && number <= 0xFF)
            ? HdrFormat(number)
            : HdrFormat::Unknown;
        return run(std::make_unique<SetTestPatternFormat>(format));
    }
    case ColoursRestricted:
        return PropertyValues::readBool(value, flag) && run(std::make_unique<SetTestPatternColoursRestricted>(flag));
    case FirstColour:
        // The selected pattern decides which stored colour is written: the custom colour, or the
        // gradient's foreground that applyProperties reads back as the start colour. Other
        // patterns have no first colour, so the edit is refused.
        if (isSelectedType(TestPatternType::CustomColour))
            return executeCommandAndDispose(std::make_unique<SetTestPatternCustomColour>(colourFromVariant(value)));
        if (isSelectedType(TestPatternType::CustomGradient))
            return executeCommandAndDispose(std::make_unique<SetTestPatternForegroundColour>(colourFromVariant(value)));
        return false;
    case SecondColour:
        if (!isSelectedType(TestPatternType::CustomGradient))
            return false;
        return executeCommandAndDispose(std::make_unique<SetTestPatternBackgroundColour>(colourFromVariant(value)));
    case GradientOrientation: {
        bool ok = false;
        // Qt numbers Horizontal 1 and Vertical 2, so the 0 of a failed conversion is refused by
        // the test below and ok need not be looked at.
        const int number =
            value.userType() == qMetaTypeId<Qt::Orientation>() ? int(value.value<Qt::Orientation>()) : value.toInt(&ok);
        if (number != Qt::Horizontal && number != Qt::Vertical)
            return false;
        return run(std::make_unique<SetTestPatternGradientOrientation>(Qt::Orientation(number)));
    }
    default:
        return StackingPropertyModel::setValue(property, value);
    }
}

// The toggle is the one action here. It is a child of the model, so callers must not delete it.
QAction *TestPatternPropertyModel::action(int number)
{
    return number == 0 ? m_toggle : nullptr;
}

void TestPatternPropertyModel::retranslate()
{
    m_toggle->setText(tr("Test Pattern"));
    m_toggle->setToolTip(tr("Enable Test Pattern"));
}

// Brings the cache in line with the committed objects. The change handlers are reused with made-up
// signals whose ids are 0 and whose old object is empty; this works because those handlers read
// only newObject, and must stay so. An object of another type is ignored and leaves the cached
// values as they were.
void TestPatternPropertyModel::reload()
{
    StackingPropertyModel::reload();
    if (const auto *properties = committedObject(testPatternPropertiesRef).as<TestPatternProperties>())
        applyProperties(*properties);
    applyModeState(committedObject(videoModeStateRef).get());
    videoPipelineStateChanged(Archive::ObjectChangeSignal(0, 0, 0, committedObject(videoPipelineStateRef), {}));
    videoPropertiesChanged(Archive::ObjectChangeSignal(0, 0, 0, committedObject(videoPropertiesRef), {}));
    videoTimingStateChanged(Archive::ObjectChangeSignal(0, 0, 0, committedObject(videoTimingStateRef), {}));
    emitFlagsChanged(SelectedPattern);
}

// Withdraws the notification so that it does not outlast the project, since projectClosed ends up
// here. The cached values are kept.
void TestPatternPropertyModel::detach()
{
    NotificationController::remove(pixelClockNotificationId);
}

void TestPatternPropertyModel::testPatternPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    if (const auto *properties = change.newObject.as<TestPatternProperties>())
        applyProperties(*properties);
}

void TestPatternPropertyModel::applyProperties(const TestPatternProperties &properties)
{
    if (properties.format != m_format) {
        m_format = properties.format;
        emitValueChanged(PatternFormat);
    }
    if (properties.coloursRestricted != m_coloursRestricted) {
        m_coloursRestricted = properties.coloursRestricted;
        emitValueChanged(ColoursRestricted);
    }
    if (properties.gradientOrientation != m_orientation) {
        m_orientation = properties.gradientOrientation;
        emitValueChanged(GradientOrientation);
    }
    // rgba64 compares the 16-bit components. QColor's own equality also compares the colour model,
    // so the same colour held as HSV and as RGB would count as a change. This field and the start
    // colour share FirstColour, so either one announces it.
    if (properties.customColour.rgba64() != m_customColour.rgba64()) {
        m_customColour = properties.customColour;
        emitValueChanged(FirstColour);
    }
    if (properties.foregroundColour.rgba64() != m_startColour.rgba64()) {
        m_startColour = properties.foregroundColour;
        emitValueChanged(FirstColour);
    }
    if (properties.backgroundColour.rgba64() != m_endColour.rgba64()) {
        m_endColour = properties.backgroundColour;
        emitValueChanged(SecondColour);
    }
}

void TestPatternPropertyModel::videoModeStateChanged(const Archive::ObjectChangeSignal &change)
{
    applyModeState(change.newObject.get());
}

void TestPatternPropertyModel::applyModeState(const Archive::ObjectBase *object)
{
    const auto *state = dynamic_cast<const VideoModeState *>(object);
    if (!state)
        return;
    bool changed = false;
    if (state->testPatternEnabled != m_enabled) {
        m_enabled = state->testPatternEnabled;
        // Without the blocker, setChecked would emit toggled and send the state just received back
        // to the archive as a new command.
        const QSignalBlocker blocker(m_toggle);
        m_toggle->setChecked(m_enabled);
        changed = true;
    }
    // If ScrollingGrid arrives while Grid is active and still, only m_scrolling changes. If a
    // pattern that cannot move arrives, m_scrolling keeps its old value, so choosing Grid
    // afterwards through ActivePattern scrolls again.
    const auto [still, scrolling] = split(state->stillImage);
    if (still != m_active) {
        m_active = still;
        if (scrolling != m_scrolling && isScrollingSupported(m_active))
            m_scrolling = scrolling;
        changed = true;
    } else if (scrolling != m_scrolling && isScrollingSupported(m_active)) {
        m_scrolling = scrolling;
        changed = true;
    }
    if (changed)
        announceAll();
}

// Announces whatever hangs on the choice of pattern without checking which values really changed.
// Format, colour restriction and the orientation's value are left to applyProperties, which
// compares them one by one.
void TestPatternPropertyModel::announceAll()
{
    for (int property : {TestPatternEnabled, SelectedPattern, Scrolling, ActivePattern})
        emitValueChanged(property);
    emitFlagsChanged(Scrolling);
    for (int property : {FirstColourLabel, SecondColourLabel, FirstColour, SecondColour})
        emitValueChanged(property);
    for (int property : {FirstColour, SecondColour, GradientOrientation})
        emitFlagsChanged(property);
}

void TestPatternPropertyModel::videoPipelineStateChanged(const Archive::ObjectChangeSignal &change)
{
    const auto *state = change.newObject.as<VideoPipelineState>();
    if (!state)
        return;
    // A negative extent is clamped because the cast would wrap it: -1 would become 4,294,967,295
    // and push the output over the limit.
    const auto width = quint32(std::max(0, state->area.width()));
    const auto height = quint32(std::max(0, state->area.height()));
    if (width == m_outputWidth && height == m_outputHeight)
        return;
    m_outputWidth = width;
    m_outputHeight = height;
    // The new size has to be stored before this, because the notification and the Scrolling flags
    // both work out the limit again from the members.
    refreshPixelClockNotification();
    emitFlagsChanged(Scrolling);
}

void TestPatternPropertyModel::videoTimingStateChanged(const Archive::ObjectChangeSignal &change)
{
    const auto *timing = change.newObject.as<VideoTimingState>();
    if (!timing)
        return;
    const double rate = timing->outputFrameRate;
    if (rate == m_outputFrameRate)
        return;
    // The rate alone can cross the limit: 1920 × 1080 is 124,416,000 pixels per second at 60 and
    // 248,832,000 at 120.
    m_outputFrameRate = rate;
    refreshPixelClockNotification();
    emitFlagsChanged(Scrolling);
}

void TestPatternPropertyModel::videoPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    const auto *video = change.newObject.as<VideoProperties>();
    if (!video || video->outputBitDepth == m_outputBitDepth)
        return;
    m_outputBitDepth = video->outputBitDepth;
    // The stored colours do not change with the bit depth; they are announced so that listeners
    // read them again next to the new depth.
    for (int property : {OutputBitDepth, FirstColour, SecondColour})
        emitValueChanged(property);
}

// Can be called after each size or rate change: below the limit it removes the notification, and
// above it posts one unless it is already there, so repeated changes over the limit do not post
// again.
void TestPatternPropertyModel::refreshPixelClockNotification()
{
    if (!isPixelRateOverLimit()) {
        NotificationController::remove(pixelClockNotificationId);
        return;
    }
    if (NotificationController::contains(pixelClockNotificationId))
        return;
    Notification notification;
    // The text is a function, so the translation is looked up when the text is asked for and not
    // fixed at posting.
    notification.text = [] {
        return QCoreApplication::translate("TestPatternPropertyModel",
                                           "Dynamic test patterns are disabled because the output frame rate is out "
                                           "of range for the current resolution.");
    };
    notification.toolTip = [] { return QString(); };
    notification.level = Notification::Error;
    notification.flags = Notification::TickerImmediate;
    NotificationController::post(notification, pixelClockNotificationId);
}
