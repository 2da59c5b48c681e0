/*
 * Turns hidden-marker parameter sets into property values and property edits into commands, both
 * for a model over the global set and for one over the groups' override sets. Reading and writing
 * go through two switches over the same ids, parameterValue and runEdit, which fold a per-colour
 * id onto the first id of its family and carry the colour separately. The base class itself takes
 * the multiplier and the closed-shutter availability from committed video properties. Browsing
 * reads, inspects and if need be confirms an image before it reaches the virtual setValue. As the
 * inspection lets events run, a flag turns away a second browse and a guarded pointer tells
 * whether the model outlived the wait.
 */
#include "property_models/HiddenMarkerPropertyModel.h"

#include "property_models/CanvasBackgroundImage.h"
#include "property_models/CommittedObject.h"
#include "property_models/MainWindow.h"

#include "appengine/dialogs/Dialogs.h"
#include "appengine/dialogs/MessageBoxes.h"
#include "commands/HiddenMarkerCommands.h"
#include "vortan_core/EventLoopTask.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QWidget>

namespace {

using MarkersMode = HiddenMarker::MarkersMode;

// The first id of the property's family: 9, 12, ..., 24 for the per-colour ids, the id itself
// otherwise.
int familyOf(int property)
{
    // The integer division drops the colour: 16 gives 9 + 7 / 3 * 3 = 15, the marker size family.
    return property >= 9 && property <= 26 ? 9 + (property - 9) / 3 * 3 : property;
}

// The value as T when it holds one or converts to one; the fallback otherwise.
template<class T> T converted(const QVariant &value, const T &fallback)
{
    if (value.userType() == qMetaTypeId<T>())
        return value.value<T>();
    // QVariant::convert changes the variant in place, so it runs on a copy.
    QVariant copy = value;
    // The result of convert has to be tested: after a failure the variant no longer holds the
    // caller's value, and reading it would give a default T in place of the fallback.
    return copy.convert(qMetaTypeId<T>()) ? copy.value<T>() : fallback;
}

// The pointer alone picks the target. A pointer to an empty set of groups still goes to the
// override command, so an edit without selected groups does not fall through to the global set.
template<class T, class Global, class Override>
bool dispatch(const Bitvector *groups, Global global, Override override, const T &value)
{
    return groups ? override(*groups, value) : global(value);
}

// The same choice for the per-colour commands, which take the colour just before the value.
template<class T, class Global, class Override>
bool dispatchColour(const Bitvector *groups, Global global, Override override, Colour colour, const T &value)
{
    return groups ? override(*groups, colour, value) : global(colour, value);
}

} // namespace

// The cast relies on red, green and blue being 0, 1 and 2, as does the inverse below: 17 gives (17
// - 9) % 3 = 2, blue.
Colour hiddenMarkerPropertyColour(int property)
{
    return property >= 9 && property <= 26 ? Colour((property - 9) % 3) : Colour::Invalid;
}

int hiddenMarkerColourProperty(int firstProperty, Colour colour)
{
    // Only the first id of a family passes: 15 does, as 6 % 3 is 0, while 16 leaves 1 and is
    // turned down.
    const bool first = firstProperty >= 9 && firstProperty <= 24 && (firstProperty - 9) % 3 == 0;
    const int offset = int(colour);
    // The offset is checked too, so that a colour outside the three cannot land in the next
    // family. From 15, blue gives 17.
    return first && offset >= 0 && offset < 3 ? firstProperty + offset : -1;
}

// The actions are children of the model and are deleted with it.
HiddenMarkerPropertyModel::HiddenMarkerPropertyModel(QObject *parent)
    : AbstractPropertyModel(parent),
      m_resetAction(new QAction(this)),
      m_browseAction(new QAction(this)),
      m_clearAction(new QAction(this))
{
    // Registering under a name lets Qt find the type by that text at run time, for instance for
    // queued signal arguments; the names must therefore match the ones used elsewhere.
    qRegisterMetaType<HiddenMarker::MarkersMode>("HiddenMarker::MarkersMode");
    qRegisterMetaType<Vortan::ScaleMode>("Vortan::ScaleMode");
    qRegisterMetaType<CustomMarkersImage>("CustomMarkersImage");
    qRegisterMetaType<Bitvector>("bitvector");
    m_resetAction->setIcon(iconFromFiles({QStringLiteral(":/icons/reset_to_defaults_16x16.png")}));
    // The virtual call reaches the reset of the subclass; the base version does nothing.
    connect(m_resetAction, &QAction::triggered, this, [this] { resetToDefaults(); });
    connect(m_browseAction, &QAction::triggered, this, &HiddenMarkerPropertyModel::browseForImage);
    // No image is shown yet; updateClearAction enables the action later.
    m_clearAction->setEnabled(false);
    connect(m_clearAction, &QAction::triggered, this, &HiddenMarkerPropertyModel::clearImage);
    // Called with its class name because a virtual call from a constructor would not reach a
    // subclass anyway.
    HiddenMarkerPropertyModel::retranslate();
}

