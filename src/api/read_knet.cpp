// The reader of K-NET and KiK-net ASCII records.
#include "api/record_reading.hpp"

namespace structnum::api {

std::optional<RecordFormat> knetFormat(const TextFile&) { return std::nullopt; }

std::vector<Record> readKnet(const TextFile& file, const RecordOptions&) {
  file.fail(0, "the K-NET and KiK-net ASCII reader is not built yet");
}

}  // namespace structnum::api
