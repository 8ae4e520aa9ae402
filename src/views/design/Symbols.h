#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tarnova {

// The icon file that stands in for a platform symbol name ("arrow.down"),
// as a resource path, or nothing for a name without one.
std::optional<QString> symbolFile(QStringView symbolName);
// Every symbol name the views may ask for.
QStringList symbolNames();

// A platform symbol drawn from its icon file in one colour. Its box is a
// little larger than the point size, as a symbol's glyph is in its font.
class SymbolIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal pointSize READ pointSize WRITE setPointSize NOTIFY pointSizeChanged)
    Q_PROPERTY(bool bold READ bold WRITE setBold NOTIFY boldChanged)
public:
    explicit SymbolIcon(QQuickItem* parent = nullptr);

    QString name() const { return name_; }
    void setName(const QString& name);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    qreal pointSize() const { return pointSize_; }
    void setPointSize(qreal size);
    bool bold() const { return bold_; }
    void setBold(bool bold);

    void paint(QPainter* painter) override;

    // The side of the square box for a point size.
    static qreal boxSide(qreal pointSize);
    // The stroke width, in the icon's 24-unit grid, that gives a symbol of
    // this size and weight its visual weight.
    static qreal strokeWidth(qreal pointSize, bool bold);

Q_SIGNALS:
    void nameChanged();
    void colorChanged();
    void pointSizeChanged();
    void boldChanged();

private:
    void updateImplicitSize();

    QString name_;
    QColor color_ = Qt::black;
    qreal pointSize_ = 13;
    bool bold_ = false;
};

} // namespace tarnova