HiddenMarkerPropertyModel::~HiddenMarkerPropertyModel() = default;

QString HiddenMarkerPropertyModel::title() const
{
    return tr("Hidden Markers");
}

// The multiplier goes out as an unsigned int; any other id gives an invalid variant.
QVariant HiddenMarkerPropertyModel::value(int property) const
{
    return property == FrameRateMultiplier ? QVariant(uint(m_frameRateMultiplier)) : QVariant();
}

AbstractPropertyModel::Flags HiddenMarkerPropertyModel::flags(int property) const
{
    // Without a suitable camera synchronisation the property stays visible but cannot be edited.
    if (property == ClosedShutterMarkers)
        return m_closedShutterAvailable ? Flags(Enabled | Visible) : Flags(Visible);
    if (property == FrameRateMultiplier || property == CustomImageFile)
        return Flags(Enabled | Visible | Alternate);
    return Flags(Enabled | Visible);
}

// The model keeps ownership of the action it returns; an unknown number gives null.
QAction *HiddenMarkerPropertyModel::action(int number)
{
    switch (number) {
    case ResetAction:
        return m_resetAction;
    case BrowseAction:
        return m_browseAction;
    case ClearAction:
        return m_clearAction;
    default:
        return nullptr;
    }
}

// tr() looks a text up when it is called, so all the texts have to be set again after a change of
// language.
void HiddenMarkerPropertyModel::retranslate()
{
    m_resetAction->setText(tr("Reset To Defaults"));
    m_browseAction->setText(tr("Browse"));
    m_browseAction->setToolTip(tr("Browse for an image"));
    m_browseAction->setStatusTip(tr("Browse for an image"));
    m_clearAction->setText(tr("Clear"));
    m_clearAction->setToolTip(tr("Clear image file"));
    m_clearAction->setStatusTip(tr("Clear image file"));
}

// Goes through the virtual updateFromVideoProperties, so a subclass takes its own values in the
// same pass. Without a video properties object the last values stay.
void HiddenMarkerPropertyModel::refresh()
{
    const Archive::ConstObjectPtr held = PropertyModels::committedObject(videoPropertiesRef);
    if (const auto *video = held.as<VideoProperties>())
        updateFromVideoProperties(*video);
}

void HiddenMarkerPropertyModel::onVideoPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    // The cast gives null for an object of another type and for a removed object; both leave the
    // model as it is.
    if (const auto *video = dynamic_cast<const VideoProperties *>(change.newObject.get()))
        updateFromVideoProperties(*video);
}

void HiddenMarkerPropertyModel::updateFromVideoProperties(const VideoProperties &video)
{
    const quint32 multiplier = video.frameRateMultiplicationFactor;
    // Listeners hear of real changes only. As the member starts at 1, a project with multiplier 1
    // announces nothing on its first load.
    if (multiplier != m_frameRateMultiplier) {
        m_frameRateMultiplier = multiplier;
        emitValueChanged(FrameRateMultiplier);
    }
    const QuentSettings &quent = video.quentSettings;
    // All three conditions must hold: a running synchronisation for a camera whose sensor type is
    // still Any leaves the property disabled.
    const bool available = quent.mode != QuentMode::None && quent.viewer == QuentViewer::Camera &&
        quent.sensorType != CameraSensorType::Any;
    if (available != m_closedShutterAvailable) {
        // Stored before the signals, because flags() reads this member when a listener asks back.
        m_closedShutterAvailable = available;
        emitValueChanged(ClosedShutterMarkers);
        emitFlagsChanged(ClosedShutterMarkers);
    }
}

