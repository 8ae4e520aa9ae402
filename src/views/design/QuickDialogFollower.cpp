/*
 * Watches a dialog's visibility and, when it turns visible, finds the popup drawing it and hands
 * that to the virtual dialogShown(). The search can come up empty, in which case dialogShown() is
 * not called.
 */
#include "QuickDialogFollower.h"

#include <QVariant>
#include <QWindow>

namespace tarnova {

void QuickDialogFollower::setDialog(QObject* dialog)
{
    if (dialog_ == dialog)
        return;
    if (dialog_)
        disconnect(dialog_, nullptr, this, nullptr);
    dialog_ = dialog;
    // Connected by name, so a dialog without this signal fails only at run time, with a warning.
    if (dialog_)
        connect(dialog_, SIGNAL(visibleChanged()), this, SLOT(dialogVisibilityChanged()));
    Q_EMIT dialogChanged();
}

void QuickDialogFollower::dialogVisibilityChanged()
{
    if (!dialog_ || !dialog_->property("visible").toBool())
        return;
    if (QObject* implementation = shownImplementation())
        dialogShown(implementation);
}

QObject* QuickDialogFollower::shownImplementation() const
{
    // Shown, the popup belongs to the dialog's window, not to the dialog;
    // the title tells it from another dialog's.
    auto* window = dialog_->property("parentWindow").value<QWindow*>();
    // No parent window means there is nowhere to search.
    if (!window)
        return nullptr;
    const QVariant title = dialog_->property("title");
    // The search is recursive; the visible check passes over popups that are closed.
    for (QObject* candidate : window->findChildren<QObject*>()) {
        if ((candidate->inherits("QQuickFileDialogImpl") || candidate->inherits("QQuickFolderDialogImpl"))
            && candidate->property("visible").toBool() && candidate->property("title") == title)
            return candidate;
    }
    return nullptr;
}

} // namespace tarnova
