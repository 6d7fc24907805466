/*
 * Goes through the named inputs one after the other and turns each line into either a unit in the
 * summary or a counted bad line. OpenRecordInput supplies the bytes, LineReader cuts them into
 * lines, ReadRecordLine judges each, and the filter has the last word. A stop or a failed read
 * leaves by exception, so no partial summary is returned.
 */
#include "report/record_files.h"

#include <memory>
#include <string_view>

#include "base/file_error.h"
#include "base/line_reader.h"
#include "report/record_line.h"

namespace tvu::report {
namespace {

// A record is a few hundred characters; a line beyond this is no record of ours.
constexpr std::size_t kLongestLine = 64 * 1024;

}  // namespace

RecordSummary ReadRecordFiles(const std::vector<std::string>& paths, const RecordFilter& filter,
                              const std::atomic<bool>* stop) {
  RecordSummary summary;
  auto stopped = [&](const std::string& path) {
    return ReadingStopped("stopped while reading " + (path == kStandardInputName ? "standard input" : path));
  };
  UnitRecord r;
  for (const std::string& path : paths) {
    if (stop != nullptr && stop->load()) throw stopped(path);
    LineReader reader(kLongestLine);
    std::unique_ptr<RecordInput> input = OpenRecordInput(path, stop);
    // Taken before the handle moves into the reader, because the loop still asks it why a read
    // failed.
    const RecordInput& in = *input;
    reader.Attach(std::move(input), path == kStandardInputName ? "standard input" : path);
    std::string_view line;
    long number = 0;
    for (;;) {
      try {
        if (!reader.Next(line)) break;
      } catch (const FileError&) {
        if (in.stopped()) throw stopped(path);
        if (in.over_limit()) {
          throw FileError(reader.path(), "runs on past " + ByteSizeText(in.max_bytes()) +
                                             ", more than a record file can be");
        }
        throw;
      }
      // Looked at after a good line too, so that a stop need not wait for a read to fail.
      if (in.stopped()) throw stopped(path);
      // Blank and bad lines count as well, which keeps the number equal to the line's place in the
      // file.
      ++number;
      if (reader.too_long()) {
        summary.AddBadLine(path, number, "line too long");
        continue;
      }
      if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;  // an empty line
      std::string why = ReadRecordLine(line, r);
      if (!why.empty()) {
        summary.AddBadLine(path, number, std::move(why));
        continue;
      }
      if (filter.Keeps(r)) summary.Add(r);
    }
    reader.Close();
  }
  return summary;
}

}  // namespace tvu::report
