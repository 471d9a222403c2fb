#include "services/Http.h"

#include <string_view>
#include <utility>

namespace kage {
namespace {

// A request that has not finished after this long has failed: a server
// that never answers must not leave its caller waiting for good.
constexpr double kDefaultTimeoutSeconds = 10;

double g_timeout = kDefaultTimeoutSeconds;

std::string& reachability() {
  static std::string url = Http::kDefaultReachabilityUrl;
  return url;
}

}  // namespace

// The transfers themselves are the platform's: HttpDesktop.cpp (libcurl)
// and HttpWeb.cpp (the browser's fetch).

bool HttpRequest::done() {
  if (!done_) Http::pump();
  return done_;
}

double Http::timeout() { return g_timeout; }

void Http::setTimeout(double seconds) { g_timeout = seconds > 0 ? seconds : kDefaultTimeoutSeconds; }

const std::string& Http::reachabilityUrl() { return reachability(); }

void Http::setReachabilityUrl(std::string url) {
  reachability() = url.empty() ? std::string(kDefaultReachabilityUrl) : std::move(url);
}

bool Http::isWebAddress(const std::string& url) {
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")})
    if (url.size() > scheme.size() && url.compare(0, scheme.size(), scheme) == 0) {
      for (char ch : url)
        if (static_cast<unsigned char>(ch) <= ' ') return false;
      return true;
    }
  return false;
}

}  // namespace kage