QVariant HiddenMarkerPropertyModel::parameterValue(const HiddenMarkerParameters &parameters, int property)
{
    const Colour colour = hiddenMarkerPropertyColour(property);
    // Colour::Invalid must not index the array. Entry 0 stands in for the ids without a colour,
    // whose cases do not read it.
    const auto &star = colour == Colour::Invalid ? parameters.starTracker[0] : parameters.starTracker[size_t(colour)];
    // The family picks the field and the colour picks the entry: 19 falls in family 18 with colour
    // 1, the marker gain of the green star tracker entry.
    switch (familyOf(property)) {
    case ActiveMarkersMode:
        return QVariant::fromValue(parameters.markersMode);
    case MarkersEnabled:
        return parameters.controlsEnabled;
    case OutputFrames:
        return QVariant::fromValue(parameters.outputFrames);
    case BackgroundGain:
        // Gains and sizes are cast to int, so that the variant's type does not depend on how they
        // are stored; sameValue treats different types as different values.
        return int(parameters.backgroundGain);
    case BlackoutHidesMarkers:
        return parameters.blackoutHidesMarkers;
    case ClosedShutterMarkers:
        return parameters.closedShutterMarkers;
    case CustomImageFile:
        // Only the name is read here, whereas runEdit expects a whole CustomMarkersImage for the
        // same id.
        return parameters.imageFile.name;
    case CustomScalingMode:
        return QVariant::fromValue(parameters.scalingMode);
    case StarTrackerEnabled:
        return star.enabled;
    case StarTrackerDistance:
        return star.trackerDistance;
    case StarTrackerMarkerSize:
        return int(star.markerSize);
    case StarTrackerMarkerGain:
        return int(star.markerGain);
    case StarTrackerMarkerSeed:
        // The type is spelled out because a plain QVariant constructor would promote the seed to
        // int.
        return QVariant::fromValue<ushort>(star.markerSeed);
    case CustomMarkerGain:
        // The colour is valid here, since this family holds just the ids 24 to 26.
        return int(parameters.customMarkerColourGain[size_t(colour)]);
    case RedSpyDistance:
        return parameters.redSpy.trackerDistance;
    case RedSpyMarkerSize:
        return int(parameters.redSpy.markerSize);
    case RedSpyMarkerGain:
        return int(parameters.redSpy.markerGain);
    case RedSpyMarkerSeed:
        return QVariant::fromValue<ushort>(parameters.redSpy.markerSeed);
    default:
        return QVariant();
    }
}

bool HiddenMarkerPropertyModel::sameValue(const QVariant &a, const QVariant &b)
{
    const int type = a.userType();
    // No conversion is tried: an int 5 and a double 5.0 count as different.
    if (type != b.userType())
        return false;
    // Compared as plain doubles, because QVariant's own comparison may be fuzzy and would then
    // hide a very small change.
    if (type == QMetaType::Double)
        return a.toDouble() == b.toDouble();
    // The registered types are unpacked, here and below, so that the result rests on their own
    // operator and not on how QVariant compares custom types.
    if (type == qMetaTypeId<Bitvector>())
        return a.value<Bitvector>() == b.value<Bitvector>();
    if (type == qMetaTypeId<MarkersMode>())
        return a.value<MarkersMode>() == b.value<MarkersMode>();
    if (type == qMetaTypeId<Vortan::ScaleMode>())
        return a.value<Vortan::ScaleMode>() == b.value<Vortan::ScaleMode>();
    return a == b;
}

const std::vector<int> &HiddenMarkerPropertyModel::announcementOrder()
{
    // Built once, on the first call. It holds 8 + 3 * 6 + 4 = 30 ids, one less than PropertyCount
    // because 3 is left out.
    static const std::vector<int> order = [] {
        std::vector<int> ids{ActiveMarkersMode, CustomScalingMode, CustomImageFile,      MarkersEnabled,
                             OutputFrames,      BackgroundGain,    BlackoutHidesMarkers, ClosedShutterMarkers};
        // The colour is the outer loop, so red gives 9, 12, 15, 18, 21 and 24 before green starts
        // at 10.
        for (int colour = 0; colour < 3; ++colour)
            for (int first : {StarTrackerEnabled, StarTrackerDistance, StarTrackerMarkerSize, StarTrackerMarkerGain,
                              StarTrackerMarkerSeed, CustomMarkerGain})
                ids.push_back(first + colour);
        for (int id : {RedSpyDistance, RedSpyMarkerSize, RedSpyMarkerGain, RedSpyMarkerSeed})
            ids.push_back(id);
        return ids;
    }();
    return order;
}

