/*
 * Lets the user pick what a canvas picture shows and writes the picture to an image file. On
 * construction the stored option word goes into m_options and from there to the check boxes;
 * Export reads the boxes back into it, stores it, checks the canvas size, renders, and then asks
 * for a path. Preference, boxes and renderer all meet in m_options, and clicking a box does not
 * change it, so collectOptions has to run before renderCanvas. Export closes the dialog only after
 * a file was written; a cancelled or failed export leaves it open for another try.
 */
#include "widgets/devices/ExportCanvasWidget.h"

#include "appengine/dialogs/MessageBoxes.h"
#include "appengine/settings/VersionedSettings.h"
#include "appengine/settings/ZentavoPreferences.h"
#include "widgets/dialogs/DialogGeometry.h"
#include "widgets/dialogs/FileDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QImageWriter>
#include <QPalette>
#include <QPushButton>
#include <QSaveFile>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <utility>

namespace {

// The Ui struct has no tr() of its own, so the class name is passed as the translation context; it
// must stay equal to the context under which these texts are translated.
QString exportCanvasText(const char *text)
{
    return QCoreApplication::translate("ExportCanvasWidget", text);
}

// The form owns the box, and the order of the calls is the order on screen. The box has no text
// until retranslateUi gives it one.
QCheckBox *exportCanvasCheckBox(QWidget *form, QVBoxLayout *layout, const char *name)
{
    auto *box = new QCheckBox(form);
    box->setObjectName(QLatin1String(name));
    layout->addWidget(box);
    return box;
}

} // namespace

void Ui::ExportCanvasWidget::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("ExportCanvasWidget"));
    form->resize(335, 233);
    verticalLayout_2 = new QVBoxLayout(form);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    // Created without a parent because addLayout below hands it to the outer layout.
    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    fixtureOutlineCheckBox = exportCanvasCheckBox(form, verticalLayout, "fixtureOutlineCheckBox");
    showRootNodesCheckBox = exportCanvasCheckBox(form, verticalLayout, "showRootNodesCheckBox");
    showActiveAreaCheckBox = exportCanvasCheckBox(form, verticalLayout, "showActiveAreaCheckBox");
    colourByGroupCheckBox = exportCanvasCheckBox(form, verticalLayout, "colourByGroupCheckBox");
    showGroupsCheckBox = exportCanvasCheckBox(form, verticalLayout, "showGroupsCheckBox");
    showGroupNamesCheckBox = exportCanvasCheckBox(form, verticalLayout, "showGroupNamesCheckBox");
    showTopologyCheckBox = exportCanvasCheckBox(form, verticalLayout, "showTopologyCheckBox");
    rearViewCheckBox = exportCanvasCheckBox(form, verticalLayout, "rearViewCheckBox");
    // With no height of its own and an expanding policy, the spacer takes up spare height, which
    // keeps the boxes together at the top.
    verticalSpacer = new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout->addItem(verticalSpacer);
    verticalLayout_2->addLayout(verticalLayout);
    buttonBox = new QDialogButtonBox(form);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    verticalLayout_2->addWidget(buttonBox);
    // Needs all boxes to exist, since it writes through their pointers without a check.
    retranslateUi(form);
    QMetaObject::connectSlotsByName(form);
}

void Ui::ExportCanvasWidget::retranslateUi(QWidget *)
{
    fixtureOutlineCheckBox->setText(exportCanvasText("Show Fixture Outline"));
    showRootNodesCheckBox->setText(exportCanvasText("Show Root Nodes"));
    showActiveAreaCheckBox->setText(exportCanvasText("Show Active Area"));
    colourByGroupCheckBox->setText(exportCanvasText("Colour by Group"));
    showGroupsCheckBox->setText(exportCanvasText("Show Groups"));
    showGroupNamesCheckBox->setText(exportCanvasText("Show Group Names"));
    showTopologyCheckBox->setText(exportCanvasText("Show Topology"));
    rearViewCheckBox->setText(exportCanvasText("Rear View"));
}

namespace {

// Each check box with the option bit it owns.
std::vector<std::pair<QCheckBox *, quint32>> exportCanvasBoxes(const Ui::ExportCanvasWidget &form)
{
    using R = CanvasImageRenderer;
    // The constructor reads this table to set the boxes and collectOptions reads it to get them
    // back, so one entry covers both directions. A box without an entry would neither show nor
    // change its option.
    return {{form.fixtureOutlineCheckBox, R::ShowFixtureOutline},
            {form.showActiveAreaCheckBox, R::ShowActiveArea},
            {form.colourByGroupCheckBox, R::ColourByGroup},
            {form.showGroupsCheckBox, R::ShowGroups},
            {form.showGroupNamesCheckBox, R::ShowGroupNames},
            {form.showTopologyCheckBox, R::ShowTopology},
            {form.rearViewCheckBox, R::RearView},
            {form.showRootNodesCheckBox, R::ShowRootNodes}};
}

} // namespace

ExportCanvasWidget::ExportCanvasWidget(CanvasActiveArea *activeArea, const QString &projectPath, QWidget *parent)
    : TranslatableWidget(parent),
      m_activeArea(activeArea),
      m_projectPath(projectPath),
      m_clock([] { return QDateTime::currentDateTime(); })
{
    setOption(HighlightOnShow, true);
    m_options = quint32(ZentavoPreferences::instance()->value(ZentavoPreferences::CanvasExportSettings).toInt());
    // The box pointers are used here, so setupUi must have run while the base class was
    // constructed.
    for (const auto &[box, bit] : exportCanvasBoxes(*this)) {
        box->setChecked(m_options & bit);
    }
    // The slot is connected only after the boxes were set, so the loop above does not trigger it
    // and the initial enabled state has to be set here.
    showGroupNamesCheckBox->setEnabled(showGroupsCheckBox->isChecked());
    connect(showGroupsCheckBox, &QCheckBox::stateChanged, this, &ExportCanvasWidget::toggleGroupNamesCheckBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &ExportCanvasWidget::exportCanvas);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    restoreWidgetGeometry(*VersionedSettings::instance(), this, QStringLiteral("ExportCanvas"), QRect(), nullptr);
    retranslate();
}

