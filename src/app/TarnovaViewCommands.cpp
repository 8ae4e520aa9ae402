/*
 * Reads and writes the View menu's state straight through the bindings that values_ holds at the
 * moment of the call, keeping no copy here. The one signal, changed, serves every property that
 * can vary: it is passed on from FocusedValues and also emitted by the menu actions, and QML then
 * reads those properties again.
 */
#include "TarnovaViewCommands.h"

#include "TarnovaCommands.h"

#include "views/main/FocusedValues.h"

namespace tarnova {

TarnovaViewCommands::TarnovaViewCommands(FocusedValues& values, QObject* parent) : QObject(parent), values_(values)
{
    connect(&values_, &FocusedValues::changed, this, &TarnovaViewCommands::changed);
}

QString TarnovaViewCommands::sidebarTitle() const
{
    // The missing binding is tested first because the comparison after it dereferences the
    // optional.
    const auto& sidebar = values_.sidebarVisibility();
    return !sidebar || sidebar->get() == SidebarVisibility::detailOnly ? QStringLiteral("Show Sidebar")
                                                                        : QStringLiteral("Hide Sidebar");
}

bool TarnovaViewCommands::sidebarEnabled() const
{
    return values_.sidebarVisibility().has_value();
}

bool TarnovaViewCommands::viewModeEnabled() const
{
    return values_.catalogViewMode().has_value();
}

bool TarnovaViewCommands::gridChecked() const
{
    const auto& mode = values_.catalogViewMode();
    return mode && mode->get() == ViewMode::grid;
}

bool TarnovaViewCommands::listChecked() const
{
    const auto& mode = values_.catalogViewMode();
    return mode && mode->get() == ViewMode::list;
}

QString TarnovaViewCommands::sidebarShortcut() const
{
    return MenuShortcuts::sidebar();
}

QString TarnovaViewCommands::gridShortcut() const
{
    return MenuShortcuts::grid;
}

QString TarnovaViewCommands::listShortcut() const
{
    return MenuShortcuts::list;
}

void TarnovaViewCommands::toggleSidebar()
{
    // Held by value, so set() works on a local copy even if the write makes FocusedValues replace
    // its own.
    const auto sidebar = values_.sidebarVisibility();
    if (!sidebar)
        return;
    sidebar->set(sidebar->get() == SidebarVisibility::detailOnly ? SidebarVisibility::all
                                                                  : SidebarVisibility::detailOnly);
    Q_EMIT changed();
}

void TarnovaViewCommands::setGrid(bool on)
{
    const auto mode = values_.catalogViewMode();
    if (on && mode)
        mode->set(ViewMode::grid);
    // Emitted even when nothing was set: choosing the grid item while it is checked passes false,
    // the mode stays grid, and the signal makes QML read gridChecked again.
    Q_EMIT changed();
}

void TarnovaViewCommands::setList(bool on)
{
    const auto mode = values_.catalogViewMode();
    if (on && mode)
        mode->set(ViewMode::list);
    Q_EMIT changed();
}

} // namespace tarnova
