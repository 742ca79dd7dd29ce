/*
 * Checks, on real temporary folders, that readFiles and readSubfolders return names in a fixed
 * order and that a second read shows a change made right after the first. RawFolder makes the
 * entries from raw bytes through system calls, and the tests compare what the readers return with
 * decoded names. The order test fills one folder with files and another with subfolders from the
 * same row. The change test waits until the folder's times are old enough, reads both lists,
 * alters the folder and reads both again.
 */
#include "browsing/FolderReading.h"
#include "browsing/Wildcards.h"
#include "files/FileNames.h"
#include "support/TestMain.h"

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
    // Runs before m_dir's own destructor, so these entries are gone when QTemporaryDir removes the
    // folder. The lists may still hold names that remove() or rename() took away; unlink fails for
    // those and the result is ignored.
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
        // O_EXCL makes a name that already exists fail, so two names that the file system takes
        // for one show up as a failed add instead of a missing entry.
        const int fd = ::open((m_path + '/' + name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
        m_files.append(name);
        return true;
    }
    bool remove(const QByteArray& name) { return ::unlink((m_path + '/' + name).constData()) == 0; }
    bool rename(const QByteArray& from, const QByteArray& to)
    {
        if (::rename((m_path + '/' + from).constData(), (m_path + '/' + to).constData()) != 0)
            return false;
        // Only the new name is added. The old one stays in the list, where its later unlink does
        // nothing.
        m_files.append(to);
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
    // Filled from m_dir in the constructor's initialiser list, so it has to stay declared after
    // m_dir.
    QByteArray m_path;
    QList<QByteArray> m_files;
    QList<QByteArray> m_folders;
};

// Whether the folder's own times stood still for more than a second: a read of it is then
// kept for the next.
bool settled(const QString& path)
{
    struct stat folder {};
    timespec now {};
    // A failed call counts as not settled, so a polling caller goes on until its own timeout.
    if (::stat(encodeFileName(path).constData(), &folder) != 0 || ::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return false;
    // Seconds and nanoseconds are subtracted apart, and the second part may be negative: from 8.6
    // s to 10.1 s gives 2 + (-0.5) = 1.5 s.
    const auto age = [&](const timespec& t) { return double(now.tv_sec - t.tv_sec) + (now.tv_nsec - t.tv_nsec) / 1e9; };
    return age(folder.st_mtim) > 1.2 && age(folder.st_ctim) > 1.2;
}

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
    void changeRightAfterAReadShows_data();
    void changeRightAfterAReadShows();
};

// Names are sorted by their case-folded text, UTF-16 unit by unit, and names whose folded
// texts are equal by their own units.
void tst_FolderReading::sortedByFoldedNameThenName_data()
{
    QTest::addColumn<QList<QByteArray>>("sorted");
    QTest::newRow("capital first where only case differs")
        << QList<QByteArray>{"A.jpg", "a.JPG", "B.jpg", "b.jpg", "bb.jpg"};
    // The first unit after the shared "a.jpg" decides: "." (2E) comes before "z" (7A), which comes
    // before "~" (7E).
    QTest::newRow("a name before its longer self") << QList<QByteArray>{"a.jpg", "a.jpg.bmp", "a.jpgz", "a.jpg~"};
    // The first two names part only after 20 units, at the fifth digit. "000010." precedes
    // "0000100" because "." sorts before "0", and the two names that differ only in case fall back
    // to their own units.
    QTest::newRow("a long start shared, then ties past eight more bytes")
        << QList<QByteArray>{"holiday picture 000009.jpg", "Holiday Picture 000010.JPG", "holiday picture 000010.jpg",
                             "holiday picture 0000100.jpg", "holiday picture 0000100.jpgs"};
    // The third and fourth names both fold to the same text, so U+00C9 before U+00E9 in the
    // unfolded names settles their order.
    QTest::newRow("accented letters after ASCII, folded")
        << QList<QByteArray>{"e.jpg", "f.jpg", "\xc3\x89t\xc3\xa9.jpg", "\xc3\xa9T\xc3\x89.jpg", "\xc3\xa9u.jpg"};
    // U+1F600 is stored as D83D DE00, so by units it comes before U+E000, although its code point
    // is larger. The last two are fullwidth A and b: A folds to U+FF41, just before U+FF42.
    QTest::newRow("by UTF-16 units beyond the first plane")
        << QList<QByteArray>{"z.jpg", "\xf0\x9f\x98\x80.jpg", "\xee\x80\x80.jpg", "\xef\xbc\xa1.jpg", "\xef\xbd\x82.jpg"};
    // The lone bytes E9 and FF are not valid UTF-8. Their decoded forms are expected between the
    // surrogate D83D and U+E000, in the order of the bytes.
    QTest::newRow("kept bytes by their surrogates")
        << QList<QByteArray>{"\xc3\xbf.gif", "\xf0\x9f\x98\x80.gif", "\xe9.gif", "\xff.gif", "\xee\x80\x80.gif"};
    // The sharp s must stay one unit: folded to "ss" it would tie with the first name and come
    // before "st". The three sigmas fold to the same letter, so their own units 03A3, 03C2 and
    // 03C3 order them.
    QTest::newRow("sharp s and Greek")
        << QList<QByteArray>{"ss.bmp", "st.bmp", "\xc3\x9f.bmp", "\xce\xa3.bmp", "\xcf\x82.bmp", "\xcf\x83.bmp"};
}

void tst_FolderReading::sortedByFoldedNameThenName()
{
    QFETCH(QList<QByteArray>, sorted);
    // Two folders are needed because a file and a subfolder cannot share a name in one.
    RawFolder files, folders;
    // Made in reverse, so that the folder's own order is not already the answer.
    for (auto name = sorted.crbegin(); name != sorted.crend(); ++name) {
        QVERIFY(files.addFile(*name));
        QVERIFY(folders.addFolder(*name));
    }
    // Matches no part of PicturePattern, so readFiles has to leave it out.
    QVERIFY(files.addFile("note.txt"));

    // The order the lists have always had: folded text, then the name, as Qt compares texts.
    QStringList expected = decoded(sorted);
    std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
        return std::pair(a.toCaseFolded(), a) < std::pair(b.toCaseFolded(), b);
    });
    // Checks the row itself first, so that a wrongly ordered row is not taken for a fault of the
    // readers.
    QCOMPARE(decoded(sorted), expected);

    QCOMPARE(readFiles(files.path(), Wildcards(PicturePattern)), expected);
    QCOMPARE(readSubfolders(folders.path()), expected);
}

