#include "forms/Accessibility.h"

#include "browsing/DirListBox.h"
#include "browsing/DriveListBox.h"
#include "browsing/FileListBox.h"
#include "forms/CaptionLabel.h"
#include "forms/StretchImage.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRect>
#include <QString>
#include <cstdlib>
#include <optional>

namespace Glimmerwick {

namespace {

struct Placed {
    QWidget* control;
    QRect rect; // in the window's coordinates
};

// Controls whose inner widgets are their own business.
bool isCompound(const QWidget* w)
{
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractItemView*>(w)
           || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QLineEdit*>(w);
}

// What the user works with; the bare widgets that only hold other controls are not.
bool isControl(const QWidget* w)
{
    return isCompound(w) || qobject_cast<const QAbstractButton*>(w) || qobject_cast<const StretchImage*>(w);
}

void collect(QWidget* window, QWidget* parent, QList<Placed>& controls)
{
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Menus are named apart; the menu bar's own buttons are not the form's.
        if (!w || w->isWindow() || qobject_cast<QMenuBar*>(w))
            continue;
        controls.append({w, QRect(w->mapTo(window, QPoint(0, 0)), w->size())});
        if (!isCompound(w))
            collect(window, w, controls);
    }
}

QString caption(const QWidget* w)
{
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return withoutAccessKey(button->text());
    if (auto* frame = qobject_cast<const QGroupBox*>(w))
        return withoutAccessKey(frame->title());
    if (auto* label = qobject_cast<const QLabel*>(w))
        return withoutAccessKey(label->text());
    return {};
}

// Controls that show no caption of their own and are read by the label beside them.
bool takesLabelBeside(const QWidget* w)
{
    return isCompound(w) || qobject_cast<const QLabel*>(w);
}

QString whatItHolds(const QWidget* w)
{
    if (qobject_cast<const DriveListBox*>(w))
        return QStringLiteral("Drive");
    if (qobject_cast<const DirListBox*>(w))
        return QStringLiteral("Folders");
    if (qobject_cast<const FileListBox*>(w))
        return QStringLiteral("Files");
    if (qobject_cast<const StretchImage*>(w))
        return QStringLiteral("Picture");
    return {};
}

int middleX(const QRect& r) { return r.left() + r.width() / 2; }
int middleY(const QRect& r) { return r.top() + r.height() / 2; }

bool rowsMeet(const QRect& a, const QRect& b)
{
    return (middleY(a) >= b.top() && middleY(a) <= b.bottom()) || (middleY(b) >= a.top() && middleY(b) <= a.bottom());
}

bool columnsMeet(const QRect& a, const QRect& b)
{
    return a.left() <= b.right() && b.left() <= a.right();
}

// Where a label stands against a control it may name: the space between them, and how far
// it is from the control (across the gap, then out of line).
struct Beside {
    QRect gap;
    int distance;
};

std::optional<Beside> toTheLeft(const QRect& label, const QRect& control)
{
    if (middleX(label) >= control.left() || !rowsMeet(label, control))
        return std::nullopt;
    const QRect gap(QPoint(label.right() + 1, control.top()), QPoint(control.left() - 1, control.bottom()));
    return Beside{gap, std::max(0, gap.width()) + std::abs(middleY(label) - middleY(control))};
}

std::optional<Beside> above(const QRect& label, const QRect& control)
{
    if (middleY(label) >= control.top() || !columnsMeet(label, control))
        return std::nullopt;
    const QRect gap(QPoint(control.left(), label.bottom() + 1), QPoint(control.right(), control.top() - 1));
    return Beside{gap, std::max(0, gap.height()) + std::abs(label.left() - control.left())};
}

class LabelFinder {
public:
    explicit LabelFinder(const QList<Placed>& controls) : m_controls(controls) {}

