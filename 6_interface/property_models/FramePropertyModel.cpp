/*
 * Keeps a copy of one stored frame's metadata and of the test pattern's state, and serves both to
 * views as numbered properties. An edit runs from setValue into a command and leaves the copy
 * alone; the copy moves when committed objects come back through framesChanged, frameImagesChanged
 * and videoModeStateChanged, which store and announce what differs. Selecting a frame is the
 * exception: it is local to the model and runs no command. A frame's user number lives in the
 * store directory, apart from its metadata, so two handlers feed the same shown frame.
 * projectOpened supplies the platform features that flags depends on.
 */
#include "property_models/FramePropertyModel.h"

#include "appengine/dialogs/Dialogs.h"
#include "appengine/dialogs/MessageBoxes.h"
#include "command_helpers/FrameStoreDirectory.h"
#include "commands/CommandExecutor.h"
#include "commands/FrameMetadataCommands.h"
#include "commands/FrameStoreCommands.h"
#include "commands/StillImageCommands.h"
#include "models/CommittedObjects.h"
#include "models/FrameTransfer.h"
#include "platform_definitions/PlatformDefinition.h"
#include "vortan_widgets/ToggleControlAction.h"
#include "zentavo_objects/FrameImageData.h"
#include "zentavo_objects/FrameImageMetadata.h"
#include "zentavo_objects/StoredFrameImage.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "vortan_core/Log.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QSignalBlocker>

#include <memory>
#include <utility>

namespace {

// The limits setValue hands to readNumber for PqMaxCll. With at most 10000 the later cast from
// quint32 to int cannot overflow.
constexpr int LowestMaxCll = 1;
constexpr int HighestMaxCll = 10000;
// The settings key under which the export dialog remembers its folder.
const char ExportFolderKey[] = "File/LastFrameExport";

// The function-local static runs its lambda on the first call, so constructing further models does
// not register the types again.
void registerFrameTypes()
{
    static const bool registered = [] {
        PropertyValues::registerFrameIdType();
        qRegisterMetaType<HdrFormat>("HdrFormat");
        qRegisterMetaType<Vortan::ScaleMode>("Vortan::ScaleMode");
        qRegisterMetaType<Spectrel::RgbTargets>("Spectrel::RgbTargets");
        return true;
    }();
    Q_UNUSED(registered);
}

// Wraps the optional itself, so "no frame" reaches a view as a valid QVariant holding an empty
// optional, not as an invalid QVariant.
QVariant frameValue(const std::optional<FrameId> &frame)
{
    return QVariant::fromValue(frame);
}

// The returned pointer looks into the object that holder keeps alive: the caller must hold on to
// holder for as long as it uses the pointer, and must not reuse holder for another frame
// meanwhile. Null means there is no such metadata, and callers have to check for it.
const FrameImageMetadata *metadataOf(FrameId frame, Archive::ConstObjectPtr &holder)
{
    holder = ItemModels::committedObject(FRAME_STORE_METADATA_ARRAY_ID, frame);
    return holder.as<FrameImageMetadata>();
}

// A missing directory and a frame without an entry both end as NoUserNumber, so callers need no
// separate null check.
int userNumberIn(const FrameStoreDirectory *directory, FrameId frame)
{
    const std::optional<decimal> number = directory ? directory->numberOf(frame) : std::nullopt;
    return number ? int(*number) : FramePropertyModel::NoUserNumber;
}

// Looks the number up in the committed directory, for callers that hold new metadata but no
// directory. frameImagesChanged already has the new directory in its signal and calls userNumberIn
// directly.
int committedUserNumber(FrameId frame)
{
    const Archive::ConstObjectPtr directory = ItemModels::committedObject(frameStoreDirectoryRef);
    return userNumberIn(directory.as<FrameStoreDirectory>(), frame);
}

// A bool value; false for a value that is not one (a number or a string would be a guess).
bool readBool(const QVariant &value, bool &result)
{
    if (value.userType() != QMetaType::Bool)
        return false;
    result = value.toBool();
    return true;
}

// Any answer but Yes counts as a refusal. The text is translated here under the QObject context,
// so callers have to mark their literals with QT_TRANSLATE_NOOP under that same context or the
// lookup finds no translation.
bool confirm(const char *text)
{
    return MessageBoxes::current().question(QApplication::activeWindow(), QObject::tr("Frame Store"), QObject::tr(text),
                                            QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No),
                                            QMessageBox::NoButton) == QMessageBox::Yes;
}

} // namespace

