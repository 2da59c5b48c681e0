#pragma once
// The application object as the engine's tools reach it: the one instance, through which panel
// parameter writes leave the interface. This base is the interface of a remote management client,
// where the writes do nothing; the unit's application object overrides both writes and hands them
// to the panel controller. Constructing an application object makes it the instance, destroying
// it clears the instance. Main thread only.

#include "zentavo_objects/NodeAddress.h"
#include "zentavo_objects/PID.h"
#include "zentavo_objects/ParameterWriteList.h"

#include <QByteArray>
#include <QObject>

#include <set>

class ManagementApp : public QObject
{
    Q_OBJECT

public:
    explicit ManagementApp(QObject *parent = nullptr);
    ~ManagementApp() override;

    // Null while no application object exists.
    static ManagementApp *instance();

    // checkValid: each panel receives only the parameters it has reported.
    Q_INVOKABLE virtual void setPanelParameters(const ParameterWriteList &writes, bool checkValid);
    // One parameter with one value to each panel of the set.
    virtual void setPanelParameter(const std::set<NodeAddress> &nodes, const PID &pid, const QByteArray &value,
                                   bool checkValid);
};