ExportCanvasWidget::~ExportCanvasWidget()
{
    // The key must match the one the constructor restores from, or the geometry is not found
    // again.
    saveWidgetGeometry(*VersionedSettings::instance(), this, QStringLiteral("ExportCanvas"));
}

void ExportCanvasWidget::retranslate()
{
    setWindowTitle(tr("Export Canvas Image"));
    // Only the captions change: the buttons keep their standard roles, so "Export" still emits
    // accepted and "Close" still emits rejected.
    buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Export"));
    buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Close"));
}

QString ExportCanvasWidget::defaultFileName() const
{
    // Only the last suffix is dropped: "stage.v2.abc" gives "stage.v2".
    const QString base = m_projectPath.isEmpty() ? QString() : QFileInfo(m_projectPath).completeBaseName();
    // The time is written with dots, as in 14.07.09, because a colon is not allowed in Windows
    // file names. Both values go into one arg() call, so a "%2" inside the project name is not
    // taken for a placeholder.
    return QStringLiteral("%1 %2.png").arg(base, m_clock().toString(QStringLiteral("ddd MMM dd hh.mm.ss yyyy")));
}

void ExportCanvasWidget::toggleGroupNamesCheckBox()
{
    // Group names depend on groups: turning groups off also clears the names box, so its bit is
    // dropped at the next collect. Turning groups on again enables the names box but leaves it
    // unchecked.
    if (!showGroupsCheckBox->isChecked())
        showGroupNamesCheckBox->setChecked(false);
    showGroupNamesCheckBox->setEnabled(showGroupsCheckBox->isChecked());
}

void ExportCanvasWidget::collectOptions()
{
    // Changes one bit at a time instead of starting from 0, which is what preserves bits without a
    // box. With m_options 13 and a box owning bit 4, unchecking gives 13 & ~4 = 9 and checking
    // gives 13 again.
    for (const auto &[box, bit] : exportCanvasBoxes(*this)) {
        if (box->isChecked())
            m_options |= bit;
        else
            m_options &= ~bit;
    }
}

void ExportCanvasWidget::resetPreferences()
{
    collectOptions();
    ZentavoPreferences::instance()->setValue(ZentavoPreferences::CanvasExportSettings, QVariant(uint(m_options)));
}

QImage ExportCanvasWidget::renderCanvas()
{
    // Draws from m_options as last collected, not from the boxes directly. The background is the
    // dialog's window colour, so the picture follows the current palette.
    CanvasImageRenderer renderer;
    renderer.options = m_options;
    renderer.activeArea = m_activeArea;
    renderer.cornerMarkerSize = m_cornerMarkerSize;
    renderer.background = palette().color(QPalette::Window);
    renderer.baseFont = QApplication::font();
    return renderer.render();
}

void ExportCanvasWidget::exportCanvas()
{
    // Comes first because renderCanvas further down uses the m_options collected here.
    resetPreferences();
    const QSize resolution = CanvasImageRenderer::projectCanvas().resolution;
    bool written = false;
    // Tested before rendering, so that no image of such a size is even attempted.
    if (!CanvasImageRenderer::fitsPlatforms(resolution)) {
        MessageBoxes::current().critical(this, tr("Canvas Image Export Error"),
                                         tr("Failed to export canvas image: %1")
                                             .arg(tr("the canvas of %1 x %2 pixels is larger than any platform allows")
                                                      .arg(resolution.width())
                                                      .arg(resolution.height())));
    } else {
        const QImage image = renderCanvas();
        if (image.isNull())
            MessageBoxes::current().critical(
                this, tr("Canvas Image Export Error"),
                tr("Failed to export canvas image: %1").arg(tr("there is not enough memory for the image")));
        else
            written = saveImage(image);
    }
    resetPreferences();
    if (written)
        accept();
}

bool ExportCanvasWidget::saveImage(const QImage &image)
{
    // Held while the file is written, so that a chosen USB medium stays mounted.
    FileDialogs::MountGuardHold medium;
    const QString path =
        FileDialogs::getSaveFileName(this, tr("Export Canvas Image To"), tr("Image files"), QStringLiteral("png"),
                                     defaultFileName(), QStringLiteral("File/LastSceneExport"), &medium, nullptr);
    // An empty path means the user cancelled, which ends the export without a message.
    if (path.isEmpty())
        return false;
    // The file is replaced whole, so a failed write keeps an older file of that name.
    QSaveFile file(path);
    // Stays empty on success; open, write and commit each put their reason here, and a single
    // message below reports it.
    QString error;
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
    } else {
        // The suffix of the chosen path selects the image format, so "wall.png" is encoded as PNG.
        QImageWriter writer(&file, QFileInfo(path).suffix().toLatin1());
        if (!writer.write(image)) {
            error = writer.errorString();
            // Discards the partial data, so that the target file is left untouched. Only commit()
            // moves the new content into place.
            file.cancelWriting();
        } else if (!file.commit()) {
            error = file.errorString();
        }
    }
    if (!error.isEmpty()) {
        MessageBoxes::current().critical(this, tr("Canvas Image Export Error"),
                                         tr("Failed to export canvas image: %1").arg(error));
        return false;
    }
    MessageBoxes::current().information(this, tr("Canvas Image Exported"),
                                        tr("The canvas image was exported successfully"));
    return true;
}
