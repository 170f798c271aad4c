/*
 * Reads a JPEG file whole into memory and decodes it at full size with libjpeg-turbo into 4 bytes
 * per pixel, returning the seconds taken, file read included. Any libjpeg error jumps back to the
 * setjmp point, which destroys the decompressor and returns -1.
 */
#include "support/bare_jpeg.h"

#include "support/bench_support.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

namespace lvx::bench {
namespace {

// pub must stay the first member: libjpeg hands back a pointer to it, which jumpOut casts to the
// whole struct to reach jump.
struct JumpError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

[[noreturn]] void jumpOut(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JumpError*>(cinfo->err)->jump, 1); }

}  // namespace

double bareJpegDecode(const QString& path, QSize* size) {
  const auto t0 = Clock::now();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray bytes = file.readAll();
  auto cinfo = std::make_unique<jpeg_decompress_struct>();
  auto err = std::make_unique<JumpError>();
  cinfo->err = jpeg_std_error(&err->pub);
  err->pub.error_exit = jumpOut;
  std::unique_ptr<std::uint8_t[]> pixels;
  if (setjmp(err->jump)) {
    jpeg_destroy_decompress(cinfo.get());
    return -1;
  }
  jpeg_create_decompress(cinfo.get());
  jpeg_mem_src(cinfo.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(cinfo.get(), TRUE);
  cinfo->out_color_space = JCS_EXT_BGRX;
  jpeg_start_decompress(cinfo.get());
  const std::size_t stride = std::size_t(cinfo->output_width) * 4;
  pixels.reset(new std::uint8_t[stride * cinfo->output_height]);
  // Rows go to libjpeg up to 8 at a time; 3000 rows make 375 full batches, and 3001 would end with
  // a batch of 1.
  JSAMPROW rows[8];
  while (cinfo->output_scanline < cinfo->output_height) {
    const JDIMENSION first = cinfo->output_scanline;
    // jpeg_read_scanlines may return fewer rows than asked, so each batch starts again from
    // output_scanline.
    const JDIMENSION n = std::min<JDIMENSION>(8, cinfo->output_height - first);
    for (JDIMENSION i = 0; i < n; ++i) rows[i] = pixels.get() + (first + i) * stride;
    jpeg_read_scanlines(cinfo.get(), rows, n);
  }
  *size = QSize(int(cinfo->output_width), int(cinfo->output_height));
  jpeg_finish_decompress(cinfo.get());
  jpeg_destroy_decompress(cinfo.get());
  return seconds(t0, Clock::now());
}

}  // namespace lvx::bench
