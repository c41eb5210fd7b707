// PNG images of SVG documents through librsvg, drawn on a cairo image surface.
#include "png_output.hpp"

#include <filesystem>
#include <stdexcept>

#include "common.hpp"

#if defined(STRUCTNUM_PNG)
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#endif

namespace structnum::cli {

namespace {

std::string extensionOf(const std::string& path) {
  std::string e = std::filesystem::path(path).extension().string();
  for (char& c : e) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return e;
}

#if defined(STRUCTNUM_PNG)
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

std::string pngOf(const std::string& svg) {
  GError* error = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (handle == nullptr) {
    const std::string why = error != nullptr ? error->message : "unknown";
    if (error != nullptr) g_error_free(error);
    throw std::runtime_error("the plot cannot be drawn as PNG: " + why);
  }
  gdouble width = 0.0, height = 0.0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
    g_object_unref(handle);
    throw std::runtime_error("the plot cannot be drawn as PNG: it states no size");
  }
  const int w = static_cast<int>(std::ceil(width)), h = static_cast<int>(std::ceil(height));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  const RsvgRectangle viewport{0.0, 0.0, width, height};
  const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error) != 0;
  std::string png;
  const bool written =
      drawn && cairo_surface_write_to_png_stream(surface, append, &png) == CAIRO_STATUS_SUCCESS;
  const std::string why = error != nullptr ? error->message : "cairo cannot write it";
  if (error != nullptr) g_error_free(error);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  g_object_unref(handle);
  if (!written) throw std::runtime_error("the plot cannot be drawn as PNG: " + why);
  return png;
}
#endif

}  // namespace

bool pngAvailable() noexcept {
#if defined(STRUCTNUM_PNG)
  return true;
#else
  return false;
#endif
}

void checkPlotName(const std::string& path, const std::string& option) {
  const std::string e = extensionOf(path);
  if (e != ".svg" && e != ".png") {
    throw InputError(option + ": '" + path +
                     "' ends in neither .svg nor .png; give a name ending in .svg or .png");
  }
  if (e == ".png" && !pngAvailable()) {
    throw InputError(option + ": '" + path +
                     "': this structnum was built without PNG output, which needs librsvg "
                     "(librsvg2-dev, the CMake option STRUCTNUM_PNG); write .svg instead");
  }
}

std::string plotBytes(const std::string& svg, const std::string& path, const std::string& option) {
  checkPlotName(path, option);
#if defined(STRUCTNUM_PNG)
  if (extensionOf(path) == ".png") return pngOf(svg);
#endif
  return svg;
}

}  // namespace structnum::cli
