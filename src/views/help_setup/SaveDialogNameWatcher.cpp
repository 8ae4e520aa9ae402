#include "SaveDialogNameWatcher.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QQuickItem>
#include <QUrl>
#include <QWindow>

namespace tarnova {

SaveDialogNameWatcher::SaveDialogNameWatcher(QObject* parent) : QObject(parent) {}

void SaveDialogNameWatcher::setDialog(QObject* dialog)
{
    if (dialog_ == dialog)
        return;
    if (dialog_)
        disconnect(dialog_, nullptr, this, nullptr);
    dialog_ = dialog;
    // The dialog's types are private to Qt; their signals are reached by name.
    if (dialog_)
        connect(dialog_, SIGNAL(visibleChanged()), this, SLOT(dialogVisibilityChanged()));
    Q_EMIT dialogChanged();
}

QObject* SaveDialogNameWatcher::shownImplementation() const
{
    // Shown, the popup belongs to the dialog's window, not to the dialog;
    // the title tells it from another file dialog's.
    auto* window = dialog_->property("parentWindow").value<QWindow*>();
    if (!window)
        return nullptr;
    const QVariant title = dialog_->property("title");
    for (QObject* candidate : window->findChildren<QObject*>()) {
        if (candidate->inherits("QQuickFileDialogImpl") && candidate->property("visible").toBool()
            && candidate->property("title") == title)
            return candidate;
    }
    return nullptr;
}

void SaveDialogNameWatcher::dialogVisibilityChanged()
{
    if (!dialog_ || !dialog_->property("visible").toBool())
        return;
    QObject* implementation = shownImplementation();
    if (!implementation || implementation == implementation_)
        return;
    if (nameField_) {
        disconnect(nameField_, nullptr, this, nullptr);
        nameField_->removeEventFilter(this);
    }
    implementation_ = implementation;
    nameField_ = implementation->findChild<QQuickItem*>(QStringLiteral("fileNameTextField"));
    if (!nameField_)
        return;
    connect(nameField_, SIGNAL(textEdited()), this, SLOT(nameEdited()));
    // Return is taken before the field sees it: the field would first hand
    // the name to the dialog, which rewrites it to its last part.
    nameField_->installEventFilter(this);
}

bool SaveDialogNameWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != nameField_ || event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    return nameAccepted();
}

QString SaveDialogNameWatcher::typedName() const
{
    return nameField_ ? nameField_->property("text").toString() : QString();
}

QString SaveDialogNameWatcher::typedPath() const
{
    const QString folder = implementation_->property("currentFolder").toUrl().toLocalFile();
    return QDir(folder).filePath(typedName());
}

void SaveDialogNameWatcher::nameEdited()
{
    if (!implementation_)
        return;
    const QString name = typedName();
    // The field shows the selected file's name alone: following a name with
    // a slash would rewrite the field under the user's hands. Return still
    // saves it.
    if (name.contains(u'/'))
        return;
    implementation_->setProperty("selectedFile", name.isEmpty() ? QUrl() : QUrl::fromLocalFile(typedPath()));
}

bool SaveDialogNameWatcher::nameAccepted()
{
    if (!implementation_ || typedName().isEmpty())
        return false;
    const QString path = typedPath();
    const QUrl file = QUrl::fromLocalFile(path);
    // As Save does with a folder: open it rather than save over it.
    if (QFileInfo(path).isDir()) {
        implementation_->setProperty("currentFolder", file);
        return true;
    }
    implementation_->setProperty("selectedFile", file);
    QMetaObject::invokeMethod(implementation_, "accept");
    return true;
}

} // namespace tarnova
