// The reader of ESM ASCII records.
#include "api/record_reading.hpp"

namespace structnum::api {

bool looksLikeEsm(const TextFile&) { return false; }

std::vector<Record> readEsm(const TextFile& file, const RecordOptions&) {
  file.fail(0, "the ESM ASCII reader is not built yet");
}

}  // namespace structnum::api
