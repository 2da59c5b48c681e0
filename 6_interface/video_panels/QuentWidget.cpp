/*
 * Stacks a viewer switch, two editors and a status message in one column, and chooses the visible
 * editor from the model. One property model serves all of them: setModel hands it to both editors
 * and then to this widget. A new choice on the switch is only written to the model; the editors
 * are swapped when the viewer value arrives in updatePropertyValue.
 */
#include "video_panels/QuentWidget.h"

#include "video_panels/QuentCameraWidget.h"
#include "video_panels/QuentEditorSupport.h"
#include "video_panels/QuentEyeWidget.h"

#include "vortan_widgets/DoubleSpinBoxWithFineControl.h"
#include "vortan_widgets/SegmentedControl.h"
#include "widgets/style/ZentavoStyle.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

QuentWidget::QuentWidget(QWidget *parent)
    : TranslatableWidget(parent),
      m_viewerLayout(new QGridLayout),
      m_viewerLabel(new QLabel(this)),
      m_viewerControl(new SegmentedControl(this)),
      m_eyeWidget(new QuentEyeWidget(this)),
      m_cameraWidget(new QuentCameraWidget(this)),
      m_message(new QLabel(this))
{
    m_viewerLabel->setObjectName(QStringLiteral("viewerLabel"));
    m_viewerControl->setObjectName(QStringLiteral("viewerEdit"));
    m_message->setObjectName(QStringLiteral("performanceMessage"));
    m_viewerLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_message->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_viewerLayout->setContentsMargins(0, 0, 0, 0);
    m_viewerLayout->addWidget(m_viewerLabel, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    m_viewerLayout->addWidget(m_viewerControl, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
    m_viewerLayout->setColumnStretch(0, 0);
    m_viewerLayout->setColumnStretch(1, 1);
    layout->addLayout(m_viewerLayout);
    layout->addWidget(m_eyeWidget);
    layout->addWidget(m_cameraWidget);
    layout->addWidget(m_message);

    // The segments are added before the signal is connected, so that an index change caused by
    // filling the control is not taken for an edit.
    initialiseViewerControl();
    connectViewerControl();
    // The eye editor's fields, then the camera editor's chain after its last one.
    const Ui::QuentEyeWidget &eye = m_eyeWidget->form();
    // The eye editor has already linked its own three fields in its constructor, so only its first
    // and last fields need joining to their neighbours.
    setTabOrder(m_viewerControl, eye.insertDarkTime);
    m_cameraWidget->chainTabOrder(eye.darkTimeSpinBox);
}

void QuentWidget::initialiseViewerControl()
{
    m_viewerControl->addItem(QString(), QVariant::fromValue(QuentViewer::Eye));
    m_viewerControl->addItem(QString(), QVariant::fromValue(QuentViewer::Camera));
}

void QuentWidget::connectViewerControl()
{
    connect(m_viewerControl, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        // An index of -1 stands for no segment and is not written to the model.
        if (index >= 0)
            editModelValue(ViewerProperty, m_viewerControl->itemData(index));
    });
}

void QuentWidget::setModel(AbstractPropertyModel *model)
{
    m_eyeWidget->setModel(model);
    m_cameraWidget->setModel(model);
    TranslatableWidget::setModel(model);
}

void QuentWidget::updatePropertyValue(int property, const QVariant &value)
{
    using namespace QuentEditorSupport;
    if (property == ViewerProperty) {
        selectSegmentData(m_viewerControl, enumData<QuentViewer>(value));
        const std::optional<int> viewer = enumNumber<QuentViewer>(value);
        // The eye editor is also the fallback when the value gives no viewer at all, while the
        // camera editor needs an explicit match. The two are never shown together, and a number
        // that is neither viewer hides both.
        m_eyeWidget->setVisible(!viewer || *viewer == int(QuentViewer::Eye));
        m_cameraWidget->setVisible(viewer && *viewer == int(QuentViewer::Camera));
    } else if (property == PerformanceProperty) {
        updatePerformanceMessage(value.toBool());
    }
}

void QuentWidget::updatePerformanceMessage(bool ok)
{
    m_message->setText(
        ok ? QCoreApplication::translate("QuentWidget", "All associated panels can achieve the requested performance.")
           : QCoreApplication::translate("QuentWidget",
                                         "Some associated panels cannot achieve the requested performance."));
    // Polished first, so that the style's own pass does not undo the text style later.
    m_message->ensurePolished();
    ZentavoStyle::applyTextStyle(m_message, ok ? ZentavoStyle::Bright : ZentavoStyle::Error);
}

void QuentWidget::onModelChanged()
{
    // Only the viewer is fetched here; the message is written when PerformanceProperty arrives and
    // by retranslate.
    if (model())
        updatePropertyValue(ViewerProperty, modelValue(ViewerProperty));
}

void QuentWidget::retranslate()
{
    m_viewerLabel->setText(QCoreApplication::translate("QuentWidget", "Viewer"));
    const std::pair<QuentViewer, const char *> viewers[] = {{QuentViewer::Eye, "Eye"}, {QuentViewer::Camera, "Camera"}};
    // Segments are found by their data, so the order of this table need not follow the order in
    // which they were added.
    for (const auto &[viewer, name] : viewers)
        m_viewerControl->setItemText(m_viewerControl->findData(QVariant::fromValue(viewer)),
                                     QCoreApplication::translate("QuentWidget", name));
    // The wording depends on the state, so it is rebuilt from the model's current value; one that
    // does not convert to true gives the error text.
    updatePerformanceMessage(modelValue(PerformanceProperty).toBool());
}

int QuentWidget::labelColumnWidth()
{
    // With 80 for the camera editor and 95 for the eye editor the result is 95, which then suits
    // both in setLabelColumnWidth.
    return std::max(m_cameraWidget->labelColumnWidth(), m_eyeWidget->labelColumnWidth());
}

void QuentWidget::setLabelColumnWidth(int width)
{
    // A negative width counts as 0 for the viewer row, while both editors receive the width as
    // given. This is a minimum, so a longer viewer label still widens its own column.
    m_viewerLayout->setColumnMinimumWidth(0, std::max(width, 0));
    m_eyeWidget->setLabelColumnWidth(width);
    m_cameraWidget->setLabelColumnWidth(width);
}
