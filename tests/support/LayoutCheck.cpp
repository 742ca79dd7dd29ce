/*
 * Compares a form's real widgets with the layout table they are meant to follow. A data-driven
 * test first makes one row per control, then hands each table row to the per-control check, which
 * finds the widget by object name and leaves position and caption to the placement check. A
 * separate pass looks at the form as a whole: its focus chain and any widget the table does not
 * name. A failed check leaves only the function it is in, so the caller carries on.
 */
#include "support/LayoutCheck.h"

#include "browsing/DirListBox.h"
#include "browsing/DriveListBox.h"
#include "browsing/FileListBox.h"
#include "forms/CaptionLabel.h"
#include "forms/Form.h"
#include "forms/FormWindow.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <algorithm>

namespace Glimmerwick::Testing {

namespace {

// The class each kind stands for, as the form's reader expects it.
const char* className(ControlKind kind)
{
    // There is no default case, so a compiler can warn about a kind added without a class. A value
    // outside the cases gives an empty name, which matches no widget's class.
    switch (kind) {
    case ControlKind::Label: return "QLabel";
    case ControlKind::Caption: return "Glimmerwick::CaptionLabel";
    case ControlKind::Button: return "QPushButton";
    case ControlKind::Option: return "Glimmerwick::OptionButton";
    case ControlKind::TextBox: return "QLineEdit";
    case ControlKind::Frame: return "QGroupBox";
    case ControlKind::Panel: return "QWidget";
    case ControlKind::PickList: return "QComboBox";
    case ControlKind::DriveList: return "Glimmerwick::DriveListBox";
    case ControlKind::DirList: return "Glimmerwick::DirListBox";
    case ControlKind::FileList: return "Glimmerwick::FileListBox";
    case ControlKind::Image: return "Glimmerwick::StretchImage";
    }
    return "";
}

QWidget* named(const Form& form, const char* name)
{
    // The search goes down through frames and panels too, and gives null when no widget has the
    // name.
    return form.inside()->findChild<QWidget*>(QString::fromLatin1(name));
}

} // namespace

void checkPlaced(const QWidget* control, const TwipsRect& rect, const QString& caption)
{
    QVERIFY(control);
    if (auto* label = qobject_cast<const QLabel*>(control)) {
        QCOMPARE(label->text(), caption);
        const QRect box = rect.toPixels();
        QCOMPARE(label->pos(), box.topLeft());
        QCOMPARE(label->height(), box.height());
        // The expected width is the larger of the box and the text's size hint. With a box of 80
        // pixels and a hint of 95 it is 95; with word wrap the hint counts as 0 and it stays 80.
        QCOMPARE(label->width(), std::max(box.width(), label->wordWrap() ? 0 : label->sizeHint().width()));
    } else {
        QCOMPARE(control->geometry(), rect.toPixels());
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        QCOMPARE(button->text(), caption);
    if (auto* frame = qobject_cast<const QGroupBox*>(control))
        QCOMPARE(frame->title(), caption);
}

void addLayoutRows(FormLayout layout)
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(layout.size()); ++i)
        QTest::newRow(layout[i].name) << i;
}

void checkRow(const Form& form, const ControlRow& row)
{
    const QWidget* control = named(form, row.name);
    QVERIFY2(control, row.name);
    QCOMPARE(control->metaObject()->className(), className(row.kind));
    // A row without a container belongs directly to the form's inside widget.
    QCOMPARE(control->parentWidget(), row.container ? named(form, row.container) : form.inside());
    const QString caption = QString::fromUtf8(row.caption);
    // The caption column holds the pattern for a file list, so the placement check below gets an
    // empty caption for it.
    if (auto* files = qobject_cast<const FileListBox*>(control))
        QCOMPARE(files->Pattern(), caption);
    else if (auto* text = qobject_cast<const CaptionLabel*>(control))
        QCOMPARE(text->caption(), caption);
    else if (!qobject_cast<const QLabel*>(control) && !qobject_cast<const QAbstractButton*>(control)
             && !qobject_cast<const QGroupBox*>(control))
        QCOMPARE(caption, QString()); // a caption that this kind would not show
    checkPlaced(control, row.rect, qobject_cast<const FileListBox*>(control) ? QString() : caption);
}

void checkTabOrderAndCompleteness(const Form& form, FormLayout layout)
{
    QList<const ControlRow*> tabbed;
    QStringList names;
    QStringList containers;
    for (const ControlRow& row : layout) {
        names << QString::fromLatin1(row.name);
        if (row.kind == ControlKind::Frame || row.kind == ControlKind::Panel)
            containers << QString::fromLatin1(row.name);
        // Controls marked NoTab are still collected in the names above, so they count as known but
        // are not expected in the chain.
        if (row.tabIndex != ControlRow::NoTab)
            tabbed << &row;
    }
    std::sort(tabbed.begin(), tabbed.end(),
              [](const ControlRow* a, const ControlRow* b) { return a->tabIndex < b->tabIndex; });
    QStringList wanted;
    for (const ControlRow* row : tabbed)
        wanted << QString::fromLatin1(row->name);

    QStringList chain;
    const QWidget* window = form.window();
    // The focus chain is a ring, so the walk ends when it comes back to the window.
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        // The name alone is not enough: a widget counts only if it is the very one that a lookup
        // on the form finds under that name.
        if (wanted.contains(w->objectName()) && named(form, w->objectName().toLatin1().constData()) == w)
            chain << w->objectName();
    }
    QCOMPARE(chain, wanted);

    // Qt's own parts of a control are its children; the form's controls are the inside's and
    // those of the layout's frames and panels.
    for (const QWidget* w : form.inside()->findChildren<QWidget*>()) {
        const QWidget* parent = w->parentWidget();
        const bool onForm = parent == form.inside() || containers.contains(parent->objectName());
        // Windows such as popups may have a form widget as parent without being controls on it, so
        // they are passed over.
        if (onForm && !w->isWindow())
            QVERIFY2(names.contains(w->objectName()), qPrintable(w->objectName() + " is not in the layout"));
    }
}

} // namespace Glimmerwick::Testing
