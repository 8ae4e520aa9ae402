#pragma once

#include <QObject>
#include <QString>

namespace tarnova {

class CaskOperationStore;
class HomebrewCommandExecuting;

// The operation store and the command executor, as the cask views reach
// them: the local Homebrew service builds one over its own pair.
class CaskOperationBackend : public QObject {
    Q_OBJECT
public:
    CaskOperationBackend(CaskOperationStore& store, HomebrewCommandExecuting& executor, QObject* parent = nullptr);

    CaskOperationStore& store() const { return store_; }

    // Cancels the operation of `token` only while it runs, can be cancelled
    // and was not yet asked to; the store records the request only when the
    // executor had a process to cancel. True when it did.
    bool cancel(const QString& token);

private:
    CaskOperationStore& store_;
    HomebrewCommandExecuting& executor_;
};

} // namespace tarnova
