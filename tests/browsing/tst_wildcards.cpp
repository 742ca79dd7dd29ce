#include "browsing/Wildcards.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Glimmerwick;

class tst_Wildcards : public QObject {
    Q_OBJECT

private slots:
    void wildcards_data();
    void wildcards();
};

void tst_Wildcards::wildcards_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    QTest::newRow("star takes a run") << "a*c" << "abbbc" << true;
    QTest::newRow("star takes nothing") << "a*c" << "ac" << true;
    QTest::newRow("end must match") << "a*c" << "abd" << false;
    QTest::newRow("star retries after a false start") << "*.jpg*" << "x.jp.jpg" << true;
    QTest::newRow("order of parts counts") << "a*b*c" << "acb" << false;
    QTest::newRow("question mark is a plain letter") << "a?c" << "abc" << false;
    QTest::newRow("second wildcard matches") << "*.bmp;*.gif" << "X.GIF" << true;
    QTest::newRow("no wildcard: whole name") << "a.jpg" << "a.jpg.txt" << false;
    QTest::newRow("accented letters in any case") << "*.J\u00c9G*" << "photo.j\u00e9g" << true;
    QTest::newRow("star takes whole letters") << "*\u00e9" << "x\u00c3\u00a9" << false;
    QTest::newRow("star retries over wide letters") << "*\u4e2d\u6587*" << "\u4e2d\u4e2d\u6587.jpg" << true;
    QTest::newRow("letter beyond the first plane") << "*\U0001F600*" << "a\U0001F600.gif" << true;
    QTest::newRow("kept byte matches itself") << "*.jpg*" << QString(QChar(0xDCFF)) + ".jpg" << true;
}

void tst_Wildcards::wildcards()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(matchesPattern(name, pattern), matches);
}

GLIMMERWICK_TEST_MAIN(tst_Wildcards)
#include "tst_wildcards.moc"
