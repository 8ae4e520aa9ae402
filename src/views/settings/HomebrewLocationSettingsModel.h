#pragma once

#include "views/settings/HomebrewLocationChoice.h"

#include "installed/FileManager.h"
#include "installed/HomebrewLocator.h"
#include "operations/HomebrewSettingsApplying.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tarnova {

// Which Homebrew installation the program uses, as the Homebrew pane's radio
// group and custom path field show it. Stores nothing itself: a usable choice
// goes to the settings (the local Homebrew service), which remembers it,
// looks for `brew` there and scans again; an unusable one only marks the
// selection invalid, leaving the stored prefix in force.
class HomebrewLocationSettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the Homebrew pane's model")
    // Position of the selection among `choices`.
    Q_PROPERTY(int selectionIndex READ selectionIndex NOTIFY selectionChanged)
    Q_PROPERTY(bool customPathEnabled READ customPathEnabled NOTIFY selectionChanged)
    Q_PROPERTY(QString customPathField READ customPathField NOTIFY customPathFieldChanged)
    Q_PROPERTY(bool invalidSelection READ invalidSelection NOTIFY invalidSelectionChanged)
    // The host's choices in order; each: "title", and "brewPath" (empty for custom).
    Q_PROPERTY(QVariantList choices READ choices CONSTANT)
    // Where the file dialogs open: the folder of the field's path when it exists, else the home folder.
    Q_PROPERTY(QUrl dialogFolder READ dialogFolder NOTIFY customPathFieldChanged)
public:
    // Reloads from the settings at once.
    HomebrewLocationSettingsModel(HomebrewSettingsApplying& settings, HomebrewHost host,
                                  std::shared_ptr<const FileManager> fileManager = FileManager::sharedDefaultManager(),
                                  QObject* parent = nullptr);
    ~HomebrewLocationSettingsModel() override;

    HomebrewLocationChoice selection() const { return selection_; }
    const QString& customPathField() const { return customPathField_; }
    bool invalidSelection() const { return invalidSelection_; }
    const HomebrewHost& host() const { return host_; }
    int selectionIndex() const;
    bool customPathEnabled() const { return selection_ == HomebrewLocationChoice::custom; }
    QVariantList choices() const;
    QUrl dialogFolder() const;

    // Shows what is stored: the selection, the field and whether it is usable.
    Q_INVOKABLE void reload();
    // The prefix a path leads to when it is usable on this machine.
    std::optional<QString> validatedPrefix(const QString& path) const;
    // A change of the radio group: a standard choice is applied at once; the
    // custom one is only judged, and stored by applyCustomPath or useBrewFile.
    QCoro::Task<> select(HomebrewLocationChoice choice);
    QCoro::Task<> applyPath(QString path);
    // Return in the path field.
    QCoro::Task<> applyCustomPath();
    // A file or folder chosen in a dialog.
    QCoro::Task<> useBrewFile(QString path);
    // Every edit of the field; nothing under a standard choice.
    void revalidateCustomPath();
    // Stores a validated prefix and shows what is then stored.
    QCoro::Task<> applyPrefix(QString prefix);

    // For the pane: each starts its operation and returns at once.
    Q_INVOKABLE void choose(int index);
    Q_INVOKABLE void editCustomPath(const QString& text);
    Q_INVOKABLE void submitCustomPath();
    // Around a file dialog: app-hang tracking rests while the user browses.
    // An empty address is a cancel and changes nothing.
    Q_INVOKABLE void choosingStarted();
    Q_INVOKABLE void choosingEnded(const QUrl& chosen);

Q_SIGNALS:
    void selectionChanged();
    void customPathFieldChanged();
    void invalidSelectionChanged();

private:
    void setSelection(HomebrewLocationChoice choice);
    void setCustomPathField(const QString& text);
    void setInvalidSelection(bool invalid);
    bool isUsable(const QString& path) const { return validatedPrefix(path).has_value(); }

    HomebrewSettingsApplying& settings_;
    HomebrewHost host_;
    std::shared_ptr<const FileManager> fileManager_;
    SystemHomebrewLocationResolver resolver_;
    HomebrewLocationChoice selection_;
    QString customPathField_;
    bool invalidSelection_ = false;
    bool choosing_ = false;
};

} // namespace tarnova
