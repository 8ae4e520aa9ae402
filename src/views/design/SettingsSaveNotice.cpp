/*
 * Turns the settings store's current save failure into a text for the windows. The store's signal
 * leads to read(), which asks the store for its state, builds the wording and announces it only
 * when it differs from the text held.
 */
#include "SettingsSaveNotice.h"

#include "support/HomeFolder.h"
#include "support/Localizable.h"

#include <QDir>
#include <QFileInfo>

namespace tarnova {

QString settingsSaveNoticeText(std::optional<UserDefaults::SaveFailure> failure, const QString& filePath,
                               const QString& folder, const QString& homePath)
{
    if (!failure)
        return {};
    switch (*failure) {
    // There is no default case: `other`, and any value without a case, ends at the general wording
    // after the switch.
    case UserDefaults::SaveFailure::diskFull:
        return localized(QStringLiteral("settings.saveFailed.diskFull"));
    case UserDefaults::SaveFailure::notWritable:
        // Named where the write stopped, which for a linked file is the
        // folder the link leads into.
        return localized(QStringLiteral("settings.saveFailed.notWritable"),
                         {abbreviatingHomeFolder(folder.isEmpty() ? QFileInfo(filePath).path() : folder, homePath)});
    case UserDefaults::SaveFailure::fileNotWritable:
        return localized(QStringLiteral("settings.saveFailed.fileNotWritable"),
                         {abbreviatingHomeFolder(filePath, homePath)});
    case UserDefaults::SaveFailure::mountedFile:
        return localized(QStringLiteral("settings.saveFailed.mountedFile"),
                         {abbreviatingHomeFolder(filePath, homePath)});
    case UserDefaults::SaveFailure::busy:
        return localized(QStringLiteral("settings.saveFailed.busy"));
    case UserDefaults::SaveFailure::other:
        break;
    }
    return localized(QStringLiteral("settings.saveFailed"));
}

// An empty `homePath` means the user's real home folder; passing one replaces it in the shortened
// paths.
SettingsSaveNotice::SettingsSaveNotice(UserDefaults& defaults, QString homePath, QObject* parent)
    : QObject(parent), defaults_(&defaults), homePath_(homePath.isEmpty() ? QDir::homePath() : std::move(homePath))
{
    // The store may fail a write on any thread that changes it; the notice
    // is read again on its own.
    connect(&defaults, &UserDefaults::saveFailureChanged, this, &SettingsSaveNotice::read);
    // Picks up a failure that happened before the notice existed.
    read();
}

void SettingsSaveNotice::read()
{
    // The store is not owned and may be gone first; the last text then stays.
    if (!defaults_)
        return;
    const QString text = settingsSaveNoticeText(defaults_->saveFailure(), defaults_->filePath(),
                                                defaults_->saveFailureFolder(), homePath_);
    if (text == text_)
        return;
    text_ = text;
    Q_EMIT textChanged();
}

} // namespace tarnova
