#include "pictures/jpeg/JpegStripes.h"

#include "pictures/DecodeHelpers.h"
#include "pictures/jpeg/JpegRandomAccess.h"
#include "pictures/jpeg/JpegReader.h"
#include "pictures/jpeg/JpegStripePlan.h"
#include "pictures/jpeg/JpegStripeReader.h"

#include <QByteArray>
#include <QImage>
#include <QtEndian>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <numeric>
#include <vector>

namespace Glimmerwick::Jpeg {

namespace {

// Twice as many stripes as threads, so that a thread held up by other work leaves fewer
// rows behind: each further stripe costs one iMCU row more.
constexpr int StripesPerThread = 2;

// Where the frame header gives the picture's height, in the headers from the start-of-image
// marker to the end of the start-of-scan segment, walked as libjpeg walks them; -1 unless
// the frame is a baseline or extended one coded with Huffman codes and the headers end
// with its scan.
qsizetype frameHeightAt(const QByteArray& header)
{
    const auto byte = [&](qsizetype i) { return quint8(header[i]); };
    qsizetype at = 2;
    qsizetype heightAt = -1;
    for (;;) {
        // Anything up to the next marker is passed over, as are fill bytes and FF 00 pairs.
        while (at + 1 < header.size() && (byte(at) != 0xFF || byte(at + 1) == 0xFF || byte(at + 1) == 0))
            ++at;
        if (at + 4 > header.size())
            return -1;
        const quint8 marker = byte(at + 1);
        if (marker == 0x01 || (marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7)) {
            at += 2;
            continue;
        }
        const qsizetype end = at + 2 + qFromBigEndian<quint16>(header.constData() + at + 2);
        if (end > header.size())
            return -1;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (heightAt >= 0 || (marker != 0xC0 && marker != 0xC1) || end - at < 9)
                return -1;
            heightAt = at + 5;
        }
        if (marker == 0xDA)
            return end == header.size() ? heightAt : -1;
        at = end;
    }
}

struct Stripe {
    qint64 dataStart = 0;  // where its first restart interval's data begins
    int restarts = 0;      // restart markers before it
    int firstRow = 0;      // its first iMCU row
    int storeFrom = 0;     // the decoded rows it stores: the rows from its second iMCU row
    int storeTo = 0;       // on (from the top for the first) to the next stripe's
    bool last = false;
};

// A picture being decoded in stripes. The stripes are handed out in order as their starts are
// found; the thread that asked and any free helper take the next one left.
struct StripeJob {
    RandomAccess access;
    StripePlan plan;
    QByteArray header;
    qsizetype heightAt = -1;
    uchar* bits = nullptr;
    qsizetype bytesPerLine = 0;

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Stripe> stripes;
    size_t taken = 0;
    size_t finished = 0;
    bool allFound = false;
    JpegFailure failure = JpegFailure::None;
};

bool decodeStripeInto(jpeg_decompress_struct& cinfo, Reader& reader, const StripeJob& job, const Stripe& stripe)
{
    cinfo.err = jpeg_std_error(&reader.errors);
    reader.errors.error_exit = errorExit;
    reader.errors.output_message = quiet;
    if (setjmp(reader.jump))
        return false;
    setUp(cinfo, reader, fillStripe);
    jpeg_read_header(&cinfo, TRUE);
    const StripePlan& plan = job.plan;
    cinfo.scale_num = plan.scaleNum;
    cinfo.scale_denom = plan.scaleDenom;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.out_color_space = plan.space;
    jpeg_calc_output_dimensions(&cinfo);
    const int skipped = stripe.firstRow * plan.outRowHeight;
    // The file may have changed since the first decoder read it.
    if (!fitsStripes(cinfo) || int(cinfo.restart_interval) != plan.restartInterval || int(cinfo.output_width) != plan.outWidth
        || int(cinfo.output_height) != plan.outHeight - skipped || cinfo.output_components != plan.components
        || cinfo.max_v_samp_factor * cinfo.min_DCT_scaled_size != plan.outRowHeight) {
        reader.failure = JpegFailure::Damaged;
        return false;
    }
    const JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                      cinfo.output_width * JDIMENSION(cinfo.output_components), 1);
    const JSAMPARRAY cmyk = cinfo.out_color_space == JCS_CMYK ? row : nullptr;
    jpeg_start_decompress(&cinfo);
    while (int(cinfo.output_scanline) + skipped < stripe.storeFrom)
        jpeg_read_scanlines(&cinfo, row, 1);
    while (int(cinfo.output_scanline) + skipped < stripe.storeTo)
        readRow(cinfo, job.bits + (qsizetype(cinfo.output_scanline) + skipped) * job.bytesPerLine, cmyk);
    if (stripe.last)
        jpeg_finish_decompress(&cinfo);
    return true;
}

JpegFailure decodeStripe(const StripeJob& job, const Stripe& stripe) noexcept
try {
    // Its own headers: the picture seen from the stripe's first row down.
    QByteArray header = job.header;
    if (stripe.firstRow > 0)
        qToBigEndian<quint16>(quint16(job.plan.imageHeight - stripe.firstRow * job.plan.rowHeight), header.data() + job.heightAt);
    auto reader = std::make_unique<Reader>();
    reader->header = &header;
    reader->access = &job.access;
    reader->next = stripe.dataStart;
    reader->renumber = stripe.restarts & 7;
    jpeg_decompress_struct cinfo{};
    const bool decoded = decodeStripeInto(cinfo, *reader, job, stripe);
    jpeg_destroy_decompress(&cinfo);
    if (!decoded)
        return reader->failure == JpegFailure::None ? JpegFailure::Damaged : reader->failure;
    return JpegFailure::None;
} catch (const std::bad_alloc&) {
    return JpegFailure::TooMuchMemory;
}

