/*
 * Presents the live-control, IP-control, stacking and front-button settings as numbered properties
 * and turns edits into commands. Each change hook compares the incoming object with cached
 * members, stores what differs and then signals; value() and flags() answer from that cache.
 * setValue() checks an edit and runs a command without touching the cache, apart from the IP
 * message result, so the edit shows once the changed object comes back through a hook. load()
 * sends the committed objects through the same hooks, and recount() derives the stack's size and
 * member text from what several of them stored.
 */
#include "property_models/LiveControlProfilePropertyModel.h"

#include "appengine/notifications/NotificationController.h"
#include "appengine/selection/PropertyWidgetList.h"
#include "commands/CommandExecutor.h"
#include "commands/LiveControlCommands.h"
#include "commands/ProjectPropertyCommands.h"
#include "commands/StackingCommands.h"
#include "live_control_templates/LiveControlLibrary.h"
#include "platform_definitions/PlatformDefinition.h"
#include "processor_comms/LocalProcessorComms.h"
#include "zentavo_objects/IpControlProfile.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlState.h"
#include "zentavo_objects/StackingCommunicationState.h"
#include "zentavo_objects/StackingMemberState.h"
#include "zentavo_objects/StackingProperties.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include "archive/Archive.h"
#include "os/net/Ipv4.h"
#include "os/threads/Clock.h"

#include <QAction>
#include <QCoreApplication>

using PropertyValues::frameOf;
using PropertyValues::readEnum;
using PropertyValues::readNumber;

namespace {

// The platform capability this model reads besides the live-control sources.
constexpr quint64 ButtonsCapability = 0x1000;

// The errors that get a notification of their own. notificationIds() and updateNotification() both
// walk this table, so an entry added here receives an id and is posted without further changes.
constexpr quint32 ErrorFlags[] = {StackingMalformedPackets, StackingProtocolMismatch, StackingIncompatiblePlatform,
                                  StackingMultipleLeaders};

constexpr int FrameChannels = LiveControlProfileTemplate::ChannelFrameSize;

void registerLiveControlTypes()
{
    // The static initialiser runs once however many models are built. Registration by name lets Qt
    // carry these types in queued signals.
    static const bool registered = [] {
        qRegisterMetaType<StackingMode>("StackingMode");
        qRegisterMetaType<StackingErrorFlags>("StackingErrorFlags");
        qRegisterMetaType<ProjectProperties::FreezeButtonBehaviour>("ProjectProperties::FreezeButtonBehaviour");
        return true;
    }();
    Q_UNUSED(registered);
    PropertyValues::registerFrameIdType();
}

// The four ids, made once for the whole run.
const std::map<quint32, NotificationId> &notificationIds()
{
    // Shared by all instances of the model, so the same error has the same id whichever instance
    // posts or removes it.
    static const std::map<quint32, NotificationId> ids = [] {
        std::map<quint32, NotificationId> made;
        for (quint32 flag : ErrorFlags)
            made[flag] = NotificationController::createId();
        return made;
    }();
    return ids;
}

// Null when the change carries no object of the wanted type. The hooks then return at once, so a
// deleted object leaves the last known values in the cache.
template<class Object> const Object *objectOf(const Archive::ObjectChangeSignal &change)
{
    return change.newObject.as<Object>();
}

// Dresses a committed object as a change so that load() can use the ordinary hooks. Only newObject
// is filled, so a hook called this way must not depend on the old object.
Archive::ObjectChangeSignal committed(const Archive::ObjectRef &ref)
{
    Archive::ObjectChangeSignal change;
    change.newObject = Archive::getObject(ref);
    return change;
}

QString addressText(quint32 address)
{
    return QString::fromStdString(ipv4ToStdString(address));
}

// The range check in setValue() admits every number up to Debug; this turns away any in between
// that names no protocol.
bool knownProtocol(quint32 protocol)
{
    switch (protocol) {
    case LiveControlProfilePropertyModel::NoProtocol:
    case LiveControlProfilePropertyModel::Dmx:
    case LiveControlProfilePropertyModel::ArtNet:
    case LiveControlProfilePropertyModel::Sacn:
    case LiveControlProfilePropertyModel::Debug:
        return true;
    default:
        return false;
    }
}

QString memberLine(const QString &name, const QString &serial)
{
    return formatProcessorName(name, serial);
}

} // namespace

