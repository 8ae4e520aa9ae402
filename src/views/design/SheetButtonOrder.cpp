#include "SheetButtonOrder.h"

namespace tarnova {

QList<int> sheetButtonOrder(const QList<SheetButtonTraits>& buttons)
{
    QList<int> declining;
    QList<int> others;
    QList<int> main;
    for (int index = 0; index < buttons.size(); ++index) {
        const SheetButtonTraits& button = buttons.at(index);
        if (button.declines)
            declining.append(index);
        else if (button.isDefault)
            main.append(index);
        else
            others.prepend(index);
    }
    return declining + others + main;
}

} // namespace tarnova
