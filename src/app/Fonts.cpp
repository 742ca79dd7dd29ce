/*
 * Fills Qt's font substitution table and sets the application font; main() calls it before it
 * starts the first form.
 */
#include "app/Fonts.h"

#include <QApplication>
#include <QFont>

namespace Glimmerwick {

void installFonts()
{
    // The families are tried in order, and only where the named face itself is not installed.
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont standard(QStringLiteral("MS Sans Serif"));
    standard.setPointSizeF(8.0);
    QApplication::setFont(standard);
}

} // namespace Glimmerwick