LiveControlProfilePropertyModel::LiveControlProfilePropertyModel(bool variant, const PlatformDefinition *definition,
                                                                 QObject *parent)
    : LiveControlModelRole(parent), m_variant(variant), m_importAction(new QAction(this))
{
    registerLiveControlTypes();
    // Called for its side effect: the ids exist from the first model on, before any error can be
    // posted.
    notificationIds();
    // Without a definition the protocol mask and the button flag keep their initial values.
    if (definition) {
        const quint64 features = definition->features;
        // The protocol's number is its bit position: a platform with DMX and sACN but no Art-Net
        // gets (1 << Dmx) | (1 << Sacn). NoProtocol and Debug are not entered in the mask.
        m_availableProtocols = ((features & PlatformFeature::DmxLiveControl) ? 1u << Dmx : 0u) |
            ((features & PlatformFeature::ArtNetLiveControl) ? 1u << ArtNet : 0u) |
            ((features & PlatformFeature::SacnLiveControl) ? 1u << Sacn : 0u);
        m_hasButtons = (features & ButtonsCapability) != 0;
    }
    connect(m_importAction, &QAction::triggered, this, &LiveControlProfilePropertyModel::importTemplates);
    retranslate();
}

LiveControlProfilePropertyModel::~LiveControlProfilePropertyModel() = default;

NotificationId LiveControlProfilePropertyModel::notificationId(quint32 errorFlag)
{
    const auto &ids = notificationIds();
    const auto found = ids.find(errorFlag);
    // A flag outside the table yields a default-constructed id instead of an error.
    return found == ids.end() ? NotificationId() : found->second;
}

quint32 LiveControlProfilePropertyModel::lowestUniverse(int protocol)
{
    // sACN numbers its universes from 1, so universe 0 is valid for Art-Net but refused for sACN.
    return protocol == Sacn ? 1 : 0;
}

quint32 LiveControlProfilePropertyModel::highestUniverse(int protocol)
{
    // Art-Net addresses have 15 bits, hence 32767, and sACN ends at 63999. The remaining protocols
    // are limited only by the 16 bits in which the universe is passed to its command.
    switch (protocol) {
    case ArtNet:
        return 32767;
    case Sacn:
        return 63999;
    default:
        return 0xFFFF;
    }
}

QString LiveControlProfilePropertyModel::title() const
{
    return tr("Control");
}