// The toggle and both actions are children of the model, so Qt deletes them with it. Export and
// remove start disabled because nothing is selected yet.
FramePropertyModel::FramePropertyModel(QObject *parent)
    : AbstractPropertyModel(parent),
      m_testPatternToggle(new ToggleControlAction(ToggleControlAction::SlideSwitch, this)),
      m_exportAction(new QAction(this)),
      m_removeAction(new QAction(this))
{
    registerFrameTypes();
    connect(m_testPatternToggle, &QAction::toggled, this, [this](bool checked) {
        // A refused switch shows the stored state again.
        if (!executeCommandAndDispose(std::make_unique<SetTestPatternEnabled>(checked))) {
            // Without the blocker, setChecked would emit toggled again and send a second command
            // for the state that is being restored. m_testPatternEnabled still holds the committed
            // state, since a click does not write it.
            const QSignalBlocker blocker(m_testPatternToggle);
            m_testPatternToggle->setChecked(m_testPatternEnabled);
        }
    });
    m_exportAction->setEnabled(false);
    m_removeAction->setEnabled(false);
    // The actions carry no frame of their own and look at m_selected when triggered. The id is
    // passed on by value, so a selection that changes while a dialog is open does not redirect the
    // work to another frame.
    connect(m_exportAction, &QAction::triggered, this, [this] {
        if (m_selected)
            exportFrame(*m_selected);
    });
    connect(m_removeAction, &QAction::triggered, this, [this] {
        if (m_selected)
            deleteStoredFrame(*m_selected);
    });
    retranslate();
}

// Answers from the cached members without reading the project, so a view sees a change once a
// handler has stored it.
QVariant FramePropertyModel::value(int property) const
{
    switch (property) {
    case VariantFlag:
        return m_variant;
    case TestPatternEnabled:
        return m_testPatternEnabled;
    case TestPatternFrame:
        return frameValue(m_testPatternFrame);
    case SelectedFrame:
        return frameValue(m_selected);
    case TestPatternFrameAlpha:
        return m_testPatternAlpha;
    case Name:
        return m_name;
    case Resolution:
        return m_resolution;
    case DeepColour:
        return m_deepColour;
    // The mask applies to the answer alone: a frame stored as Pq reads as FromInput while alpha is
    // on, and as Pq again once alpha goes off, because m_hdrFormat is left unchanged.
    case Format:
        // An image shown with its alpha channel ignores the transfer function.
        return QVariant::fromValue(m_alphaEnabled ? HdrFormat::FromInput : m_hdrFormat);
    case ScalingMode:
        return m_scalingMode;
    case AlphaEnabled:
        return m_alphaEnabled;
    case PqOverrideMaxCll:
        return m_pqOverride;
    case PqMaxCll:
        return m_pqMaxCll;
    // Serves the gamut, although the cache holds and compares the complete targets.
    case ColourSpace:
        return QVariant::fromValue(m_colourSpace.gamut);
    case UseNativeColourSpace:
        return m_useNativeColourSpace;
    case UserNumber:
        return m_userNumber;
    default:
        return QVariant();
    }
}

// Puts the selected frame's id in front of the arguments: editSelected<SetFramePqMaxCll>(600)
// builds SetFramePqMaxCll(*m_selected, 600). The definition sits in the source file, which is
// enough because setValue is what calls it.
template<class Command, class... Args> bool FramePropertyModel::editSelected(Args &&...args)
{
    if (!m_selected)
        return false;
    return executeCommandAndDispose(std::make_unique<Command>(*m_selected, std::forward<Args>(args)...));
}

