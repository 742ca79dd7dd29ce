// libwmf's headers define U8, U16, U32, S16 and S32 as macros: no Qt header may follow them,
// so this file includes none.
#include "pictures/metafile/WmfPlayer.h"

#include "pictures/metafile/WmfDevice.h"

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace Glimmerwick::Wmf {

namespace {

// Everything libwmf allocates for one metafile, at most.
constexpr std::size_t AllocationBudget = 256u * 1024 * 1024;

struct Allocator {
    std::size_t used = 0;
};

// libwmf asks for its memory through these, so a hostile file cannot make it take more
// than the budget. Each block remembers its size just before the part handed out.
void* budgetMalloc(void* context, std::size_t size)
{
    auto* allocator = static_cast<Allocator*>(context);
    if (size > AllocationBudget - allocator->used)
        return nullptr;
    auto* block = static_cast<std::max_align_t*>(std::malloc(sizeof(std::max_align_t) + size));
    if (!block)
        return nullptr;
    allocator->used += size;
    *reinterpret_cast<std::size_t*>(block) = size;
    return block + 1;
}

void budgetFree(void* context, void* memory)
{
    if (!memory)
        return;
    auto* block = static_cast<std::max_align_t*>(memory) - 1;
    static_cast<Allocator*>(context)->used -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}

void* budgetRealloc(void* context, void* memory, std::size_t size)
{
    if (!memory)
        return budgetMalloc(context, size);
    auto* allocator = static_cast<Allocator*>(context);
    auto* block = static_cast<std::max_align_t*>(memory) - 1;
    const std::size_t old = *reinterpret_cast<std::size_t*>(block);
    if (size > old && size - old > AllocationBudget - allocator->used)
        return nullptr;
    auto* grown = static_cast<std::max_align_t*>(std::realloc(block, sizeof(std::max_align_t) + size));
    if (!grown)
        return nullptr;
    allocator->used = allocator->used - old + size;
    *reinterpret_cast<std::size_t*>(grown) = size;
    return grown + 1;
}

struct ApiDeleter {
    void operator()(wmfAPI* api) const { wmf_lite_destroy(api); }
};

} // namespace

bool play(const std::uint8_t* bytes, std::size_t size, const std::vector<bool>& characterHeight, const MeasureText& measure,
          Drawing& drawing)
{
    Allocator allocator;
    Recorder rec;
    rec.characterHeight = &characterHeight;
    rec.measure = &measure;
    wmfAPI_Options options{};
    options.context = &allocator;
    options.malloc = budgetMalloc;
    options.realloc = budgetRealloc;
    options.free = budgetFree;
    options.function = installDevice;
    wmfAPI* raw = nullptr;
    const unsigned long flags = WMF_OPT_ALLOC | WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_lite_create(&raw, flags, &options) != wmf_E_None || !raw) {
        if (raw)
            wmf_lite_destroy(raw);
        return false;
    }
    std::unique_ptr<wmfAPI, ApiDeleter> api(raw);
    if (!api->function_reference || !api->font_data)
        return false;
    api->device_data = &rec;

    // libwmf reads from the buffer without writing to it.
    if (wmf_mem_open(api.get(), const_cast<unsigned char*>(bytes), long(size)) != wmf_E_None)
        return false;
    wmfD_Rect box{};
    if (wmf_scan(api.get(), 0, &box) != wmf_E_None) {
        wmf_mem_close(api.get());
        return false;
    }
    drawing.placeable = api->File->placeable;
    drawing.topLeft = Point{box.TL.x, box.TL.y};
    drawing.bottomRight = Point{box.BR.x, box.BR.y};
    rec.drawing = &drawing;
    const wmf_error_t played = wmf_play(api.get(), 0, &box);
    rec.drawing = nullptr;
    wmf_mem_close(api.get());
    return played == wmf_E_None;
}

} // namespace Glimmerwick::Wmf
