#include "services/Http.h"

#include <emscripten.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace kage {
namespace {

constexpr int kFirstHttpError = 400;

// What ends each running request (its status and error), by the number the
// page's script knows it by.
using Ending = std::function<void(int status, std::string error)>;
std::map<int, Ending>& running() {
  static std::map<int, Ending> requests;
  return requests;
}
int g_nextId = 1;

// The browser's fetch(), "no-cors": a page elsewhere answers too (opaquely,
// with no status to read; an answer came, and that is what a reachability
// check asks), where an XMLHttpRequest would be refused for want of CORS
// headers. The answer's body is not read. kage_http_finished() hears the
// end.
EM_JS(void, startFetch, (int id, const char* url, double timeoutMs), {
  const controller = typeof AbortController != 'undefined' ? new AbortController() : null;
  const request = {controller : controller, timedOut : false};
  request.timer = setTimeout(function() {
    request.timedOut = true;
    if (controller) controller.abort();
  }, timeoutMs);
  Module['kageFetches'] = Module['kageFetches'] || {};
  Module['kageFetches'][id] = request;
  function finish(status, error) {
    clearTimeout(request.timer);
    if (Module['kageFetches'][id] !== request) return;  // cancelled
    delete Module['kageFetches'][id];
    Module['ccall']('kage_http_finished', null, [ 'number', 'number', 'string' ], [ id, status, error ]);
  }
  fetch(UTF8ToString(url), {mode : 'no-cors', cache : 'no-store', credentials : 'omit', redirect : 'follow',
                            signal : controller ? controller.signal : undefined})
      .then(function(response) { finish(response.status, ""); },
            function(e) {
              finish(0, request.timedOut ? 'Timeout was reached'
                                         : "Couldn't connect to server: " + (e && e.message ? e.message : e));
            });
});

EM_JS(void, cancelFetch, (int id), {
  const request = Module['kageFetches'] && Module['kageFetches'][id];
  if (!request) return;
  delete Module['kageFetches'][id];
  clearTimeout(request.timer);
  if (request.controller) request.controller.abort();
});

}  // namespace

struct HttpRequest::Transfer {
  int id = 0;
  ~Transfer() {
    running().erase(id);
    cancelFetch(id);
  }
};

HttpRequest::HttpRequest(std::string url) : url_(std::move(url)) {}

HttpRequest::~HttpRequest() = default;

void HttpRequest::finish(std::string error) {
  done_ = true;
  error_ = std::move(error);
  transfer_.reset();
}

std::shared_ptr<HttpRequest> Http::get(std::string url) {
  std::shared_ptr<HttpRequest> request(new HttpRequest(std::move(url)));
  if (!isWebAddress(request->url_)) {
    request->finish("not a web address: \"" + request->url_ + "\"");
    return request;
  }
  auto transfer = std::make_unique<HttpRequest::Transfer>();
  transfer->id = g_nextId++;
  running()[transfer->id] = [r = request.get()](int status, std::string error) {
    if (error.empty() && status >= kFirstHttpError) error = "HTTP " + std::to_string(status);
    r->status_ = status;
    r->finish(std::move(error));
  };
  startFetch(transfer->id, request->url_.c_str(), std::ceil(timeout() * 1000));
  request->transfer_ = std::move(transfer);
  return request;
}

// The browser runs the transfers between frames and reports each end to
// kage_http_finished(); there is nothing to drive.
void Http::pump() {}

}  // namespace kage

// A request's end, from the page's script: the status of the answer (0
// when it was opaque or did not come) and what went wrong, or "".
extern "C" EMSCRIPTEN_KEEPALIVE void kage_http_finished(int id, int status, const char* error) {
  auto& requests = kage::running();
  auto it = requests.find(id);
  if (it == requests.end()) return;
  kage::Ending end = std::move(it->second);
  requests.erase(it);
  end(status, error ? error : "");
}
