/*
 * Chains three lists of the host form: a drive change moves the folder list, a folder change moves
 * the file list, and a double-click on a file calls the function given at construction.
 */
#include "saverkit/PictureBrowser.h"

#include "files/RuntimeError.h"
#include "forms/Form.h"

#include <QDir>

namespace Glimmerwick {

PictureBrowser::PictureBrowser(Form& host, MsgBoxStyle driveErrorStyle, std::function<void()> command1Click)
    : Drive1(host.control<DriveListBox>("Drive1")),
      Dir1(host.control<DirListBox>("Dir1")),
      File1(host.control<FileListBox>("File1")),
      m_host(host),
      m_driveErrorStyle(driveErrorStyle),
      m_command1Click(std::move(command1Click))
{
    // The lambdas capture this, so the object must stay at one address for as long as the host can
    // raise these events.
    host.on(Drive1, &DriveListBox::Change, [this] { Drive1_Change(); });
    host.on(Dir1, &DirListBox::Change, [this] { Dir1_Change(); });
    host.on(Dir1, &DirListBox::OpenFailed, [this] { Dir1_OpenFailed(); });
    host.on(File1, &FileListBox::DblClick, [this] { File1_DblClick(); });
}

QString PictureBrowser::composedPath() const
{
    // On Windows, folder C:\Pics and file a.bmp give C:\Pics\a.bmp.
    return Dir1->Path() + QDir::separator() + File1->FileName();
}

void PictureBrowser::Drive1_Change()
{
    // A RuntimeError is reported here, so it does not leave the event handler.
    try {
        Dir1->setPath(Drive1->Drive());
    } catch (const RuntimeError& error) {
        m_host.MsgBox(error.description(), m_driveErrorStyle, QStringLiteral("Error:"));
    }
}

void PictureBrowser::Dir1_Change()
{
    File1->setPath(Dir1->Path());
}

void PictureBrowser::Dir1_OpenFailed()
{
    m_host.MsgBox(Dir1->openError(), MsgBoxStyle::Critical, QStringLiteral("Error:"));
}

void PictureBrowser::File1_DblClick()
{
    m_command1Click();
}

} // namespace Glimmerwick
