#include "forms/FormWindow.h"
#include "forms/StretchImage.h"
#include "forms/LoadPicture.h"
#include "shell/frmMain.h"
#include "slides/frmHMHL.h"
#include "slides/frmOpenPicsForOpt2.h"
#include "slides/frmOpt2Final.h"
#include "support/LayoutCheck.h"
#include "support/PictureFolder.h"
#include "support/TestMain.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Glimmerwick;
using namespace Glimmerwick::Testing;

class tst_frmOpenPicsForOpt2 : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void layout_data();
    void layout();
    void focusOrderAndSettings();
    void heightTable_data();
    void heightTable();
    void unmatchedHeightsCountAsTwo_data();
    void unmatchedHeightsCountAsTwo();
    void okRuleOverEveryCount_data();
    void okRuleOverEveryCount();
    void addsOutsideTheTableFillAsTwoAndNeverEnableOk();
    void failedAddsChangeNothing_data();
    void failedAddsChangeNothing();
    void resetPicsKeepsOkAndPreview();
    void doubleClickAddsLikeTheButton();
    void driveErrorIsCritical();
    void backReturnsToTheCountAndResetsTheList();
    void okHidesPointerAndListAndStartsTheShow();
};

namespace {

// The count and delay form picked and confirmed, the list open on a folder of pictures.
struct OpenList {
    explicit OpenList(const QString& count)
    {
        for (int i = 1; i <= 12; ++i)
            pics.writePicture(QStringLiteral("pic%1.bmp").arg(i, 2, 10, QLatin1Char('0')), QSize(20 + i, 10), Qt::red);
        p.forms().show<frmHMHL>();
        auto& hmhl = p.forms().get<frmHMHL>();
        hmhl.Combo1->setCurrentIndex(hmhl.Combo1->findText(count));
        hmhl.Combo2->setCurrentIndex(0);
        hmhl.Command1_Click();
        list().Dir1->setPath(pics.path());
        TestProgram::settle();
    }

    frmOpenPicsForOpt2& list() { return p.forms().get<frmOpenPicsForOpt2>(); }
    static QString name(int i) { return QStringLiteral("pic%1.bmp").arg(i, 2, 10, QLatin1Char('0')); }
    QString path(int i) const { return pics.path() + QDir::separator() + name(i); }

    void add(const QString& fileName)
    {
        list().File1->setFileName(fileName);
        QCOMPARE(list().File1->FileName(), fileName);
        list().Command1_Click();
    }
    void add(int i) { add(name(i)); }

    QStringList slotTexts()
    {
        QStringList texts;
        for (int k = 1; k <= frmOpenPicsForOpt2::Slots; ++k)
            texts << list().slot(k)->text();
        return texts;
    }

    TestProgram p;
    PictureFolder pics;
};

} // namespace

