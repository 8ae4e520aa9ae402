/*
 * Sorts a sheet's answers into places and picks the one that opens with the focus, working only on
 * indices into the caller's list.
 */
#include "SheetButtonOrder.h"

namespace tarnova {

QList<int> sheetButtonOrder(const QList<SheetButtonTraits>& buttons)
{
    QList<int> declining;
    QList<int> others;
    QList<int> main;
    for (int index = 0; index < buttons.size(); ++index) {
        const SheetButtonTraits& button = buttons.at(index);
        // Declining wins over default here, so an answer marked both goes left.
        if (button.declines)
            declining.append(index);
        else if (button.isDefault)
            main.append(index);
        else
            others.prepend(index);
    }
    // Prepending reversed the others: plain, plain, default, declining at 0 to 3 gives 3, 1, 0, 2.
    return declining + others + main;
}

int sheetOpeningFocus(const QList<SheetButtonTraits>& buttons)
{
    const auto first = [&buttons](auto wanted) {
        for (int index = 0; index < buttons.size(); ++index) {
            if (buttons.at(index).enabled && wanted(buttons.at(index)))
                return index;
        }
        return -1;
    };
    const int main = first([](const SheetButtonTraits& button) { return button.isDefault; });
    return main >= 0 ? main : first([](const SheetButtonTraits& button) { return button.declines; });
}

} // namespace tarnova
