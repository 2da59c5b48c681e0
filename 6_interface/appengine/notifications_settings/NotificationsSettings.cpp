#include "appengine/notifications_settings/NotificationsSettings.h"

#include "appengine/notifications_settings/NotificationsSettingsStreamer.h"

#include "session_archive/SessionAccessors.h"

#include "archive/ArchiveException.h"
#include "os/files/DurableFile.h"
#include "vortan_core/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaType>

#include <algorithm>
#include <regex>

namespace {

constexpr std::chrono::seconds DefaultNotifyAfter{5};

void registerNotificationsSettingsDataType()
{
    static const int type = qRegisterMetaType<NotificationsSettingsData>("NotificationsSettingsData");
    Q_UNUSED(type)
}

// Every failed load: an empty object and the one message.
std::pair<NotificationsSettings, QStringList> failedNotificationsSettingsLoad(const QString &message)
{
    return std::pair<NotificationsSettings, QStringList>(NotificationsSettings(), QStringList{message});
}

} // namespace

NotificationsSettings::NotificationsSettings(const QString &filePath) : m_filePath(filePath) { }

NotificationsSettings::NotificationsSettings(NotificationsSettings &&other)
    : QObject(nullptr),
      m_data(std::move(other.m_data)),
      m_readInterface(std::move(other.m_readInterface)),
      m_writeInterface(std::move(other.m_writeInterface)),
      m_subscriptionTarget(std::move(other.m_subscriptionTarget)),
      m_sessionObjectId(other.m_sessionObjectId),
      m_filePath(std::move(other.m_filePath))
{
    registerNotificationsSettingsDataType();
    if (m_subscriptionTarget)
        m_subscriptionTarget->settings = this;
    other.m_data = NotificationsSettingsData();
    other.m_sessionObjectId = InvalidSessionObjectId;
    other.m_filePath.clear();
}

NotificationsSettings::~NotificationsSettings()
{
    if (m_subscriptionTarget)
        m_subscriptionTarget->settings = nullptr;
}

bool NotificationsSettings::hasNotificationSetting(Condition condition) const
{
    return m_data.notificationSettings.count(condition) != 0;
}

std::optional<std::chrono::seconds> NotificationsSettings::notifyAfter(Condition condition) const
{
    const auto found = m_data.notificationSettings.find(condition);
    return found == m_data.notificationSettings.end() ? std::nullopt : found->second.notifyAfter;
}

bool NotificationsSettings::notifyOnErrorCleared(Condition condition) const
{
    const auto found = m_data.notificationSettings.find(condition);
    return found != m_data.notificationSettings.end() && found->second.notifyOnErrorCleared;
}

NotificationConditionSettings &NotificationsSettings::conditionEntry(Condition condition)
{
    return m_data.notificationSettings[condition];
}

void NotificationsSettings::setNotifyOnErrorCleared(bool notify, Condition condition)
{
    conditionEntry(condition).notifyOnErrorCleared = notify;
}

void NotificationsSettings::setNotifyAfter(std::optional<std::chrono::seconds> delay, Condition condition)
{
    conditionEntry(condition).notifyAfter = delay;
}

void NotificationsSettings::setNotificationSetting(Condition condition, const NotificationConditionSettings &settings)
{
    conditionEntry(condition) = settings;
}

std::optional<Condition> NotificationsSettings::conditionAt(int number)
{
    return conditionFromNumber(number);
}

QString NotificationsSettings::conditionDisplayName(Condition condition)
{
    return notificationConditionDisplayString(condition);
}

EmailSettings *NotificationsSettings::emailSettingsAt(int index)
{
    return index < 0 || index >= emailSettingsCount() ? nullptr : &m_data.emailSettings[size_t(index)];
}

const EmailSettings *NotificationsSettings::emailSettingsAt(int index) const
{
    return index < 0 || index >= emailSettingsCount() ? nullptr : &m_data.emailSettings[size_t(index)];
}

EmailSettings *NotificationsSettings::findEmailSettings(const QString &smtpServer, const QString &address)
{
    for (EmailSettings &entry : m_data.emailSettings) {
        if (entry.smtpServer == smtpServer && entry.address == address)
            return &entry;
    }
    return nullptr;
}

bool NotificationsSettings::containsEmailSettings(const EmailSettings &entry, int excludedIndex) const
{
    for (int i = 0; i < emailSettingsCount(); ++i) {
        if (i != excludedIndex && m_data.emailSettings[size_t(i)].hasSameIdentity(entry))
            return true;
    }
    return false;
}

