#pragma once

#include "homebrew/ActivitySummary.h"
#include "homebrew/HomebrewGlobalTurn.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tarnova {

class CaskOperationStore;
class SettingsSaveNotice;

// The status bar's information line: "brew 4.5.0 · tap homebrew/cask ·
// 7,600 casks · v2026.12.01", each part only when known, the tap always.
QString statusBarInfoLine(const std::optional<QString>& brewVersion, qint64 caskCount,
                          const std::optional<QString>& release);
// The running operations in one line: the store's label, then the byte
// amount when it is known.
QString statusBarOperationText(const CaskOperationStatus& status);

// What the status bar shows while `brew` runs that an earlier copy left
// under way hold the global turn: nothing of this copy runs until they end.
QString statusBarEarlierRunsText();

// What the status bar shows: the three values the main window hands it and
// the summary of the running operations, which it follows in the store and
// the global turn.
class StatusBarState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the main window")
    Q_PROPERTY(QString infoLine READ infoLine NOTIFY infoLineChanged)
    Q_PROPERTY(bool hasOperation READ hasOperation NOTIFY operationChanged)
    Q_PROPERTY(QString operationText READ operationText NOTIFY operationChanged)
    // Why the settings cannot be saved; empty while they can. It takes the
    // information line's place.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
public:
    explicit StatusBarState(CaskOperationStore* store, HomebrewGlobalTurn& turn = HomebrewGlobalTurn::shared(),
                            QObject* parent = nullptr);

    void setInfo(const std::optional<QString>& brewVersion, qint64 caskCount, const std::optional<QString>& release);

    QString infoLine() const { return infoLine_; }
    bool hasOperation() const { return waitingForEarlierRuns_ || operation_.has_value(); }
    QString operationText() const;
    QString notice() const;
    // The notice to show; none: nothing is ever noticed.
    void setSaveNotice(SettingsSaveNotice* notice);

Q_SIGNALS:
    void infoLineChanged();
    void operationChanged();
    void noticeChanged();

private:
    void readOperation();

    QPointer<CaskOperationStore> store_;
    QPointer<HomebrewGlobalTurn> turn_;
    QPointer<SettingsSaveNotice> saveNotice_;
    bool waitingForEarlierRuns_ = false;
    QString infoLine_ = statusBarInfoLine(std::nullopt, 0, std::nullopt);
    std::optional<CaskOperationStatus> operation_;
};

} // namespace tarnova