// Opening a folder reads it for both lists, one right after the other; a change made between
// two reads shows in the second all the same.
void tst_FolderReading::changeRightAfterAReadShows_data()
{
    // The first word of the change picks the action and the rest are the names it works on. The
    // other two columns are the lists expected after it.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::newRow("picture added") << "add c.jpg" << QStringList{"a.jpg", "b.gif", "c.jpg"} << QStringList{"sub"};
    QTest::newRow("picture removed") << "remove a.jpg" << QStringList{"b.gif"} << QStringList{"sub"};
    QTest::newRow("picture renamed") << "rename b.gif c.gif" << QStringList{"a.jpg", "c.gif"} << QStringList{"sub"};
    QTest::newRow("folder added") << "folder new" << QStringList{"a.jpg", "b.gif"} << QStringList{"new", "sub"};
}

void tst_FolderReading::changeRightAfterAReadShows()
{
    QFETCH(QString, change);
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    RawFolder folder;
    QVERIFY(folder.addFile("a.jpg") && folder.addFile("b.gif") && folder.addFolder("sub"));
    // Reads are kept only for a settled folder, so without this wait the later reads would not be
    // tested against a kept one. The entries were just made, so the wait normally lasts a little
    // over a second.
    QTRY_VERIFY_WITH_TIMEOUT(settled(folder.path()), 10'000);
    const Wildcards pattern(PicturePattern);
    QCOMPARE(readSubfolders(folder.path()), QStringList{"sub"});
    QCOMPARE(readFiles(folder.path(), pattern), (QStringList{"a.jpg", "b.gif"}));

    // "rename b.gif c.gif" gives three words, the old name at 1 and the new one at 2; the other
    // actions use only word 1.
    const QStringList words = change.split(u' ');
    const QByteArray name = words.value(1).toUtf8();
    if (words[0] == u"add")
        QVERIFY(folder.addFile(name));
    else if (words[0] == u"remove")
        QVERIFY(folder.remove(name));
    else if (words[0] == u"rename")
        QVERIFY(folder.rename(name, words.value(2).toUtf8()));
    else
        QVERIFY(folder.addFolder(name));
    // No wait comes before these reads: the change has to show at once, even though the reads
    // above may have been kept.
    QCOMPARE(readFiles(folder.path(), pattern), files);
    QCOMPARE(readSubfolders(folder.path()), folders);
}

GLIMMERWICK_TEST_MAIN(tst_FolderReading)
#include "tst_folderreading.moc"
