#pragma once

#include "catalog/Cask.h"

#include <QList>

#include <functional>

namespace tarnova {
class ImageCacheService;
}

namespace tarnova::bench {

// Loads the casks' icons through the program's own cache, all at once as the
// cards do; `done` gets how many loaded once every load has ended.
void loadIcons(ImageCacheService& cache, const QList<Cask>& casks, std::function<void(int)> done);

} // namespace tarnova::bench
