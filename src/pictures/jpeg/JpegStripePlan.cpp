/*
 * Decides whether a JPEG can be decoded in separate stripes and copies the measurements for that
 * out of its first decoder. Both functions need the headers read already, and planOf also needs
 * the output dimensions calculated, since it copies the scaled sizes.
 */
#include "pictures/jpeg/JpegStripePlan.h"

namespace Glimmerwick::Jpeg {

bool fitsStripes(const jpeg_decompress_struct& cinfo)
{
    // Stripes can begin only where a restart marker resets the decoder's state, hence the need for
    // an interval. The cast is there because libjpeg's query takes a non-const pointer.
    return !cinfo.progressive_mode && !cinfo.arith_code && cinfo.restart_interval > 0 && cinfo.data_precision == 8
        && !jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&cinfo));
}

StripePlan planOf(const jpeg_decompress_struct& cinfo, qint64 headerStart, qint64 dataStart)
{
    StripePlan plan;
    plan.headerStart = headerStart;
    plan.dataStart = dataStart;
    plan.imageHeight = int(cinfo.image_height);
    plan.rowHeight = cinfo.max_v_samp_factor * DCTSIZE;
    // Partial rows and MCUs count as whole: at 2x2 sampling a 1921 by 1080 picture has 68 iMCU
    // rows of 16 pixels, each of (1921 + 15) / 16 = 121 MCUs.
    plan.rows = int(cinfo.total_iMCU_rows);
    // As libjpeg lays out a scan: one component's blocks one by one, or several components'
    // MCUs, one row of them to an iMCU row.
    if (cinfo.comps_in_scan == 1)
        plan.rowUnits = qint64(cinfo.cur_comp_info[0]->width_in_blocks) * cinfo.cur_comp_info[0]->v_samp_factor;
    else
        plan.rowUnits = (qint64(cinfo.image_width) + cinfo.max_h_samp_factor * DCTSIZE - 1) / (cinfo.max_h_samp_factor * DCTSIZE);
    plan.restartInterval = int(cinfo.restart_interval);
    plan.scaleNum = cinfo.scale_num;
    plan.scaleDenom = cinfo.scale_denom;
    plan.space = cinfo.out_color_space;
    plan.outWidth = int(cinfo.output_width);
    plan.outHeight = int(cinfo.output_height);
    plan.components = cinfo.output_components;
    // At half scale a block decodes to 4 rows instead of 8, so a vertical factor of 2 gives 8 rows
    // here against a rowHeight of 16.
    plan.outRowHeight = cinfo.max_v_samp_factor * cinfo.min_DCT_scaled_size;
    return plan;
}

} // namespace Glimmerwick::Jpeg
