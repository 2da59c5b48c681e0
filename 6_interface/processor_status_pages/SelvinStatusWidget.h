#pragma once
// The hardware status page of the Selvin family (Ferro, Dunlo): firmware versions, identity, the
// Ethernet I/O MAC addresses, boot and storage on the left; network, the dropped packets of ports
// 1 to 4, the DSP temperature and two fans on the right. Ports 2 to 4 follow the model's visible
// flags; the boot reason row is never shown (its value label is kept current). Main thread only.

#include "processor_status_pages/AbstractProcessorStatusWidget.h"

namespace Ui {
struct SelvinStatusWidget : ProcessorStatusForm::Form
{
    void setupUi(QWidget *page);
    void retranslateUi(QWidget *page) { retranslate(page); }
};
} // namespace Ui

class SelvinStatusWidget : public FamilyStatusWidget<Ui::SelvinStatusWidget>
{
    Q_OBJECT

public:
    explicit SelvinStatusWidget(QWidget *parent = nullptr);
    ~SelvinStatusWidget() override;

protected:
    // 0 "R&D", 3 "Dunlo", 4 "Ferro", translated.
    QString productTypeText(uint code) const override;
};
