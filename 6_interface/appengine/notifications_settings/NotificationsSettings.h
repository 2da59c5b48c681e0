#pragma once
// The unit's notification settings: per condition an optional delay before a time-based condition
// counts and whether its clearing is notified, and the e-mail recipients with the conditions each
// is sent. The object is the working copy; `commit` makes it durable in the settings file
// ("notifications_settings.xml" in the data directory, given at construction). The engine owns
// the one instance; the event processor reads the condition map, the e-mail handler the
// recipients, the settings models edit both and commit after a quiet period.
//
// The session archive holds a mirror, the one SessionNotificationsSettings object, through which
// a remote management client sees and edits the settings. With a write accessor installed (no
// client) every commit and import also writes the mirror; while a client is connected the unit
// installs a read accessor instead, and the mirror's modifications are adopted and saved to the
// file. A change set of the mirror other than one modification breaks the mirror's rules (it is
// created once, then only modified): it is logged and ignored.
//
// Main thread only; signals are delivered directly.

#include "notifications_system/NotificationsSettingsData.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class SessionNotificationsSettings;
namespace DatabaseWrapper {
template<class T> class ReadAccessorInterface;
template<class T> class WriteAccessorInterface;
template<class T> class SessionTransaction;
} // namespace DatabaseWrapper
namespace Archive {
template<class T> struct ArrayChange;
} // namespace Archive

class NotificationsSettings : public QObject
{
    Q_OBJECT

public:
    // Why an edit of a recipient was refused; the settings page words them "empty",
    // "already exist" and "format invalid".
    enum class ErrorType { Empty = 0, AlreadyExists = 1, InvalidFormat = 2 };
    Q_ENUM(ErrorType)

    static constexpr quint32 InvalidSessionObjectId = 0xFFFFFFFF;

    // No recipients, no condition entries; `filePath` is where commit and the resets save (empty:
    // they save nothing).
    explicit NotificationsSettings(const QString &filePath = QString());
    // Takes over the data, the accessors, the session id and the file path, leaving the source
    // empty; a new QObject without parent. Registers NotificationsSettingsData as a meta type.
    NotificationsSettings(NotificationsSettings &&other);
    ~NotificationsSettings() override;

    const NotificationsSettingsData &data() const { return m_data; }
    const QString &filePath() const { return m_filePath; }
    quint32 sessionObjectId() const { return m_sessionObjectId; }

    // Condition entries. None of these emits `changed` or saves; the models commit afterwards.
    bool hasNotificationSetting(Condition condition) const;
    // Empty when the condition has no entry or no delay.
    std::optional<std::chrono::seconds> notifyAfter(Condition condition) const;
    // False when the condition has no entry.
    bool notifyOnErrorCleared(Condition condition) const;
    // Store into the entry, creating it (no delay, flag false) when absent.
    void setNotifyOnErrorCleared(bool notify, Condition condition);
    void setNotifyAfter(std::optional<std::chrono::seconds> delay, Condition condition);
    void setNotificationSetting(Condition condition, const NotificationConditionSettings &settings);
    // The condition of that number (the condition table's row), none outside 0 to 10.
    static std::optional<Condition> conditionAt(int number);
    static QString conditionDisplayName(Condition condition);

