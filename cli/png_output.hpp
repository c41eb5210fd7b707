// Figures as PNG images: the SVG document drawn by librsvg and cairo, where the tool was built
// with them (the CMake option STRUCTNUM_PNG).
#ifndef STRUCTNUM_CLI_PNG_OUTPUT_HPP
#define STRUCTNUM_CLI_PNG_OUTPUT_HPP

#include <string>

namespace structnum::cli {

// Whether the tool draws PNG images.
bool pngAvailable() noexcept;

// The plot's bytes for the file `path`: the SVG document itself for a name ending in .svg, the
// PNG image of it, at the document's size in pixels, for one ending in .png.
// Throws: InputError naming `option` for another name, or a .png where the tool was built without
// PNG output (naming librsvg); std::runtime_error when the image cannot be drawn.
std::string plotBytes(const std::string& svg, const std::string& path, const std::string& option);

// Refuses, before anything is computed, a plot name plotBytes would refuse.
void checkPlotName(const std::string& path, const std::string& option);

}  // namespace structnum::cli

#endif  // STRUCTNUM_CLI_PNG_OUTPUT_HPP