QVariant LiveControlProfilePropertyModel::value(int property) const
{
    switch (property) {
    case VariantFlag:
        return m_variant;
    case AvailableProtocols:
        return uint(m_availableProtocols);
    case Protocol:
        return m_protocol;
    case Universe:
        return uint(m_universe);
    case ProtocolSummary:
        return m_protocolSummary;
    case Profile:
        // Without channels there is no usable profile, and an invalid variant is returned here and
        // for the next two properties. That keeps "no profile" distinct from a real start address
        // of 0.
        return m_channelCount ? QVariant(m_profileName) : QVariant();
    case ChannelCount:
        return m_channelCount ? QVariant(uint(m_channelCount)) : QVariant();
    case StartAddress:
        return m_channelCount ? QVariant(uint(m_startAddress)) : QVariant();
    case LiveEnabled:
        return m_liveEnabled;
    case LiveInputActive:
        return m_liveInputActive;
    case IpEnabled:
        return m_ipEnabled;
    case TelnetAddress:
        return addressText(m_telnetAddress);
    case TelnetPort:
        return m_telnetPort;
    case WebAddress:
        return addressText(m_webAddress);
    case WebPort:
        return m_webPort;
    case IpMessageSucceeded:
        return m_ipMessageSucceeded;
    case IpMessageTime:
        return qulonglong(m_ipMessageTime);
    case StackingModeProperty:
        return QVariant::fromValue(m_stackingMode);
    case StackId:
        return int(m_stackId);
    case StackingName:
        // A leader shows the name it was given, while a member shows the one received from its
        // leader. This is why a change of mode also has to signal the name.
        switch (m_stackingMode) {
        case StackingMode::Leader:
            return m_ownStackingName;
        case StackingMode::Member:
            return m_leaderStackingName;
        default:
            return QVariant();
        }
    case StackJoined:
        return m_joined;
    case StackMemberCount:
        return uint(m_memberCount);
    case StackMembers:
        return m_memberText;
    case StackingErrors:
        return QVariant::fromValue<StackingErrorFlags>(m_errorFlags);
    case ButtonsEnabled:
        return m_buttonsEnabled;
    case FreezeButtonBehaviour:
        return QVariant::fromValue(m_freezeBehaviour);
    case FreezeButtonFrame:
        return QVariant::fromValue(m_freezeFrame);
    default:
        return QVariant();
    }
}

AbstractPropertyModel::Flags LiveControlProfilePropertyModel::flags(int property) const
{
    // Enabled and Visible are independent bits: a hidden property stays enabled, and a disabled
    // one stays visible.
    const Flags shown = Enabled | Visible;
    const Flags hidden = Enabled;
    const Flags disabled = Visible;
    const Flags readOnly = Enabled | Alternate;
    const bool disabledStacking = m_stackingMode == StackingMode::Disabled;
    switch (property) {
    case Universe:
        return (m_artNet || m_sacn) ? shown : hidden;
    case Profile:
        // The profile cannot be exchanged while live control is running; it has to be switched off
        // first.
        return m_liveEnabled ? disabled : shown;
    case StartAddress:
    case ProfileTable:
        return m_channelCount ? shown : disabled;
    case LiveEnabled:
        // Two conditions apply: a protocol must be chosen, and the profile must have channels,
        // which the StartAddress case decides. With DMX chosen but no profile, the switch
        // therefore stays disabled.
        return m_protocol == NoProtocol ? disabled : flags(StartAddress);
    case StackingName:
        // The variant never offers this name for plain editing: it hides it for a leader and marks
        // it read-only otherwise. The full form gives the plain editable flags to a leader alone.
        if (m_variant)
            return m_stackingMode == StackingMode::Leader ? hidden : readOnly;
        if (disabledStacking)
            return readOnly;
        return m_stackingMode == StackingMode::Leader ? shown : shown | Alternate;
    case StackMembers:
        return (m_variant || disabledStacking) ? hidden : shown;
    case StackingErrors:
        // Shown only while there is an error to report, so a change of the error flags must signal
        // this property's flags as well as its value.
        return (m_variant || m_errorFlags == 0 || disabledStacking) ? hidden : shown;
    case ButtonsEnabled:
        return m_hasButtons ? shown : hidden;
    default:
        return shown;
    }
}

QAction *LiveControlProfilePropertyModel::action(int property)
{
    return property == VariantFlag ? m_importAction : nullptr;
}

void LiveControlProfilePropertyModel::retranslate()
{
    m_importAction->setText(tr("Import..."));
    m_importAction->setToolTip(tr("Import Live Control profile templates"));
    // The member text contains the name of the leader mode, so it is rebuilt together with the
    // other texts. The constructor also comes through here, with the stack still empty.
    recount();
}

