/*
 * Shared checks for table-driven picture tests: a good file must load, keep its own size and draw
 * the expected colours, while a bad one must be refused with a useful message. A test's data
 * function calls one of the column functions and adds rows; the test then calls the matching
 * check, which fetches the row by column name. Names and types in each pair must therefore agree.
 */
#include "support/PictureChecks.h"

#include "pictures/Picture.h"

#include <QDir>
#include <QImage>
#include <QtTest>

namespace Glimmerwick::Testing {

Probes quarterProbes(const QColor& topLeft, const QColor& topRight, const QColor& bottomLeft, const QColor& bottomRight)
{
    // Each probe sits in the middle of its quarter, away from the seams where scaling may blend
    // colours: at 64x48 they land on 16,12, 48,12, 16,36 and 48,36.
    return {{{0.25, 0.25}, topLeft}, {{0.75, 0.25}, topRight}, {{0.25, 0.75}, bottomLeft}, {{0.75, 0.75}, bottomRight}};
}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    // Alpha is left out, so callers that care test it themselves; a difference equal to the
    // tolerance passes.
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance && qAbs(a.blue() - b.blue()) <= tolerance;
}

QByteArray truncated(const QByteArray& bytes, double fraction)
{
    // Rounds down: 10 bytes at 0.25 leave 2.
    return bytes.left(qsizetype(bytes.size() * fraction));
}

void addDrawnColumns()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");    // the picture's own size
    QTest::addColumn<QSize>("shown");   // the size it is drawn at
    QTest::addColumn<Probes>("probes");
    QTest::addColumn<int>("tolerance");
}

void checkDrawnRow()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(QSize, shown);
    QFETCH(Probes, probes);
    QFETCH(int, tolerance);

    const Result<Picture> loaded = loadPicture(path);
    QVERIFY2(loaded, qPrintable(loaded.error()));
    const Picture& picture = loaded.value();
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), size);
    const Result<QImage> rendered = picture.render(shown);
    QVERIFY2(rendered, qPrintable(rendered.error()));
    const QImage& image = rendered.value();
    QCOMPARE(image.size(), shown);
    for (const Probe& probe : probes) {
        // Fractions must stay below 1: at width 64, 1.0 would give column 64, one past the last.
        const QPoint at(int(probe.at.x() * shown.width()), int(probe.at.y() * shown.height()));
        const QColor got = image.pixelColor(at);
        if (probe.colour.alpha() == 0)
            QVERIFY2(got.alpha() == 0, qPrintable(QStringLiteral("at %1,%2: alpha %3").arg(at.x()).arg(at.y()).arg(got.alpha())));
        else
            QVERIFY2(got.alpha() == 255 && near(got, probe.colour, tolerance),
                     qPrintable(QStringLiteral("at %1,%2: got %3, expected %4").arg(at.x()).arg(at.y()).arg(got.name(QColor::HexArgb), probe.colour.name())));
    }
}

void addRefusedColumns()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("words");  // what the description must say
}

void checkRefusedRow()
{
    QFETCH(QString, path);
    QFETCH(QString, words);
    const Result<Picture> loaded = loadPicture(path);
    QVERIFY2(!loaded, "the picture loaded");
    QVERIFY2(loaded.error().contains(words), qPrintable(loaded.error()));
    // The message is expected to show the path with the platform's separators, so the path is
    // converted before the search.
    QVERIFY2(loaded.error().contains(QDir::toNativeSeparators(path)), qPrintable(loaded.error()));
}

} // namespace Glimmerwick::Testing
