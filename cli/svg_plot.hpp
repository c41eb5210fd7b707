// A spectrum plot as SVG: axes in the library's plot layout, ticks and labels, one curve per
// damping with a legend, optionally the four-way log grid of a tripartite plot.
#ifndef STRUCTNUM_CLI_SVG_PLOT_HPP
#define STRUCTNUM_CLI_SVG_PLOT_HPP

#include <string>
#include <vector>

#include "structnum/plotting.hpp"

namespace structnum::cli {

struct PlotCurve {
  std::string label;
  std::vector<double> x, y;  // x ascending
};

struct PlotSpec {
  std::string title, subtitle, xLabel, yLabel;
  AxisLayout x, y;  // as plotLayout lays them out
  std::vector<PlotCurve> curves;
  // Tripartite: y is PSV in cm/s against the period; diagonals of Sd in cm and of PSA in
  // `accelerationUnit`, of which one is accelerationInCm cm/s^2.
  bool tripartite = false;
  std::string accelerationUnit;
  double accelerationInCm = 1.0;
};

std::string renderSvg(const PlotSpec& plot);

}  // namespace structnum::cli

#endif  // STRUCTNUM_CLI_SVG_PLOT_HPP
