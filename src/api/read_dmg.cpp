// The reader of CSMIP/DMG V2 records.
#include "api/record_reading.hpp"

namespace structnum::api {

bool looksLikeDmg(const TextFile&) { return false; }

std::vector<Record> readDmg(const TextFile& file, const RecordOptions&) {
  file.fail(0, "the CSMIP/DMG V2 reader is not built yet");
}

}  // namespace structnum::api