std::optional<NotificationsSettings::ErrorType> NotificationsSettings::addEmailSettings(EmailSettings entry)
{
    auto &list = m_data.emailSettings;
    const auto taken = std::find_if(
        list.begin(), list.end(), [&entry](const EmailSettings &existing) { return existing.hasSameIdentity(entry); });
    if (taken == list.end()) {
        list.push_back(std::move(entry));
        return std::nullopt;
    }
    // The renaming below changes only what surrounds an "@"; without one the address would stay
    // taken for every n.
    const QString given = entry.address;
    if (!given.contains(QLatin1Char('@')))
        return ErrorType::AlreadyExists;
    const size_t position = size_t(taken - list.begin()) + 1;
    for (int n = 1;; ++n) {
        entry.address = QString(given).replace(QStringLiteral("@"), QStringLiteral("_%1@").arg(n));
        if (!containsEmailSettings(entry))
            break;
    }
    list.insert(list.begin() + std::ptrdiff_t(position), std::move(entry));
    return std::nullopt;
}

void NotificationsSettings::removeEmailSettings(int first, int last)
{
    const int count = emailSettingsCount();
    if (count == 0 || first < 0 || last < 0 || first > count || last > count || first > last)
        return;
    m_data.emailSettings.erase(m_data.emailSettings.begin() + first, m_data.emailSettings.begin() + last);
}

std::optional<NotificationsSettings::ErrorType>
NotificationsSettings::validateEmailSettings(const QString &newValue, const EmailSettings &candidate) const
{
    if (newValue.isEmpty())
        return ErrorType::Empty;
    if (newValue == candidate.address && !std::regex_match(candidate.address.toStdString(), emailAddressPattern()))
        return ErrorType::InvalidFormat;
    // A line break in the server would reach the mail client's dialogue.
    if (newValue == candidate.smtpServer && holdsControlCharacter(newValue))
        return ErrorType::InvalidFormat;
    if (containsEmailSettings(candidate))
        return ErrorType::AlreadyExists;
    return std::nullopt;
}

std::optional<NotificationsSettings::ErrorType> NotificationsSettings::setSmtpServer(const EmailSettings &entry,
                                                                                     const QString &smtpServer)
{
    EmailSettings candidate = entry;
    candidate.smtpServer = smtpServer;
    const std::optional<ErrorType> error = validateEmailSettings(smtpServer, candidate);
    if (!error) {
        if (EmailSettings *edited = findEmailSettings(entry.smtpServer, entry.address))
            edited->smtpServer = smtpServer;
    }
    return error;
}

std::optional<NotificationsSettings::ErrorType> NotificationsSettings::setEmailAddress(const EmailSettings &entry,
                                                                                       const QString &address)
{
    EmailSettings candidate = entry;
    candidate.address = address;
    const std::optional<ErrorType> error = validateEmailSettings(address, candidate);
    if (!error) {
        if (EmailSettings *edited = findEmailSettings(entry.smtpServer, entry.address))
            edited->address = address;
    }
    return error;
}

void NotificationsSettings::normalise()
{
    for (int value = FirstCondition; value <= LastCondition; ++value) {
        const Condition condition = Condition(value);
        NotificationConditionSettings &entry = conditionEntry(condition);
        if (!entry.notifyAfter && isNotificationConditionTimeBased(condition))
            entry.notifyAfter = DefaultNotifyAfter;
    }
    // The test notification is never configured: it always goes to the one recipient it names.
    m_data.notificationSettings.erase(Condition::TestNotification);
}

bool NotificationsSettings::adoptSettings(NotificationsSettings &other)
{
    if (other.m_data == m_data)
        return false;
    std::swap(m_data, other.m_data);
    emit changed(other.m_data, m_data);
    return true;
}

void NotificationsSettings::updateSettings(NotificationsSettings &other)
{
    if (adoptSettings(other)) {
        writeToSessionArchive();
        save(m_filePath);
    }
}

void NotificationsSettings::resetToDefaults()
{
    NotificationsSettings defaults;
    defaults.normalise();
    if (adoptSettings(defaults))
        save(m_filePath);
}

void NotificationsSettings::commit()
{
    writeToSessionArchive();
    save(m_filePath);
    emit committed();
}

void NotificationsSettings::setDatabaseWriteInterface(std::unique_ptr<WriteInterface> writeInterface)
{
    m_writeInterface = std::move(writeInterface);
}

void NotificationsSettings::setDatabaseReadInterface(std::unique_ptr<ReadInterface> readInterface)
{
    // The old accessor goes first, and its subscription with it.
    m_readInterface.reset();
    if (m_subscriptionTarget)
        m_subscriptionTarget->settings = nullptr;
    m_subscriptionTarget.reset();
    if (!readInterface)
        return;
    m_readInterface = std::move(readInterface);
    m_subscriptionTarget = std::make_shared<SubscriptionTarget>(SubscriptionTarget{this});
    m_readInterface->subscribe(
        [target = m_subscriptionTarget](const Archive::ArrayChange<SessionNotificationsSettings> &changes) {
            if (target->settings)
                target->settings->onSessionSettingsChanged(changes);
        });
}

