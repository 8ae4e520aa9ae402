#pragma once

#include "ActivitySummary.h"
#include "CaskOperationState.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <optional>

namespace tarnova {

// One cask's operation state, observable on its own so that a view of one
// cask is told only of that cask's changes. Used on the GUI thread only.
class CaskOperationBox : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<tarnova::CaskOperationState> state READ state NOTIFY stateChanged)
public:
    explicit CaskOperationBox(QObject* parent = nullptr) : QObject(parent) {}

    const std::optional<CaskOperationState>& state() const { return state_; }

Q_SIGNALS:
    void stateChanged();

private:
    friend class CaskOperationStore;
    // Stores and announces the state only when it differs.
    bool setState(std::optional<CaskOperationState> state);

    std::optional<CaskOperationState> state_;
};

// The operation state of every cask and the progress of update all: the one
// place where operation events are applied. Used on the GUI thread only.
class CaskOperationStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isUpdatingAll READ isUpdatingAll NOTIFY isUpdatingAllChanged)
    Q_PROPERTY(std::optional<tarnova::CaskUpdateAllProgress> updateAllProgress READ updateAllProgress
                   NOTIFY updateAllProgressChanged)
    Q_PROPERTY(bool hasActiveOperations READ hasActiveOperations NOTIFY hasActiveOperationsChanged)
    Q_PROPERTY(bool isHomebrewUpdateActive READ isHomebrewUpdateActive NOTIFY isHomebrewUpdateActiveChanged)
    Q_PROPERTY(std::optional<tarnova::CaskOperationStatus> currentStatus READ currentStatus NOTIFY currentStatusChanged)
public:
    explicit CaskOperationStore(QObject* parent = nullptr);

    // Creates the token's box on its first event, then stores the reduced
    // state only when it differs from the held one.
    void apply(const CaskOperationEvent& event, const QString& token);
    // Absent when the token has no box or its box holds nothing.
    std::optional<CaskOperationState> state(const QString& token) const;
    // The token's box, or null before the token's first event (boxAdded tells when it appears).
    Q_INVOKABLE tarnova::CaskOperationBox* box(const QString& token) const;

    // Whether an operation of `action` on `token` may start now.
    bool canStart(CaskAction action, const QString& token) const;
    // A Homebrew update is queued or running.
    bool isHomebrewUpdateActive() const;
    // Update all is under way, or some cask is queued or running.
    bool hasActiveOperations() const;
    // The adoptions that wait for App Management permission, by token.
    QHash<QString, CaskAdoptionRequest> pendingPermissionRequests() const;

    // Refused while update all already runs or a Homebrew update is active.
    bool beginUpdateAll();
    // Ignored unless update all is under way.
    void setUpdateAllProgress(const CaskUpdateAllProgress& progress);
    void endUpdateAll();

    bool isUpdatingAll() const { return isUpdatingAll_; }
    const std::optional<CaskUpdateAllProgress>& updateAllProgress() const { return updateAllProgress_; }

    // The status bar's line; absent when nothing runs and update all has no progress.
    std::optional<CaskOperationStatus> currentStatus() const;

    // The next state of a cask after an event. Pure.
    static std::optional<CaskOperationState> reduce(const std::optional<CaskOperationState>& current,
                                                    const CaskOperationEvent& event);
    // The status line for the running casks' progresses (any order) and update all's progress.
    static std::optional<CaskOperationStatus> activityStatus(QList<CaskOperationProgress> running,
                                                             const std::optional<CaskUpdateAllProgress>& updateAll);
    // Display name as people read it, then token.
    static void statusOrder(QList<CaskOperationProgress>& progresses);
    // "downloading", "installing", ...: the status bar's group of a progress.
    static QString statusGroupKey(const CaskOperationProgress& progress);
    // The groups in the order the status bar lists them; "opening" is none of them.
    static const QStringList& statusGroupOrder();

Q_SIGNALS:
    void boxAdded(const QString& token);
    void isUpdatingAllChanged();
    void updateAllProgressChanged();
    void hasActiveOperationsChanged();
    void isHomebrewUpdateActiveChanged();
    void currentStatusChanged();

private:
    // The aggregate properties are computed on each read; this tells their
    // readers when a state change moved them.
    void announceAggregates();

    QHash<QString, CaskOperationBox*> boxes_;
    bool isUpdatingAll_ = false;
    std::optional<CaskUpdateAllProgress> updateAllProgress_;

    bool announcedHasActiveOperations_ = false;
    bool announcedHomebrewUpdateActive_ = false;
    std::optional<CaskOperationStatus> announcedStatus_;
};

} // namespace tarnova