// Takes and decodes stripes until none is left; with every stripe found, returns.
void decodeStripes(StripeJob& job)
{
    std::unique_lock lock(job.mutex);
    for (;;) {
        job.changed.wait(lock, [&] { return job.taken < job.stripes.size() || job.allFound; });
        if (job.taken == job.stripes.size())
            return;
        const Stripe stripe = job.stripes[job.taken++];
        // After a failure the rest are only counted.
        if (job.failure == JpegFailure::None) {
            lock.unlock();
            const JpegFailure failure = decodeStripe(job, stripe);
            lock.lock();
            if (job.failure == JpegFailure::None)
                job.failure = failure;
        }
        ++job.finished;
        job.changed.notify_all();
    }
}

// Never throws: the stripes have their room already.
void publish(StripeJob& job, const Stripe& stripe)
{
    {
        std::lock_guard lock(job.mutex);
        job.stripes.push_back(stripe);
    }
    job.changed.notify_all();
}

// The iMCU rows at which stripes start after the first, as near to equal parts as the
// restart interval allows.
std::vector<int> stripeStarts(const StripePlan& plan, int parts)
{
    // A restart interval begins an iMCU row every `step` rows.
    const qint64 step = plan.restartInterval / std::gcd<qint64>(plan.restartInterval, plan.rowUnits);
    std::vector<int> starts;
    int previous = 0;
    for (int i = 1; i < parts; ++i) {
        const qint64 wanted = qint64(plan.rows) * i / parts;
        qint64 start = (wanted + step / 2) / step * step;
        if (start < previous + MinStripeRows)
            start = (previous + MinStripeRows + step - 1) / step * step;
        if (start > plan.rows - MinStripeRows)
            break;
        starts.push_back(int(start));
        previous = int(start);
    }
    return starts;
}

// Walks the compressed data from its start, counting the restart markers, and hands out each
// stripe as soon as the start of the next one is found. A marker out of its turn, or the end
// of the scan, ends the walk: the stripe found last then runs to the bottom of the picture.
void findStripes(StripeJob& job, const std::vector<int>& starts, std::vector<char>& buffer)
{
    const StripePlan& plan = job.plan;
    Stripe current;
    current.dataStart = plan.dataStart;
    auto found = [&](int firstRow, qint64 dataStart, int restarts) {
        current.storeTo = qMin(plan.outHeight, (firstRow + 1) * plan.outRowHeight);
        publish(job, current);
        current = Stripe{dataStart, restarts, firstRow, (firstRow + 1) * plan.outRowHeight, 0, false};
    };
    size_t nextStart = 0;
    qint64 offset = plan.dataStart;
    qint64 restarts = 0;
    bool afterFF = false;
    bool ended = false;
    while (!ended && nextStart < starts.size()) {
        const qint64 got = job.access.read(offset, buffer.data(), qint64(buffer.size()));
        if (got <= 0)
            break;
        const char* const begin = buffer.data();
        const char* at = begin;
        const char* const end = begin + got;
        while (at < end && !ended && nextStart < starts.size()) {
            if (!afterFF) {
                at = static_cast<const char*>(std::memchr(at, 0xFF, size_t(end - at)));
                if (!at)
                    break;
                ++at;
                afterFF = true;
                continue;
            }
            const quint8 c = quint8(*at++);
            if (c == 0xFF)
                continue;
            afterFF = false;
            if (c == 0)
                continue;
            if (c < JPEG_RST0 || c > JPEG_RST0 + 7 || c - JPEG_RST0 != (restarts & 7)) {
                ended = true;
                break;
            }
            ++restarts;
            const int row = starts[nextStart];
            if (restarts * plan.restartInterval == row * plan.rowUnits) {
                found(row, offset + (at - begin), int(restarts));
                ++nextStart;
            }
        }
        offset += got;
    }
    current.storeTo = plan.outHeight;
    current.last = true;
    publish(job, current);
    {
        std::lock_guard lock(job.mutex);
        job.allFound = true;
    }
    job.changed.notify_all();
}

} // namespace

JpegFailure decodeInStripes(const RandomAccess& access, const StripePlan& plan, int threads, QImage& image, int* stripes)
{
    auto job = std::make_shared<StripeJob>();
    job->access = access;
    job->plan = plan;
    job->bits = image.bits();
    job->bytesPerLine = image.bytesPerLine();
    job->header = QByteArray(int(plan.dataStart - plan.headerStart), Qt::Uninitialized);
    if (access.read(plan.headerStart, job->header.data(), job->header.size()) != job->header.size())
        return JpegFailure::Damaged;
    job->heightAt = frameHeightAt(job->header);
    std::vector<int> starts;
    if (job->heightAt >= 0 && qFromBigEndian<quint16>(job->header.constData() + job->heightAt) == plan.imageHeight)
        starts = stripeStarts(plan, threads * StripesPerThread);
    // Nothing from here on throws, so that no stripe is left being decoded into an image
    // that has gone.
    job->stripes.reserve(starts.size() + 1);
    std::vector<char> buffer(64 * 1024);
    DecodeHelpers::instance().run([job] { decodeStripes(*job); }, qMin(int(starts.size()), threads - 1));
    findStripes(*job, starts, buffer);
    decodeStripes(*job);
    std::unique_lock lock(job->mutex);
    job->changed.wait(lock, [&] { return job->finished == job->stripes.size(); });
    if (stripes)
        *stripes = int(job->stripes.size());
    return job->failure;
}

} // namespace Glimmerwick::Jpeg
