/*
 * Drives a pane where the user picks a Homebrew location, by a standard choice, a typed path or a
 * file dialog. These routes meet in applyPath, which validates the path and flags a bad one
 * without touching the settings, and a good one goes on to applyPrefix. That hands the prefix to
 * the settings, waits, then calls reload, which derives the selection, the path field and the
 * invalid flag from what is stored. The private setters emit only when a value changes.
 */
#include "HomebrewLocationSettingsModel.h"

#include "support/CrashReporter.h"

#include <QFileInfo>
#include <QPointer>
#include <QVariantMap>

namespace tarnova {

HomebrewLocationSettingsModel::HomebrewLocationSettingsModel(HomebrewSettingsApplying& settings, HomebrewHost host,
                                                             std::shared_ptr<const FileManager> fileManager,
                                                             QObject* parent)
    : QObject(parent), settings_(settings), host_(std::move(host)),
      fileManager_(fileManager ? std::move(fileManager) : FileManager::sharedDefaultManager()),
      selection_(defaultHomebrewLocationChoice(host_))
{
    reload();
}

HomebrewLocationSettingsModel::~HomebrewLocationSettingsModel()
{
    // A dialog still open when the pane goes away must not leave hang tracking paused.
    if (choosing_)
        endModalAppHangPause();
}

int HomebrewLocationSettingsModel::selectionIndex() const
{
    // Gives -1 if the selection is not among the host's choices.
    return int(homebrewLocationChoices(host_).indexOf(selection_));
}

QVariantList HomebrewLocationSettingsModel::choices() const
{
    QVariantList choices;
    for (HomebrewLocationChoice choice : homebrewLocationChoices(host_)) {
        choices.append(QVariantMap{{QStringLiteral("title"), title(choice)},
                                   {QStringLiteral("brewPath"), standardBrewPath(choice, host_).value_or(QString())}});
    }
    return choices;
}

QUrl HomebrewLocationSettingsModel::dialogFolder() const
{
    // If the field holds "/opt/homebrew/bin/brew", which is no folder, the dialog opens in
    // "/opt/homebrew/bin". Only one level is climbed; a relative path, or a parent that does not
    // exist, leads to the home folder.
    QString folder = trimmedHomebrewPath(customPathField_);
    if (!fileManager_->directoryExists(folder))
        folder = QFileInfo(folder).path();
    if (folder.isEmpty() || !QFileInfo(folder).isAbsolute() || !fileManager_->directoryExists(folder))
        folder = fileManager_->homeDirectoryForCurrentUser();
    return QUrl::fromLocalFile(folder);
}

void HomebrewLocationSettingsModel::reload()
{
    const std::optional<QString> stored = settings_.customBrewPrefix();
    // The selection is set first, because the field text and the validity check below both depend
    // on it.
    setSelection(homebrewLocationChoice(stored, host_));
    setCustomPathField(customPathFieldText(selection_, stored, host_));
    const std::optional<QString> standard = standardHomebrewPrefix(selection_, host_);
    // A standard choice is checked by its prefix, custom by the text in the field.
    setInvalidSelection(!isUsable(standard.value_or(customPathField_)));
}

std::optional<QString> HomebrewLocationSettingsModel::validatedPrefix(const QString& path) const
{
    return validatedHomebrewPrefix(path, host_, resolver_, *fileManager_);
}

QCoro::Task<> HomebrewLocationSettingsModel::select(HomebrewLocationChoice choice)
{
    setSelection(choice);
    if (const std::optional<QString> prefix = standardHomebrewPrefix(choice, host_)) {
        co_await applyPath(*prefix);
        co_return;
    }
    // Choosing custom saves nothing yet: the stored prefix stays until a path is submitted or a
    // file is chosen.
    setInvalidSelection(!isUsable(customPathField_));
}

// The path is taken by value because the coroutine can outlive the caller's string.
QCoro::Task<> HomebrewLocationSettingsModel::applyPath(QString path)
{
    const std::optional<QString> prefix = validatedPrefix(path);
    if (!prefix) {
        // The selection and the field keep what the user picked, so the flag refers to what is on
        // screen, while the stored prefix is unchanged.
        setInvalidSelection(true);
        co_return;
    }
    co_await applyPrefix(*prefix);
}

QCoro::Task<> HomebrewLocationSettingsModel::applyCustomPath()
{
    setSelection(HomebrewLocationChoice::custom);
    co_await applyPath(customPathField_);
}

QCoro::Task<> HomebrewLocationSettingsModel::useBrewFile(QString path)
{
    setSelection(HomebrewLocationChoice::custom);
    setCustomPathField(path);
    co_await applyPath(path);
}

void HomebrewLocationSettingsModel::revalidateCustomPath()
{
    // Typing only updates the flag. Under a standard choice the field is not what is in use, so
    // its text must not affect the flag.
    if (selection_ == HomebrewLocationChoice::custom)
        setInvalidSelection(!isUsable(customPathField_));
}

QCoro::Task<> HomebrewLocationSettingsModel::applyPrefix(QString prefix)
{
    setInvalidSelection(false);
    // The settings look for `brew` and scan again before they answer; the
    // pane may have gone meanwhile.
    QPointer<HomebrewLocationSettingsModel> self(this);
    co_await settings_.setCustomBrewPrefix(prefix);
    // The reload may move the selection: a custom path that resolved to a standard prefix of this
    // host then shows as that standard choice.
    if (self)
        reload();
}

void HomebrewLocationSettingsModel::choose(int index)
{
    const QList<HomebrewLocationChoice> choices = homebrewLocationChoices(host_);
    // The index counts in the same list that choices() publishes; one outside it, such as -1, is
    // ignored.
    if (index >= 0 && index < choices.size())
        select(choices[index]);
}

void HomebrewLocationSettingsModel::editCustomPath(const QString& text)
{
    setCustomPathField(text);
    revalidateCustomPath();
}

void HomebrewLocationSettingsModel::submitCustomPath()
{
    applyCustomPath();
}

void HomebrewLocationSettingsModel::choosingStarted()
{
    // A repeated start must not begin a second pause, since choosingEnded and the destructor end
    // just one.
    if (choosing_)
        return;
    choosing_ = true;
    beginModalAppHangPause();
}

void HomebrewLocationSettingsModel::choosingEnded(const QUrl& chosen)
{
    if (choosing_) {
        choosing_ = false;
        endModalAppHangPause();
    }
    // A cancelled dialog that passes an empty URL stops here, as an empty URL is no local file,
    // and the selection and field stay as they were.
    if (chosen.isLocalFile())
        useBrewFile(chosen.toLocalFile());
}

void HomebrewLocationSettingsModel::setSelection(HomebrewLocationChoice choice)
{
    if (selection_ == choice)
        return;
    selection_ = choice;
    emit selectionChanged();
}

void HomebrewLocationSettingsModel::setCustomPathField(const QString& text)
{
    if (customPathField_ == text)
        return;
    customPathField_ = text;
    emit customPathFieldChanged();
}

void HomebrewLocationSettingsModel::setInvalidSelection(bool invalid)
{
    if (invalidSelection_ == invalid)
        return;
    invalidSelection_ = invalid;
    emit invalidSelectionChanged();
}

} // namespace tarnova
