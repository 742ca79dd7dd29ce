#include "forms/ColorDialog.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QColorDialog>
#include <QTest>
#include <QTimer>
#include <algorithm>

using namespace Glimmerwick;

namespace {

// The dialog's grid of standard colours: the taller of its two grids of swatches.
QWidget* standardSwatches(QColorDialog* dialog)
{
    QWidget* tallest = nullptr;
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (w->inherits("QWellArray") && (!tallest || w->height() > tallest->height()))
            tallest = w;
    }
    return tallest;
}

// Opens the desktop's colour dialog on `initial` and, once it shows, presses the keys in its
// standard colours: Right, then each of `keys`. Returns what the dialog gave.
std::optional<QColor> chooseWithKeys(const QColor& initial, const QList<int>& keys)
{
    bool pressed = false;
    QTimer::singleShot(0, qApp, [&] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (!dialog || !QTest::qWaitForWindowExposed(dialog))
            return;
        QWidget* swatches = standardSwatches(dialog);
        if (!swatches)
            return dialog->reject();
        swatches->setFocus(Qt::TabFocusReason);
        QTest::keyClick(swatches, Qt::Key_Right);
        for (const int key : keys)
            QTest::keyClick(swatches, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        pressed = true;
        if (dialog->isVisible())
            dialog->reject(); // a key that should have closed it did not
    });
    DesktopColorChooser chooser;
    const std::optional<QColor> chosen = chooser.choose(initial);
    if (!pressed)
        qWarning("the dialog never showed its swatches");
    return chosen;
}

} // namespace

class tst_ColorDialog : public QObject {
    Q_OBJECT

private slots:
    void enterPicksTheFocusedSwatch_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::newRow("Enter") << QList<int>{Qt::Key_Return};
        QTest::newRow("keypad Enter") << QList<int>{Qt::Key_Enter};
    }
    void enterPicksTheFocusedSwatch()
    {
        QFETCH(QList<int>, keys);
        const QColor initial(1, 2, 3);
        // Space picks the swatch the arrow moved to, and Enter then accepts it.
        const std::optional<QColor> bySpace = chooseWithKeys(initial, {Qt::Key_Space, Qt::Key_Return});
        QVERIFY(bySpace);
        QVERIFY(*bySpace != initial);

        const std::optional<QColor> byEnter = chooseWithKeys(initial, keys);
        QVERIFY(byEnter);
        QCOMPARE(*byEnter, *bySpace);
    }

    void escapeKeepsTheColour()
    {
        QVERIFY(!chooseWithKeys(QColor(1, 2, 3), {Qt::Key_Escape}));
    }
};

GLIMMERWICK_TEST_MAIN(tst_ColorDialog)
#include "tst_colordialog.moc"