// Since the hooks signal only differences, loading the same objects again announces nothing. A
// missing object leaves its part of the cache unchanged.
void LiveControlProfilePropertyModel::load()
{
    ipControlProfileChanged(committed(ipControlProfileRef));
    liveControlProfileChanged(committed(liveControlProfileRef));
    liveControlStateChanged(committed(liveControlStateRef));
    stackingPropertiesChanged(committed(stackingPropertiesRef));
    stackingMemberStateChanged(committed(stackingMemberStateRef));
    stackingCommunicationStateChanged(committed(stackingCommunicationStateRef));
    projectPropertiesChanged(committed(projectPropertiesRef));
    // Guards against connecting twice, which would run updateIpAddresses() twice per signal. The
    // flag is set only after a local connection was found, so a later load() tries again if there
    // was none.
    if (!m_addressesFollowed) {
        if (auto *comms = qobject_cast<LocalProcessorComms *>(ProcessorComms::instance())) {
            connect(comms, &LocalProcessorComms::interfacePropertiesChanged, this,
                    &LiveControlProfilePropertyModel::updateIpAddresses);
            connect(comms, &LocalProcessorComms::interfaceStateChanged, this,
                    &LiveControlProfilePropertyModel::updateIpAddresses);
            m_addressesFollowed = true;
        }
    }
}

void LiveControlProfilePropertyModel::emitFlags(std::initializer_list<int> properties)
{
    for (int property : properties)
        emitFlagsChanged(property);
}

void LiveControlProfilePropertyModel::ipControlProfileChanged(const Archive::ObjectChangeSignal &change)
{
    const auto *profile = objectOf<IpControlProfile>(change);
    if (!profile)
        return;
    if (profile->enabled != m_ipEnabled) {
        m_ipEnabled = profile->enabled;
        emitValueChanged(IpEnabled);
    }
    if (profile->telnetPort != m_telnetPort) {
        m_telnetPort = profile->telnetPort;
        emitValueChanged(TelnetPort);
    }
    if (profile->webPort != m_webPort) {
        m_webPort = profile->webPort;
        emitValueChanged(WebPort);
    }
}

void LiveControlProfilePropertyModel::liveControlProfileChanged(const Archive::ObjectChangeSignal &change)
{
    const auto *profile = objectOf<LiveControlProfile>(change);
    if (!profile)
        return;
    const bool protocolChanged = int(profile->protocol) != m_protocol;
    if (protocolChanged) {
        m_protocol = int(profile->protocol);
        // Both flags must be set before the signals below, because flags(Universe) reads them.
        m_artNet = m_protocol == ArtNet;
        m_sacn = m_protocol == Sacn;
        emitValueChanged(Protocol);
        emitFlags({Profile, Universe, StartAddress, ProfileTable, LiveEnabled});
    }
    const bool universeChanged = profile->universe != m_universe;
    if (universeChanged) {
        m_universe = profile->universe;
        emitValueChanged(Universe);
    }
    // The summary depends on protocol and universe, so it is built once after both are stored.
    // Art-Net on universe 3 reads "Art-Net 3"; DMX and Debug show no number, though a universe
    // change still signals them.
    if (protocolChanged || universeChanged) {
        switch (m_protocol) {
        case Dmx:
            m_protocolSummary = tr("DMX");
            break;
        case ArtNet:
            m_protocolSummary = tr("Art-Net") + QLatin1Char(' ') + QString::number(m_universe);
            break;
        case Sacn:
            m_protocolSummary = tr("sACN") + QLatin1Char(' ') + QString::number(m_universe);
            break;
        case Debug:
            m_protocolSummary = tr("Debug");
            break;
        default:
            m_protocolSummary.clear();
            break;
        }
        emitValueChanged(ProtocolSummary);
    }
    if (profile->name != m_profileName) {
        m_profileName = profile->name;
        // The offset just past the last parameter serves as the number of channels. An empty name
        // means no profile and counts as zero.
        const quint32 count = m_profileName.isEmpty() ? 0u : quint32(profile->channelOffset(profile->parameterCount()));
        const bool countChanged = count != m_channelCount;
        // Stored before Profile is signalled, because value(Profile) returns nothing while the
        // count is zero.
        m_channelCount = count;
        emitValueChanged(Profile);
        if (countChanged) {
            emitValueChanged(ChannelCount);
            // These three are editable only with a channel count above zero, so their flags follow
            // it.
            emitFlags({StartAddress, ProfileTable, LiveEnabled});
        }
    }
    if (profile->startAddress() != m_startAddress) {
        m_startAddress = profile->startAddress();
        emitValueChanged(StartAddress);
    }
    if (profile->enabled != m_liveEnabled) {
        m_liveEnabled = profile->enabled;
        emitValueChanged(LiveEnabled);
        // Switching live control on or off locks or unlocks the choice of profile.
        emitFlagsChanged(Profile);
    }
    updateIpAddresses();
}

