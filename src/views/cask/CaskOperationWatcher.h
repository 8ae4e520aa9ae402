/*
 * Gives QML access to cask operations: a registration that names the backend type without letting
 * QML create one, and a watcher that flattens one operation into properties. Token and backend can
 * be set in either order; each setter follows the store anew, and an incomplete pair shows no
 * operation. The display properties share one signal and are computed on reading from a single
 * stored model, so they agree with each other.
 */
#pragma once

#include "CaskOperationCapsuleModel.h"

#include "operations/CaskOperationBackend.h"

#include <QColor>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqml.h>

namespace tarnova {

// The operation backend as QML knows it: given by the application.
struct CaskOperationBackendForeign {
    // This struct only carries the registration: QML_FOREIGN applies the macros below to the
    // backend class, which then needs no QML macros itself.
    Q_GADGET
    QML_FOREIGN(tarnova::CaskOperationBackend)
    QML_NAMED_ELEMENT(CaskOperationBackend)
    QML_UNCREATABLE("Given by the application")
};

// One cask's operation as flat properties for a delegate: it follows the
// store's box of its token, also when the box appears only later.
class CaskOperationWatcher : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString token READ token WRITE setToken NOTIFY tokenChanged)
    Q_PROPERTY(tarnova::CaskOperationBackend* backend READ backend WRITE setBackend NOTIFY backendChanged)
    // Queued or running: the capsule replaces the action controls.
    Q_PROPERTY(bool isActive READ isActive NOTIFY changed)
    // "queued", "preparing", "checkingDownload", "downloading", "usingCachedDownload",
    // "verifying", "performing", "canceling"; empty when nothing runs.
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(bool canCancel READ canCancel NOTIFY changed)
    Q_PROPERTY(bool isCanceling READ isCanceling NOTIFY changed)
    Q_PROPERTY(bool hasByteProgress READ hasByteProgress NOTIFY changed)
    Q_PROPERTY(double completedBytes READ completedBytes NOTIFY changed)
    Q_PROPERTY(double totalBytes READ totalBytes NOTIFY changed)
    // 0 to 1 while hasByteProgress, else 0.
    Q_PROPERTY(qreal fraction READ fraction NOTIFY changed)
    Q_PROPERTY(bool showsIndeterminateProgress READ showsIndeterminateProgress NOTIFY changed)
    Q_PROPERTY(bool showsDownloadIcon READ showsDownloadIcon NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString phaseLabel READ phaseLabel NOTIFY changed)
    Q_PROPERTY(QString byteText READ byteText NOTIFY changed)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY changed)
    Q_PROPERTY(QColor tint READ tint NOTIFY changed)
public:
    explicit CaskOperationWatcher(QObject* parent = nullptr);
    // Follows the operation at once, without tokenChanged or backendChanged. A changed emitted
    // during construction has no listeners yet, so read the state afterwards.
    CaskOperationWatcher(CaskOperationBackend* backend, const QString& token, QObject* parent = nullptr);

    QString token() const { return token_; }
    void setToken(const QString& token);
    CaskOperationBackend* backend() const { return backend_; }
    void setBackend(CaskOperationBackend* backend);

    // Refers to the stored model, which the next refresh may replace; copy it to keep it longer.
    const std::optional<CaskOperationCapsuleModel>& model() const { return model_; }

    bool isActive() const { return model_.has_value(); }
    QString phase() const;
    bool canCancel() const { return model_ && model_->canCancel; }
    bool isCanceling() const { return model_ && model_->isCanceling; }
    // Tests for presence, not amount: 0 bytes of a known total is true here, whereas
    // completedBytes() returns 0 in that case and also when there is nothing to show.
    bool hasByteProgress() const { return model_ && model_->byteProgress(); }
    double completedBytes() const;
    double totalBytes() const;
    qreal fraction() const;
    bool showsIndeterminateProgress() const { return model_ && model_->showsIndeterminateProgress(); }
    bool showsDownloadIcon() const { return model_ && model_->showsDownloadIcon(); }
    QString statusText() const { return model_ ? model_->statusLabel() : QString(); }
    QString phaseLabel() const { return model_ ? model_->phaseLabel() : QString(); }
    QString byteText() const;
    QString accessibleLabel() const { return model_ ? model_->accessibilityLabel() : QString(); }
    QColor tint() const;

    // Does nothing unless a cancel is possible now.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void tokenChanged();
    void backendChanged();
    // Also emitted when the appearance switches between dark and light, with the model unchanged,
    // because tint depends on it.
    void changed();

private:
    // Has to run after each change of token_ or backend_, since the connections belong to the
    // previous pair.
    void follow();
    void refresh();

    QString token_;
    // Not owned. It becomes null when the backend is destroyed, so it is checked before each use.
    QPointer<CaskOperationBackend> backend_;
    // At most one of these two connections is live: the first once the token's box exists, the
    // second while the store is still awaited to add it.
    QMetaObject::Connection boxConnection_;
    QMetaObject::Connection addedConnection_;
    // Empty without a backend or token, and whenever the operation is neither queued nor running;
    // isActive() reports just this.
    std::optional<CaskOperationCapsuleModel> model_;
};

} // namespace tarnova
