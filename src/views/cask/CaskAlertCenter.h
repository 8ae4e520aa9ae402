#pragma once

#include "CaskAlertContent.h"

#include "catalog/Cask.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tarnova {

class CaskViewServices;

// The one place where the operations of casks on screen talk back to the
// user: it follows the operation store, keeps the alerts that are due in
// arrival order, and presents one at a time in the window that is active
// (a window with a host). Each button calls `choose` and
// closing without an answer calls `decline`. An alert that falls due while
// none of those windows is active waits for one to become active. GUI thread only.
class CaskAlertCenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the application")
    Q_PROPERTY(bool isPresenting READ isPresenting NOTIFY presentationChanged)
    // The host that shows the presented alert.
    Q_PROPERTY(QQuickItem* presentingHost READ presentingHost NOTIFY presentationChanged)
    // "adoption", "permission", "uninstallConfirmation", "homebrewMissing", "failure"; empty when none.
    Q_PROPERTY(QString kind READ kind NOTIFY presentationChanged)
    Q_PROPERTY(QString title READ title NOTIFY presentationChanged)
    Q_PROPERTY(QString message READ message NOTIFY presentationChanged)
    Q_PROPERTY(bool messageScrolls READ messageScrolls NOTIFY presentationChanged)
    // Empty when the alert shows no command.
    Q_PROPERTY(QString command READ command NOTIFY presentationChanged)
    // What a screen reader hears beneath the title: the message, then the command.
    Q_PROPERTY(QString spokenMessage READ spokenMessage NOTIFY presentationChanged)
    // In order: maps of title, symbolName, role ("plain", "cancel",
    // "destructive"), enabled, tooltip, isDefault, declines (closing the
    // alert stands for it) and name (the button's objectName).
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY presentationChanged)
    // Indices into `buttons` from left to right, in the order of every sheet.
    Q_PROPERTY(QList<int> buttonOrder READ buttonOrder NOTIFY presentationChanged)
public:
    CaskAlertCenter(CaskViewServices& services, QObject* parent = nullptr);

    // A view of the cask is on screen, so that its alerts may be shown;
    // counted per token. An adoption question or a missing Homebrew is due at
    // once; a failure or a permission request only when its state comes anew.
    void attach(const Cask& cask);
    void detach(const QString& token);
    // Asks whether to uninstall; without an active window the request is dropped.
    void requestUninstallConfirmation(const Cask& cask);

    // An item that shows alerts in its window while that window is active.
    Q_INVOKABLE void addHost(QQuickItem* host);
    // Answers the presented alert with its button at `index`.
    Q_INVOKABLE void choose(int index);
    // Closes the presented alert without an answer.
    Q_INVOKABLE void decline();

    bool isPresenting() const { return presented_.has_value(); }
    QQuickItem* presentingHost() const { return presentingHost_; }
    // The token and content of the presented alert.
    std::optional<QString> presentedToken() const;
    std::optional<CaskAlertContent> presentedContent() const;
    // Alerts due but not yet presented.
    qsizetype pendingCount() const { return queue_.size(); }

    QString kind() const;
    QString title() const;
    QString message() const;
    bool messageScrolls() const;
    QString command() const;
    QString spokenMessage() const;
    QVariantList buttons() const;
    QList<int> buttonOrder() const;

    // The objectName of a button.
    static QString buttonName(const CaskAlertButton& button);

Q_SIGNALS:
    void presentationChanged();

private:
    struct Entry {
        CaskAlertKind kind = CaskAlertKind::failure;
        Cask cask;
        bool operator==(const Entry&) const = default;
    };

    void follow(const QString& token);
    void stateChanged(const QString& token);
    void enqueue(CaskAlertKind kind, const Cask& cask);
    // Whether the token's state still calls for the entry's alert.
    bool stillDue(const Entry& entry) const;
    std::optional<CaskAlertKind> dueKind(const QString& token) const;
    QQuickItem* activeHost() const;
    void presentNext();
    void dismissPresented();
    void perform(const Entry& entry, const CaskAlertContent& content, const CaskAlertButton& button);
    void clear(const QString& token);

    CaskViewServices& services_;
    QHash<QString, Cask> attached_;
    QHash<QString, int> attachCounts_;
    // The alert kind each followed token's state called for when last seen.
    QHash<QString, std::optional<CaskAlertKind>> lastKinds_;
    QSet<QString> followed_;
    QList<Entry> queue_;
    std::optional<Entry> presented_;
    CaskAlertContent presentedContent_;
    // The adoption request the presented question was asked for.
    std::optional<CaskAdoptionRequest> presentedRequest_;
    QPointer<QQuickItem> presentingHost_;
    QList<QPointer<QQuickItem>> hosts_;
};

} // namespace tarnova
