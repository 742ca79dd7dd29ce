/*
 * Checks matchesPattern one name at a time: how a star matches, that the whole name has to fit,
 * that letter case is ignored and that semicolons separate alternatives.
 */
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
    // The first ".jp" is followed by "." and not "g", so the match has to move on to the second
    // ".jpg".
    QTest::newRow("star retries after a false start") << "*.jpg*" << "x.jp.jpg" << true;
    // After "a" the only "b" is the last letter, which leaves no "c" behind it.
    QTest::newRow("order of parts counts") << "a*b*c" << "acb" << false;
    QTest::newRow("question mark is a plain letter") << "a?c" << "abc" << false;
    QTest::newRow("second wildcard matches") << "*.bmp;*.gif" << "X.GIF" << true;
    QTest::newRow("no wildcard: whole name") << "a.jpg" << "a.jpg.txt" << false;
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
