// The reader of COSMOS V2 records.
#include "api/record_reading.hpp"

namespace structnum::api {

bool looksLikeCosmos(const TextFile&) { return false; }

std::vector<Record> readCosmos(const TextFile& file, const RecordOptions&) {
  file.fail(0, "the COSMOS V2 reader is not built yet");
}

}  // namespace structnum::api