// Each case checks the value first and builds a command afterwards, so a refused value has no
// effect. A true result does not mean that value() has already changed; that follows with the
// committed object.
bool FramePropertyModel::setValue(int property, const QVariant &value)
{
    bool on = false;
    quint32 number = 0;
    switch (property) {
    case TestPatternEnabled:
        return readBool(value, on) && executeCommandAndDispose(std::make_unique<SetTestPatternEnabled>(on));
    // A frame id goes into the pattern as a uint, and an empty frame becomes TestPatternType(0),
    // so clearing this property picks a built-in pattern and does not switch the test pattern off.
    case TestPatternFrame: {
        const std::optional<FrameId> frame = PropertyValues::frameOf(value);
        const StillImageState::Pattern pattern =
            frame ? StillImageState::Pattern(uint(*frame)) : StillImageState::Pattern(TestPatternType(0));
        return executeCommandAndDispose(std::make_unique<SetTestPatternType>(pattern, false));
    }
    case SelectedFrame: {
        const std::optional<FrameId> frame = PropertyValues::frameOf(value);
        if (frame != m_selected)
            m_selected = frame;
        // Clearing the selection leaves m_lastSelected alone. After selecting frame 7 and then
        // none, m_selected is empty but frame 7's values are loaded again and stay on show, while
        // editSelected refuses edits.
        if (frame)
            m_lastSelected = frame;
        Archive::ConstObjectPtr holder;
        if (m_lastSelected) {
            if (const FrameImageMetadata *metadata = metadataOf(*m_lastSelected, holder))
                loadFrame(*metadata, committedUserNumber(*m_lastSelected));
        }
        // loadFrame has announced the values that differ, but flags also depend on m_selected,
        // which it does not compare. emitAll therefore follows, after the actions and the cache
        // are up to date.
        updateActions();
        emitAll();
        return true;
    }
    // Sends the same command as AlphaEnabled, but for the test pattern's frame, so it works
    // without a selection. When both are the same frame, the two properties switch one stored
    // flag.
    case TestPatternFrameAlpha:
        if (!m_testPatternFrame || !readBool(value, on))
            return false;
        return executeCommandAndDispose(std::make_unique<SetFrameEnableAlpha>(*m_testPatternFrame, on));
    case Name:
        if (value.userType() != QMetaType::QString)
            return false;
        return editSelected<SetFrameNameCommand>(value.toString());
    // Unknown is what the model shows when no frame is loaded. It can be read from the property
    // but is refused as an edit.
    case Format: {
        HdrFormat format = HdrFormat::Unknown;
        if (!PropertyValues::readEnum(value, quint32(HdrFormat::Hlg), format) || format == HdrFormat::Unknown)
            return false;
        return editSelected<SetFrameHdrFormat>(format);
    }
    case ScalingMode: {
        Vortan::ScaleMode mode = Vortan::ScaleMode::None;
        if (!PropertyValues::readEnum(value, quint32(Vortan::ScaleMode::Stretch), mode))
            return false;
        return editSelected<SetFrameScalingMode>(mode);
    }
    case AlphaEnabled:
        return readBool(value, on) && editSelected<SetFrameEnableAlpha>(on);
    case PqOverrideMaxCll:
        return readBool(value, on) && editSelected<SetFramePqOverrideMaxCll>(on);
    case PqMaxCll:
        if (!PropertyValues::readNumber(value, LowestMaxCll, HighestMaxCll, number))
            return false;
        return editSelected<SetFramePqMaxCll>(int(number));
    case ColourSpace: {
        Spectrel::RgbTargets gamut = Spectrel::RgbTargets::Custom;
        if (!PropertyValues::readEnum(value, quint32(Spectrel::RgbTargets::AcesAp1), gamut))
            return false;
        return editSelected<SetFrameColourSpace>(gamut);
    }
    case UseNativeColourSpace:
        return readBool(value, on) && editSelected<SetFrameUseNativeColourSpace>(on);
    case UserNumber:
        // The "none" value a view writes back is no number: every stored frame keeps one, so
        // there is nothing to file. Numbers are moved within 1 to 50 only.
        if (!PropertyValues::readNumber(value, FirstFrameUserNumber, LastFrameUserNumber, number))
            return false;
        return editSelected<SetFrameUserNumber>(double(number));
    default:
        return false;
    }
}

