// Response histories of one record at many oscillators (frequencies and dampings), advancing
// together in the processor's lanes, whole or block by block.
//
// The oscillators follow spectrum()'s recurrence operation for operation: every point is
// responseHistory()'s bit for bit, so the largest magnitudes of a history are that spectrum's
// Sd, Sv and Sa. Inputs are checked as spectrum() checks them (std::invalid_argument naming the
// argument at fault).
//
// Memory. The history of one oscillator over N record steps of m sub-steps each has N m + 1
// points, 8 bytes each per quantity: 111 periods of 80,000 sub-steps are 70 MB per quantity.
// A HistoryStream holds at most B points per oscillator and quantity formed at a time (B the
// block size asked for), about 16 B bytes per oscillator and quantity with the lanes' own
// window, whatever the record's length.
#ifndef STRUCTNUM_HISTORIES_HPP
#define STRUCTNUM_HISTORIES_HPP

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "structnum/spectra.hpp"

namespace structnum {

// The response of one oscillator, starting at rest, at every sub-step point of a record:
// element 0 at t = 0, element i m + j at the end of sub-step j of record step i (m sub-steps of
// length step each per record step; the time of element k is about k step). A history of N record
// steps takes (N m + 1) doubles, 8 bytes each, for each of the three quantities.
struct ResponseHistory {
  double frequency = 0.0;
  double damping = 0.0;
  int subSteps = 1;                  // m
  double step = 0.0;                 // the sub-step (1 / m) timeStep, as the recurrence forms it
  std::vector<double> displacement;  // relative displacement x
  std::vector<double> velocity;      // relative velocity x'
  std::vector<double> acceleration;  // absolute acceleration -(2 xi w x' + w^2 x)
};

// The response history of the oscillator of `frequency` (cycles per time unit) and damping ratio
// `damping` to `record` at timeStep, with the sub-steps of `rule` (as spectrum() divides the
// steps). The largest magnitudes of the three histories are spectrum()'s sd, sv and sa.
// Throws: std::invalid_argument for the inputs spectrum() refuses, and when the history would
// have more than 2^31 - 1 points.
ResponseHistory responseHistory(std::span<const double> record,
                                double timeStep,
                                double frequency,
                                double damping,
                                SubSteps rule = SubSteps::automatic);

// Which histories a stream forms; a quantity left out costs neither time nor memory.
struct HistoryQuantities {
  bool displacement = true;  // relative displacement x
  bool velocity = true;      // relative velocity x'
  bool acceleration = true;  // absolute acceleration -(2 xi w x' + w^2 x)
};

// The histories of `record` at every frequency and damping, block by block: each next() forms
// the following run of record steps for all the oscillators at once, at most maxBlockPoints
// points per oscillator (at least one record step: m + 1 points when m alone is more). The
// blocks of frequency j, one after another, are its whole history: the first block starts at
// point 0 (at rest, t = 0) and a block starts at point firstPoint(j), the end of sub-step j of
// record step i being point i m + j + 1 as in ResponseHistory. The record must outlive the
// stream.
// Throws (constructor): std::invalid_argument for the inputs spectrum() refuses, a history of
// more than 2^31 - 1 points, no quantity asked for, or maxBlockPoints below 2.
class HistoryStream {
 public:
  HistoryStream(std::span<const double> record,
                double timeStep,
                std::span<const double> frequencies,
                std::span<const double> dampings,
                SubSteps rule = SubSteps::automatic,
                HistoryQuantities quantities = {},
                std::size_t maxBlockPoints = 4096);
  HistoryStream(HistoryStream&&) noexcept;
  HistoryStream& operator=(HistoryStream&&) noexcept;
  ~HistoryStream();

  // Forms the next block; false (and no block) once the record is through.
  bool next();

  std::size_t frequencyCount() const noexcept;
  std::size_t dampingCount() const noexcept;
  // Sub-steps per record step at frequency j.
  int subSteps(std::size_t frequency) const noexcept;
  // The index in the history of the current block's first point at frequency j.
  std::size_t firstPoint(std::size_t frequency) const noexcept;
  // The current block of frequency j and damping d (empty for a quantity not formed, and
  // before the first next()); valid until the next call of next().
  std::span<const double> displacement(std::size_t frequency, std::size_t damping) const noexcept;
  std::span<const double> velocity(std::size_t frequency, std::size_t damping) const noexcept;
  std::span<const double> acceleration(std::size_t frequency, std::size_t damping) const noexcept;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The whole histories of `record` at every frequency and damping, result d F + j belonging to
// frequencies[j] (F of them) and dampings[d], each responseHistory()'s bit for bit, formed in
// the lanes together: (N m_j + 1) doubles per quantity for each.
// Throws: as HistoryStream's constructor.
std::vector<ResponseHistory> responseHistories(std::span<const double> record,
                                               double timeStep,
                                               std::span<const double> frequencies,
                                               std::span<const double> dampings,
                                               SubSteps rule = SubSteps::automatic,
                                               HistoryQuantities quantities = {});

}  // namespace structnum

#endif  // STRUCTNUM_HISTORIES_HPP
