#pragma once
// The editor of loop cable redundancy: one row per redundant loop of the platform, a check box
// that switches redundancy on for the loop and a coloured label that tells whether the cabling
// seen on the panel network matches. Edits are staged in a pending mask: a toggle reveals the
// Apply and Cancel actions (which the network panel puts on its section header); Apply writes the
// mask as one edit, Cancel or hiding the widget drops it. Under the configuration's variant flag
// there is no staging and no status: every toggle is written at once. Main thread only.

#include "property_widgets/AbstractPropertyWidget.h"
#include "widgets/base/TranslatableWidget.h"

#include <memory>
#include <vector>

class PlatformConfiguration;
class QAction;
class QCheckBox;
class QGridLayout;
class QLabel;

class NetworkRedundancyWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit NetworkRedundancyWidget(QWidget *parent = nullptr);
    ~NetworkRedundancyWidget() override;

    // The source of the row texts; no other effect.
    void setPlatformConfiguration(std::shared_ptr<PlatformConfiguration> configuration);

    QAction *applyAction() const { return m_applyAction; }
    QAction *cancelAction() const { return m_cancelAction; }

    void retranslate() override;

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void onModelChanged() override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Row
    {
        QCheckBox *box = nullptr;
        QLabel *status = nullptr;
    };

    void rereadModel();
    void setLoopCount(quint32 count);
    void setLoopEnabled(quint32 row, bool enabled);
    void applyEdits();
    void revertEdits();
    void updateLoopStatus(quint32 mask);

    std::shared_ptr<PlatformConfiguration> m_configuration;
    QGridLayout *m_layout;
    std::vector<Row> m_rows;
    bool m_variantFlag = false;
    quint32 m_pendingLoops = 0;
    QAction *m_applyAction;
    QAction *m_cancelAction;
};
