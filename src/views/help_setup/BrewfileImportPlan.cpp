#include "BrewfileImportPlan.h"

#include "homebrew/HomebrewToken.h"
#include "support/Localizable.h"

#include <QHash>

namespace tarnova {
namespace {

// The tap that the catalogue's casks come from when a record names none.
const QString officialCaskTap = QStringLiteral("homebrew/cask");

// Taps are "user/repository", case-insensitive to Homebrew. Homebrew's own
// taps (user "homebrew", such as the retired "homebrew/cask-versions") were
// folded into its cask tap, so any of them names the catalogue's cask.
bool isSameTap(QStringView entryTap, const QString& caskTap)
{
    if (entryTap.compare(caskTap, Qt::CaseInsensitive) == 0)
        return true;
    const auto isHomebrews = [](QStringView tap) { return tap.startsWith(u"homebrew/", Qt::CaseInsensitive); };
    return isHomebrews(entryTap) && isHomebrews(caskTap);
}

QString unimportableReason(const QString& token)
{
    if (token.startsWith(u'-'))
        return localized(QStringLiteral("shelfSetup.brewfile.sheet.unimportable.option"));
    return localized(QStringLiteral("shelfSetup.brewfile.sheet.unimportable.form"));
}

// The catalogue cask a well-formed token stands for: "name" is the cask of
// that token; "user/tap/name" only when the cask comes from that tap.
std::optional<Cask> catalogCask(const QString& token, const QHash<QString, const Cask*>& byToken)
{
    const qsizetype tapEnd = token.lastIndexOf(u'/');
    const auto found = byToken.constFind(token.mid(tapEnd + 1));
    if (found == byToken.constEnd())
        return std::nullopt;
    const Cask& cask = **found;
    if (tapEnd >= 0 && !isSameTap(QStringView(token).left(tapEnd), cask.tap.value_or(officialCaskTap)))
        return std::nullopt;
    return cask;
}

} // namespace

BrewfileImportPlan makeBrewfileImportPlan(const QString& fileName, const QStringList& tokens,
                                          const QList<Cask>& catalog,
                                          const CaskInstallationSourceLookup& installationSource)
{
    QHash<QString, const Cask*> byToken;
    byToken.reserve(catalog.size());
    for (const Cask& cask : catalog) {
        // The first of several entries with one token wins.
        if (!byToken.contains(cask.token))
            byToken.insert(cask.token, &cask);
    }

    BrewfileImportPlan plan;
    plan.id = QUuid::createUuid();
    plan.fileName = fileName;
    for (const QString& token : tokens) {
        // The file is outside input: a token `brew` could read as an option
        // or a path never reaches it.
        if (!isHomebrewTokenForm(token)) {
            plan.unimportableEntries.append({token, unimportableReason(token)});
            continue;
        }
        BrewfileImportPlan::Entry entry{token, catalogCask(token, byToken)};
        if (entry.cask && installationSource(*entry.cask).has_value())
            plan.skippedEntries.append(std::move(entry));
        else
            plan.newEntries.append(std::move(entry));
    }
    return plan;
}

} // namespace tarnova
