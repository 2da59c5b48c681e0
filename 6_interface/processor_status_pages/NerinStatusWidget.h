#pragma once
// The hardware status page of the Nerin family (Varro, Orlen): firmware versions, identity, boot,
// storage, board and CPU, network, temperatures and three fans on the left; the Ethernet I/O card
// with its MAC addresses and temperatures and the video engine's timings on the right. The rows
// the fitted card lacks follow the model's visible flags. Main thread only.

#include "processor_status_pages/AbstractProcessorStatusWidget.h"

namespace Ui {
struct NerinStatusWidget : ProcessorStatusForm::Form
{
    void setupUi(QWidget *page);
    void retranslateUi(QWidget *page) { retranslate(page); }
};
} // namespace Ui

class NerinStatusWidget : public FamilyStatusWidget<Ui::NerinStatusWidget>
{
    Q_OBJECT

public:
    explicit NerinStatusWidget(QWidget *parent = nullptr);
    ~NerinStatusWidget() override;

protected:
    // 7 "Varro", 9 "Orlen", 0 "R&D".
    QString productTypeText(uint code) const override;
};
