#pragma once
// The camera client: the calls of the engine record, with no camera connection (headless).
// Stand-in until the camera client is built. Main thread.

#include <QObject>
#include <memory>

class PlatformDefinition;

class ArriCameraManager : public QObject
{
public:
    explicit ArriCameraManager(QObject *parent = nullptr) : QObject(parent) { }
    ~ArriCameraManager() override = default;

    virtual void setPlatformDefinition(std::shared_ptr<const PlatformDefinition> definition)
    {
        m_definition = std::move(definition);
    }
    // Aborts the camera connection and stops its timer.
    virtual void disconnectCamera() { }

private:
    std::shared_ptr<const PlatformDefinition> m_definition;
};
