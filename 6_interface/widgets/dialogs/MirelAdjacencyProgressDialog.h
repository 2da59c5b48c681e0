#pragma once
// The modal question before Mirel mode is entered: it warns that the mode disables video output,
// shows how far the panel adjacency computation has got (the counts of the current database's
// MirelAdjacentFixtures object) and lets the user go on with OK once the computation is complete
// or ten seconds after start(). Once enabled after start(), OK stays enabled: a later notification
// of an incomplete computation does not take it back. Cancel, Escape and closing reject.
//
// The caller connects accepted() to entering the mode, feeds the object's change notifications
// to onMirelAdjacentFixturesChange, calls start() once and then exec(). Main thread.

#include "widgets/base/TranslatableWidget.h"
#include "widgets/dialogs/ZentavoDialog.h"

#include "archive/ObjectChangeSignal.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cstdint>

class QPushButton;
class QTimer;
class MirelAdjacentFixtures;

namespace Ui {
struct MirelAdjacencyProgressDialog
{
    QGridLayout *gridLayout = nullptr;
    QLabel *iconLabel = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *label = nullptr;
    QLabel *adjacencyLabel = nullptr;
    QProgressBar *progressBar = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QWidget *dialog);
};
} // namespace Ui

class MirelAdjacencyProgressDialog : public TranslatableWidget<ZentavoDialog, Ui::MirelAdjacencyProgressDialog>
{
    Q_OBJECT

public:
    explicit MirelAdjacencyProgressDialog(QWidget *parent = nullptr);
    ~MirelAdjacencyProgressDialog() override;

    // Reads the committed counts, starts listening to notifications and starts the 10 s timer.
    void start();

    QPushButton *okButton() const;
    // The single-shot timer that enables OK; exposed so that tests fire it by a timer event.
    QTimer *okEnableTimer() const { return m_okEnableTimer; }
    bool isWaitingForAdjacency() const { return m_waitingForAdjacency; }

public slots:
    // Does nothing while OK is disabled.
    void accept() override;
    void reject() override;
    // Ignored before start() and after the dialog was accepted or rejected.
    void onMirelAdjacentFixturesChange(const Archive::ObjectChangeSignal &signal);

private:
    // A missing object counts as nothing pending.
    void updateProgress(const MirelAdjacentFixtures *counts);
    void updateProgress(std::uint64_t fixturesQueued, std::uint64_t adjacencyDone, std::uint64_t adjacencyTotal);
    void setProgressVisible(bool visible);
    void enableOk();

    QTimer *m_okEnableTimer = nullptr;
    bool m_waitingForAdjacency = false;
    // Set once OK was enabled after start(), by completion or by the timer.
    bool m_okLatched = false;
};
