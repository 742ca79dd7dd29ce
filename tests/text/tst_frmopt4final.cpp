/*
 * Tests the text show from setup to dismissal: what is entered on frmST must reach frmOpt4Final,
 * be drawn inside its band, and go away on a click with the setup back as it was. Except for the
 * ampersand test, the tests begin with a Run, which fills in the setup, picks colours through
 * queued answers and presses OK. Drawing is checked on grabbed or rendered images by searching for
 * pixels of one exact colour. Rows of bad sizes check that the show is refused with the right
 * message and starts once the size is mended.
 */
#include "app/Fonts.h"
#include "forms/CaptionLabel.h"
#include "forms/FormWindow.h"
#include "support/TestMain.h"
#include "support/TestServices.h"
#include "text/frmOpt4Final.h"
#include "text/frmST.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Glimmerwick;
using namespace Glimmerwick::Testing;

namespace {

// The band the text stands in, in pixels: 0, 3600 twips, 11775 x 3735.
const QRect Band(0, 240, 785, 249);

// The setup with its entries made and OK pressed.
struct Run {
    // Declared before setup, which refers to a form held by p: members are initialised in this
    // order.
    TestProgram p;
    frmST& setup;

    Run(const QString& text, const QString& size, std::optional<QColor> font, std::optional<QColor> back)
        : setup(p.forms().get<frmST>())
    {
        p.forms().show<frmST>();
        setup.Text1->setText(text);
        setup.Text2->setText(size);
        TestProgram::settle();
        if (font) {
            // The click below takes this one answer from the colour dialog. With no colour given
            // the button is not pressed, and the design's colour stays.
            p.colors.answers = {font};
            setup.Command1_Click();
        }
        if (back) {
            p.colors.answers = {back};
            setup.Command2_Click();
        }
        // The click only queues its handler; settle() delivers it, so the show is loaded, or the
        // error box recorded, by the time the constructor returns.
        QTest::mouseClick(setup.Command3, Qt::LeftButton);
        TestProgram::settle();
    }

