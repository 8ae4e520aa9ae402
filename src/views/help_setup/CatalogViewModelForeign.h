#pragma once

#include "catalog_model/CaskCatalogViewModel.h"

#include <QtQml/qqml.h>

namespace tarnova {

// The catalogue view model as QML knows it: given by the application to the
// pages that read it.
struct CaskCatalogViewModelForeign {
    Q_GADGET
    QML_FOREIGN(tarnova::CaskCatalogViewModel)
    QML_NAMED_ELEMENT(CaskCatalogViewModel)
    QML_UNCREATABLE("Given by the application")
};

} // namespace tarnova
