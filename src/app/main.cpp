/*
 * Starts the program: settles the stack and the display while no Qt application exists yet, sets
 * the application-wide properties, then builds the services handed to the form registry and runs
 * the event loop.
 */
#include "app/DisplayCheck.h"
#include "app/Fonts.h"
#include "app/StackLimit.h"
#include "forms/ColorDialog.h"
#include "forms/FormRegistry.h"
#include "forms/GuardedApplication.h"
#include "forms/MessageBoxes.h"
#include "forms/PointerSwitch.h"
#include "pictures/MemoryLimits.h"
#include "saverkit/ShowDesign.h"
#include "shell/AppIcon.h"
#include "shell/frmMain.h"
#include "shell/Program.h"

#include <QApplication>

#include <cstdio>

namespace {

#ifdef NDEBUG
using Application = QApplication;
#else
// A debug build stops with a message when an exception reaches one of Qt's frames.
using Application = Glimmerwick::GuardedApplication<QApplication>;
#endif

} // namespace

int main(int argc, char* argv[])
{
    using namespace Glimmerwick;

    reserveStack(NestedShowsStack);
    if (const std::string problem = displayProblem(argc, argv); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    // Qt reads QT_QPA_PLATFORM while the application object is constructed, so this must come
    // before it.
    preferX11(argc, argv);
    Application app(argc, argv);
    limitMemoryUse();
    QApplication::setApplicationName(QStringLiteral("glimmerwick"));
    QApplication::setDesktopFileName(QStringLiteral("glimmerwick"));
    // Closing the last window does not end the event loop; the registry's ended signal does,
    // through the connection below.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(appIcon());
    installFonts();

    // Declared before the registry that is built from them, so they are destroyed after it.
    DesktopMessageBoxes messageBoxes;
    PointerSwitch pointer;
    DesktopColorChooser colorChooser;
    FormRegistry forms({messageBoxes, pointer, colorChooser});
    registerForms(forms);
    QObject::connect(&forms, &FormRegistry::ended, &app, [] { QCoreApplication::exit(0); });

    forms.start<frmMain>();
    return QApplication::exec();
}