// Both addresses come from the one processor interface, not from a stored profile, and are 0
// without a local processor connection. They are cached apart so that each property signals its
// own change. Runs on the two connection signals and after each live-control profile change.
void LiveControlProfilePropertyModel::updateIpAddresses()
{
    const auto *comms = qobject_cast<LocalProcessorComms *>(ProcessorComms::instance());
    const quint32 address = comms ? comms->interfaceAddress() : 0;
    if (address != m_telnetAddress) {
        m_telnetAddress = address;
        emitValueChanged(TelnetAddress);
    }
    if (address != m_webAddress) {
        m_webAddress = address;
        emitValueChanged(WebAddress);
    }
}

void LiveControlProfilePropertyModel::liveControlStateChanged(const Archive::ObjectChangeSignal &change)
{
    const auto *state = objectOf<LiveControlState>(change);
    if (!state)
        return;
    if (state->signalPresent != m_liveInputActive) {
        m_liveInputActive = state->signalPresent;
        emitValueChanged(LiveInputActive);
    }
    m_liveSecondFlag = state->secondFlag;
}

void LiveControlProfilePropertyModel::stackingPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    const auto *properties = objectOf<StackingProperties>(change);
    if (!properties)
        return;
    if (properties->mode != m_stackingMode) {
        // Set before anything is signalled, because the flags, the choice of stacking name and the
        // member count all branch on the mode.
        m_stackingMode = properties->mode;
        emitValueChanged(StackingModeProperty);
        emitFlags({StackMembers, StackingErrors, StackingName});
        emitValueChanged(StackingName);
        recount();
    }
    if (properties->stackingId != m_stackId) {
        m_stackId = properties->stackingId;
        emitValueChanged(StackId);
    }
    if (properties->stackingName != m_ownStackingName) {
        m_ownStackingName = properties->stackingName;
        emitValueChanged(StackingName);
    }
}

void LiveControlProfilePropertyModel::stackingMemberStateChanged(const Archive::ObjectChangeSignal &change)
{
    const auto *state = objectOf<StackingMemberState>(change);
    if (!state)
        return;
    const bool joinedChanged = state->joinedLeader != m_joined;
    if (joinedChanged) {
        m_joined = state->joinedLeader;
        emitValueChanged(StackJoined);
    }
    // The leader's identity and the joined state both feed recount(). The two branches exclude
    // each other, so a change of both costs a single pass, made after all three members are
    // stored.
    if (state->leaderName != m_leaderName || state->leaderSerial != m_leaderSerial) {
        m_leaderName = state->leaderName;
        m_leaderSerial = state->leaderSerial;
        recount();
    } else if (joinedChanged) {
        recount();
    }
    if (state->leaderStackingName != m_leaderStackingName) {
        m_leaderStackingName = state->leaderStackingName;
        emitValueChanged(StackingName);
    }
}

