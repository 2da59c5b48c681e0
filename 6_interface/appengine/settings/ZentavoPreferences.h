#pragma once
// The application's preferences: eleven ids with their keys (all "Preferences/...", stored outside
// any version group of the default store) and defaults, three checkable canvas actions that mirror
// ids 2 to 4 both ways, and the migration of older settings at construction. A process-wide
// singleton from the first `instance` until `destroyInstance`.
//
// Main thread only.

#include "appengine/settings/Preferences.h"

class QAction;

class ZentavoPreferences : public Preferences
{
    Q_OBJECT

public:
    enum PreferenceId : uint {
        NetworkMacAddress = 0, // quint64
        ShowStatusBar = 1, // bool
        CanvasSnapToFixture = 2, // bool
        CanvasShowGrid = 3, // bool
        CanvasSnapToGrid = 4, // bool
        CanvasSelectionMode = 5, // int
        CanvasExportSettings = 6, // int
        CrashRestartTimeout = 7, // int, seconds the crash reporter counts down; 0 no countdown
        ShowCrashDialog = 8, // bool
        UseDefaultCrashSettings = 9, // bool
        Language = 10, // QString, a language tag
    };
    static constexpr uint PreferenceCount = 11;

    static ZentavoPreferences *instance();
    // Deletes the singleton; a later `instance` builds a new one.
    static void destroyInstance();

    // Sets ids 0 to 10 in order to the factory values (each changed one is stored and signalled).
    void restoreDefaults();
    // The actions' texts, tool tips and status tips in the current language.
    void retranslate();

    // The actions of the current instance (children of it); null while there is none.
    static QAction *showGridAction() { return s_showGridAction; }
    static QAction *snapToGridAction() { return s_snapToGridAction; }
    static QAction *snapToFixturesAction() { return s_snapToFixturesAction; }

public slots:
    // Sets the checked state of the action that mirrors the id (ids 2 to 4); others are ignored.
    void handlePreferenceValueChange(uint id, const QVariant &value);

private:
    ZentavoPreferences();
    ~ZentavoPreferences() override;

    QAction *createAction(uint id);
    void migrateCrashSettings();
    void migrateAutoLoad();

    static QAction *s_showGridAction;
    static QAction *s_snapToGridAction;
    static QAction *s_snapToFixturesAction;
};
