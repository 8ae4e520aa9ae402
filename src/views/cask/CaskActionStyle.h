#pragma once

#include "views/design/DesignTokens.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// The visual styles of a cask action.
enum class CaskActionStyle { install, adopt, update, open, installed, cleanup };

inline constexpr CaskActionStyle allCaskActionStyles[] = {CaskActionStyle::install, CaskActionStyle::adopt,
                                                         CaskActionStyle::update,  CaskActionStyle::open,
                                                         CaskActionStyle::installed, CaskActionStyle::cleanup};

// A style's fixed values; the title is looked up when asked for.
struct CaskActionStyleValues {
    // The localisation key: the English wording, or a dotted key.
    QString titleKey;
    QString symbolName;
    double symbolPointSize;
    ColorToken fillColor;
    ColorToken strokeColor;
    ColorToken textColor;
};

CaskActionStyleValues values(CaskActionStyle style);
QString title(CaskActionStyle style);

// One style for QML, its colours resolved for the appearance in effect.
class ActionStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // QML reads enumeration values only when they start with a capital.
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString symbolName READ symbolName NOTIFY changed)
    Q_PROPERTY(qreal symbolPointSize READ symbolPointSize NOTIFY changed)
    Q_PROPERTY(QColor fillColor READ fillColor NOTIFY changed)
    Q_PROPERTY(QColor strokeColor READ strokeColor NOTIFY changed)
    Q_PROPERTY(QColor textColor READ textColor NOTIFY changed)
public:
    enum Kind { Install, Adopt, Update, Open, Installed, Cleanup };
    Q_ENUM(Kind)

    explicit ActionStyle(QObject* parent = nullptr);

    static CaskActionStyle style(Kind kind) { return static_cast<CaskActionStyle>(kind); }
    static Kind kind(CaskActionStyle style) { return static_cast<Kind>(style); }

    Kind kind() const { return kind_; }
    void setKind(Kind kind);
    QString title() const;
    QString symbolName() const;
    qreal symbolPointSize() const;
    QColor fillColor() const;
    QColor strokeColor() const;
    QColor textColor() const;

Q_SIGNALS:
    void changed();

private:
    Kind kind_ = Install;
};

} // namespace tarnova
