/*
 * Checks that any file name survives decoding to text and encoding back to the same bytes, and
 * that names which are not valid UTF-8 are displayed with a replacement character.
 */
#include "files/FileNames.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Glimmerwick;

class tst_FileNames : public QObject {
    Q_OBJECT

private slots:
    void fileNamesRoundTrip_data();
    void fileNamesRoundTrip();
};

void tst_FileNames::fileNamesRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("validUtf8");
    QTest::newRow("ASCII") << QByteArray("plain.jpg") << true;
    QTest::newRow("two-byte letter") << QByteArray("caf\xc3\xa9.jpg") << true;
    QTest::newRow("four-byte sign") << QByteArray("\xf0\x9f\x98\x80.gif") << true;
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9.jpg") << false;
    QTest::newRow("bytes FF FE") << QByteArray("\xff\xfe.bmp") << false;
    // C0 AF spells "/" in two bytes. UTF-8 allows only the shortest form, so the bytes must be
    // kept and not become a slash.
    QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf.jpg") << false;
    // ED B3 BF would decode to the surrogate U+DCFF, which UTF-8 does not allow.
    QTest::newRow("encoded surrogate") << QByteArray("a\xed\xb3\xbf.jpg") << false;
    QTest::newRow("cut-off sequence") << QByteArray("a\xe2\x82") << false;
}

void tst_FileNames::fileNamesRoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, validUtf8);
    const QString name = decodeFileName(bytes);
    // Holds for every row, valid or not, because the encoded name has to reach the same file
    // again.
    QCOMPARE(encodeFileName(name), bytes);
    if (validUtf8)
        QCOMPARE(name, QString::fromUtf8(bytes));
    else
        QVERIFY(displayFileName(name).contains(QChar::ReplacementCharacter));
    QVERIFY(!displayFileName(name).contains(QChar(0xDCFF)));
}

GLIMMERWICK_TEST_MAIN(tst_FileNames)
#include "tst_filenames.moc"
