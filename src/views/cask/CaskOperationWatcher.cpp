/*
 * Keeps the state of one cask's operation ready for QML. follow() chooses what to listen to for
 * the current backend and token: the token's box if the store has one, otherwise the store until
 * that box is added. It ends in refresh(), which rebuilds the capsule model from the store and
 * emits changed only when the result differs; the getters read that model.
 */
#include "CaskOperationWatcher.h"

#include "homebrew/CaskOperationStore.h"
#include "views/design/Appearance.h"

namespace tarnova {

namespace {

// These strings are the values of the phase property, so they stay untranslated and must keep in
// step with the list in the header.
QString phaseName(CaskOperationPhase phase)
{
    switch (phase) {
    case CaskOperationPhase::queued: return QStringLiteral("queued");
    case CaskOperationPhase::preparing: return QStringLiteral("preparing");
    case CaskOperationPhase::checkingDownload: return QStringLiteral("checkingDownload");
    case CaskOperationPhase::downloading: return QStringLiteral("downloading");
    case CaskOperationPhase::usingCachedDownload: return QStringLiteral("usingCachedDownload");
    case CaskOperationPhase::verifying: return QStringLiteral("verifying");
    case CaskOperationPhase::performing: return QStringLiteral("performing");
    case CaskOperationPhase::canceling: return QStringLiteral("canceling");
    }
    return {};
}

} // namespace

CaskOperationWatcher::CaskOperationWatcher(QObject* parent) : QObject(parent)
{
    // tint() resolves its color through Appearance, so a switch between dark and light changes it
    // while model_ stays equal, which refresh() would not report.
    connect(&Appearance::shared(), &Appearance::isDarkChanged, this, &CaskOperationWatcher::changed);
}

CaskOperationWatcher::CaskOperationWatcher(CaskOperationBackend* backend, const QString& token, QObject* parent)
    : CaskOperationWatcher(parent)
{
    // Assigned directly instead of through the setters, so that follow() runs once, with both
    // values in place.
    token_ = token;
    backend_ = backend;
    follow();
}

void CaskOperationWatcher::setToken(const QString& token)
{
    if (token == token_)
        return;
    token_ = token;
    Q_EMIT tokenChanged();
    follow();
}

void CaskOperationWatcher::setBackend(CaskOperationBackend* backend)
{
    if (backend == backend_)
        return;
    backend_ = backend;
    Q_EMIT backendChanged();
    follow();
}

void CaskOperationWatcher::follow()
{
    // Both connections belong to the previous token or backend; left in place, they would keep
    // reacting to its operations.
    disconnect(boxConnection_);
    disconnect(addedConnection_);
    if (backend_ && !token_.isEmpty()) {
        CaskOperationStore& store = backend_->store();
        if (CaskOperationBox* box = store.box(token_)) {
            boxConnection_ = connect(box, &CaskOperationBox::stateChanged, this, &CaskOperationWatcher::refresh);
        } else {
            addedConnection_ = connect(&store, &CaskOperationStore::boxAdded, this, [this](const QString& token) {
                // Boxes of other tokens are ignored. For this one, follow() runs again to move
                // from the store to the box.
                if (token == token_)
                    follow();
            });
        }
    }
    // Runs even when there is nothing to follow, so clearing the token or the backend also clears
    // the model left from before.
    refresh();
}

void CaskOperationWatcher::refresh()
{
    std::optional<CaskOperationCapsuleModel> model;
    if (backend_ && !token_.isEmpty())
        model = CaskOperationCapsuleModel::from(backend_->store().state(token_));
    if (model == model_)
        return;
    model_ = std::move(model);
    Q_EMIT changed();
}

QString CaskOperationWatcher::phase() const
{
    if (!model_)
        return {};
    // from() fills in progress for each running operation, so a model without it stands for a
    // queued one.
    return model_->progress ? phaseName(model_->progress->phase) : phaseName(CaskOperationPhase::queued);
}

double CaskOperationWatcher::completedBytes() const
{
    const auto bytes = model_ ? model_->byteProgress() : std::nullopt;
    return bytes ? static_cast<double>(bytes->completedBytes) : 0;
}

double CaskOperationWatcher::totalBytes() const
{
    const auto bytes = model_ ? model_->byteProgress() : std::nullopt;
    return bytes ? static_cast<double>(bytes->totalBytes) : 0;
}

qreal CaskOperationWatcher::fraction() const
{
    return model_ ? model_->progressFraction().value_or(0.0) : 0.0;
}

QString CaskOperationWatcher::byteText() const
{
    const auto bytes = model_ ? model_->byteProgress() : std::nullopt;
    return bytes ? bytes->displayText() : QString();
}

QColor CaskOperationWatcher::tint() const
{
    return Appearance::shared().color(model_ ? model_->tint() : ColorToken::accent);
}

void CaskOperationWatcher::cancel()
{
    // Goes by the model of the last refresh: a queued operation, or one already canceling, has
    // canCancel false and is left alone.
    if (backend_ && canCancel())
        backend_->cancel(token_);
}

} // namespace tarnova