    // The label beside a control, or null.
    QLabel* beside(const Placed& target) const
    {
        QLabel* left = nearest(target, toTheLeft);
        return left ? left : nearest(target, above);
    }

private:
    QLabel* nearest(const Placed& target, std::optional<Beside> (*where)(const QRect&, const QRect&)) const
    {
        QLabel* best = nullptr;
        int bestDistance = 0;
        for (const Placed& candidate : m_controls) {
            auto* label = qobject_cast<QLabel*>(candidate.control);
            if (!label || caption(label).isEmpty() || candidate.control == target.control)
                continue;
            const std::optional<Beside> place = where(candidate.rect, target.rect);
            if (!place || blocked(place->gap, target))
                continue;
            if (!best || place->distance < bestDistance) {
                best = label;
                bestDistance = place->distance;
            }
        }
        return best;
    }

    // Another control stands between a label and the control it would name.
    bool blocked(const QRect& gap, const Placed& target) const
    {
        if (gap.isEmpty())
            return false;
        for (const Placed& other : m_controls) {
            if (other.control != target.control && isControl(other.control) && other.rect.intersects(gap))
                return true;
        }
        return false;
    }

    const QList<Placed>& m_controls;
};

// A drawn caption reads as text: its caption, as it is at the moment it is read.
class CaptionAccessible final : public QAccessibleWidget {
public:
    explicit CaptionAccessible(CaptionLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return withoutAccessKey(static_cast<const CaptionLabel*>(widget())->caption());
        return QAccessibleWidget::text(kind);
    }
};

// Qt on Linux names a drop-down list by the item it shows, leaving its name to a label. A
// list keeps the name it was given (its label's, or the drive list's own), its item as its
// value, so a pick changes what it holds, not what it is called.
class PickListAccessible final : public QAccessibleWidget {
public:
    explicit PickListAccessible(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return list()->currentText();
        return QAccessibleWidget::text(kind);
    }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(list()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == list()->view() ? 0 : -1;
    }
    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction())
            list()->showPopup(); // the drive list re-reads the drives as it opens
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* list() const { return static_cast<QComboBox*>(widget()); }
};

// To Qt the picture and the drawn caption are bare widgets, which a screen reader passes
// over as containers; it should meet them as a picture and as text.
QAccessibleInterface* accessibleKind(const QString&, QObject* object)
{
    if (auto* image = qobject_cast<StretchImage*>(object))
        return new QAccessibleWidget(image, QAccessible::Graphic);
    if (auto* label = qobject_cast<CaptionLabel*>(object))
        return new CaptionAccessible(label);
    if (auto* list = qobject_cast<QComboBox*>(object); list && !list->isEditable())
        return new PickListAccessible(list);
    return nullptr;
}

} // namespace

QString withoutAccessKey(const QString& caption)
{
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&')
                plain += caption[++i];
            continue;
        }
        plain += caption[i];
    }
    return plain;
}

void nameControls(QWidget* window)
{
    static const bool kindsKnown = (QAccessible::installFactory(accessibleKind), true);
    Q_UNUSED(kindsKnown);
    QList<Placed> controls;
    collect(window, window, controls);
    const LabelFinder labels(controls);
    for (const Placed& placed : controls) {
        QWidget* control = placed.control;
        if (!control->accessibleName().isEmpty())
            continue;
        QString name = caption(control);
        if (name.isEmpty() && takesLabelBeside(control)) {
            if (QLabel* label = labels.beside(placed)) {
                name = caption(label);
                // Linux screen readers take a pick list's label from this relation, and a
                // label with no access key of its own gains none from it.
                if (isControl(control) && !label->buddy() && name == label->text())
                    label->setBuddy(control);
            }
        }
        if (name.isEmpty())
            name = whatItHolds(control);
        if (!name.isEmpty())
            control->setAccessibleName(name);
    }
    for (QMenu* menu : window->findChildren<QMenu*>()) {
        if (menu->accessibleName().isEmpty())
            menu->setAccessibleName(withoutAccessKey(menu->title()));
    }
}

} // namespace Glimmerwick
