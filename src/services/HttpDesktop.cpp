#include "services/Http.h"

#include <curl/curl.h>

#include <cmath>
#include <utility>

namespace kage {
namespace {

// Followed on the way to an answer: a public page often moves to https or
// to a "www." host.
constexpr long kMaxRedirects = 5;
constexpr long kFirstHttpError = 400;

// The one multi handle every request runs on, made with the first request.
class Multi {
 public:
  static Multi& get() {
    static Multi multi;
    return multi;
  }
  CURLM* handle() const { return handle_; }
  bool ok() const { return handle_ != nullptr; }

 private:
  Multi() {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {
      globalInit_ = true;
      handle_ = curl_multi_init();
    }
  }
  ~Multi() {
    if (handle_) curl_multi_cleanup(handle_);
    if (globalInit_) curl_global_cleanup();
  }
  CURLM* handle_ = nullptr;
  bool globalInit_ = false;
};

size_t discardBody(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

struct HttpRequest::Transfer {
  CURL* easy = nullptr;
  bool added = false;
  char errorText[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    if (!easy) return;
    if (added) curl_multi_remove_handle(Multi::get().handle(), easy);
    curl_easy_cleanup(easy);
  }
};

HttpRequest::HttpRequest(std::string url) : url_(std::move(url)) {}

HttpRequest::~HttpRequest() = default;

void HttpRequest::finish(std::string error) {
  done_ = true;
  error_ = std::move(error);
  // The handle goes now; nothing more is read from it.
  transfer_.reset();
}

std::shared_ptr<HttpRequest> Http::get(std::string url) {
  std::shared_ptr<HttpRequest> request(new HttpRequest(std::move(url)));
  if (!isWebAddress(request->url_)) {
    request->finish("not a web address: \"" + request->url_ + "\"");
    return request;
  }
  Multi& multi = Multi::get();
  auto transfer = std::make_unique<HttpRequest::Transfer>();
  if (multi.ok()) transfer->easy = curl_easy_init();
  if (!transfer->easy) {
    request->finish("the HTTP client could not start");
    return request;
  }
  CURL* easy = transfer->easy;
  const auto timeoutMs = static_cast<long>(std::ceil(timeout() * 1000));
  curl_easy_setopt(easy, CURLOPT_URL, request->url_.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  // Every request opens its own connection and closes it after: one left
  // open would answer for a network that may have gone since.
  curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
#if LIBCURL_VERSION_NUM >= 0x075500
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#endif
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discardBody);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
  curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
  if (curl_multi_add_handle(multi.handle(), easy) != CURLM_OK) {
    request->finish("the HTTP client could not start the request");
    return request;
  }
  transfer->added = true;
  request->transfer_ = std::move(transfer);
  // Starts resolving and connecting now; nothing here waits.
  pump();
  return request;
}

// One non-blocking turn of every running transfer, then the finished ones
// are told.
void Http::pump() {
  Multi& multi = Multi::get();
  if (!multi.ok()) return;
  int running = 0;
  curl_multi_perform(multi.handle(), &running);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi.handle(), &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    char* owner = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &owner);
    auto* request = reinterpret_cast<HttpRequest*>(owner);
    if (!request) continue;
    const CURLcode code = msg->data.result;
    long status = 0;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &status);
    request->status_ = status;
    std::string error;
    if (code != CURLE_OK) {
      error = curl_easy_strerror(code);
      const std::string detail = request->transfer_ ? request->transfer_->errorText : "";
      if (!detail.empty()) error += ": " + detail;
    } else if (status >= kFirstHttpError) {
      error = "HTTP " + std::to_string(status);
    }
    request->finish(std::move(error));
  }
}

}  // namespace kage