// Reads the committed metadata on each call, because the cache holds the alpha switch but not
// whether the image has an alpha channel. No selection and a frame that is gone both give false.
bool FramePropertyModel::frameHasAlphaChannel() const
{
    if (!m_selected)
        return false;
    Archive::ConstObjectPtr holder;
    const FrameImageMetadata *metadata = metadataOf(*m_selected, holder);
    return metadata && metadata->imageFlag;
}

AbstractPropertyModel::Flags FramePropertyModel::flags(int property) const
{
    // Hidden keeps Enabled and drops Visible, disabled does the reverse; a property is never
    // without both.
    const Flags shown = Enabled | Visible;
    const Flags hidden = Enabled;
    const Flags disabled = Visible;
    switch (property) {
    case SelectedFrame:
        return m_variant ? hidden : shown;
    case Name:
        return m_nameGenerated ? shown | Placeholder : shown;
    case Resolution:
        return m_selected ? shown : hidden;
    // Without the platform's HDR feature the field is hidden. With it, the field is greyed when
    // the alpha switch is on and the image has an alpha channel; the switch alone does not lock
    // it.
    case Format:
        if (!m_hdrFormatsAvailable)
            return hidden;
        return m_alphaEnabled && frameHasAlphaChannel() ? disabled : shown;
    case ScalingMode:
        return m_scalingAvailable ? shown : hidden;
    case AlphaEnabled:
        if (!m_alphaAvailable)
            return hidden;
        return frameHasAlphaChannel() ? shown : disabled;
    // Tests the stored format, not the masked one that value() reports. A Pq frame shown with its
    // alpha channel therefore keeps both fields visible but disabled, instead of losing them.
    case PqOverrideMaxCll:
    case PqMaxCll:
        if (!m_hdrFormatsAvailable || m_hdrFormat != HdrFormat::Pq)
            return hidden;
        return m_alphaEnabled && frameHasAlphaChannel() ? disabled : shown;
    default:
        return shown;
    }
}

// Takes an ActionId, which is numbered apart from Property: 0 is the export action here but
// VariantFlag in value(). The model keeps ownership of the returned action.
QAction *FramePropertyModel::action(int property)
{
    switch (property) {
    case ExportAction:
        return m_exportAction;
    case RemoveAction:
        return m_removeAction;
    default:
        return nullptr;
    }
}

// tr looks the texts up at the time of the call, so this has to run again after a language change.
// The constructor calls it for the first texts.
void FramePropertyModel::retranslate()
{
    m_exportAction->setText(tr("Export..."));
    m_exportAction->setToolTip(tr("Export the selected frame"));
    m_exportAction->setStatusTip(tr("Export the selected frame"));
    m_removeAction->setText(tr("Remove"));
    m_removeAction->setToolTip(tr("Remove the selected frame"));
    m_removeAction->setStatusTip(tr("Remove the selected frame"));
}

// Reloads m_selected and not m_lastSelected: with no selection, the values on show stay as they
// are.
void FramePropertyModel::refresh()
{
    applyVideoModeState(ItemModels::committedObject(videoModeStateRef));
    Archive::ConstObjectPtr holder;
    if (m_selected) {
        if (const FrameImageMetadata *metadata = metadataOf(*m_selected, holder))
            loadFrame(*metadata, committedUserNumber(*m_selected));
    }
}