void tst_frmOpenPicsForOpt2::cleanup()
{
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_frmOpenPicsForOpt2::layout_data()
{
    addLayoutRows(frmOpenPicsForOpt2::Layout);
}

void tst_frmOpenPicsForOpt2::layout()
{
    QFETCH(int, row);
    TestProgram p;
    auto& f = p.forms().get<frmOpenPicsForOpt2>();
    QCOMPARE(f.window()->windowTitle(), QStringLiteral("Open Pictures:"));
    QCOMPARE(f.inside()->width(), toPixels(7410));
    checkRow(f, frmOpenPicsForOpt2::Layout[row]);
}

void tst_frmOpenPicsForOpt2::focusOrderAndSettings()
{
    TestProgram p;
    p.forms().show<frmOpenPicsForOpt2>();
    auto& f = p.forms().get<frmOpenPicsForOpt2>();
    QCOMPARE(f.window()->focusWidget(), f.Drive1);
    const QList<QWidget*> order{f.Drive1, f.Dir1,  f.File1, f.Command1, f.Command2, f.Text1,
                                f.Text2,  f.Text3, f.Text4, f.Text5,    f.Text6,    f.Text7,
                                f.Text8,  f.Text9, f.Text10, f.Command3, f.Command4};
    QList<QWidget*> chain;
    for (QWidget* w = f.window()->nextInFocusChain(); w != f.window(); w = w->nextInFocusChain()) {
        if (order.contains(w))
            chain << w;
    }
    QCOMPARE(chain, order);
    checkTabOrderAndCompleteness(f, frmOpenPicsForOpt2::Layout);
    for (int k = 1; k <= frmOpenPicsForOpt2::Slots; ++k) {
        QVERIFY(f.slot(k)->isReadOnly());
        QCOMPARE(f.slot(k)->text(), QString());
    }
    QVERIFY(!f.Command3->isEnabled());
    QVERIFY(f.Image1->picture().isNull());
    QCOMPARE(f.File1->Pattern(), QStringLiteral("*.bmp*;*.gif*;*.jpg*;*.wmf*"));
    QCOMPARE(f.Dir1->Path(), QDir::currentPath());
}

void tst_frmOpenPicsForOpt2::heightTable_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("rows");
    QTest::newRow("2") << "2" << 4320 << 2;
    QTest::newRow("3") << "3" << 4680 << 3;
    QTest::newRow("4") << "4" << 5055 << 4;
    QTest::newRow("5") << "5" << 5415 << 5;
    QTest::newRow("6") << "6" << 5745 << 6;
    QTest::newRow("7") << "7" << 6135 << 7;
    QTest::newRow("8") << "8" << 6480 << 8;
    QTest::newRow("9") << "9" << 6825 << 9;
    QTest::newRow("10") << "10" << 7200 << 10;
    QTest::newRow("nothing picked keeps the design height") << "" << 7200 << 10;
}

void tst_frmOpenPicsForOpt2::heightTable()
{
    QFETCH(QString, count);
    QFETCH(int, height);
    QFETCH(int, rows);
    TestProgram p;
    auto& hmhl = p.forms().get<frmHMHL>();
    hmhl.Combo1->setCurrentIndex(hmhl.Combo1->findText(count));
    p.forms().show<frmOpenPicsForOpt2>();
    auto& f = p.forms().get<frmOpenPicsForOpt2>();

    QCOMPARE(f.Height(), height);
    QCOMPARE(frmOpenPicsForOpt2::countFromHeight(f.Height()), rows);
    // Exactly the rows of the count lie inside the window.
    const int insideTwips = int(toTwips(f.inside()->height()));
    QCOMPARE(insideTwips, height - 375);
    QVERIFY(f.slot(rows)->geometry().bottom() < f.inside()->height());
    if (rows < frmOpenPicsForOpt2::Slots)
        QVERIFY(f.slot(rows + 1)->geometry().top() >= f.inside()->height());
}

void tst_frmOpenPicsForOpt2::unmatchedHeightsCountAsTwo_data()
{
    QTest::addColumn<int>("height");
    QTest::newRow("between 2 and 3") << 4500;
    QTest::newRow("one pixel above 10") << 7215;
    QTest::newRow("one pixel below 4") << 5040;
    QTest::newRow("zero") << 0;
}

void tst_frmOpenPicsForOpt2::unmatchedHeightsCountAsTwo()
{
    QFETCH(int, height);
    QCOMPARE(frmOpenPicsForOpt2::countFromHeight(height), 2);
}

void tst_frmOpenPicsForOpt2::okRuleOverEveryCount_data()
{
    QTest::addColumn<int>("count");
    for (int n = 2; n <= 10; ++n)
        QTest::newRow(qPrintable(QString::number(n))) << n;
}

void tst_frmOpenPicsForOpt2::okRuleOverEveryCount()
{
    QFETCH(int, count);
    OpenList t(QString::number(count));
    for (int i = 1; i < count; ++i) {
        t.add(i);
        QVERIFY2(!t.list().Command3->isEnabled(), qPrintable(QStringLiteral("enabled at add %1").arg(i)));
    }
    t.add(count);
    QVERIFY(t.list().Command3->isEnabled());
    QVERIFY(t.p.boxes.shown.isEmpty());
    QStringList expected;
    for (int k = 1; k <= frmOpenPicsForOpt2::Slots; ++k)
        expected << (k <= count ? t.path(k) : QString());
    QCOMPARE(t.slotTexts(), expected);
    QCOMPARE(t.list().Image1->picture().size(), QSize(20 + count, 10));

    // One more: only the preview changes.
    t.add(11);
    QCOMPARE(t.slotTexts(), expected);
    QCOMPARE(t.list().Image1->picture().size(), QSize(31, 10));
}

