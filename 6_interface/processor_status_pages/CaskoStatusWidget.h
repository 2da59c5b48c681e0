#pragma once
// The hardware status page of the Casko processor: firmware and board versions, identity, boot,
// storage, network, temperatures and fans on the left; the DVI, SDI, DMX, Ethernet and Ethernet
// Expansion I/O cards and the dropped packets of output ports 1 to 6 on the right. The expansion
// card's block (with the gap above it) and ports 5 and 6 follow the model's visible flags. Main
// thread only.

#include "processor_status_pages/AbstractProcessorStatusWidget.h"

namespace Ui {
struct CaskoStatusWidget : ProcessorStatusForm::Form
{
    void setupUi(QWidget *page);
    void retranslateUi(QWidget *page) { retranslate(page); }
};
} // namespace Ui

class CaskoStatusWidget : public FamilyStatusWidget<Ui::CaskoStatusWidget>
{
    Q_OBJECT

public:
    explicit CaskoStatusWidget(QWidget *parent = nullptr);
    ~CaskoStatusWidget() override;
};
