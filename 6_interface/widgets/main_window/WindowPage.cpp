/*
 * Defines the page interface's virtual destructor outside the class body.
 */
#include "widgets/main_window/WindowPage.h"

WindowPage::~WindowPage() = default;
