#pragma once

#include "views/design/AppTheme.h"

#include "support/Analytics.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace tarnova {

class UserDefaults;

// The text size at a position of the three-step slider: the value rounded
// to the nearest step (halves away from zero) and kept within the steps.
CatalogTextSize catalogTextSizeForSliderValue(double value);
// The slider's three step labels, in step order.
QStringList textSizeLabels();

// The Appearance pane: the theme cards and the text-size slider over the
// user defaults "appTheme" and "catalogTextSize". The application applies
// both wherever they are shown; this model only writes them, and records
// "Settings.themeChanged" when the stored theme really changes.
class AppearanceSettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings window's model")
    // The stored text, "System" while none is stored; it may be no theme at all.
    Q_PROPERTY(QString selectedTheme READ selectedTheme NOTIFY selectedThemeChanged)
    // The card that matches it exactly, or -1.
    Q_PROPERTY(int selectedThemeIndex READ selectedThemeIndex NOTIFY selectedThemeChanged)
    // Each entry: "theme" (the raw value), "title" and "accessibleName".
    Q_PROPERTY(QVariantList themes READ themes CONSTANT)
    Q_PROPERTY(int textSizePosition READ textSizePosition NOTIFY textSizeChanged)
    Q_PROPERTY(QStringList textSizeLabels READ textSizeLabelList CONSTANT)
    Q_PROPERTY(QString textSizeAccessibleValue READ textSizeAccessibleValue NOTIFY textSizeChanged)
public:
    using EventSink = std::function<void(const QString&, const StringDictionary&)>;

    static inline const QString themeKey = QStringLiteral("appTheme");
    static inline const QString textSizeKey = QStringLiteral("catalogTextSize");

    // Without a sink, events go to trackAnalyticsEvent.
    explicit AppearanceSettingsModel(UserDefaults& defaults, EventSink trackEvent = {}, QObject* parent = nullptr);

    QString selectedTheme() const;
    int selectedThemeIndex() const;
    static QVariantList themes();
    CatalogTextSize textSize() const;
    int textSizePosition() const { return static_cast<int>(textSize()); }
    QStringList textSizeLabelList() const { return textSizeLabels(); }
    QString textSizeAccessibleValue() const { return textSizeLabels().value(textSizePosition()); }

    // A theme card was chosen: stores its raw value.
    Q_INVOKABLE void chooseTheme(int index);
    void chooseTheme(AppTheme theme);
    // The slider moved: stores the text size at that position.
    Q_INVOKABLE void moveTextSizeSlider(double value);

Q_SIGNALS:
    void selectedThemeChanged();
    void textSizeChanged();

private:
    UserDefaults& defaults_;
    EventSink trackEvent_;
};

} // namespace tarnova
