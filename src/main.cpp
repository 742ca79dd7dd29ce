/*
 * Prepares the process, builds the services the forms share and starts the first form. The event
 * loop then runs until the registry's ended signal makes it exit with 0.
 */
#include "platform/ColorDialog.h"
#include "platform/DisplayCheck.h"
#include "platform/Fonts.h"
#include "platform/FormRegistry.h"
#include "platform/MemoryLimits.h"
#include "platform/MessageBoxes.h"
#include "platform/PointerSwitch.h"
#include "platform/StackLimit.h"
#include "shell/AppIcon.h"
#include "shell/Program.h"
#include "shell/frmMain.h"
#include "shows/ShowDesign.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    using namespace Glimmerwick;

    reserveStack(NestedShowsStack);
    // Tested before QApplication is built, which would itself end the process if it could not
    // reach a display.
    if (const std::string problem = displayProblem(argc, argv); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    QApplication app(argc, argv);
    limitMemoryUse();
    QApplication::setApplicationName(QStringLiteral("glimmerwick"));
    QApplication::setDesktopFileName(QStringLiteral("glimmerwick"));
    // Forms hide one another, so a moment without a visible window must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(appIcon());
    installFonts();

    // Declared before the registry, so these three are destroyed after it.
    DesktopMessageBoxes messageBoxes;
    PointerSwitch pointer;
    DesktopColorChooser colorChooser;
    FormRegistry forms({messageBoxes, pointer, colorChooser});
    registerForms(forms);
    QObject::connect(&forms, &FormRegistry::ended, &app, [] { QCoreApplication::exit(0); });

    forms.start<frmMain>();
    return QApplication::exec();
}
