#pragma once
// Which configured fixtures can apply the Calvio correction, per area over which the edited
// preset switches it on: the whole canvas (the global scope, id GlobalScope) and every group with
// its own colour parameters. Where a switched-on area mixes fixtures that can and fixtures that
// cannot, each one that cannot gets a CalvioUnsupportedPanel fixture error and one on-screen
// notification counts them. supportChanged names the scopes whose support changed, once per
// input; the colour property panels read each group's support.
//
// A configured fixture belongs to the scope of its group when that group has a scope, else to
// the global scope; a fixture is configured while its ConfiguredFixtures record has a display
// class (fixture or sub-fixture) and a panel. The tool set creates the tracker; the application
// object calls start when a project has been opened, forwards the changes of the fixture and
// panel arrays and of ConfiguredFixtures, and calls reset when the project closes. Main thread:
// the error writes go into FixtureErrors in one transaction once the event loop turns.

#include "appengine/notifications/Notification.h"
#include "appengine/tools/PresetEditor.h"
#include "archive/ArrayChangeSignal.h"
#include "archive/ObjectHandle.h"
#include "os/util/Bitvector.h"
#include "zentavo_objects/FixtureErrorUpdater.h"

#include <QMetaObject>
#include <QObject>

#include <map>
#include <memory>
#include <optional>
#include <set>

class ConfiguredFixtures;
class Fixture;
class Panel;
struct ConfiguredFixturesChangeSet;

namespace Calvio {

enum class SupportLevel : qint32 {
    NoneSupported = 0, // no member can apply it; also a scope without members
    AllSupported = 1,
    PartlySupported = 2,
};

// Present exactly while the correction is switched on for the scope.
struct ScopeSupport
{
    SupportLevel level = SupportLevel::NoneSupported;
    Bitvector unsupported{FixtureErrorUpdater::FixtureSlots};

    bool operator==(const ScopeSupport &other) const
    {
        return level == other.level && unsupported == other.unsupported;
    }
    bool operator!=(const ScopeSupport &other) const { return !(*this == other); }
};

struct ScopeEntry
{
    Archive::ObjectId scopeId;
    std::optional<ScopeSupport> support;
    Bitvector members{FixtureErrorUpdater::FixtureSlots};
};

class SupportTracker : public QObject
{
    Q_OBJECT

public:
    static constexpr Archive::ObjectId GlobalScope = 0xFFFFFFFF;
    using ScopeIds = std::set<Archive::ObjectId>;

    // Writes the CalvioUnsupportedPanel errors and keeps the notification that counts them.
    class FixtureErrorHelper : public FixtureErrorUpdater
    {
    public:
        FixtureErrorHelper();
        // Removes the notification; errors already written stay, pending ones are dropped.
        ~FixtureErrorHelper() override;

        // The archive update; after one that wrote, the notification follows the count.
        bool updateArchive() override;

        // The number of fixtures holding the error at the last successful update.
        qint32 count() const { return *m_count; }
        // The one notification id of the process.
        static NotificationId notificationId();

    private:
        void updateNotification();
        void postErrorNotification();

        // Shared with the notification's text, which may outlive the helper.
        std::shared_ptr<qint32> m_count = std::make_shared<qint32>(0);
    };

    explicit SupportTracker(PresetEditor *presetEditor, QObject *parent = nullptr);
    ~SupportTracker() override;

    // The support of a group scope; null when the id has no group scope.
    const std::optional<ScopeSupport> *support(Archive::ObjectId scopeId) const;
    // The support of the scope, the global one for GlobalScope or an id without group scope.
    const std::optional<ScopeSupport> &scopeSupport(Archive::ObjectId scopeId) const;
    // The scope a fixture of the group belongs to: the group when it has a scope, else global.
    Archive::ObjectId scopeOf(Archive::ObjectId groupId) const;
    // The members of the scope found as for scopeSupport.
    const Bitvector &scopeMembers(Archive::ObjectId scopeId) const;

    void start();
    void reset();

    // Brings the scopes in line with the edited preset's colour settings.
    void syncWithColourSettings();
    void onFixturesChanged(const Archive::ArrayChangeSignal &change);
    void onPanelsChanged(const Archive::ArrayChangeSignal &change);
    // The changes of the first fixture map.
    void onConfiguredFixturesChanged(const ConfiguredFixturesChangeSet &changes);

    // Null before start and after reset.
    const FixtureErrorHelper *errorHelper() const { return m_errorHelper.get(); }

    static bool panelSupportsCalvio(const Panel &panel);

signals:
    void supportChanged(const Calvio::SupportTracker::ScopeIds &scopeIds);

private:
    ScopeEntry &entryOf(Archive::ObjectId scopeId);
    const ScopeEntry &entryOf(Archive::ObjectId scopeId) const;
    const ConfiguredFixtures *configured() const;

    bool templateSupportsCalvio(const Fixture &fixture) const;
    bool fixtureSupportsCalvio(const Fixture &fixture) const;
    bool supportsOnPanel(const Fixture &fixture, Archive::ObjectId panelId) const;
    ScopeSupport computeSupport(const Bitvector &members) const;

    void raiseErrors(const std::optional<ScopeSupport> &support, Archive::ObjectId fixtureId);
    void dropErrors(const std::optional<ScopeSupport> &support, Archive::ObjectId fixtureId);
    void recomputeGlobalSupport();

    void setScopeEnabled(Archive::ObjectId scopeId, bool enabled);
    void addScope(Archive::ObjectId groupId, bool enabled);
    void removeScope(Archive::ObjectId scopeId);

    void setFixtureSupported(const Fixture &fixture, bool supported);
    void addFixtureToScope(const Fixture &fixture, bool supported);
    void removeFixtureFromScope(const Fixture &fixture);

    void onFixtureConfigured(Archive::ObjectId fixtureId, Archive::ObjectId panelId);
    void onFixtureUnconfigured(Archive::ObjectId fixtureId);
    void onFixturePanelChanged(Archive::ObjectId fixtureId, Archive::ObjectId panelId);

    void markChanged(Archive::ObjectId scopeId) { m_changedScopes.insert(scopeId); }
    void emitSupportChanged();

    ScopeEntry m_global{GlobalScope, std::nullopt, Bitvector(FixtureErrorUpdater::FixtureSlots)};
    std::map<Archive::ObjectId, ScopeEntry> m_groupScopes;
    PresetEditor *m_presetEditor;
    QMetaObject::Connection m_presetConnection;
    Archive::ConstObjectPtr m_configuredFixtures;
    ScopeIds m_changedScopes;
    std::unique_ptr<FixtureErrorHelper> m_errorHelper;
};

} // namespace Calvio
