#include "widgets/file_browser/FileBrowserList.h"

FileBrowserList::FileBrowserList(QWidget *parent) : QListView(parent) { }

FileBrowserList::~FileBrowserList() = default;
