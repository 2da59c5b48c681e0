#include "property_models/AbstractPropertyModel.h"

AbstractPropertyModel::AbstractPropertyModel(QObject *parent) : QObject(parent) { }

AbstractPropertyModel::~AbstractPropertyModel() = default;
