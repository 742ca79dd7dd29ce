#pragma once

namespace Glimmerwick {

// The shell's forms that a saver goes back to, known to the savers by name alone so that no
// saver includes the shell: `forms().show<TypeChooser>()`. The shell checks that each name is
// its form's (Program.cpp).
struct TypeChooser {
    static constexpr const char* Name = "frmSelectPicBasedScrSaver";
};
struct MainWindow {
    static constexpr const char* Name = "frmMain";
};

} // namespace Glimmerwick