void tst_frmOpenPicsForOpt2::addsOutsideTheTableFillAsTwoAndNeverEnableOk()
{
    OpenList t("5");
    t.list().setHeight(5400);
    QCOMPARE(t.list().Height(), 5400);
    for (int i = 1; i <= 4; ++i)
        t.add(i);
    QCOMPARE(t.slotTexts().mid(0, 3), QStringList({t.path(1), t.path(2), QString()}));
    QVERIFY(!t.list().Command3->isEnabled());
}

void tst_frmOpenPicsForOpt2::failedAddsChangeNothing_data()
{
    QTest::addColumn<QString>("damage"); // what happens to the chosen file after it was listed
    QTest::newRow("no file selected") << "unselect";
    QTest::newRow("not a picture") << "text";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("removed after listing") << "remove";
    QTest::newRow("replaced by a folder") << "folder";
}

void tst_frmOpenPicsForOpt2::failedAddsChangeNothing()
{
    QFETCH(QString, damage);
    OpenList t("3");
    t.pics.writeFile(QStringLiteral("bad.jpg"), "no picture here");
    t.pics.writeFile(QStringLiteral("empty.bmp"), QByteArray());
    t.list().Dir1->setPath(t.pics.path());
    TestProgram::settle();
    t.add(1);
    t.add(2); // OK is enabled by the add made while slot 2 is filled
    QCOMPARE(t.slotTexts().mid(0, 3), QStringList({t.path(1), t.path(2), QString()}));
    QVERIFY(!t.list().Command3->isEnabled());

    QString chosen = t.name(3);
    if (damage == QLatin1String("unselect")) {
        chosen.clear();
    } else if (damage == QLatin1String("text")) {
        chosen = QStringLiteral("bad.jpg");
    } else if (damage == QLatin1String("empty")) {
        chosen = QStringLiteral("empty.bmp");
    }
    t.list().File1->setFileName(chosen);
    if (damage == QLatin1String("remove")) {
        QVERIFY(QFile::remove(t.path(3)));
    } else if (damage == QLatin1String("folder")) {
        QVERIFY(QFile::remove(t.path(3)));
        t.pics.makeFolder(t.name(3));
    }
    QCOMPARE(t.list().File1->FileName(), chosen);
    t.list().Command1_Click();

    if (damage == QLatin1String("unselect")) {
        QCOMPARE(t.p.boxes.shown.size(), 1);
        QCOMPARE(t.p.boxes.shown[0].text, QStringLiteral("Select a file, not just a directory or a drive!"));
        QCOMPARE(t.p.boxes.shown[0].style, MsgBoxStyle::Exclamation);
        QCOMPARE(t.p.boxes.shown[0].title, QStringLiteral("Error:"));
    } else {
        QString description;
        try {
            LoadPicture(t.pics.path() + QDir::separator() + chosen);
        } catch (const RuntimeError& error) {
            description = error.description();
        }
        QVERIFY(!description.isEmpty());
        QCOMPARE(t.p.boxes.shown.size(), 2);
        QCOMPARE(t.p.boxes.shown[0].text, description);
        QCOMPARE(t.p.boxes.shown[0].style, MsgBoxStyle::Critical);
        QCOMPARE(t.p.boxes.shown[0].title, QStringLiteral("Error:"));
        QCOMPARE(t.p.boxes.shown[1].text,
                 QStringLiteral("If the picture you tried to load was directly in one of your drives, then please "
                                "move that file to a FOLDER.  I'm sorry about this small problem!"));
        QCOMPARE(t.p.boxes.shown[1].style, MsgBoxStyle::Exclamation);
        QCOMPARE(t.p.boxes.shown[1].title, QStringLiteral("Note:"));
    }
    QCOMPARE(t.slotTexts().mid(0, 3), QStringList({t.path(1), t.path(2), QString()}));
    QCOMPARE(t.list().Image1->picture().size(), QSize(22, 10));
    QVERIFY(!t.list().Command3->isEnabled());
}

