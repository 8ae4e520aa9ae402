/*
 * Starts one coroutine for each cask and counts their endings in a shared tally; the last to end
 * reports how many icons loaded.
 */
#include "IconLoading.h"

#include "catalog/ImageCacheService.h"

#include <QCoroTask>
#include <QPointer>

#include <memory>

namespace tarnova::bench {

namespace {

struct Tally {
    int loaded = 0;
    int remaining = 0;
    std::function<void(int)> done;
};

QCoro::Task<> loadIcon(QPointer<ImageCacheService> cache, Cask cask, std::shared_ptr<Tally> tally)
{
    if (cache) {
        const std::optional<QImage> image = co_await cache->loadImage(std::move(cask));
        if (image)
            ++tally->loaded;
    }
    if (--tally->remaining == 0)
        tally->done(tally->loaded);
}

} // namespace

void loadIcons(ImageCacheService& cache, const QList<Cask>& casks, std::function<void(int)> done)
{
    // No coroutine would run to make the final call.
    if (casks.isEmpty()) {
        done(0);
        return;
    }
    // The full count is set before the first load starts, as a load that ends at once could
    // otherwise report too early.
    auto tally = std::make_shared<Tally>(Tally{0, int(casks.size()), std::move(done)});
    for (const Cask& cask : casks)
        loadIcon(&cache, cask, tally);
}

} // namespace tarnova::bench
