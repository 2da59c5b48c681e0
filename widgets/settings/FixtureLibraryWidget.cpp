/*
 * Gives the page an empty vertical layout and holds plain state: setting the flag stores it
 * without repainting or emitting a signal.
 */
#include "widgets/settings/FixtureLibraryWidget.h"

#include <QVBoxLayout>

FixtureLibraryWidget::FixtureLibraryWidget(FixtureLibrary *library, ZentavoProgressHandler *progressHandler,
                                           QWidget *parent)
    : QWidget(parent), m_library(library), m_progressHandler(progressHandler)
{
    setLayout(new QVBoxLayout);
}

void FixtureLibraryWidget::setUnusedTypesHidden(bool hidden)
{
    m_unusedTypesHidden = hidden;
}
