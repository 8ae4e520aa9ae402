#pragma once

#include "CaskItemModel.h"
#include "CaskViewServices.h"
#include "catalog/Cask.h"
#include "support/CancellationToken.h"
#include "views/design/QmlValue.h"

#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tarnova {


// What a cask's icon shows: the image once there is one; until then (and
// when none exists) the terminal tile of a command-line cask, a spinner
// while the load runs, else the generic window symbol.
enum class CaskIconContent { image, commandLine, loading, generic };

CaskIconContent caskIconContent(bool hasImage, bool isCommandLineOnly, bool didResolve);

// Loads a cask's icon through the image cache service: once when it is
// created and again whenever the token changes, while its view shows. Given
// another token, it drops the previous image at once and shows the new
// cask's from memory where it is there, else the placeholder until its load
// answers. A load whose view hides or takes another cask before it answers
// is cancelled, and runs again once the view shows that cask again.
class CaskIconLoader : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(tarnova::CaskViewServices* services READ services WRITE setServices NOTIFY servicesChanged)
    // A tarnova::Cask.
    Q_PROPERTY(QVariant cask READ cask WRITE setCask NOTIFY caskChanged)
    // The presenter whose cask this is; when set, `cask` is not read.
    Q_PROPERTY(tarnova::CaskItemModel* item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(Content content READ content NOTIFY changed)
    Q_PROPERTY(QImage image READ image NOTIFY changed)
    Q_PROPERTY(bool didResolve READ didResolve NOTIFY changed)
    // Whether the icon's view shows; true unless told otherwise.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
public:
    // QML reads enumeration values only when they start with a capital.
    enum Content { Image, CommandLine, Loading, Generic };
    Q_ENUM(Content)

    explicit CaskIconLoader(QObject* parent = nullptr);
    ~CaskIconLoader() override;

    CaskViewServices* services() const { return services_; }
    void setServices(CaskViewServices* services);
    QVariant cask() const { return cask_.variant(); }
    void setCask(const QVariant& cask);
    CaskItemModel* item() const { return item_.item(); }
    void setItem(CaskItemModel* item);
    Content content() const;
    QImage image() const { return image_.value_or(QImage()); }
    bool didResolve() const { return didResolve_; }
    bool shown() const { return shown_; }
    void setShown(bool shown);

    // Loads started and not yet answered, in every loader.
    static int loadsInFlight();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void servicesChanged();
    void caskChanged();
    void itemChanged();
    void shownChanged();
    void changed();

private:
    void take(const std::optional<Cask>& cask);
    void load();
    // Drops the load under way and the image of the cask shown before.
    void forget();
    // Cancels the load under way, whose answer no longer counts.
    void dropLoad();
    static QCoro::Task<> run(QPointer<CaskIconLoader> loader, Cask cask, quint64 request,
                             CancellationToken cancellation);

    QPointer<CaskViewServices> services_;
    QmlValue<Cask> cask_;
    CaskItemFollower item_;
    std::optional<QImage> image_;
    bool didResolve_ = false;
    bool complete_ = false;
    bool shown_ = true;
    QString loadedToken_;
    quint64 request_ = 0;
    // Of the load under way; none when there is none.
    std::optional<CancellationToken> loading_;
};

// The image a loader holds, scaled to fit its square with smooth sampling
// and cut to a rounded rectangle.
class CaskIconImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarnova::CaskIconLoader* loader READ loader WRITE setLoader NOTIFY loaderChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
public:
    explicit CaskIconImage(QQuickItem* parent = nullptr);

    CaskIconLoader* loader() const { return loader_; }
    void setLoader(CaskIconLoader* loader);
    qreal radius() const { return radius_; }
    void setRadius(qreal radius);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void loaderChanged();
    void radiusChanged();

private:
    void imageMayHaveChanged();

    QPointer<CaskIconLoader> loader_;
    QMetaObject::Connection connection_;
    qreal radius_ = 0;
    // The image last drawn, and it scaled to the device pixels it was drawn at.
    qint64 shownKey_ = 0;
    QImage scaled_;
    qint64 scaledKey_ = 0;
    QSize scaledPixels_;
};

} // namespace tarnova