void NotificationsSettings::createSessionArchiveEntry()
{
    if (!m_writeInterface)
        return;
    try {
        auto transaction = m_writeInterface->beginTransaction();
        m_sessionObjectId = transaction->add(SessionNotificationsSettings(m_data));
        transaction->commit();
    } catch (const Archive::archive_exception &error) {
        m_sessionObjectId = InvalidSessionObjectId;
        logMessage(LogPriorities::Error, "Notifications settings not mirrored to the session archive: %s",
                   error.what());
    }
}

void NotificationsSettings::writeToSessionArchive()
{
    if (!m_writeInterface)
        return;
    try {
        auto transaction = m_writeInterface->beginTransaction();
        updateNotificationsSettingsInSessionArchive(*transaction);
        transaction->commit();
    } catch (const Archive::archive_exception &error) {
        logMessage(LogPriorities::Error, "Notifications settings not mirrored to the session archive: %s",
                   error.what());
    }
}

void NotificationsSettings::updateNotificationsSettingsInSessionArchive(
    DatabaseWrapper::SessionTransaction<SessionNotificationsSettings> &transaction) const
{
    const NotificationsSettingsData data = m_data;
    transaction.modify(m_sessionObjectId, [&data](const Archive::ObjectId &, SessionNotificationsSettings &object) {
        object.settings = data;
    });
}

void NotificationsSettings::onSessionSettingsChanged(const Archive::ArrayChange<SessionNotificationsSettings> &changes)
{
    // The mirror is created once and then only modified; a change set that breaks this (a
    // replicating peer's) is not taken.
    const char *broken = nullptr;
    if (changes.changed.empty())
        broken = "Trap: '\"We do not support adding or removing notifications settings.\"' is TRUE";
    else if (!changes.added.empty())
        broken = "Trap: 'changes.added.size()' is TRUE";
    else if (!changes.removed.empty())
        broken = "Trap: 'changes.removed.size()' is TRUE";
    else if (changes.changed.size() > 1)
        broken = "Trap: 'changes.changed.size() > 1' is TRUE";
    if (broken) {
        logMessage(LogPriorities::Error, "%s: notifications settings change of the session archive ignored", broken);
        return;
    }
    const NotificationsSettingsData data = changes.changed.front().newObject->settings;
    applySessionSettings(data);
}

void NotificationsSettings::applySessionSettings(const NotificationsSettingsData &data)
{
    NotificationsSettings other;
    other.m_data = data;
    if (adoptSettings(other))
        save(m_filePath);
}

std::pair<NotificationsSettings, QStringList> NotificationsSettings::load(const QString &fileName)
{
    if (fileName.isEmpty())
        return failedNotificationsSettingsLoad(QObject::tr("Invalid notifications settings file name"));
    const QFileInfo info(fileName);
    if (info.size() == 0) {
        return failedNotificationsSettingsLoad(
            QObject::tr("Notifications settings file '%1' does not exist or is empty").arg(fileName));
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return failedNotificationsSettingsLoad(
            QObject::tr("Could not open notifications settings file '%1'").arg(info.fileName()));
    }

    NotificationsSettings settings;
    NotificationsSettingsStreamer streamer;
    const auto [loaded, error] = streamer.load(&file, settings);
    if (!loaded) {
        return failedNotificationsSettingsLoad(
            QObject::tr("Errors while parsing XML data in notifications settings file '%1'. This data will not be "
                        "loaded. %2")
                .arg(info.fileName(), error));
    }
    settings.normalise();
    return std::pair<NotificationsSettings, QStringList>(std::move(settings), streamer.messages);
}

void NotificationsSettings::save(const QString &fileName) const
{
    DurableFile file(fileName);
    if (!file.open()) {
        logQString(LogPriorities::Error,
                   QStringLiteral("Unable to save the notifications settings: %1").arg(file.errorString()));
        return;
    }
    NotificationsSettingsStreamer streamer;
    // A document the writer could not finish must not replace the previous file.
    if (!streamer.save(&file.device(), *this)) {
        file.discard();
        logQString(LogPriorities::Error,
                   QStringLiteral("Unable to save the notifications settings to %1").arg(fileName));
        return;
    }
    if (!isWritten(file.commit()))
        logQString(LogPriorities::Error,
                   QStringLiteral("Unable to save the notifications settings: %1").arg(file.errorString()));
}
