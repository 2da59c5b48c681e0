#pragma once
// The modal dialog "Export Canvas Image": eight check boxes choose what the picture shows besides
// the fixtures (CanvasImageRenderer's options), Export draws the canvas at its resolution and
// writes it as a PNG file the user chooses ("%1 %2.png", the project's base name and the local
// time; last folder under "File/LastSceneExport"). The choice is the preference
// "Preferences/CanvasExportSettings"; bits that belong to no box keep their stored values. Each
// Export stores the boxes, also when the file dialog is cancelled or the write fails; Close does
// not. A canvas larger than any platform allows, or one whose image cannot be allocated, is told
// in a critical box and writes nothing. The dialog's geometry is kept under "ExportCanvas".
//
// Main thread; exec() and Export block in modal dialogs.

#include "widgets/base/TranslatableWidget.h"
#include "widgets/devices/CanvasImageRenderer.h"
#include "widgets/dialogs/ZentavoDialog.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <functional>

class CanvasActiveArea;
class QCheckBox;
class QDialogButtonBox;
class QSpacerItem;
class QVBoxLayout;

namespace Ui {
struct ExportCanvasWidget
{
    QVBoxLayout *verticalLayout_2 = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QCheckBox *fixtureOutlineCheckBox = nullptr;
    QCheckBox *showRootNodesCheckBox = nullptr;
    QCheckBox *showActiveAreaCheckBox = nullptr;
    QCheckBox *colourByGroupCheckBox = nullptr;
    QCheckBox *showGroupsCheckBox = nullptr;
    QCheckBox *showGroupNamesCheckBox = nullptr;
    QCheckBox *showTopologyCheckBox = nullptr;
    QCheckBox *rearViewCheckBox = nullptr;
    QSpacerItem *verticalSpacer = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class ExportCanvasWidget : public TranslatableWidget<ZentavoDialog, Ui::ExportCanvasWidget>
{
    Q_OBJECT

public:
    // projectPath names the offered file (its complete base name); empty when no project file is
    // open.
    ExportCanvasWidget(CanvasActiveArea *activeArea, const QString &projectPath, QWidget *parent = nullptr);
    ~ExportCanvasWidget() override;

    void retranslate() override;

    quint32 options() const { return m_options; }
    int cornerMarkerSize() const { return m_cornerMarkerSize; }
    // The local time that names the offered file; the current time unless set.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    QString defaultFileName() const;

    // The picture with the current options; null when it cannot be allocated.
    QImage renderCanvas();
    // Asks for the file and writes the image; true when a file was written.
    bool saveImage(const QImage &image);

public slots:
    void exportCanvas();
    void toggleGroupNamesCheckBox();
    void resetPreferences();

private:
    void collectOptions();

    CanvasActiveArea *m_activeArea;
    QString m_projectPath;
    quint32 m_options = 0;
    int m_cornerMarkerSize = 7;
    std::function<QDateTime()> m_clock;
};