// Announces values before flags. TestPatternFrame is not in the list because applyVideoModeState
// and framesChanged announce it where it changes. A new property that follows the shown frame has
// to be added here, or views keep its old value after a selection or a clear.
void FramePropertyModel::emitAll()
{
    for (int property :
         {TestPatternEnabled, SelectedFrame, TestPatternFrameAlpha, Name, Resolution, DeepColour, UserNumber, Format,
          ScalingMode, AlphaEnabled, PqOverrideMaxCll, PqMaxCll, ColourSpace, UseNativeColourSpace})
        emitValueChanged(property);
    for (int property : {Name, Resolution, UserNumber, Format, ScalingMode, AlphaEnabled, PqOverrideMaxCll, PqMaxCll,
                         ColourSpace, UseNativeColourSpace})
        emitFlagsChanged(property);
}

void FramePropertyModel::projectOpened(bool variant, const PlatformDefinition &definition)
{
    // The feature members are set before the signals go out, because a view that reacts by calling
    // flags() would otherwise get the previous project's answer.
    m_variant = variant;
    m_hdrFormatsAvailable = definition.features & PlatformFeature::Hdr;
    m_alphaAvailable = definition.features & PlatformFeature::FrameAlpha;
    m_scalingAvailable = definition.features & PlatformFeature::FrameScaling;
    for (int property : {Format, PqOverrideMaxCll, PqMaxCll, ScalingMode, AlphaEnabled})
        emitFlagsChanged(property);
    applyVideoModeState(ItemModels::committedObject(videoModeStateRef));
    emitFlagsChanged(Name);
    emitFlagsChanged(Resolution);
    updateActions();
}

void FramePropertyModel::projectClosed()
{
    // The selection goes first, so a view that reacts to emitAll inside clearFrame already finds
    // no selected frame.
    m_selected.reset();
    clearFrame();
}

// Shared by projectOpened, refresh and videoModeStateChanged. A missing object leaves the known
// state unchanged.
void FramePropertyModel::applyVideoModeState(const Archive::ConstObjectPtr &object)
{
    const auto *state = object.as<VideoModeState>();
    if (!state)
        return;
    const bool switched = state->testPatternEnabled != m_testPatternEnabled;
    if (switched) {
        m_testPatternEnabled = state->testPatternEnabled;
        // The toggle only follows here. Unblocked, setChecked would run the constructor's handler
        // and send the committed state back as a new command.
        const QSignalBlocker blocker(m_testPatternToggle);
        m_testPatternToggle->setChecked(m_testPatternEnabled);
    }
    // The quint32 alternative of stillImage is a stored frame's id. With any other alternative the
    // optional stays empty, so a built-in pattern reads as "no frame".
    std::optional<FrameId> frame;
    if (const auto *id = std::get_if<quint32>(&state->stillImage))
        frame = *id;
    if (frame != m_testPatternFrame) {
        m_testPatternFrame = frame;
        emitValueChanged(TestPatternFrame);
        Archive::ConstObjectPtr holder;
        // The alpha switch is read here when the pattern moves to another frame. A later change to
        // the same frame's switch arrives through framesChanged.
        const FrameImageMetadata *metadata = frame ? metadataOf(*frame, holder) : nullptr;
        if (metadata && metadata->formatFlag != m_testPatternAlpha) {
            m_testPatternAlpha = metadata->formatFlag;
            emitValueChanged(TestPatternFrameAlpha);
        }
    }
    // Comes last so that views re-read a complete state. TestPatternEnabled has no signal of its
    // own above; emitAll is what announces it.
    if (switched)
        emitAll();
}

