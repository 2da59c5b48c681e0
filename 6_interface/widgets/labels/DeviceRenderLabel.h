#pragma once
// A label with the picture of the current platform's processor model, or the processor outline
// when no platform applies (none given, or a variant configuration). Main thread.

#include <QLabel>

#include <memory>

class PlatformDefinition;

class DeviceRenderLabel : public QLabel
{
public:
    // The model number of the outline picture.
    static constexpr int OutlineModel = 7;

    explicit DeviceRenderLabel(QWidget *parent = nullptr);

    // A null configuration shows the outline; the picture is loaded again only when the model or
    // the variant flag changes.
    void setPlatform(const std::shared_ptr<const PlatformDefinition> &definition, bool variant);
    void updatePixmap();

    int platformModel() const { return m_platformModel; }
    bool variant() const { return m_variant; }

private:
    bool m_variant = false;
    int m_platformModel = OutlineModel;
};
