#include "browsing/Wildcards.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Glimmerwick;

class tst_Wildcards : public QObject {
    Q_OBJECT

private slots:
    void wildcards_data();
    void wildcards();
    void matchesAsLettersDo();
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
    QTest::newRow("head and tail do not share letters") << "ab*ba" << "aba" << false;
    QTest::newRow("runs between stars in turn") << "*a*b*a*" << "xaxbxa" << true;
    QTest::newRow("stars alone take anything") << "**" << "x.png" << true;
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

namespace {

// Matching letter by letter, as the definition reads: '*' takes any run of letters.
bool matchLetters(QStringView name, QStringView wildcard)
{
    if (wildcard.isEmpty())
        return name.isEmpty();
    if (wildcard.front() == u'*')
        return matchLetters(name, wildcard.mid(1)) || (!name.isEmpty() && matchLetters(name.mid(1), wildcard));
    return !name.isEmpty() && name.front() == wildcard.front() && matchLetters(name.mid(1), wildcard.mid(1));
}

// Every text of up to `length` of the pieces.
QStringList texts(const QStringList& pieces, int length)
{
    QStringList all{QString()}, last{QString()};
    for (int i = 0; i < length; ++i) {
        QStringList longer;
        for (const QString& text : last)
            for (const QString& piece : pieces)
                longer.append(text + piece);
        all += longer;
        last = longer;
    }
    return all;
}

} // namespace

// Matching the keys' bytes gives what matching the folded letters gives, for letters of one,
// two and three bytes, a pair of surrogates and a kept byte.
void tst_Wildcards::matchesAsLettersDo()
{
    const QString smile = QString::fromUcs4(U"\U0001F600");
    const QStringList names = texts({"a", "B", "\u00e9", "\u00c9", "\u4e2d", smile, QString(QChar(0xDCFF))}, 3);
    QStringList wildcards = texts({"a", "b", "\u00e9", "\u4e2d", smile, "*"}, 4);
    wildcards.removeAll(QString()); // an empty pattern holds no wildcard
    for (const QString& wildcard : wildcards) {
        const Wildcards keyed(wildcard);
        for (const QString& name : names) {
            if (keyed.match(name) != matchLetters(name.toCaseFolded(), wildcard.toCaseFolded()))
                QFAIL(qPrintable(QStringLiteral("\"%1\" against \"%2\"").arg(name, wildcard)));
        }
    }
}

GLIMMERWICK_TEST_MAIN(tst_Wildcards)
#include "tst_wildcards.moc"