// Hands back the command's own result, so a refusal reaches the caller. The cases must cover the
// same families as parameterValue, or a property could be shown but not edited.
bool HiddenMarkerPropertyModel::runEdit(int property, const QVariant &value, const Bitvector *groups)
{
    namespace C = HiddenMarker::Command;
    const Colour colour = hiddenMarkerPropertyColour(property);
    // An id out of range becomes -1, which no case matches.
    switch (property < 0 || property >= PropertyCount ? -1 : familyOf(property)) {
    case ActiveMarkersMode:
        return dispatch(groups, C::setMarkersMode, C::overrideMarkersMode, converted(value, MarkersMode::None));
    case MarkersEnabled:
        return dispatch(groups, C::setControlsEnabled, C::overrideControlsEnabled, value.toBool());
    case OutputFrames:
        return dispatch(groups, C::setOutputFrames, C::overrideOutputFrames, converted(value, Bitvector()));
    case BackgroundGain:
        // QVariant::toInt gives 0 for a value it cannot convert, which is the fallback of the
        // numeric properties.
        return dispatch(groups, C::setBackgroundGain, C::overrideBackgroundGain, value.toInt());
    case BlackoutHidesMarkers:
        return dispatch(groups, C::setBlackoutHidesMarkers, C::overrideBlackoutHidesMarkers, value.toBool());
    case ClosedShutterMarkers:
        return dispatch(groups, C::setClosedShutterMarkers, C::overrideClosedShutterMarkers, value.toBool());
    case CustomImageFile:
        return dispatch(groups, C::setImageFile, C::overrideImageFile, converted(value, CustomMarkersImage()));
    case CustomScalingMode:
        return dispatch(groups, C::setScalingMode, C::overrideScalingMode, converted(value, Vortan::ScaleMode(0)));
    case StarTrackerEnabled:
        return dispatchColour(groups, C::setStarTrackerColourControlsEnabled,
                              C::overrideStarTrackerColourControlsEnabled, colour, value.toBool());
    // For example, property 13 with null groups sets the tracker distance of green in the global
    // set; with groups it sets the same field in their override sets.
    case StarTrackerDistance:
        return dispatchColour(groups, C::setStarTrackerColourTrackerDistance,
                              C::overrideStarTrackerColourTrackerDistance, colour, value.toDouble());
    case StarTrackerMarkerSize:
        return dispatchColour(groups, C::setStarTrackerColourMarkerSize, C::overrideStarTrackerColourMarkerSize, colour,
                              value.toInt());
    case StarTrackerMarkerGain:
        return dispatchColour(groups, C::setStarTrackerColourMarkerGain, C::overrideStarTrackerColourMarkerGain, colour,
                              value.toInt());
    case StarTrackerMarkerSeed:
        // QVariant has no accessor for unsigned short, so the seeds go through converted.
        return dispatchColour(groups, C::setStarTrackerColourMarkerSeed, C::overrideStarTrackerColourMarkerSeed, colour,
                              converted<ushort>(value, 0));
    case CustomMarkerGain:
        return dispatchColour(groups, C::setCustomMarkerColourGain, C::overrideCustomMarkerColourGain, colour,
                              value.toInt());
    case RedSpyDistance:
        return dispatch(groups, C::setRedSpyTrackerDistance, C::overrideRedSpyTrackerDistance, value.toDouble());
    case RedSpyMarkerSize:
        return dispatch(groups, C::setRedSpyMarkerSize, C::overrideRedSpyMarkerSize, value.toInt());
    case RedSpyMarkerGain:
        return dispatch(groups, C::setRedSpyMarkerGain, C::overrideRedSpyMarkerGain, value.toInt());
    case RedSpyMarkerSeed:
        return dispatch(groups, C::setRedSpyMarkerSeed, C::overrideRedSpyMarkerSeed, converted<ushort>(value, 0));
    default:
        // 3 (read-only) and unknown ids.
        return false;
    }
}

// Asks the virtual value(), so the subclass decides what is shown. An invalid value, as from
// selected groups that disagree, reads as an empty name and disables Clear.
void HiddenMarkerPropertyModel::updateClearAction()
{
    m_clearAction->setEnabled(!value(CustomImageFile).toString().isEmpty());
}

void HiddenMarkerPropertyModel::showLoadError(const QString &text) const
{
    MessageBoxes::current().critical(QApplication::activeWindow(), tr("Load error"), text);
}