// Each field is compared, stored and then announced, in that order: a view that calls value() from
// the signal must find the new value, and an unchanged field stays silent.
void FramePropertyModel::loadFrame(const FrameImageMetadata &metadata, int userNumber)
{
    const QString name = frameDisplayName(metadata.name);
    if (name != m_name) {
        m_name = name;
        emitValueChanged(Name);
    }
    if (metadata.imageSize != m_resolution) {
        m_resolution = metadata.imageSize;
        emitValueChanged(Resolution);
    }
    if (metadata.highBitDepth != m_deepColour) {
        m_deepColour = metadata.highBitDepth;
        emitValueChanged(DeepColour);
    }
    // The name is a variant, and a QString in it is a name that was set. With any other
    // alternative frameDisplayName supplies the text and flags marks it as a placeholder.
    const bool generated = !std::holds_alternative<QString>(metadata.name);
    if (generated != m_nameGenerated) {
        m_nameGenerated = generated;
        emitFlagsChanged(Name);
    }
    // The two PQ fields are visible for Pq alone, so a change from Hlg to Pq has to announce their
    // flags although their values may be the same.
    const auto format = HdrFormat(quint8(metadata.format));
    if (format != m_hdrFormat) {
        m_hdrFormat = format;
        emitValueChanged(Format);
        emitFlagsChanged(PqOverrideMaxCll);
        emitFlagsChanged(PqMaxCll);
    }
    if (int(metadata.scalingMode) != m_scalingMode) {
        m_scalingMode = metadata.scalingMode;
        emitValueChanged(ScalingMode);
    }
    // The alpha switch also masks the format's value and can lock the format and PQ fields, so a
    // single changed flag sends signals for four properties.
    if (metadata.formatFlag != m_alphaEnabled) {
        m_alphaEnabled = metadata.formatFlag;
        emitValueChanged(AlphaEnabled);
        emitValueChanged(Format);
        emitFlagsChanged(Format);
        emitFlagsChanged(PqOverrideMaxCll);
        emitFlagsChanged(PqMaxCll);
    }
    if (metadata.pqMaxCllOverride != m_pqOverride) {
        m_pqOverride = metadata.pqMaxCllOverride;
        emitValueChanged(PqOverrideMaxCll);
    }
    if (metadata.pqMaxCll != m_pqMaxCll) {
        m_pqMaxCll = metadata.pqMaxCll;
        emitValueChanged(PqMaxCll);
    }
    // The fuzzy comparison keeps rounding differences from being announced as a new colour space.
    if (!metadata.colourTargets.fuzzyEquals(m_colourSpace)) {
        m_colourSpace = metadata.colourTargets;
        emitValueChanged(ColourSpace);
    }
    if (metadata.nativeFlag != m_useNativeColourSpace) {
        m_useNativeColourSpace = metadata.nativeFlag;
        emitValueChanged(UseNativeColourSpace);
    }
    if (userNumber != m_userNumber) {
        m_userNumber = userNumber;
        emitValueChanged(UserNumber);
    }
}

// Restores the values the members start with in the class, so the two sets have to be kept in
// step. The test pattern's members and m_lastSelected are not touched. The members are set
// silently and announced together at the end.
void FramePropertyModel::clearFrame()
{
    m_nameGenerated = false;
    m_resolution = QSize();
    m_deepColour = true;
    m_hdrFormat = HdrFormat::Unknown;
    m_scalingMode = 0;
    m_alphaEnabled = true;
    m_pqOverride = false;
    m_pqMaxCll = 1000;
    m_name.clear();
    m_colourSpace = Spectrel::Targets();
    m_useNativeColourSpace = true;
    m_userNumber = 0;
    emitAll();
}

void FramePropertyModel::updateActions()
{
    m_exportAction->setEnabled(bool(m_selected));
    m_removeAction->setEnabled(bool(m_selected));
}

void FramePropertyModel::framesChanged(const Archive::ArrayChangeSignal &change)
{
    if (!change.changes)
        return;
    for (const Archive::ArrayObjectChange &entry : *change.changes) {
        // Only frames that existed before: an added frame is neither selected nor shown yet.
        if (!entry.oldObject.as<FrameImageMetadata>())
            continue;
        // Null when the frame was removed, since the old object has been checked above.
        const auto *metadata = entry.newObject.as<FrameImageMetadata>();
        if (m_selected && *m_selected == entry.objectId) {
            if (!metadata) {
                m_selected.reset();
                clearFrame();
            } else {
                loadFrame(*metadata, committedUserNumber(entry.objectId));
            }
        }
        // Not an else branch: the selected frame can also be the test pattern's frame, and then
        // both copies need the update.
        if (m_testPatternFrame && *m_testPatternFrame == entry.objectId) {
            if (!metadata) {
                m_testPatternFrame.reset();
                emitValueChanged(TestPatternFrame);
            } else if (metadata->formatFlag != m_testPatternAlpha) {
                m_testPatternAlpha = metadata->formatFlag;
                emitValueChanged(TestPatternFrameAlpha);
            }
        }
    }
}

