#include "DialogPalette.h"

#include "Appearance.h"
#include "ApplicationPalette.h"
#include "DesignTokens.h"

#include <QMetaProperty>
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

// Sets the colour of a button's icon (a value of Qt's private icon type).
void tintIcon(QObject& button, const QColor& color)
{
    QVariant icon = button.property("icon");
    const QMetaObject* type = icon.metaType().metaObject();
    const int index = type ? type->indexOfProperty("color") : -1;
    if (index < 0 || !type->property(index).writeOnGadget(icon.data(), color))
        return;
    button.setProperty("icon", icon);
}

void applyToItemTree(QQuickItem* item, const DialogPalettes& palettes)
{
    if (!item)
        return;
    if (item->inherits("QQuickTextField") || item->inherits("QQuickComboBox")) {
        DialogPalette::applyTo(item, palettes.field);
        return;
    }
    if (item->inherits("QQuickFolderBreadcrumbBar")) {
        // Its separators alone take the bar's own palette; the folders
        // within, made as the folder changes, take their parent's.
        DialogPalette::applyTo(item, palettes.pathBar);
        // The dialog draws its path bar on a rectangle of no colour of its
        // own, so white whatever the palette, under text in the palette's ink.
        if (auto* band = item->property("background").value<QQuickItem*>(); band && band->inherits("QQuickRectangle"))
            band->setProperty("color", palettes.dialog.color(QPalette::Active, QPalette::Base));
        // The style draws the up arrow in the grey of its picture, dim on a dark band.
        if (QObject* up = item->property("upButton").value<QQuickItem*>())
            tintIcon(*up, palettes.dialog.color(QPalette::Active, QPalette::ButtonText));
    } else {
        DialogPalette::applyTo(item, palettes.dialog);
    }
    for (QQuickItem* child : item->childItems())
        applyToItemTree(child, palettes);
}

} // namespace

DialogPalettes dialogPalettes(bool dark)
{
    const auto token = [dark](ColorToken name) { return resolvedColor(name, dark); };
    const QColor surface = token(ColorToken::surfaceSolid);
    const QPalette application = applicationPalette(dark);
    QPalette dialog = application;
    // Grounds a shade or two off the surface, under the ink: a pressed row,
    // a scroll bar.
    dialog.setColor(QPalette::Midlight, dark ? surface.lighter(140) : surface.darker(108));
    dialog.setColor(QPalette::Mid, dark ? surface.lighter(200) : surface.darker(150));
    // The dialog's border.
    dialog.setColor(QPalette::Dark, token(ColorToken::inkMuted));
    dialog.setColor(QPalette::HighlightedText, token(ColorToken::ink));

    // A field's selected text: as the application's own controls draw it.
    QPalette field = dialog;
    field.setColor(QPalette::HighlightedText, application.color(QPalette::HighlightedText));

    QPalette pathBar = dialog;
    pathBar.setColor(QPalette::Button, token(ColorToken::inkMuted));
    return {dialog, field, pathBar};
}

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
    // The design's palette even where the application keeps the platform's
    // own (a light desktop's), which leaves the rows' highlight unreadable.
    const DialogPalettes palettes = dialogPalettes(Appearance::shared().isDark());
    applyTo(implementation, palettes.dialog);
    for (const char* part : {"header", "contentItem", "footer", "background"})
        applyToItemTree(implementation->property(part).value<QQuickItem*>(), palettes);
}

} // namespace tarnova
