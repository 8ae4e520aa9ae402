/*
 * Decides what each row and the header of the disk usage card show, as functions of the facts
 * passed in, with no state kept between calls. A row's text, colour, size and action are worked
 * out separately from one DiskRowFacts, so their tests have to agree: a failure or leftovers, for
 * instance, change both the text and its colour. The texts come from one table of keys per
 * category, and an empty button key there is what marks a category as not cleanable. The header's
 * total and the bar's fractions share one sum: the reclaimable bytes plus the applications.
 */
#include "DiskUsageRules.h"

#include "maintenance/MaintenanceTexts.h"
#include "support/Localizable.h"

namespace tarnova {

namespace {

using TaskState = MaintenanceViewModel::TaskState;

// The keys of a category's texts; the applications have neither a clean-up nor its texts.
struct CategoryKeys {
    QString label;
    // Empty for the orphans, whose row lists the formulae instead.
    QString description;
    // Shown once a clean-up is done and has left nothing behind.
    QString cleaned;
    // Shown when there is nothing to clean.
    QString empty;
    // Also the mark of a cleanable category: isCleanable tests only whether this is empty.
    QString button;
};

CategoryKeys categoryKeys(DiskCategoryID category)
{
    switch (category) {
    case DiskCategoryID::apps:
        return {LOCALIZABLE_TEXT("maintenance.disk.apps.label"), LOCALIZABLE_TEXT("maintenance.disk.apps.desc"), {}, {},
                {}};
    case DiskCategoryID::cache:
        return {LOCALIZABLE_TEXT("maintenance.disk.cache.label"), LOCALIZABLE_TEXT("maintenance.disk.cache.desc"),
                LOCALIZABLE_TEXT("maintenance.disk.cache.done"), LOCALIZABLE_TEXT("maintenance.disk.cache.empty"),
                LOCALIZABLE_TEXT("maintenance.disk.clean")};
    case DiskCategoryID::oldVersions:
        return {LOCALIZABLE_TEXT("maintenance.disk.old.label"), LOCALIZABLE_TEXT("maintenance.disk.old.desc"),
                LOCALIZABLE_TEXT("maintenance.disk.old.done"), LOCALIZABLE_TEXT("maintenance.disk.old.empty"),
                LOCALIZABLE_TEXT("maintenance.disk.clean")};
    case DiskCategoryID::orphans:
        return {LOCALIZABLE_TEXT("maintenance.disk.orphans.label"), {}, LOCALIZABLE_TEXT("maintenance.disk.orphans.done"),
                LOCALIZABLE_TEXT("maintenance.disk.orphans.empty"), LOCALIZABLE_TEXT("maintenance.disk.orphans.button")};
    case DiskCategoryID::imageCache:
        return {LOCALIZABLE_TEXT("maintenance.disk.imageCache.label"),
                LOCALIZABLE_TEXT("maintenance.disk.imageCache.desc"),
                LOCALIZABLE_TEXT("maintenance.disk.imageCache.done"),
                LOCALIZABLE_TEXT("maintenance.disk.imageCache.empty"),
                LOCALIZABLE_TEXT("maintenance.disk.imageCache.button")};
    }
    // Reached only by a value without a case above. Its empty keys make it a category with no
    // button and no clean-up.
    return {};
}

QString description(const DiskRowFacts& row)
{
    switch (row.category) {
    case DiskCategoryID::apps:
        // The count goes into the sentence, so the applications take this text and not their plain
        // description key.
        return LocalizedStringResource::maintenanceDiskAppsDesc(row.installedCaskCount).toString();
    case DiskCategoryID::orphans:
        // Names the formulae themselves, as in "gettext, pcre2", so the user sees what a clean-up
        // would concern.
        return row.orphanFormulae.isEmpty() ? localized(categoryKeys(row.category).empty)
                                            : row.orphanFormulae.join(QStringLiteral(", "));
    case DiskCategoryID::cache:
    case DiskCategoryID::oldVersions:
    case DiskCategoryID::imageCache:
        break;
    }
    return localized(categoryKeys(row.category).description);
}

// One reason's part of what the cache's clean-up leaves: its count, and its
// size where it has one.
QString leftoverPart(const CacheLeftover& leftover, const QString& key, bool sized)
{
    // The key's text must have as many placeholders as there are arguments: the count first, then
    // the size for a sized part.
    if (sized)
        return localized(key, {leftover.items, diskByteCountText(leftover.bytes)});
    return localized(key, {leftover.items});
}

bool leftHomebrews(const CacheLeftovers& leftovers)
{
    // Tells whether the leftovers themselves explain a failed clean-up. Things that are not
    // Homebrew's, mounted or on another file system do not count, since they are kept on purpose.
    return !leftovers.notPermitted.isEmpty() || !leftovers.notRemoved.isEmpty();
}

} // namespace

QString cacheLeftoversText(const CacheLeftovers& leftovers, bool cleanedUp)
{
    struct Part {
        // Refers into the caller's leftovers without copying, so a Part must not outlive this
        // call.
        const CacheLeftover& leftover;
        QString key;
        bool sized;
    };
    // What could not be removed comes first: it is what calls for the user.
    const Part parts[] = {
        {leftovers.notPermitted, LOCALIZABLE_TEXT("maintenance.disk.cache.left.notPermitted"), true},
        {leftovers.notRemoved, LOCALIZABLE_TEXT("maintenance.disk.cache.left.notRemoved"), true},
        {leftovers.notHomebrews,
         cleanedUp ? LOCALIZABLE_TEXT("maintenance.disk.cache.left.notHomebrews")
                   : LOCALIZABLE_TEXT("maintenance.disk.cache.keeps.notHomebrews"),
         true},
        // Never entered, so never measured.
        {leftovers.otherFileSystem,
         cleanedUp ? LOCALIZABLE_TEXT("maintenance.disk.cache.left.otherFileSystem")
                   : LOCALIZABLE_TEXT("maintenance.disk.cache.keeps.otherFileSystem"),
         false},
        {leftovers.mounted,
         cleanedUp ? LOCALIZABLE_TEXT("maintenance.disk.cache.left.mounted")
                   : LOCALIZABLE_TEXT("maintenance.disk.cache.keeps.mounted"),
         false},
    };
    // The array's order is the order in the text. Reasons with nothing to report are skipped, so
    // the separator stands only between real parts, and no leftovers at all give an empty text.
    QStringList texts;
    for (const Part& part : parts) {
        if (!part.leftover.isEmpty())
            texts.append(leftoverPart(part.leftover, part.key, part.sized));
    }
    return texts.join(QStringLiteral(" · "));
}

DiskCategoryStyle diskCategoryStyle(DiskCategoryID category)
{
    // Old versions and the image cache share one amber and differ only in opacity, 0.85 against
    // 0.5, so bringing these closer would make the two hard to tell apart.
    switch (category) {
    case DiskCategoryID::apps:
        return {ColorToken::fixedSage, 0.55};
    case DiskCategoryID::cache:
        return {ColorToken::fixedTerracotta, 0.8};
    case DiskCategoryID::oldVersions:
        return {ColorToken::fixedAmber, 0.85};
    case DiskCategoryID::orphans:
        return {ColorToken::fixedLavender, 0.75};
    case DiskCategoryID::imageCache:
        return {ColorToken::fixedAmber, 0.5};
    }
    return {ColorToken::fixedSage, 1};
}

QString diskCategoryLabel(DiskCategoryID category)
{
    return localized(categoryKeys(category).label);
}

std::optional<QString> diskCleanButtonTitle(DiskCategoryID category)
{
    const QString key = categoryKeys(category).button;
    // Returning no value, not an empty title, lets diskCleanButtonAccessibleName skip its text as
    // well.
    return key.isEmpty() ? std::nullopt : std::optional(localized(key));
}

QString diskCleanButtonAccessibleName(DiskCategoryID category)
{
    const std::optional<QString> title = diskCleanButtonTitle(category);
    // Joins title and label because several categories share the same button title, which would
    // sound alike when read without its row.
    return title ? localized(QStringLiteral("maintenance.disk.button.accessibility"), {*title, diskCategoryLabel(category)})
                 : QString();
}

bool isCleanable(DiskCategoryID category)
{
    return !categoryKeys(category).button.isEmpty();
}

QString rowDetailText(const DiskRowFacts& row)
{
    // The first match wins: failure, then a finished clean-up, then what a clean-up would keep,
    // then nothing to clean, and last the plain description. Moving a test up hides the ones it
    // passes.
    const CacheLeftovers& left = row.cacheLeftovers;
    // The refused and timedOut marks count only together with failed; on their own they change
    // nothing here.
    if (row.failed && row.refused)
        return localized(QStringLiteral("maintenance.disk.refused"));
    // When Homebrew's own files were left, naming them says more than the general failure text,
    // and even more than a timeout.
    if (row.failed && leftHomebrews(left))
        return cacheLeftoversText(left, true);
    if (row.failed)
        return localized(row.timedOut ? QStringLiteral("maintenance.disk.timedOut")
                                      : QStringLiteral("maintenance.disk.failed"));
    // The applications have no text for a finished clean-up, so they must fall through to the
    // tests below.
    if (row.state == TaskState::done && isCleanable(row.category))
        return left.isEmpty() ? localized(categoryKeys(row.category).cleaned) : cacheLeftoversText(left, true);
    // Comes before the itemised list, as one sentence about the whole folder replaces its parts.
    if (left.wholeFolder)
        return localized(QStringLiteral("maintenance.disk.cache.leftWhole"));
    // No clean-up has just finished here, so false picks the wording for what is kept, not for
    // what was left.
    if (!left.isEmpty())
        return cacheLeftoversText(left, false);
    if (row.cleanedOut())
        return localized(categoryKeys(row.category).empty);
    return description(row);
}

ColorToken rowDetailColor(const DiskRowFacts& row)
{
    // Leftovers outrank success: a finished clean-up that left something is amber, in step with
    // rowDetailText naming the leftovers.
    if (row.failed || !row.cacheLeftovers.isEmpty())
        return ColorToken::amberText;
    if (row.state == TaskState::done || row.cleanedOut())
        return ColorToken::sageText;
    return ColorToken::inkFaint;
}

QString rowSizeText(const DiskRowFacts& row)
{
    // Not measured yet, which must stay distinct from a measured 0.
    if (!row.bytes)
        return QStringLiteral("…");
    if (row.cleanedOut())
        return {};
    return diskAmountText(*row.bytes);
}

DiskRowAction rowAction(const DiskRowFacts& row)
{
    // Tested first, so a running clean-up shows as working even while the row has no size.
    if (row.state == TaskState::running)
        return DiskRowAction::working;
    // Without a size there is no button, so a clean-up cannot be started from a row that is still
    // being measured.
    if (!isCleanable(row.category) || !row.bytes)
        return DiskRowAction::spacer;
    // With leftovers, "all clean" would contradict the detail text beside it, so the place stays
    // blank.
    if (*row.bytes == 0)
        return row.cacheLeftovers.isEmpty() ? DiskRowAction::allClean : DiskRowAction::spacer;
    // A cleaned row always reads 0, so an idle one is all that is left here.
    return row.state == TaskState::idle ? DiskRowAction::cleanButton : DiskRowAction::spacer;
}

double rowSwatchOpacity(const DiskRowFacts& row)
{
    // Only the swatch fades after a clean-up; the bar takes its opacity from diskCategoryStyle and
    // is unaffected.
    return row.state == TaskState::done ? 0.22 : diskCategoryStyle(row.category).opacity;
}

QString diskReclaimableText(const std::optional<qint64>& reclaimableBytes)
{
    // No value means there is no result yet; a result that could not be measured is a separate
    // case below.
    if (!reclaimableBytes)
        return QStringLiteral("…");
    // The headline's label names what the number is; this says what is unknown.
    if (*reclaimableBytes == unmeasuredDiskBytes)
        return localized(QStringLiteral("maintenance.disk.reclaimableUnknown"));
    return diskByteCountText(*reclaimableBytes);
}

std::optional<QString> diskTotalText(const std::optional<qint64>& reclaimableBytes, const DiskBytes& diskBytes)
{
    if (!reclaimableBytes)
        return std::nullopt;
    // The applications are not reclaimable, so they are added here; while they have no size they
    // count as 0.
    const qint64 total = *reclaimableBytes + diskBytes.value(DiskCategoryID::apps, 0);
    // A total of nothing but a size that could not be measured says nothing.
    if (total == unmeasuredDiskBytes)
        return std::nullopt;
    return LocalizedStringResource::maintenanceDiskTotal(diskByteCountText(total)).toString();
}

double diskBarFraction(DiskCategoryID category, const DiskBytes& diskBytes,
                       const std::optional<qint64>& reclaimableBytes)
{
    if (!reclaimableBytes)
        return 0;
    // Must stay the same sum as in diskTotalText, or the bar would no longer match the total above
    // it.
    const qint64 total = *reclaimableBytes + diskBytes.value(DiskCategoryID::apps, 0);
    // Avoids a division by zero when nothing takes up space, and a negative total gives no bar
    // either.
    if (total <= 0)
        return 0;
    // With 600 bytes reclaimable and 400 of applications, a cache of 300 gets 0.3 and the
    // applications get 0.4. A category without a size gets 0.
    return double(diskBytes.value(category, 0)) / double(total);
}

QString abbreviatedFolderPath(const QString& path, const QString& home)
{
    // An empty home would match any absolute path and turn "/opt" into "~/opt"; a home of "/"
    // would show the root itself as "~".
    if (home.isEmpty() || home == QLatin1String("/"))
        return path;
    if (path == home)
        return QStringLiteral("~");
    // The added slash keeps neighbours apart: with the home "/Users/me", "/Users/me/Library"
    // becomes "~/Library", but "/Users/me2/Library" stays as it is.
    if (path.startsWith(home + u'/'))
        return u'~' + path.mid(home.size());
    return path;
}

} // namespace tarnova