void FramePropertyModel::frameImagesChanged(const Archive::ObjectChangeSignal &change)
{
    if (!m_selected)
        return;
    // A frame whose metadata is gone is left to framesChanged, which clears it. Without this check
    // its number would first jump to NoUserNumber.
    Archive::ConstObjectPtr holder;
    if (!metadataOf(*m_selected, holder))
        return;
    // Takes the number from the signal's new directory. If the frame is not listed there, the
    // result is NoUserNumber.
    const int number = userNumberIn(change.newObject.as<FrameStoreDirectory>(), *m_selected);
    if (number != m_userNumber) {
        m_userNumber = number;
        emitValueChanged(UserNumber);
    }
}

void FramePropertyModel::videoModeStateChanged(const Archive::ObjectChangeSignal &change)
{
    applyVideoModeState(change.newObject);
}

void FramePropertyModel::exportFrame(FrameId frame)
{
    QWidget *const parent = QApplication::activeWindow();
    const QString caption = tr("Export frame");
    // Metadata and image bytes are separate objects, and both are needed: the metadata for the
    // suggested name and format, the bytes for the file extension. If either is missing, the
    // export ends before a file dialog opens.
    Archive::ConstObjectPtr metadataHolder;
    const FrameImageMetadata *metadata = metadataOf(frame, metadataHolder);
    const Archive::ConstObjectPtr dataHolder = ItemModels::committedObject(FRAME_STORE_DATA_ARRAY_ID, frame);
    const auto *data = dataHolder.as<FrameImageData>();
    const std::optional<QByteArray> bytes = data ? cappedFrameFileBytes(*data) : std::nullopt;
    if (!metadata || !bytes) {
        MessageBoxes::current().critical(parent, caption, tr("The frame's image could not be read."));
        return;
    }
    const QString path = Dialogs::current().getSaveFileName(
        caption, QString(), FrameTransfer::frameFileExtension(metadata->imageFormat, *bytes),
        frameFileBaseName(*metadata), QString::fromLatin1(ExportFolderKey), parent);
    // An empty path means the dialog was cancelled, which is no error and shows no message.
    if (path.isEmpty())
        return;
    // The export's own writer: through a QSaveFile, so a failure leaves no half-written file.
    const QFileInfo target(path);
    // The writer takes the folder and the file name separately, so "out/stills/a.png" is split
    // into the absolute path of "out/stills" and "a.png". An empty result means success.
    const std::optional<FrameTransfer::ExportError> error =
        FrameTransfer::writeFrameFile(target.absolutePath(), FrameTransfer::ExportItem{target.fileName(), dataHolder});
    if (error) {
        logMessage(LogPriorities::Warning, "Frame %u could not be exported to %s: %s", frame, qUtf8Printable(path),
                   qUtf8Printable(error->second));
        MessageBoxes::current().critical(parent, caption,
                                         tr("The frame could not be written to %1: %2").arg(path, error->second));
    }
}

// The two questions go to the command as callbacks, so the command decides whether they are asked
// and the model needs no knowledge of the fallback or freeze frame.
void FramePropertyModel::deleteStoredFrame(FrameId frame)
{
    std::unique_ptr<ArchiveCommand> command = std::make_unique<RemoveStoredFrameCommand>(
        frame,
        [] {
            return confirm(QT_TRANSLATE_NOOP("QObject",
                                             "The frame selected as the fallback frame will be removed. "
                                             "Proceed?"));
        },
        [] {
            return confirm(QT_TRANSLATE_NOOP("QObject",
                                             "The frame selected for the freeze button will be removed. "
                                             "Proceed?"));
        });
    executeCommand(command);
}