void LiveControlProfilePropertyModel::stackingCommunicationStateChanged(const Archive::ObjectChangeSignal &change)
{
    const auto *state = objectOf<StackingCommunicationState>(change);
    if (!state)
        return;
    if (state->values != m_members) {
        m_members = state->values;
        recount();
    }
    // The value, the visibility and the notifications all depend on these flags, so all three are
    // brought up to date together.
    if (state->errorFlags != m_errorFlags) {
        m_errorFlags = state->errorFlags;
        emitValueChanged(StackingErrors);
        emitFlagsChanged(StackingErrors);
        updateNotification();
    }
}

// Derives the count and the text from the mode, the joined state, the leader and the member list,
// whichever of them changed, and signals only real differences. It must run after the new values
// are stored.
void LiveControlProfilePropertyModel::recount()
{
    quint32 count = 0;
    // With two entries in m_members, a leader counts 3 because it adds itself. A member counts 3
    // once joined, adding its leader, and 2 before that. With stacking disabled the count is 0.
    if (m_stackingMode == StackingMode::Member)
        count = (m_joined ? 1u : 0u) + quint32(m_members.size());
    else if (m_stackingMode == StackingMode::Leader)
        count = quint32(m_members.size()) + 1u;
    if (count != m_memberCount) {
        m_memberCount = count;
        emitValueChanged(StackMemberCount);
    }
    QStringList lines;
    // The variant hides the member list, so its text stays empty while the count above is still
    // kept.
    if (!m_variant) {
        // The leader heads the list with its role appended. A member lists it only after joining,
        // in line with the count.
        if (m_stackingMode == StackingMode::Leader || (m_stackingMode == StackingMode::Member && m_joined))
            lines << memberLine(m_leaderName, m_leaderSerial) + QStringLiteral(" - ") +
                    stackingModeName(int(StackingMode::Leader));
        for (const auto &[serial, name] : m_members)
            lines << memberLine(name, serial);
    }
    const QString text = lines.join(QLatin1Char('\n'));
    if (text != m_memberText) {
        m_memberText = text;
        emitValueChanged(StackMembers);
    }
}

void LiveControlProfilePropertyModel::projectPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    const auto *properties = objectOf<ProjectProperties>(change);
    if (!properties)
        return;
    if (properties->buttonsEnabled != m_buttonsEnabled) {
        m_buttonsEnabled = properties->buttonsEnabled;
        emitValueChanged(ButtonsEnabled);
    }
    if (properties->freezeButtonBehaviour != m_freezeBehaviour) {
        m_freezeBehaviour = properties->freezeButtonBehaviour;
        emitValueChanged(FreezeButtonBehaviour);
    }
    if (properties->freezeButtonFrame != m_freezeFrame) {
        m_freezeFrame = properties->freezeButtonFrame;
        emitValueChanged(FreezeButtonFrame);
    }
}

void LiveControlProfilePropertyModel::updateNotification()
{
    // With no error left, the notifications of all the table's flags are withdrawn, whichever of
    // them had been posted.
    if (m_errorFlags == 0) {
        for (quint32 flag : ErrorFlags)
            NotificationController::remove(notificationId(flag));
        return;
    }
    for (quint32 flag : ErrorFlags) {
        if (!(m_errorFlags & flag))
            continue;
        Notification notification;
        // The text is a function, so it is produced when asked for and not at this point. The flag
        // is captured by value because the loop variable is gone by then.
        notification.text = [flag] { return stackingErrorText(StackingError(flag)); };
        notification.level = Notification::Error;
        notification.flags = 0;
        if (flag == StackingMultipleLeaders)
            notification.action = PropertyWidgetList::showControlSettingsAction;
        // The id is fixed per flag, so posting again for an error that persists refers to the same
        // notification.
        NotificationController::post(notification, notificationId(flag));
    }
}

