#pragma once

#include "AppTheme.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

class UserDefaults;

// The stored appearance choices ("appTheme", "catalogTextSize") as typed,
// observable values. A stored text that is no raw value reads as the default.
class AppearanceSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the application")
    // Raw values: "System", "Light", "Dark".
    Q_PROPERTY(QString theme READ themeRawValue WRITE setThemeRawValue NOTIFY themeChanged)
    // Raw values: "standard", "larger", "largest".
    Q_PROPERTY(QString textSize READ textSizeRawValue WRITE setTextSizeRawValue NOTIFY textSizeChanged)
    Q_PROPERTY(qreal textScale READ textScale NOTIFY textSizeChanged)
    // How long the pointer rests on a control before its help text shows, in
    // milliseconds: the integer "NSInitialToolTipDelay", 500 without one.
    Q_PROPERTY(int toolTipDelay READ toolTipDelay NOTIFY toolTipDelayChanged)
public:
    static inline const QString toolTipDelayKey = QStringLiteral("NSInitialToolTipDelay");
    static constexpr int defaultToolTipDelay = 500;

    explicit AppearanceSettings(UserDefaults& defaults, QObject* parent = nullptr);

    AppTheme theme() const { return theme_; }
    void setTheme(AppTheme theme);
    CatalogTextSize textSize() const { return textSize_; }
    void setTextSize(CatalogTextSize size);
    qreal textScale() const { return scale(textSize_); }

    QString themeRawValue() const { return rawValue(theme_); }
    // Text that is no raw value is ignored.
    void setThemeRawValue(const QString& raw);
    QString textSizeRawValue() const { return rawValue(textSize_); }
    void setTextSizeRawValue(const QString& raw);
    int toolTipDelay() const;

Q_SIGNALS:
    void themeChanged();
    void textSizeChanged();
    void toolTipDelayChanged();

private:
    void reload(const QString& key);

    UserDefaults& defaults_;
    AppTheme theme_ = AppTheme::system;
    CatalogTextSize textSize_ = CatalogTextSize::standard;
};

} // namespace tarnova
