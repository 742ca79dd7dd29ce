#include "browsing/FolderReading.h"
#include "browsing/Wildcards.h"
#include "files/FileNames.h"

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Glimmerwick;

namespace {

const QString PicturePattern = QStringLiteral("*.bmp*;*.gif*;*.jpg*;*.wmf*");

// A folder whose entries are named by raw bytes, which Qt's own file classes cannot all see,
// so it removes them itself.
class RawFolder {
public:
    RawFolder() : m_path(encodeFileName(m_dir.path())) {}
    ~RawFolder()
    {
        for (const QByteArray& name : m_files)
            ::unlink((m_path + '/' + name).constData());
        for (const QByteArray& name : m_folders)
            ::rmdir((m_path + '/' + name).constData());
    }

    QString path() const { return m_dir.path(); }
    bool addFile(const QByteArray& name)
    {
        const int fd = ::open((m_path + '/' + name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
        m_files.append(name);
        return true;
    }
    bool addFolder(const QByteArray& name)
    {
        if (::mkdir((m_path + '/' + name).constData(), 0755) != 0)
            return false;
        m_folders.append(name);
        return true;
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
    QList<QByteArray> m_files;
    QList<QByteArray> m_folders;
};

QStringList decoded(const QList<QByteArray>& names)
{
    QStringList result;
    for (const QByteArray& name : names)
        result.append(decodeFileName(name));
    return result;
}

} // namespace

class tst_FolderReading : public QObject {
    Q_OBJECT

private slots:
    void sortedByFoldedNameThenName_data();
    void sortedByFoldedNameThenName();
};

// Names are sorted by their case-folded text, UTF-16 unit by unit, and names whose folded
// texts are equal by their own units.
void tst_FolderReading::sortedByFoldedNameThenName_data()
{
    QTest::addColumn<QList<QByteArray>>("sorted");
    QTest::newRow("capital first where only case differs")
        << QList<QByteArray>{"A.jpg", "a.JPG", "B.jpg", "b.jpg", "bb.jpg"};
    QTest::newRow("a name before its longer self") << QList<QByteArray>{"a.jpg", "a.jpg.bmp", "a.jpgz", "a.jpg~"};
    QTest::newRow("a long start shared, then ties past eight more bytes")
        << QList<QByteArray>{"holiday picture 000009.jpg", "Holiday Picture 000010.JPG", "holiday picture 000010.jpg",
                             "holiday picture 0000100.jpg", "holiday picture 0000100.jpgs"};
    QTest::newRow("accented letters after ASCII, folded")
        << QList<QByteArray>{"e.jpg", "f.jpg", "\xc3\x89t\xc3\xa9.jpg", "\xc3\xa9T\xc3\x89.jpg", "\xc3\xa9u.jpg"};
    QTest::newRow("by UTF-16 units beyond the first plane")
        << QList<QByteArray>{"z.jpg", "\xf0\x9f\x98\x80.jpg", "\xee\x80\x80.jpg", "\xef\xbc\xa1.jpg", "\xef\xbd\x82.jpg"};
    QTest::newRow("kept bytes by their surrogates")
        << QList<QByteArray>{"\xc3\xbf.gif", "\xf0\x9f\x98\x80.gif", "\xe9.gif", "\xff.gif", "\xee\x80\x80.gif"};
    QTest::newRow("sharp s and Greek")
        << QList<QByteArray>{"ss.bmp", "st.bmp", "\xc3\x9f.bmp", "\xce\xa3.bmp", "\xcf\x82.bmp", "\xcf\x83.bmp"};
}

void tst_FolderReading::sortedByFoldedNameThenName()
{
    QFETCH(QList<QByteArray>, sorted);
    RawFolder files, folders;
    // Made in reverse, so that the folder's own order is not already the answer.
    for (auto name = sorted.crbegin(); name != sorted.crend(); ++name) {
        QVERIFY(files.addFile(*name));
        QVERIFY(folders.addFolder(*name));
    }
    QVERIFY(files.addFile("note.txt"));

    // The order the lists have always had: folded text, then the name, as Qt compares texts.
    QStringList expected = decoded(sorted);
    std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
        return std::pair(a.toCaseFolded(), a) < std::pair(b.toCaseFolded(), b);
    });
    QCOMPARE(decoded(sorted), expected);

    QCOMPARE(readFiles(files.path(), Wildcards(PicturePattern)), expected);
    QCOMPARE(readSubfolders(folders.path()), expected);
}

QTEST_MAIN(tst_FolderReading)
#include "tst_folderreading.moc"
