/*
 * Wraps the platform's file handle in one that can be stopped and that refuses to run on without
 * end. OpenRecordInput picks standard input or a regular file and hands it to LimitedInput, whose
 * Read adds up the bytes and turns a stop or an overrun into a failed read with its own errno. The
 * caller then asks stopped() and over_limit() for the reason.
 */
#include "report/record_input.h"

#include <cerrno>

#include "report/record_input_platform.h"

namespace tvu::report {
namespace {

// Counts what is read against the limit and ends at the stop flag; a read interrupted for any
// other reason (a signal that asks for nothing) is taken up again.
class LimitedInput : public RecordInput {
 public:
  LimitedInput(std::unique_ptr<FileHandle> inner, const std::atomic<bool>* stop, std::int64_t max_bytes)
      : inner_(std::move(inner)), stop_(stop), max_bytes_(max_bytes) {}
  std::size_t Read(void* buf, std::size_t n, bool& failed) override {
    auto* out = static_cast<char*>(buf);
    std::size_t got = 0;
    failed = false;
    while (got < n) {
      if (Stopped()) return Fail(EINTR, got, failed);
      bool part_failed = false;
      // Cleared first, so that an EINTR left from an earlier call is not taken for this read's and
      // retried.
      errno = 0;
      const std::size_t part = inner_->Read(out + got, n - got, part_failed);
      got += part;
      read_ += static_cast<std::int64_t>(part);
      // An input of exactly max_bytes_ passes; the first byte beyond it fails the read, although a
      // regular file's size was checked on opening, since it may grow and a pipe has no size.
      if (read_ > max_bytes_) return Fail(EFBIG, got, failed);
      if (!part_failed) return got;  // all asked for, or the end of the input
      // After EINTR the loop looks at the stop flag again and, if it is not set, asks for the
      // remaining n - got bytes behind those already read.
      if (errno != EINTR) {
        failed = true;
        return got;
      }
    }
    return got;
  }
  bool Write(const void*, std::size_t) override { return false; }
  bool Seek(std::int64_t) override { return false; }
  std::int64_t Tell() override { return read_; }
  std::int64_t Size() override { return inner_->Size(); }
  bool Flush() override { return false; }
  bool Close() override { return inner_->Close(); }
  bool over_limit() const override { return read_ > max_bytes_; }
  bool stopped() const override { return Stopped(); }
  std::int64_t max_bytes() const override { return max_bytes_; }

 private:
  bool Stopped() const { return stop_ != nullptr && stop_->load(); }
  static std::size_t Fail(int err, std::size_t got, bool& failed) {
    errno = err;
    failed = true;
    return got;
  }
  std::unique_ptr<FileHandle> inner_;
  const std::atomic<bool>* stop_;
  std::int64_t max_bytes_;
  std::int64_t read_ = 0;
};

}  // namespace

std::unique_ptr<RecordInput> OpenRecordInput(const std::string& path, const std::atomic<bool>* stop,
                                             std::int64_t max_bytes) {
  std::unique_ptr<FileHandle> raw =
      path == kStandardInputName ? OpenStandardInputForRecords() : OpenRegularRecordFile(path, max_bytes);
  return std::make_unique<LimitedInput>(std::move(raw), stop, max_bytes);
}

std::string ByteSizeText(std::int64_t bytes) {
  constexpr std::int64_t kGiB = std::int64_t{1} << 30, kMiB = std::int64_t{1} << 20;
  // Only whole multiples are shortened: 4 << 30 gives "4 GiB", one and a half GiB gives "1536
  // MiB", and 1000 gives "1000 bytes".
  if (bytes >= kGiB && bytes % kGiB == 0) return std::to_string(bytes / kGiB) + " GiB";
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace tvu::report
