#pragma once

#include "forms/Form.h"

class QAction;
class QLabel;
class QMenu;

namespace Glimmerwick {

// The main window: the maker's signature and the File menu from which every saver starts.
class frmMain final : public Form {
public:
    static constexpr const char* Name = "frmMain";
    static const FormLayout Layout;
    static const QString FutureNote;

    explicit frmMain(FormRegistry& forms);

    void Form_Unload() override;
    void mnuPicBasedScrSaver_Click();
    void mnuTxtBasedScrSaver_Click();
    void mnuBltInScrSavers_Click();
    void mnuFuture_Click();
    void mnuExit_Click();

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QMenu* mnuFile;
    QMenu* mnuNew;
    QAction* mnuPicBasedScrSaver;
    QAction* mnuTxtBasedScrSaver;
    QAction* mnuBltInScrSavers;
    QAction* mnuFuture;
    QAction* mnuLine1;
    QAction* mnuExit;

private:
    void unloadSequence();
};

} // namespace Glimmerwick
