#pragma once

#include "CaskViewServices.h"
#include "CaskInfoRows.h"
#include "views/design/QmlValue.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tarnova {


// The rows of one cask's information popover. The rows come from the
// builder the services hold, fed with what the popover gathers (the cask,
// its category, the probed download size, its presentation, the version
// found outside Homebrew, its installation dates); without a builder, from
// the rows set on the model. The download size is probed once per opening.
class CaskInfoModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarnova::CaskViewServices* services READ services WRITE setServices NOTIFY servicesChanged)
    // A tarnova::Cask.
    Q_PROPERTY(QVariant cask READ cask WRITE setCask NOTIFY caskChanged)
    // The cask's display name, which heads the popover: the table alone
    // would not say which cask it speaks of.
    Q_PROPERTY(QString title READ title NOTIFY caskChanged)
    // The category as the catalogue resolved it; an empty id for none.
    Q_PROPERTY(QString categoryId READ categoryId WRITE setCategoryId NOTIFY categoryChanged)
    Q_PROPERTY(QString categoryName READ categoryName WRITE setCategoryName NOTIFY categoryChanged)
    Q_PROPERTY(QStringList subcategoryNames READ subcategoryNames WRITE setSubcategoryNames NOTIFY categoryChanged)
    // Maps of property, value and (optional) link, shown while no builder is given.
    Q_PROPERTY(QVariantList rows READ rows WRITE setRows NOTIFY rowsChanged)
    Q_PROPERTY(bool hasDownloadSize READ hasDownloadSize NOTIFY downloadSizeChanged)
    // While inactive (its popover closed) the rows are left as they were and
    // built when it becomes active again: a card rebinding to another cask
    // then neither gathers what the rows need nor rebuilds a hidden table.
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
public:
    // SpokenRole: what a screen reader says of the row, the property with its
    // value, since a value alone ("https://…", "1.2.3") does not say what it is.
    enum Role { PropertyRole = Qt::UserRole + 1, ValueRole, LinkRole, HasLinkRole, SpokenRole };

    explicit CaskInfoModel(QObject* parent = nullptr);

    CaskViewServices* services() const { return services_; }
    void setServices(CaskViewServices* services);
    QVariant cask() const { return cask_.variant(); }
    void setCask(const QVariant& cask);
    QString title() const { return cask_ ? cask_->displayName() : QString(); }
    QString categoryId() const { return category_.mainID; }
    void setCategoryId(const QString& id);
    QString categoryName() const { return category_.mainName; }
    void setCategoryName(const QString& name);
    QStringList subcategoryNames() const { return category_.subcategoryNames; }
    void setSubcategoryNames(const QStringList& names);
    QVariantList rows() const;
    void setRows(const QVariantList& rows);
    void setRowValues(QList<CaskInfoRowValue> rows);
    bool hasDownloadSize() const { return downloadSize_.has_value(); }
    bool isActive() const { return active_; }
    void setActive(bool active);

    // The input the rows are built from now.
    std::optional<CaskInfoInput> input() const;
    const QList<CaskInfoRowValue>& shownRows() const { return shown_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The popover opened: asks for the download size, once.
    Q_INVOKABLE void loadDownloadSize();
    // The popover closed: an answer still on its way is dropped and the next
    // opening asks again.
    Q_INVOKABLE void forgetDownloadSize();
    // Opens the link of the row, when it is an http or https address.
    Q_INVOKABLE void openLink(int row);

Q_SIGNALS:
    void servicesChanged();
    void caskChanged();
    void categoryChanged();
    void rowsChanged();
    void downloadSizeChanged();
    void activeChanged();

private:
    void refresh();
    static QCoro::Task<> probeSize(QPointer<CaskInfoModel> model, QPointer<DownloadMetadataProvider> provider,
                                   std::optional<QString> address, quint64 request);

    QPointer<CaskViewServices> services_;
    QmlValue<Cask> cask_;
    CaskCategoryLabel category_;
    QList<CaskInfoRowValue> given_;
    std::optional<DownloadSizeResult> downloadSize_;
    // Raised by every request and every forgetting, so a late answer is dropped.
    quint64 sizeRequest_ = 0;
    bool sizeRequested_ = false;
    bool active_ = true;
    QList<CaskInfoRowValue> shown_;
    QList<QMetaObject::Connection> serviceConnections_;
};

} // namespace tarnova
