// The HTTP client: GET requests that go on by themselves while the game
// runs, polled from the main thread; a request never blocks a frame.
//
//   auto request = Http::get("https://example.org/");
//   HttpRequest* pending = request.get();      // held by `request` meanwhile
//   co_await until([pending] { return pending->done(); });   // once a frame
//   if (request->error().empty()) ...                         // it worked
//
// (In a routine, hand until() a plain pointer, not the shared_ptr: g++ 12
// may destroy a temporary of a co_await expression twice.)
//
// done() drives every running request as far as it can go without waiting
// (libcurl's multi interface) and says whether this one has finished,
// succeeded or failed. After that, error() is empty for a request that got
// an answer below 400, and otherwise says what went wrong: the transfer's
// error ("Couldn't connect to server: ..."), "HTTP 404", or a time-out.
// The answer's body is read and thrown away.
//
// Every request ends: one that has not finished after timeout() seconds of
// real time (10 by default) fails with a time-out error, so that a server
// that never answers cannot leave a caller waiting for good.
//
// Ownership: the caller holds the request; dropping the last reference
// stops it and frees what it held. Main thread only.
#pragma once

#include <memory>
#include <string>

namespace kage {

class HttpRequest {
 public:
  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  const std::string& url() const { return url_; }
  // Drives the running requests one step and says whether this one has
  // finished.
  bool done();
  // Once done: empty when the request succeeded, else what went wrong.
  const std::string& error() const { return error_; }
  // The answer's status code, or 0 when no answer came.
  long status() const { return status_; }

 private:
  friend class Http;
  struct Transfer;
  explicit HttpRequest(std::string url);
  void finish(std::string error);

  std::string url_;
  std::string error_;
  long status_ = 0;
  bool done_ = false;
  std::unique_ptr<Transfer> transfer_;
};

class Http {
 public:
  // The public page the reachability check fetches when none is configured.
  static constexpr const char* kDefaultReachabilityUrl = "https://www.google.com/";

  // Starts a GET of `url` (http:// or https://). A request that cannot even
  // start comes back already done, with its error.
  static std::shared_ptr<HttpRequest> get(std::string url);

  // How long a request may take, in seconds of real time; it applies to the
  // requests started afterwards.
  static double timeout();
  static void setTimeout(double seconds);

  // The address of the reachability check (kage --reachability-url).
  static const std::string& reachabilityUrl();
  static void setReachabilityUrl(std::string url);

  // True when the text is an address the client fetches: http:// or
  // https:// followed by a host.
  static bool isWebAddress(const std::string& url);

 private:
  friend class HttpRequest;
  static void pump();
};

}  // namespace kage
