/*
 * Shows a warning with a progress bar and holds back OK until the counted work is done or a timer
 * runs out. start() takes a first reading of the counts, and later change notifications take the
 * same path through updateProgress. Completion and the timer both end in enableOk, which sets a
 * latch that later incomplete counts respect. Accepting or rejecting clears the waiting flag and
 * stops the timer, so nothing changes the dialog afterwards.
 */
#include "widgets/dialogs/MirelAdjacencyProgressDialog.h"

#include "zentavo_objects/MirelAdjacentFixtures.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

constexpr int AdjacencyOkDelayMs = 10000;

// A QSizePolicy is a value, so the changed copy has to be set back on the label. Starting from the
// current policy keeps its other settings, such as the stretch factors.
void setPolicyKeepingRest(QLabel *label, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
{
    QSizePolicy policy = label->sizePolicy();
    policy.setHorizontalPolicy(horizontal);
    policy.setVerticalPolicy(vertical);
    label->setSizePolicy(policy);
}

} // namespace

void Ui::MirelAdjacencyProgressDialog::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("MirelAdjacencyProgressDialog"));
    dialog->resize(383, 108);
    dialog->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    iconLabel = new QLabel(dialog);
    iconLabel->setObjectName(QStringLiteral("iconLabel"));
    gridLayout->addWidget(iconLabel, 0, 0);
    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    setPolicyKeepingRest(label, QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    verticalLayout->addWidget(label);
    adjacencyLabel = new QLabel(dialog);
    adjacencyLabel->setObjectName(QStringLiteral("adjacencyLabel"));
    setPolicyKeepingRest(adjacencyLabel, QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    adjacencyLabel->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    verticalLayout->addWidget(adjacencyLabel);
    gridLayout->addLayout(verticalLayout, 0, 1);
    progressBar = new QProgressBar(dialog);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setValue(0);
    gridLayout->addWidget(progressBar, 1, 0, 1, 2);
    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    gridLayout->addWidget(buttonBox, 2, 0, 1, 2);
    retranslateUi(dialog);
    QMetaObject::connectSlotsByName(dialog);
}

void Ui::MirelAdjacencyProgressDialog::retranslateUi(QWidget *dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("MirelAdjacencyProgressDialog", "Entering MIREL Mode"));
    label->setText(
        QCoreApplication::translate("MirelAdjacencyProgressDialog", "Entering Mirel Mode will disable video output."));
    adjacencyLabel->setText(QCoreApplication::translate(
        "MirelAdjacencyProgressDialog", "All panel adjacencies must be calculated before entering MIREL mode."));
}

MirelAdjacencyProgressDialog::MirelAdjacencyProgressDialog(QWidget *parent)
    : TranslatableWidget<ZentavoDialog, Ui::MirelAdjacencyProgressDialog>(parent)
{
    setOption(HighlightOnShow, true);
    QStyle *style = QApplication::style();
    const int iconSize = style->pixelMetric(QStyle::PM_MessageBoxIconSize);
    iconLabel->setPixmap(style->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize, iconSize));
    connect(buttonBox, &QDialogButtonBox::accepted, this, &MirelAdjacencyProgressDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &MirelAdjacencyProgressDialog::reject);
    // The dialog owns the timer as its child. It is only prepared here; the delay begins in
    // start().
    m_okEnableTimer = new QTimer(this);
    m_okEnableTimer->setSingleShot(true);
    connect(m_okEnableTimer, &QTimer::timeout, this, &MirelAdjacencyProgressDialog::enableOk);
}

MirelAdjacencyProgressDialog::~MirelAdjacencyProgressDialog() = default;

QPushButton *MirelAdjacencyProgressDialog::okButton() const
{
    return buttonBox->button(QDialogButtonBox::Ok);
}

void MirelAdjacencyProgressDialog::start()
{
    const auto committed = Archive::getObject(mirelAdjacentFixturesRef).shareAs<MirelAdjacentFixtures>();
    // The flag and the timer are set before the first reading, because updateProgress stops the
    // timer when the work is already complete. In the opposite order the timer would keep running
    // for nothing.
    m_waitingForAdjacency = true;
    m_okEnableTimer->start(AdjacencyOkDelayMs);
    updateProgress(committed.get());
}

void MirelAdjacencyProgressDialog::accept()
{
    // The check covers calls that do not come from the button itself, which cannot be clicked
    // while disabled.
    if (!okButton()->isEnabled())
        return;
    m_waitingForAdjacency = false;
    m_okEnableTimer->stop();
    QDialog::accept();
}

void MirelAdjacencyProgressDialog::reject()
{
    m_waitingForAdjacency = false;
    m_okEnableTimer->stop();
    QDialog::reject();
}

void MirelAdjacencyProgressDialog::onMirelAdjacentFixturesChange(const Archive::ObjectChangeSignal &signal)
{
    if (!m_waitingForAdjacency)
        return;
    // The shared reference lives until the end of this statement, so updateProgress may use the
    // pointer during the call but must not keep it.
    updateProgress(signal.newObject.shareAs<MirelAdjacentFixtures>().get());
}

void MirelAdjacencyProgressDialog::updateProgress(const MirelAdjacentFixtures *counts)
{
    // Without an object the zeros make the total 0, which counts as complete: the bar is hidden
    // and OK is enabled at once.
    if (counts)
        updateProgress(counts->fixturesPending, counts->parametersSent, counts->parameterTotal);
    else
        updateProgress(0, 0, 0);
}

void MirelAdjacencyProgressDialog::updateProgress(std::uint64_t fixturesQueued, std::uint64_t adjacencyDone,
                                                  std::uint64_t adjacencyTotal)
{
    // Unsigned counts summed without overflow; the decision is made on the counts themselves,
    // the bar only shows them (scaled down when they exceed its range).
    std::uint64_t total = adjacencyTotal + fixturesQueued;
    // With 40 parameters in total, 5 fixtures queued and 30 parameters sent, the total is 45 and
    // the work is incomplete. This is decided before the scaling below, because halving can make
    // different counts equal: 4294967296 of 4294967297 becomes 1073741824 of 1073741824, a full
    // bar with work still left.
    const bool complete = adjacencyDone >= total;
    setProgressVisible(total != 0);
    // Caps the value at the total, since QProgressBar ignores a value above its maximum: 12 done
    // of 10 is shown as 10.
    std::uint64_t done = std::min(adjacencyDone, total);
    while (total > std::uint64_t(std::numeric_limits<int>::max())) {
        total >>= 1;
        done >>= 1;
    }
    // The maximum goes first, or a value beyond the old maximum would be ignored. A maximum of 0
    // would show a busy indicator, but the bar is hidden in that case.
    progressBar->setMaximum(int(total));
    progressBar->setValue(int(done));
    if (complete) {
        m_okEnableTimer->stop();
        enableOk();
    } else {
        // Before the latch is set this disables OK, also on the first reading from start().
        okButton()->setEnabled(m_okLatched);
    }
}

// Hidden widgets take no room in the layout, so the dialog is resized to fit what remains visible.
void MirelAdjacencyProgressDialog::setProgressVisible(bool visible)
{
    progressBar->setVisible(visible);
    adjacencyLabel->setVisible(visible);
    adjustSize();
    updateGeometry();
    adjustSize();
}

// Reached from the timer and from updateProgress; the latch has to be set here so that both routes
// count.
void MirelAdjacencyProgressDialog::enableOk()
{
    m_okLatched = true;
    okButton()->setEnabled(true);
}