void HiddenMarkerPropertyModel::browseForImage()
{
    // The decoding waits with the events running: a second Browse meanwhile is ignored.
    if (m_browsing)
        return;
    m_browsing = true;
    // Becomes null when the model is destroyed while events run.
    const QPointer<HiddenMarkerPropertyModel> alive(this);
    // Clears the flag on every way out, but only if the model still exists, since the flag is its
    // member.
    const auto done = qScopeGuard([&] {
        if (alive)
            m_browsing = false;
    });
    const QString path = Dialogs::current().getOpenImageFileName(QApplication::activeWindow());
    // An empty path means that the dialog was cancelled.
    if (path.isEmpty())
        return;
    // The file comes from removable media and goes into the project and to the peers: its size
    // is checked before it is read, and no more than the bound is ever read.
    QByteArray bytes;
    switch (CanvasBackgroundImage::readFile(path, bytes)) {
    case CanvasBackgroundImage::FileRead::CannotOpen:
        showLoadError(tr("Can't open image at location \"%1\"").arg(path));
        return;
    case CanvasBackgroundImage::FileRead::TooLarge:
        showLoadError(tr("The file at location \"%1\" is too large to be used as a marker image.\nThe file size "
                         "must not exceed %2 bytes.")
                          .arg(path)
                          .arg(CanvasBackgroundImage::MaxFileBytes));
        return;
    case CanvasBackgroundImage::FileRead::Read:
        break;
    }
    // The lambda below takes the size by value and the bytes by reference. The reference holds
    // because the call returns the inspection's result and so cannot end before it.
    const Archive::ConstObjectPtr canvasHeld = PropertyModels::committedObject(canvasPropertiesRef);
    const auto *canvasProperties = canvasHeld.as<CanvasProperties>();
    // Without canvas properties the inspection gets an invalid size, -1 by -1.
    const QSize canvas = canvasProperties ? canvasProperties->capacity.resolution : QSize();
    // The header's size is checked before any pixel is decoded; decoding runs off the main thread.
    const CanvasBackgroundImage::Inspection inspection =
        runWhileEventsTurn([&bytes, canvas] { return CanvasBackgroundImage::inspect(bytes, canvas); });
    // From here on members are used, so a model destroyed during the wait stops without a message.
    if (!alive)
        return;
    switch (inspection.status) {
    case CanvasBackgroundImage::Status::Invalid:
        showLoadError(tr("Invalid image data at location \"%1\"").arg(path));
        return;
    case CanvasBackgroundImage::Status::TooLarge:
        showLoadError(tr("The image at location \"%1\" is larger than %2 x %3 pixels and cannot be used as a marker "
                         "image.")
                          .arg(path)
                          .arg(CanvasBackgroundImage::MaxImageWidth)
                          .arg(CanvasBackgroundImage::MaxImageHeight));
        return;
    // Not an error: the user decides, and on OK the bytes go on as they were read, unscaled.
    case CanvasBackgroundImage::Status::NeedsScaling: {
        const QMessageBox::StandardButton answer = MessageBoxes::current().question(
            PropertyModels::mainWindow(), tr("Image size warning"),
            tr("Selected image is larger than the current canvas size.") + QStringLiteral("\n\n") +
                tr("Would you like to proceed?"),
            QMessageBox::StandardButtons(QMessageBox::Ok | QMessageBox::Cancel), QMessageBox::NoButton);
        // The question runs events as well, so the model may be gone by now. Any answer other than
        // OK drops the image.
        if (!alive || answer != QMessageBox::Ok)
            return;
        break;
    }
    case CanvasBackgroundImage::Status::Ready:
        break;
    }
    CustomMarkersImage image;
    // The folder is left out; the name is what property 7 shows.
    image.name = QFileInfo(path).fileName();
    // The file's own bytes are stored, not the decoded pixels.
    image.data = bytes;
    setValue(CustomImageFile, QVariant::fromValue(image));
    // Follows value() and not the image just sent, so a refused edit leaves Clear as it was.
    updateClearAction();
}

// Clearing is an ordinary edit with an empty image, and so reaches the same parameter sets as
// browsing.
void HiddenMarkerPropertyModel::clearImage()
{
    setValue(CustomImageFile, QVariant::fromValue(CustomMarkersImage()));
    updateClearAction();
}