    frmOpt4Final* show() { return static_cast<frmOpt4Final*>(p.forms().loaded(QStringLiteral("frmOpt4Final"))); }
};

// The smallest rectangle holding every pixel of the given colour.
QRect inkOf(const QImage& image, const QColor& colour)
{
    // Only exact matches count, so blended pixels at the edges of smoothed letters are left out.
    // The colour must be an RGB one, since QColor compares unequal across colour models. With no
    // match the rectangle stays empty.
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// How many separate bands of rows hold that colour: one per drawn line of text.
int linesOf(const QImage& image, const QColor& colour)
{
    // Counts the changes from an unlit to a lit row: rows unlit, lit, lit, unlit, lit make 2. A
    // gap inside one letter, like that under the dot of an i, does not split a line as long as a
    // neighbour fills it, as H does in "Hi".
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < image.height(); ++y) {
        bool lit = false;
        for (int x = 0; x < image.width() && !lit; ++x)
            lit = image.pixelColor(x, y) == colour;
        if (lit && !inLine)
            ++lines;
        inLine = lit;
    }
    return lines;
}

QImage captionImage(const QString& caption)
{
    QWidget back;
    back.resize(200, 60);
    auto* label = new CaptionLabel(caption, &back);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(24);
    font.setBold(true);
    label->setFont(font);
    label->setForeColor(Qt::white);
    label->setGeometry(back.rect());
    QImage image(back.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    // Asking for the children without the window background leaves the black fill in place, so
    // white comes from the letters and their underline alone.
    label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class tst_frmOpt4Final : public QObject {
    Q_OBJECT

private slots:
    // ampersands() draws without a TestProgram, which would install the fonts itself.
    void initTestCase() { installFonts(); }
    // Waits for the last test's windows to be gone, so that none is left over for the next.
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void readsTheSetup_data();
    void readsTheSetup();
    void drawsInTheBand_data();
    void drawsInTheBand();
    void ampersands();
    void clickDismisses_data();
    void clickDismisses();
    void everyRunReadsAfresh();
    void badSize_data();
    void badSize();
};

void tst_frmOpt4Final::readsTheSetup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("size");
    QTest::addColumn<std::optional<QColor>>("font");
    QTest::addColumn<std::optional<QColor>>("back");
    QTest::addColumn<QColor>("fontColour");
    QTest::addColumn<QColor>("backColour");
    QTest::addColumn<double>("points");

    const std::optional<QColor> none;
    const QColor black(0, 0, 0);
    QTest::newRow("design entries: black on black at 36") << "hello" << "36" << none << none << black << black << 36.0;
    QTest::newRow("both colours chosen") << "Sweet dreams" << "48" << std::optional<QColor>(Qt::yellow)
                                         << std::optional<QColor>(Qt::blue) << QColor(Qt::yellow) << QColor(Qt::blue) << 48.0;
    QTest::newRow("background only") << "x" << "20" << none << std::optional<QColor>(Qt::red) << black << QColor(Qt::red) << 20.0;
    // Single precision turns 12.3 into about 12.3000002, which a comparison of doubles tells from
    // 12.3, so the expected value takes the same detour.
    QTest::newRow("fraction kept in single precision") << "a" << "12.3" << none << none << black << black << double(12.3f);
    QTest::newRow("blanks around the size") << "a" << "  72 " << none << none << black << black << 72.0;
    // 1 and 2160 themselves are accepted; badSize has their neighbours 0.5 and 2160.5.
    QTest::newRow("smallest") << "a" << "1" << none << none << black << black << 1.0;
    QTest::newRow("largest") << "a" << "2160" << none << none << black << black << 2160.0;
    QTest::newRow("blanks are text, caption unchanged") << "  &Two  words " << "+9" << none << none << black << black << 9.0;
}

void tst_frmOpt4Final::readsTheSetup()
{
    QFETCH(QString, text);
    QFETCH(QString, size);
    QFETCH(std::optional<QColor>, font);
    QFETCH(std::optional<QColor>, back);
    QFETCH(QColor, fontColour);
    QFETCH(QColor, backColour);
    QFETCH(double, points);

    Run run(text, size, font, back);
    frmOpt4Final* show = run.show();
    QVERIFY(show);
    QVERIFY(show->isVisible());
    QVERIFY(!run.setup.isVisible());
    // -1 while the show is up; dismissing it must bring the count back to 0.
    QCOMPARE(run.p.pointer.count(), -1);
    QCOMPARE(show->window()->backColor(), backColour);
    QCOMPARE(show->Label1->foreColor(), fontColour);
    QCOMPARE(show->Label1->caption(), text);
    QCOMPARE(show->Label1->font().pointSizeF(), points);
    QVERIFY(show->Label1->font().bold());
    // QFontInfo names the font really used, which can differ from the one asked for.
    QCOMPARE(QFontInfo(show->Label1->font()).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(show->window()->geometry(), QGuiApplication::primaryScreen()->geometry());
    // 15 twips make a pixel here: 3600 / 15 = 240, 11775 / 15 = 785 and 3735 / 15 = 249.
    QCOMPARE(show->Label1->geometry(), Band);
}

void tst_frmOpt4Final::drawsInTheBand_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("cutAtBottom");

    QTest::newRow("short text, one line") << "Hi" << "36" << 1 << false;
    QTest::newRow("30 characters wrap between words") << "Have a good day, see you soon!" << "60" << 2 << false;
    QTest::newRow("lines below the band are cut off") << "Have a good day, see you soon!" << "110" << 2 << true;
    // 36 points at 96 dots an inch are 48 pixels, so thirty Ws are wider than the band's 785 and,
    // with no blank to break at, must be split inside the word.
    QTest::newRow("one long word still wraps") << "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW" << "36" << 2 << false;
}

void tst_frmOpt4Final::drawsInTheBand()
{
    QFETCH(QString, text);
    QFETCH(QString, size);
    QFETCH(int, lines);
    QFETCH(bool, cutAtBottom);

    const QColor font(255, 255, 0), back(0, 0, 128);
    Run run(text, size, font, back);
    frmOpt4Final* show = run.show();
    QVERIFY(show);
    const QImage screen = show->window()->grab().toImage();
    QCOMPARE(screen.pixelColor(0, 0), back);
    QCOMPARE(screen.pixelColor(screen.width() - 1, screen.height() - 1), back);

    const QRect ink = inkOf(screen, font);
    QVERIFY(!ink.isEmpty());
    // contains() lets the ink touch the edges. The band's last row is 240 + 249 - 1 = 488.
    QVERIFY2(Band.contains(ink), qPrintable(QStringLiteral("ink at %1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
    QCOMPARE(linesOf(screen.copy(Band), font), lines);
    // Letters reach the band's last row only where a line is cut there.
    QCOMPARE(ink.bottom() == Band.bottom(), cutAtBottom);
    // Lines are centred on the band, not on the screen.
    if (!cutAtBottom)
        QVERIFY(qAbs(ink.center().x() - Band.center().x()) <= 4);
}

void tst_frmOpt4Final::ampersands()
{
    const QColor ink(Qt::white);
    const QRect plain = inkOf(captionImage(QStringLiteral("AB")), ink);
    const QRect marked = inkOf(captionImage(QStringLiteral("A&B")), ink);
    const QRect doubled = inkOf(captionImage(QStringLiteral("A&&B")), ink);
    // "&" is not drawn but underlines the next letter, below the letters' baseline.
    const QRect letters(0, 0, 200, plain.bottom() + 1);
    QCOMPARE(captionImage(QStringLiteral("A&B")).copy(letters), captionImage(QStringLiteral("AB")).copy(letters));
    QVERIFY(marked.bottom() > plain.bottom());
    // "&&" draws one "&" and underlines nothing.
    QVERIFY(doubled.width() > plain.width());
    QCOMPARE(doubled.bottom(), plain.bottom());
    // Four "&" draw two, so this caption must come out wider than the one with two.
    QVERIFY(doubled.width() < inkOf(captionImage(QStringLiteral("A&&&&B")), ink).width());
}

void tst_frmOpt4Final::clickDismisses_data()
{
    QTest::addColumn<bool>("onText");
    QTest::newRow("on the text") << true;
    QTest::newRow("on the background") << false;
}

void tst_frmOpt4Final::clickDismisses()
{
    QFETCH(bool, onText);

    Run run(QStringLiteral("Click me"), QStringLiteral("36"), QColor(Qt::white), QColor(Qt::darkGreen));
    frmOpt4Final* show = run.show();
    QVERIFY(show);
    // Points are relative to the clicked widget: the first is 392,20 inside the label, the second
    // lies above the band, which starts at row 240.
    if (onText)
        QTest::mouseClick(show->Label1, Qt::LeftButton, {}, QPoint(Band.width() / 2, 20));
    else
        QTest::mouseClick(show->window(), Qt::LeftButton, {}, QPoint(10, 10));
    TestProgram::settle();
    QVERIFY(!run.p.forms().isLoaded<frmOpt4Final>());
    QVERIFY(run.setup.isVisible());
    QCOMPARE(run.p.pointer.count(), 0);
    QCOMPARE(run.setup.Text1->text(), QStringLiteral("Click me"));
    QCOMPARE(run.setup.CommonDialog2.Color(), QColor(Qt::darkGreen));
    QVERIFY(run.setup.Command3->isEnabled());
}

void tst_frmOpt4Final::everyRunReadsAfresh()
{
    Run run(QStringLiteral("first"), QStringLiteral("36"), std::nullopt, std::nullopt);
    QTest::mouseClick(run.show()->window(), Qt::LeftButton, {}, QPoint(10, 10));
    TestProgram::settle();
    run.setup.Text1->setText(QStringLiteral("second"));
    // 20.5 is exact in single precision, so the expected value needs no rounding as 12.3 does.
    run.setup.Text2->setText(QStringLiteral("20.5"));
    run.p.colors.answers = {QColor(Qt::cyan)};
    run.setup.Command2_Click();
    QTest::mouseClick(run.setup.Command3, Qt::LeftButton);
    TestProgram::settle();
    // The click unloaded the first show, so the form has to be looked up anew.
    frmOpt4Final* show = run.show();
    QVERIFY(show);
    QCOMPARE(show->Label1->caption(), QStringLiteral("second"));
    QCOMPARE(show->Label1->font().pointSizeF(), 20.5);
    QCOMPARE(show->window()->backColor(), QColor(Qt::cyan));
    QCOMPARE(run.p.pointer.count(), -1);
}

void tst_frmOpt4Final::badSize_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("message");
    const QString noNumber = QStringLiteral("The font size must be a number.  Sizes from 1 to 2160 points work.");
    const QString outOfRange = QStringLiteral("The font size is out of range.  Sizes from 1 to 2160 points work.");
    QTest::newRow("empty") << "" << noNumber;
    QTest::newRow("only blanks") << "   " << noNumber;
    QTest::newRow("words") << "big" << noNumber;
    QTest::newRow("number then text") << "36pt" << noNumber;
    QTest::newRow("two numbers") << "3 6" << noNumber;
    QTest::newRow("decimal comma") << "12,5" << noNumber;
    // Read as an exponent this would be 100, a size in range; the row holds that the notation is
    // refused.
    QTest::newRow("exponent") << "1e2" << noNumber;
    QTest::newRow("sign alone") << "-" << noNumber;
    QTest::newRow("zero") << "0" << outOfRange;
    QTest::newRow("negative") << "-12" << outOfRange;
    QTest::newRow("below the smallest") << "0.5" << outOfRange;
    QTest::newRow("above the largest") << "2160.5" << outOfRange;
    QTest::newRow("far above") << "3000" << outOfRange;
    // Too large even for a 64-bit integer, yet still a number, so the range message is due.
    QTest::newRow("absurdly large") << "99999999999999999999999999999999999999999999" << outOfRange;
}

void tst_frmOpt4Final::badSize()
{
    QFETCH(QString, size);
    QFETCH(QString, message);

    Run run(QStringLiteral("Hello"), size, QColor(Qt::red), QColor(Qt::blue));
    QVERIFY(!run.p.forms().isLoaded<frmOpt4Final>());
    QVERIFY(run.setup.isVisible());
    QCOMPARE(run.p.pointer.count(), 0);
    QCOMPARE(run.p.boxes.shown.size(), 1);
    // Refers into the recorded list, so it is read before the second run could append to it.
    const ShownBox& box = run.p.boxes.shown.first();
    QCOMPARE(box.title, QStringLiteral("Error:"));
    QCOMPARE(box.style, MsgBoxStyle::Exclamation);
    QCOMPARE(box.text, message);
    // Recorded while the box was up: the pointer must not be hidden when the size is refused.
    QVERIFY(box.pointerShown);
    QCOMPARE(run.setup.Text1->text(), QStringLiteral("Hello"));
    QCOMPARE(run.setup.Text2->text(), size);
    QCOMPARE(run.setup.CommonDialog1.Color(), QColor(Qt::red));
    QVERIFY(run.setup.Command3->isEnabled());

    // Mending the size lets the show come up.
    run.setup.Text2->setText(QStringLiteral("36"));
    QTest::mouseClick(run.setup.Command3, Qt::LeftButton);
    TestProgram::settle();
    QVERIFY(run.p.forms().isVisible(QStringLiteral("frmOpt4Final")));
    // Still the one box from before: the second run must not complain.
    QCOMPARE(run.p.boxes.shown.size(), 1);
}

GLIMMERWICK_TEST_MAIN(tst_frmOpt4Final)
#include "tst_frmopt4final.moc"
