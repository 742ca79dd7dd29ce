#include "forms/FormRegistry.h"
#include "forms/FormWindow.h"
#include "forms/StretchImage.h"
#include "shell/frmMain.h"
#include "still/frmOpenPicForOpt1.h"
#include "still/frmOpt1Final.h"
#include "support/PictureFolder.h"
#include "support/TestMain.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

using namespace Glimmerwick;
using Glimmerwick::Testing::PictureFolder;
using Glimmerwick::Testing::TestProgram;

namespace {

// Puts a picture on the show the way the user does: pick it and click Add Picture.
frmOpt1Final& addPicture(TestProgram& p, const PictureFolder& folder, const QString& file)
{
    auto& picker = p.forms().get<frmOpenPicForOpt1>();
    p.forms().show<frmOpenPicForOpt1>();
    p.forms().hide<frmMain>();
    picker.Dir1->setPath(folder.path());
    TestProgram::settle();
    picker.File1->setFileName(file);
    picker.Command1_Click();
    return p.forms().get<frmOpt1Final>();
}

// The show as it is on screen, with `size` as the screen's size (the real one if empty).
QImage shownOn(frmOpt1Final& show, const QSize& size)
{
    if (size.isValid())
        show.window()->setGeometry(QRect(QPoint(0, 0), size));
    return show.window()->grab().toImage();
}

} // namespace

class tst_frmOpt1Final : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void windowAsDesigned()
    {
        TestProgram p;
        auto& show = p.forms().get<frmOpt1Final>();
        QVERIFY(show.Image1->picture().isNull());
        p.forms().show<frmOpt1Final>();
        FormWindow* window = show.window();
        QCOMPARE(window->windowTitle(), QStringLiteral("Form1"));
        QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(window->windowFlags() & Qt::Tool); // kept out of the taskbar
        QCOMPARE(window->backColor(), QColor(Qt::black));
        QCOMPARE(window->geometry(), QGuiApplication::primaryScreen()->geometry());
        QCOMPARE(show.Image1->geometry(), QRect(0, 0, 801, 601));
    }

    // The picture fills 801 x 601 pixels at the top left whatever the screen, distorted to
    // fit, with black beyond it on a larger screen and cut off on a smaller one.
    void drawsThePictureStretched_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("this screen, 800 x 600: cut off") << QSize();
        QTest::newRow("larger screen: black margin") << QSize(1024, 768);
        QTest::newRow("smaller screen: cut off") << QSize(640, 480);
    }
    void drawsThePictureStretched()
    {
        QFETCH(QSize, screen);
        PictureFolder folder;
        folder.writeQuarters(QStringLiteral("wide.bmp"), QSize(400, 100)); // 4 : 1
        TestProgram p;
        auto& show = addPicture(p, folder, QStringLiteral("wide.bmp"));
        QVERIFY(show.isVisible());
        const QImage shown = shownOn(show, screen);
        QCOMPARE(shown.size(), show.window()->size());

        // The quarters meet at 400.5, 300.5: the middle of 801 x 601.
        const struct {
            QPoint at;
            QColor colour;
        } points[] = {
            {{5, 5}, Qt::red},        {{390, 290}, Qt::red},     {{410, 290}, Qt::green},
            {{795, 5}, Qt::green},    {{390, 310}, Qt::blue},    {{5, 595}, Qt::blue},
            {{410, 310}, Qt::white},  {{800, 600}, Qt::white},   {{801, 300}, Qt::black},
            {{300, 601}, Qt::black},  {{1000, 750}, Qt::black},
        };
        for (const auto& point : points) {
            if (!shown.rect().contains(point.at))
                continue;
            QVERIFY2(shown.pixelColor(point.at) == point.colour,
                     qPrintable(QStringLiteral("at %1, %2: %3").arg(point.at.x()).arg(point.at.y()).arg(shown.pixelColor(point.at).name())));
        }
    }

    // A click on the picture or on the black around it hands back to the picker.
    void clickDismisses_data()
    {
        QTest::addColumn<bool>("onPicture");
        QTest::newRow("on the picture") << true;
        QTest::newRow("on the black margin") << false;
    }
    void clickDismisses()
    {
        QFETCH(bool, onPicture);
        PictureFolder folder;
        folder.writePicture(QStringLiteral("sky.bmp"), QSize(30, 20), Qt::blue);
        TestProgram p;
        auto& show = addPicture(p, folder, QStringLiteral("sky.bmp"));
        shownOn(show, QSize(1024, 768));
        QVERIFY(show.isVisible());
        QCOMPARE(p.pointer.count(), -1);

        if (onPicture)
            QTest::mouseClick(show.Image1, Qt::LeftButton, {}, QPoint(400, 300));
        else
            QTest::mouseClick(show.window(), Qt::LeftButton, {}, QPoint(900, 700));
        TestProgram::settle();

        QVERIFY(p.forms().get<frmOpenPicForOpt1>().isVisible());
        QCOMPARE(p.forms().get<frmOpenPicForOpt1>().File1->FileName(), QStringLiteral("sky.bmp"));
        QVERIFY(p.forms().isLoaded<frmOpt1Final>());
        QVERIFY(!show.isVisible());
        QCOMPARE(show.Image1->picture().size(), QSize(30, 20));
        QCOMPARE(p.pointer.count(), 0);
    }
};

GLIMMERWICK_TEST_MAIN(tst_frmOpt1Final)
#include "tst_frmopt1final.moc"
