// Records POSTed one at a time as JSON through libcurl, each with its record_id as the idempotency
// key, so that a receiver keeps a record sent twice (its answer lost) once. 2xx is delivered;
// anything else, or no answer in time, is tried again later.
#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "forward/record_sink.h"

namespace tvu {
namespace {

struct EasyCleanup {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListFree {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

std::size_t Discard(char*, std::size_t size, std::size_t n, void*) { return size * n; }

// Non-zero ends the transfer: the program is ending.
int Progress(void* cancelled, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<std::atomic<bool>*>(cancelled)->load() ? 1 : 0;
}

class HttpSink : public RecordSink {
 public:
  explicit HttpSink(std::string url) : url_(std::move(url)) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  }

  bool Deliver(const std::string& record_id, const std::string& json_line, std::string& error) override {
    std::unique_ptr<CURL, EasyCleanup> curl(curl_easy_init());
    if (!curl) {
      error = "cannot start an HTTP request";
      return false;
    }
    std::unique_ptr<curl_slist, ListFree> headers;
    curl_slist* list = curl_slist_append(nullptr, "Content-Type: application/json");
    list = curl_slist_append(list, ("Idempotency-Key: " + record_id).c_str());
    headers.reset(list);
    char message[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, json_line.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(json_line.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Discard);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 5L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 15L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &cancelled_);
    // Records go to the address given, not wherever a redirect points.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    const CURLcode done = curl_easy_perform(c);
    if (done != CURLE_OK) {
      error = message[0] != '\0' ? message : curl_easy_strerror(done);
      return false;
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200 && status < 300) return true;
    error = "the receiver answered HTTP " + std::to_string(status);
    return false;
  }

  void Cancel() override { cancelled_ = true; }

 private:
  const std::string url_;
  std::atomic<bool> cancelled_{false};
};

}  // namespace

std::unique_ptr<RecordSink> MakeHttpSink(const std::string& url) { return std::make_unique<HttpSink>(url); }

}  // namespace tvu