// False means that the value was unreadable, out of range or, where compared, already set, or that
// the command was not carried out. Cases that only build a command share the call at the end; the
// others return by themselves.
bool LiveControlProfilePropertyModel::setValue(int property, const QVariant &value)
{
    std::unique_ptr<ArchiveCommand> command;
    quint32 number = 0;
    StackingMode mode = StackingMode::Disabled;
    ProjectProperties::FreezeButtonBehaviour behaviour{};
    switch (property) {
    case Protocol:
        // The range is checked before the number is compared as an int, and choosing the current
        // protocol again runs no command.
        if (!readNumber(value, 0, Debug, number) || !knownProtocol(number) || int(number) == m_protocol)
            return false;
        command = std::make_unique<SetLiveControlProfileProtocolCommand>(number);
        break;
    case Universe:
        // Outside input: a universe the protocol does not have would be cut to 16 bits.
        if (!readNumber(value, lowestUniverse(m_protocol), highestUniverse(m_protocol), number) || number == m_universe)
            return false;
        // The range check makes this cast lossless: 65537, for example, would otherwise arrive as
        // universe 1.
        command = std::make_unique<SetLiveControlUniverseCommand>(quint16(number));
        break;
    case Profile: {
        const QString name = value.toString();
        if (name == m_profileName)
            return false;
        // Starts as an empty template and stays so when there is no library or the name is not in
        // it. The command then runs with the empty template; the edit is not refused.
        LiveControlProfileTemplate chosen;
        if (const LiveControlLibrary *library = LiveControlLibrary::instance()) {
            if (const LiveControlProfileTemplate *found = library->templateAt(library->indexOf(name)))
                chosen = *found;
        }
        command = std::make_unique<SetLiveControlProfileCommand>(chosen);
        break;
    }
    case StartAddress:
        // The profile's channels must all lie inside the 512-channel frame.
        if (!readNumber(value, 0, FrameChannels - 1, number) || number + m_channelCount > FrameChannels ||
            number == m_startAddress)
            return false;
        // Addresses count from 0. A profile of 10 channels may start at 502 at most, since 502 +
        // 10 = 512; 503 is refused. Without a profile any address up to 511 passes.
        command = std::make_unique<SetLiveControlStartAddressCommand>(quint16(number));
        break;
    case LiveEnabled:
        if (value.toBool() == m_liveEnabled)
            return false;
        command = std::make_unique<SetLiveControlEnabledCommand>(value.toBool());
        break;
    case IpEnabled:
        if (value.toBool() == m_ipEnabled)
            return false;
        command = std::make_unique<SetIpControlEnabledCommand>(value.toBool());
        break;
    case IpMessageSucceeded:
        // A result reported at run time, not a project setting, so it is cached directly without a
        // command. The time is stored before the signal, so a listener can read the matching one,
        // and an equal result still signals because each message counts.
        m_ipMessageSucceeded = value.toBool();
        m_ipMessageTime = monotonicMs();
        emitValueChanged(IpMessageSucceeded);
        return true;
    case StackingModeProperty:
        if (!readEnum(value, quint32(StackingMode::Leader), mode))
            return false;
        command = std::make_unique<SetStackingModeCommand>(mode);
        break;
    case StackId:
        // Checked against 8 bits before the cast below, so 256 is refused and does not turn into
        // stack 0.
        if (!readNumber(value, 0, 0xFF, number))
            return false;
        command = std::make_unique<SetStackIdCommand>(quint8(number));
        break;
    case StackingName:
        return executeCommandAndDispose(std::make_unique<SetStackingNameCommand>(value.toString()));
    case ButtonsEnabled:
        return executeCommandAndDispose(std::make_unique<SetButtonsEnabledCommand>(value.toBool()));
    case FreezeButtonBehaviour:
        // The behaviour is stored as 8 bits.
        if (!readEnum(value, 0xFF, behaviour))
            return false;
        return executeCommandAndDispose(std::make_unique<SetFreezeButtonBehaviourCommand>(behaviour));
    case FreezeButtonFrame:
        return executeCommandAndDispose(std::make_unique<SetFreezeButtonFrameCommand>(frameOf(value)));
    default:
        return false;
    }
    return executeCommand(command);
}
