#pragma once
// Which units were flashed with which image: per image SHA-256 and unit serial number, the first
// successful upload the record files tell of, for the warning before a unit is flashed again.
// Built once from the record file as it is, a line at a time, then kept up to date with each
// record written; a million records are read in well under a second (bench/flashed_index).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace tvu {

// The earlier flash of a unit.
struct FlashedUnit {
  std::string started;  // "2027-01-03 14:02": the record's start, to the minute, on its own clock
  std::string port;     // "COM3"
};

class FlashedIndex {
 public:
  // Adds what the record file at `path` tells (a file that is not there tells nothing). Lines that
  // are no records of a successful main upload with a serial and an image digest are passed over.
  // Throws FileError when the file cannot be read.
  void Load(const std::string& path);
  // One line of a record file.
  void AddLine(std::string_view line);
  // A record as it is written.
  void Add(const nlohmann::ordered_json& record);

  // The first successful flash of unit `serial` with the image of `sha256`, or null.
  const FlashedUnit* Find(const std::string& serial, const std::string& sha256) const;
  std::size_t size() const { return size_; }

 private:
  struct Earlier {
    std::array<char, 16> started;
    std::uint32_t port;
  };
  void Note(std::string_view serial, std::string_view sha256, std::string_view started, std::string_view port);
  std::uint32_t Intern(std::vector<std::string>& names, std::string_view name);

  // Images and ports are few: each is kept once, and the units under its image's number.
  std::vector<std::string> images_;
  std::vector<std::string> ports_;
  std::vector<std::unordered_map<std::string, Earlier>> units_;
  std::size_t size_ = 0;
  std::size_t expected_units_ = 0;  // what the record file read may hold, to make room for at once
  mutable FlashedUnit found_;
};

// "unit S/N 4711 was flashed with this image on 2027-01-03 14:02 at COM3"
std::string FlashedBeforeText(const std::string& serial, const FlashedUnit& earlier);

}  // namespace tvu
