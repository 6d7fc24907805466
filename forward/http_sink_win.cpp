// Records POSTed one at a time as JSON through the system's WinHTTP (no library shipped with the
// program), each with its record_id as the idempotency key. 2xx is delivered; anything else, or no
// answer in time, is tried again later.
#include <windows.h>
#include <winhttp.h>

#include <memory>
#include <string>

#include "base/wide_text_win.h"
#include "forward/record_sink.h"

namespace tvu {
namespace {

struct InternetClose {
  void operator()(void* h) const { WinHttpCloseHandle(h); }
};
using Handle = std::unique_ptr<void, InternetClose>;

std::string SystemError(const char* what) {
  return std::string(what) + " (error " + std::to_string(GetLastError()) + ")";
}

class HttpSink : public RecordSink {
 public:
  explicit HttpSink(std::string url) : url_(std::move(url)) {}

  bool Deliver(const std::string& record_id, const std::string& json_line, std::string& error) override {
    const std::wstring wide_url = WideText(url_);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    wchar_t host[256] = {};
    wchar_t path[2048] = {};
    parts.lpszHostName = host;
    parts.dwHostNameLength = static_cast<DWORD>(std::size(host));
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = static_cast<DWORD>(std::size(path));
    wchar_t extra[2048] = {};
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = static_cast<DWORD>(std::size(extra));
    if (!WinHttpCrackUrl(wide_url.c_str(), 0, 0, &parts)) {
      error = SystemError("not an address WinHTTP can use");
      return false;
    }
    Handle session(WinHttpOpen(L"tvuflash", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                               WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) {
      error = SystemError("cannot start WinHTTP");
      return false;
    }
    WinHttpSetTimeouts(session.get(), 5000, 5000, 15000, 15000);
    Handle connection(WinHttpConnect(session.get(), host, parts.nPort, 0));
    if (!connection) {
      error = SystemError("cannot reach the receiver");
      return false;
    }
    const std::wstring object = std::wstring(path) + extra;
    const DWORD flags = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
    Handle request(WinHttpOpenRequest(connection.get(), L"POST", object.c_str(), nullptr, WINHTTP_NO_REFERER,
                                      WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
    if (!request) {
      error = SystemError("cannot make the request");
      return false;
    }
    // Records go to the address given, not wherever a redirect points.
    DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
    WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects, sizeof no_redirects);
    const std::wstring headers = L"Content-Type: application/json\r\nIdempotency-Key: " + WideText(record_id);
    if (!WinHttpSendRequest(request.get(), headers.c_str(), static_cast<DWORD>(-1L),
                            const_cast<char*>(json_line.data()), static_cast<DWORD>(json_line.size()),
                            static_cast<DWORD>(json_line.size()), 0) ||
        !WinHttpReceiveResponse(request.get(), nullptr)) {
      error = SystemError("no answer from the receiver");
      return false;
    }
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
      error = SystemError("no status from the receiver");
      return false;
    }
    if (status >= 200 && status < 300) return true;
    error = "the receiver answered HTTP " + std::to_string(status);
    return false;
  }

  // WinHTTP's own time limits (15 s) end a request that hangs.
  void Cancel() override {}

 private:
  const std::string url_;
};

}  // namespace

std::unique_ptr<RecordSink> MakeHttpSink(const std::string& url) { return std::make_unique<HttpSink>(url); }

}  // namespace tvu
