#pragma once
// Where a station's ports get each unit's serial number. A port asks its SerialSource before
// each unit; the source hands it text given from outside first (SerialSource::Offer: the window's
// serial field on the port's tile), else the next line of the station's SerialFeed: the lines of
// a --serials file, or what is typed on the station's standard input (a barcode scanner types like
// a keyboard and ends each serial with Enter; piped input gives its lines in order). A feed's line
// goes to the port that has waited longest for one.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tvu {

class SerialFeed {
 public:
  // Appends the lines that have arrived since the last call (without their line ends) and
  // returns false once no more will come. Called whenever a port asks and no line is waiting.
  using Refill = std::function<bool(std::vector<std::string>&)>;

  explicit SerialFeed(Refill refill);
  // The lines of a file, one serial a line. Throws FileError when it cannot be read.
  static SerialFeed FromFile(const std::string& path);

  // The next line for `asker` when it is first in line and a line is there; else it waits in line.
  std::optional<std::string> Take(const void* asker);
  // `asker` waits no longer (its port is done).
  void Withdraw(const void* asker);
  // No line is waiting and none will come.
  bool Ended();

 private:
  void Pull();
  Refill refill_;
  std::deque<std::string> lines_;
  std::deque<const void*> waiting_;
  bool more_ = true;
};

class SerialSource {
 public:
  // `feed`: the station's lines, shared by its ports; none when only Offer gives serials.
  explicit SerialSource(SerialFeed* feed = nullptr) : feed_(feed) {}
  ~SerialSource();
  SerialSource(const SerialSource&) = delete;
  SerialSource& operator=(const SerialSource&) = delete;

  // A serial given from outside (a window's field): the port takes it the next time it asks.
  void Offer(std::string text) { offered_.push_back(std::move(text)); }
  // The next serial for this port, or nothing yet.
  std::optional<std::string> Take();
  // The port asks no more.
  void Withdraw();
  // Nothing offered is waiting and the feed has ended: no serial will come to this port.
  bool Ended();

 private:
  SerialFeed* feed_;
  std::deque<std::string> offered_;
};

}  // namespace tvu
