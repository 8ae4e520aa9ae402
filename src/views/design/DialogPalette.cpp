#include "DialogPalette.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QVariant>

#include <array>
#include <utility>

namespace tarnova {

namespace {

// The roles by the names that a Quick Controls palette gives them.
const std::array<std::pair<const char*, QPalette::ColorRole>, 20> paletteRoles{{
    {"window", QPalette::Window},
    {"windowText", QPalette::WindowText},
    {"base", QPalette::Base},
    {"alternateBase", QPalette::AlternateBase},
    {"text", QPalette::Text},
    {"button", QPalette::Button},
    {"buttonText", QPalette::ButtonText},
    {"brightText", QPalette::BrightText},
    {"light", QPalette::Light},
    {"midlight", QPalette::Midlight},
    {"mid", QPalette::Mid},
    {"dark", QPalette::Dark},
    {"shadow", QPalette::Shadow},
    {"highlight", QPalette::Highlight},
    {"highlightedText", QPalette::HighlightedText},
    {"link", QPalette::Link},
    {"linkVisited", QPalette::LinkVisited},
    {"toolTipBase", QPalette::ToolTipBase},
    {"toolTipText", QPalette::ToolTipText},
    {"placeholderText", QPalette::PlaceholderText},
}};

void applyToItemTree(QQuickItem* item, const QPalette& palette)
{
    if (!item)
        return;
    DialogPalette::applyTo(item, palette);
    // The basic style draws the path bar on a rectangle of no colour of its
    // own, so white whatever the palette, under text in the palette's ink.
    if (item->inherits("QQuickFolderBreadcrumbBar")) {
        if (auto* band = item->property("background").value<QQuickItem*>(); band && band->inherits("QQuickRectangle"))
            band->setProperty("color", palette.color(QPalette::Active, QPalette::Base));
    }
    for (QQuickItem* child : item->childItems())
        applyToItemTree(child, palette);
}

} // namespace

void DialogPalette::applyTo(QObject* control, const QPalette& palette)
{
    QObject* controlPalette = control->property("palette").value<QObject*>();
    if (!controlPalette)
        return;
    for (const auto& [name, role] : paletteRoles)
        controlPalette->setProperty(name, palette.color(QPalette::Active, role));
}

void DialogPalette::dialogShown(QObject* implementation)
{
    const QPalette palette = QGuiApplication::palette();
    applyTo(implementation, palette);
    for (const char* part : {"header", "contentItem", "footer", "background"})
        applyToItemTree(implementation->property(part).value<QQuickItem*>(), palette);
}

} // namespace tarnova
