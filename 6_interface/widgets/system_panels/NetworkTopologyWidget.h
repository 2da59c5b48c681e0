#pragma once
// The "Topology" page of the main work area: one graphics view that shows the panel-network
// diagram of the current platform configuration. The page neither owns nor deletes the scene;
// the configuration does. Main thread only.

#include <QGraphicsView>
#include <QWidget>

#include <memory>

class QGraphicsScene;

class NetworkTopologyView : public QGraphicsView
{
    Q_OBJECT

public:
    // Scene in the top-left corner, viewport margins of 4 design pixels on every side.
    explicit NetworkTopologyView(QWidget *parent = nullptr);
    ~NetworkTopologyView() override;
};

class NetworkTopologyWidget : public QWidget
{
    Q_OBJECT

public:
    explicit NetworkTopologyWidget(QWidget *parent = nullptr);
    ~NetworkTopologyWidget() override;

    // The configuration's diagram, or none for an empty reference (or a configuration whose
    // diagram is not a graphics scene).
    template<class Configuration> void setPlatformConfiguration(const std::shared_ptr<Configuration> &configuration)
    {
        showScene(configuration ? dynamic_cast<QGraphicsScene *>(configuration->networkTopologyScene()) : nullptr);
    }
    void showScene(QGraphicsScene *scene);

    NetworkTopologyView *view() const { return m_view; }

private:
    NetworkTopologyView *m_view = nullptr;
};
