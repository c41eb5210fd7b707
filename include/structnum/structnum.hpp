// The C++ API of structnum: checked, stateless functions over spans that return owned values and
// throw std::invalid_argument naming the argument and value at fault. It computes with the same
// kernels as the C interface of structnum.h.
#ifndef STRUCTNUM_STRUCTNUM_HPP
#define STRUCTNUM_STRUCTNUM_HPP

#include "structnum/combine.hpp"
#include "structnum/elementary.hpp"
#include "structnum/figures.hpp"
#include "structnum/fourier.hpp"
#include "structnum/gmrot.hpp"
#include "structnum/histories.hpp"
#include "structnum/inelastic.hpp"
#include "structnum/matching.hpp"
#include "structnum/measures.hpp"
#include "structnum/notes.hpp"
#include "structnum/orient.hpp"
#include "structnum/pairs.hpp"
#include "structnum/parallel.hpp"
#include "structnum/plotting.hpp"
#include "structnum/processing.hpp"
#include "structnum/records.hpp"
#include "structnum/rotd.hpp"
#include "structnum/sections.hpp"
#include "structnum/shape_table.hpp"
#include "structnum/spectra.hpp"
#include "structnum/targets.hpp"
#include "structnum/units.hpp"
#include "structnum/version.hpp"

#endif  // STRUCTNUM_STRUCTNUM_HPP
