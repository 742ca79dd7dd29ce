#include "browsing/FolderWorkers.h"
#include "support/TestMain.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <numeric>
#include <vector>
#include <memory>

using namespace Glimmerwick;

namespace {

// Says on which thread it was destroyed.
struct Held {
    explicit Held(std::atomic<QThread*>& goneOn) : goneOn(goneOn) {}
    ~Held() { goneOn = QThread::currentThread(); }
    std::atomic<QThread*>& goneOn;
};

} // namespace

// The folder lists' workers: a job runs away from the user-interface thread, what it held is
// freed there too, and what it returns runs back on the user-interface thread.
class tst_FolderWorkers : public QObject {
    Q_OBJECT

private slots:
    void jobsRunAwayAndResultsComeBack()
    {
        std::atomic<QThread*> ranOn{nullptr}, heldGoneOn{nullptr};
        QThread* resultOn = nullptr;
        int results = 0;
        FolderWorkers::instance().run([&, held = std::make_shared<Held>(heldGoneOn)]() -> std::function<void()> {
            ranOn = QThread::currentThread();
            return [&] {
                resultOn = QThread::currentThread();
                ++results;
            };
        });
        QTRY_COMPARE(results, 1);
        QCOMPARE(resultOn, QThread::currentThread());
        QVERIFY(ranOn.load() != nullptr && ranOn.load() != QThread::currentThread());
        QCOMPARE(heldGoneOn.load(), ranOn.load());
    }

    // Many jobs at once, each result delivered once.
    void everyResultComesBackOnce()
    {
        constexpr int Jobs = 200;
        std::vector<int> delivered(Jobs, 0);
        for (int i = 0; i < Jobs; ++i)
            FolderWorkers::instance().run([&delivered, i]() -> std::function<void()> {
                if (i % 3 == 0)
                    return {}; // nothing to show
                return [&delivered, i] { ++delivered[size_t(i)]; };
            });
        QTRY_COMPARE(std::accumulate(delivered.begin(), delivered.end(), 0), Jobs - (Jobs + 2) / 3);
        for (int i = 0; i < Jobs; ++i)
            QCOMPARE(delivered[size_t(i)], i % 3 == 0 ? 0 : 1);
    }
};

GLIMMERWICK_TEST_MAIN(tst_FolderWorkers)
#include "tst_folderworkers.moc"