void tst_frmOpenPicsForOpt2::resetPicsKeepsOkAndPreview()
{
    OpenList t("3");
    for (int i = 1; i <= 3; ++i)
        t.add(i);
    QVERIFY(t.list().Command3->isEnabled());
    t.list().Command4_Click();
    QCOMPARE(t.slotTexts(), QStringList(10, QString()));
    QVERIFY(t.list().Command3->isEnabled());
    QCOMPARE(t.list().Image1->picture().size(), QSize(23, 10));
    QCOMPARE(t.list().File1->FileName(), t.name(3));

    t.add(5);
    t.add(6);
    QCOMPARE(t.slotTexts().mid(0, 3), QStringList({t.path(5), t.path(6), QString()}));
}

void tst_frmOpenPicsForOpt2::doubleClickAddsLikeTheButton()
{
    OpenList t("2");
    FileListBox* files = t.list().File1;
    const QModelIndexList found =
        files->model()->match(files->model()->index(0, 0), Qt::DisplayRole, t.name(4), 1, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    const QPoint at = files->visualRect(found.first()).center();
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, at);
    TestProgram::settle();
    QCOMPARE(t.slotTexts().mid(0, 2), QStringList({t.path(4), QString()}));
    QCOMPARE(t.list().Image1->picture().size(), QSize(24, 10));
}

void tst_frmOpenPicsForOpt2::driveErrorIsCritical()
{
    OpenList t("2");
    t.list().Drive1->setDrive(t.pics.filePath(QStringLiteral("no such drive")));
    TestProgram::settle();
    QCOMPARE(t.p.boxes.shown.size(), 1);
    QCOMPARE(t.p.boxes.shown[0].style, MsgBoxStyle::Critical);
    QCOMPARE(t.p.boxes.shown[0].title, QStringLiteral("Error:"));
    QCOMPARE(t.list().Dir1->Path(), t.pics.path());
}

void tst_frmOpenPicsForOpt2::backReturnsToTheCountAndResetsTheList()
{
    OpenList t("4");
    t.add(1);
    const QPointer<QWidget> oldWindow = t.list().window();
    QTest::mouseClick(t.list().Command2, Qt::LeftButton);
    TestProgram::settle();

    auto& hmhl = t.p.forms().get<frmHMHL>();
    QVERIFY(hmhl.isVisible());
    QCOMPARE(hmhl.Combo1->currentText(), QStringLiteral("4"));
    QCOMPARE(hmhl.Combo2->currentText(), QStringLiteral("1"));
    QVERIFY(oldWindow.isNull());
    QVERIFY(t.p.forms().isLoaded<frmOpenPicsForOpt2>());
    QVERIFY(!t.list().isVisible());
    QCOMPARE(t.list().Height(), 5055);
    QCOMPARE(t.slotTexts(), QStringList(10, QString()));
    QVERIFY(t.list().Image1->picture().isNull());
}

void tst_frmOpenPicsForOpt2::okHidesPointerAndListAndStartsTheShow()
{
    OpenList t("2");
    t.add(7);
    t.add(8);
    QVERIFY(t.list().Command3->isEnabled());

    bool listHidden = false, pointerHidden = false, showVisible = false;
    QSize firstSlide;
    QTest::mouseClick(t.list().Command3, Qt::LeftButton);
    // Runs inside the show's first pause, then leaves the program, which ends the show.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            auto* show = static_cast<frmOpt2Final*>(t.p.forms().loaded(QString::fromLatin1(frmOpt2Final::Name)));
            listHidden = t.p.forms().isLoaded<frmOpenPicsForOpt2>() && !t.list().isVisible();
            pointerHidden = !t.p.pointer.pointerShown();
            showVisible = show && show->isVisible();
            firstSlide = show ? show->Image1->picture().size() : QSize();
            t.p.forms().get<frmMain>().mnuExit_Click();
        },
        Qt::QueuedConnection);
    TestProgram::settle();

    QVERIFY(listHidden);
    QVERIFY(pointerHidden);
    QVERIFY(showVisible);
    QCOMPARE(firstSlide, QSize(27, 10));
    QVERIFY(t.p.forms().hasEnded());
}

GLIMMERWICK_TEST_MAIN(tst_frmOpenPicsForOpt2)
#include "tst_frmopenpicsforopt2.moc"
