// Records read from text already in memory, named by a path that is not opened: its file name
// and extension stand for the file's, in the record and in the detection of the format. The
// readers of records.hpp are these, over the file's contents.
#ifndef STRUCTNUM_API_RECORD_TEXT_HPP
#define STRUCTNUM_API_RECORD_TEXT_HPP

#include <filesystem>
#include <string_view>
#include <vector>

#include "structnum/records.hpp"

namespace structnum::internal {

RecordFormat detectRecordFormatOfText(const std::filesystem::path& path, std::string_view text);

Record readRecordOfText(const std::filesystem::path& path,
                        std::string_view text,
                        const RecordOptions& options = {});

std::vector<Record> readRecordsOfText(const std::filesystem::path& path,
                                      std::string_view text,
                                      const RecordOptions& options = {});

}  // namespace structnum::internal

#endif  // STRUCTNUM_API_RECORD_TEXT_HPP
