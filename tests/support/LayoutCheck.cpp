#include "support/LayoutCheck.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace Glimmerwick::Testing {

void checkPlaced(const QWidget* control, const TwipsRect& rect, const QString& caption)
{
    QVERIFY(control);
    if (auto* label = qobject_cast<const QLabel*>(control)) {
        QCOMPARE(label->text(), caption);
        const QRect box = rect.toPixels();
        QCOMPARE(label->pos(), box.topLeft());
        QCOMPARE(label->height(), box.height());
        QCOMPARE(label->width(), std::max(box.width(), label->wordWrap() ? 0 : label->sizeHint().width()));
    } else {
        QCOMPARE(control->geometry(), rect.toPixels());
    }
    if (auto* button = qobject_cast<const QPushButton*>(control))
        QCOMPARE(button->text(), caption);
    if (auto* frame = qobject_cast<const QGroupBox*>(control))
        QCOMPARE(frame->title(), caption);
}

} // namespace Glimmerwick::Testing
