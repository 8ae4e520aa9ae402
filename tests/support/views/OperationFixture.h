#pragma once

#include "homebrew/CaskOperationStore.h"
#include "homebrew/HomebrewCommandExecuting.h"
#include "views/cask/CaskOperationWatcher.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tarnova::test {

// An executor that runs nothing (every run exits 0) and knows a running
// process for the tokens it is told of; it records every run and cancel.
class RecordingExecutor final : public HomebrewCommandExecuting {
public:
    QCoro::Task<BrewProcessResult> execute(HomebrewCommandRequest, StartHandler, OutputHandler,
                                           TaskCancellation) override;
    bool cancel(const QString& token) override;

    // The command lines of every run, after the executable.
    QList<QStringList> argumentLists() const;

    QList<HomebrewCommandRequest> requests;
    QSet<QString> running;
    QStringList cancelled;
};

// Operation states for the views: a store, an executor and the backend over
// them, with every capsule case as a named token.
class OperationFixture : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList cases READ cases CONSTANT)
    Q_PROPERTY(tarnova::CaskOperationBackend* backend READ backend CONSTANT)
public:
    explicit OperationFixture(QObject* parent = nullptr);
    ~OperationFixture() override;

    // "queued", "preparing", "preparingCancellable", "checkingDownload",
    // "downloadingUnknown", "downloadingBytes", "downloadingOverfull",
    // "usingCache", "verifying", "performing", "canceling", "uninstalling",
    // "updatingHomebrew".
    static QStringList cases();
    // Brings the token named after a case into that case.
    Q_INVOKABLE void prepare(const QString& caseName);
    // A watcher of the token named after a case, in that case.
    Q_INVOKABLE tarnova::CaskOperationWatcher* watcher(const QString& caseName);

    CaskOperationStore& store() { return store_; }
    RecordingExecutor& executor() { return executor_; }
    CaskOperationBackend* backend() { return backend_.get(); }

private:
    CaskOperationStore store_;
    RecordingExecutor executor_;
    std::unique_ptr<CaskOperationBackend> backend_;
};

// The running progress of a fixture cask.
CaskOperationProgress fixtureProgress(const QString& token, CaskAction action, CaskOperationPhase phase,
                                      std::optional<qint64> completed = std::nullopt,
                                      std::optional<qint64> total = std::nullopt);

} // namespace tarnova::test
