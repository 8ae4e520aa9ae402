#include "SaveDialogNameWatcher.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QQuickItem>
#include <QUrl>

namespace tarnova {

SaveDialogNameWatcher::SaveDialogNameWatcher(QObject* parent) : QuickDialogFollower(parent) {}

void SaveDialogNameWatcher::dialogShown(QObject* implementation)
{
    if (implementation == implementation_)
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
