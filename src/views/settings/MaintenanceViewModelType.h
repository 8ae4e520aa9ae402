#pragma once

#include "maintenance/MaintenanceViewModel.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// The maintenance model as QML names it, for the page's required property.
struct MaintenanceViewModelType {
    Q_GADGET
    QML_FOREIGN(tarnova::MaintenanceViewModel)
    QML_NAMED_ELEMENT(MaintenanceViewModel)
    QML_UNCREATABLE("Made by the application")
};

} // namespace tarnova
