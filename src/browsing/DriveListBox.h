#pragma once

#include "browsing/MountTable.h"

#include <QComboBox>
#include <QList>
#include <QString>

namespace Glimmerwick {

// The drive list: the mounted file systems a user picks from. Drive is the mount point
// picked; a pick that differs from the one before raises Change.
class DriveListBox : public QComboBox {
    Q_OBJECT

public:
    explicit DriveListBox(QWidget* parent);

    QString Drive() const;
    // Picks the drive of that mount point, listing it first if it is not listed.
    void setDrive(const QString& drive);

signals:
    void Change();

protected:
    // The list is read again whenever it opens, so that media mounted meanwhile show.
    void showPopup() override;

private:
    void fill(const QList<MountEntry>& drives, const QString& keep);
    int indexOf(const QString& drive) const;
    void picked(int index);

    QString m_picked;
};

} // namespace Glimmerwick