    // Recipients, by index in the user's order.
    int emailSettingsCount() const { return int(m_data.emailSettings.size()); }
    // Null for an index outside 0 to count - 1.
    EmailSettings *emailSettingsAt(int index);
    const EmailSettings *emailSettingsAt(int index) const;
    // The first entry with that server and address, or null.
    EmailSettings *findEmailSettings(const QString &smtpServer, const QString &address);
    // Some entry other than the one at excludedIndex (-1: none excluded) has the entry's identity.
    bool containsEmailSettings(const EmailSettings &entry, int excludedIndex = -1) const;
    // Appends the entry, or when its identity is taken inserts it directly after the entry it
    // matched, with "_n@" in place of each "@" of its address for the first n from 1 that makes it
    // unique. An address without "@" cannot be made unique so: then nothing changes and the answer
    // is AlreadyExists.
    std::optional<ErrorType> addEmailSettings(EmailSettings entry);
    // Erases the entries first to last - 1; nothing unless 0 <= first <= last <= count.
    void removeEmailSettings(int first, int last);
    // Check the edited entry (given as it stood before the edit) with the new value, and when
    // nothing is wrong give the first entry of the old identity the new server or address. Neither
    // emits `changed`.
    std::optional<ErrorType> setSmtpServer(const EmailSettings &entry, const QString &smtpServer);
    std::optional<ErrorType> setEmailAddress(const EmailSettings &entry, const QString &address);
    // Empty for an empty value; InvalidFormat when the value is the candidate's address and it is
    // ill formed; AlreadyExists when any entry (the edited one too) has the candidate's identity.
    std::optional<ErrorType> validateEmailSettings(const QString &newValue, const EmailSettings &candidate) const;

    // Exactly the conditions 0 to 9, each time-based one with a delay (5 s where it had none).
    void normalise();

    // Takes over the other's data when it differs (the other gets the old data) and emits
    // `changed`; true when something changed. Saves nothing.
    bool adoptSettings(NotificationsSettings &other);
    // adoptSettings, and saves the file when something changed (the import of the settings page).
    void updateSettings(NotificationsSettings &other);
    // Adopts the normalised defaults and saves the file when that changed something; no
    // `committed`.
    void resetToDefaults();
    // Writes the session archive's mirror, saves the file, then emits `committed`.
    void commit();

    using ReadInterface = DatabaseWrapper::ReadAccessorInterface<SessionNotificationsSettings>;
    using WriteInterface = DatabaseWrapper::WriteAccessorInterface<SessionNotificationsSettings>;
    // Replace the held accessor (null removes it). A read accessor is subscribed to the mirror's
    // changes at once.
    void setDatabaseWriteInterface(std::unique_ptr<WriteInterface> writeInterface);
    void setDatabaseReadInterface(std::unique_ptr<ReadInterface> readInterface);
    // Creates the mirror from the current data through the write accessor and keeps its id;
    // nothing without a write accessor.
    void createSessionArchiveEntry();
    // Replaces the mirror's data by the current data; nothing without a write accessor. A failure
    // of the archive is logged.
    void writeToSessionArchive();
    void updateNotificationsSettingsInSessionArchive(
        DatabaseWrapper::SessionTransaction<SessionNotificationsSettings> &transaction) const;
    // One modification of the mirror is adopted and saved; any other change set is logged and
    // ignored.
    void onSessionSettingsChanged(const Archive::ArrayChange<SessionNotificationsSettings> &changes);
    // Adopts the data and saves the file when that changed something; the mirror is not written.
    void applySessionSettings(const NotificationsSettingsData &data);

    // Reads a settings file into a new object (without file path, accessors or session id) with
    // the messages of what was not kept. A file that cannot be used at all gives an empty object
    // and one message; a file that was read is normalised.
    static std::pair<NotificationsSettings, QStringList> load(const QString &fileName);
    // Writes the settings file as a whole or not at all; failures leave the previous file and are
    // not reported.
    void save(const QString &fileName) const;

signals:
    // After the data was replaced by different data.
    void changed(const NotificationsSettingsData &oldData, const NotificationsSettingsData &newData);
    // At the end of commit.
    void committed();

private:
    NotificationConditionSettings &conditionEntry(Condition condition);

    NotificationsSettingsData m_data;
    // The read accessor's subscription reaches the object through this, so that a move hands it on.
    struct SubscriptionTarget
    {
        NotificationsSettings *settings;
    };

    std::unique_ptr<ReadInterface> m_readInterface;
    std::unique_ptr<WriteInterface> m_writeInterface;
    std::shared_ptr<SubscriptionTarget> m_subscriptionTarget;
    quint32 m_sessionObjectId = InvalidSessionObjectId;
    QString m_filePath;
};
