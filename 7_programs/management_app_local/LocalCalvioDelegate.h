#pragma once
// The unit's Calvio delegate: profile bundles are stored as "profile-XXXXXX.kvp" in the profile
// folder (storageDirectory + "/calvio") and cached in the project; uploads go to the panel
// controller's receiver cards. Owned by the application object. Main thread.

#include "widgets/calvio/OperationDelegate.h"

#include <QString>

#include <functional>

class PanelController;
struct ZentavoAppEngine;

class LocalCalvioDelegate : public Calvio::OperationDelegate
{
public:
    // The panel controller is asked for at each upload: null until the back end made one.
    LocalCalvioDelegate(ZentavoAppEngine &engine, QString profileFolder,
                        std::function<PanelController *()> panelController);

    QObject *availableProfiles() override;
    int currentPanelTypeKey() override;
    Bitvector selectedPanels() override;
    bool importProfileBundle(const QString &path) override;
    bool removeProfile(const Calvio::CachedProfile &profile) override;
    // Panels of another fixture type (a mixed selection) are counted as skipped, never sent to.
    Calvio::UploadResult uploadProfile(const Bitvector &panels, const Calvio::CachedProfile &profile) override;

    // Creates the profile folder when missing and caches every bundle in it in the project.
    void loadStoredProfiles();

private:
    ZentavoAppEngine &m_engine;
    QString m_profileFolder;
    std::function<PanelController *()> m_panelController;
};
