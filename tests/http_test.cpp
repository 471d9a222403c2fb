// The HTTP client against loopback servers: what done() and error() say for
// an answer, an error answer, a refused connection, a server that never
// answers and an address that is not one; that starting and polling never
// wait; that a request dropped half-way is let go.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "Loopback.h"
#include "services/Http.h"

namespace kage {
namespace {

using Clock = std::chrono::steady_clock;

// Seconds as a double, so results compare directly with fractional limits such as 0.3; the steady
// clock keeps them unaffected by changes to the system time.
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Polls as a frame would, a millisecond apart, for at most `limit` seconds.
bool finishes(HttpRequest& request, double limit) {
  const auto start = Clock::now();
  while (!request.done()) {
    // The limit is checked only after done() has said no, so a request found complete counts as
    // finished even if the limit has just passed. Giving up leaves the request running, still
    // owned by the caller.
    if (since(start) > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class HttpTest : public ::testing::Test {
 protected:
  // These settings are static and outlive a test, so a value left behind would reach the next one
  // in the same process; the timeout test expects 10 at its start.
  void TearDown() override {
    Http::setTimeout(0);
    Http::setReachabilityUrl("");
  }
};

TEST_F(HttpTest, ErrorTextsSayWhatHappened) {
  LoopbackServer ok(200), missing(404), broken(503);
  struct Case {
    const char* what;
    std::string url;
    bool succeeds;
    std::string errorHas;
    long status;
  };
  const Case cases[] = {
      {"an answer", ok.url("/generate_204"), true, "", 200},
      {"not found", missing.url(), false, "HTTP 404", 404},
      {"server error", broken.url(), false, "HTTP 503", 503},
      {"refused", refusingUrl(), false, "connect", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto request = Http::get(c.url);
    ASSERT_TRUE(finishes(*request, 5));
    EXPECT_EQ(request->error().empty(), c.succeeds) << request->error();
    EXPECT_NE(request->error().find(c.errorHas), std::string::npos) << request->error();
    // Status and error are separate: a 404 keeps its code although it counts as a failure, while a
    // refused connection has no HTTP answer and stays at 0.
    EXPECT_EQ(request->status(), c.status);
    EXPECT_TRUE(request->done()) << "it stays done";
  }
  // Polling again after completion must not send the request again.
  EXPECT_EQ(ok.requests(), 1);
}

TEST_F(HttpTest, AServerThatNeverAnswersTimesOut) {
  EXPECT_DOUBLE_EQ(Http::timeout(), 10);
  Http::setTimeout(0.3);
  SilentServer silent;
  const auto start = Clock::now();
  auto request = Http::get(silent.url());
  // The bound is well under the 0.3 s timeout, so a get() that blocked until the timeout would
  // fail here.
  EXPECT_LT(since(start), 0.1) << "starting a request does not wait for it";
  const auto poll = Clock::now();
  EXPECT_FALSE(request->done());
  EXPECT_LT(since(poll), 0.05) << "nor does asking about it";
  ASSERT_TRUE(finishes(*request, 3));
  // The 5% slack accepts a timeout that fires slightly early, from 0.285 s on.
  EXPECT_GE(since(start), 0.3 * 0.95);
  EXPECT_NE(request->error().find("Timeout"), std::string::npos) << request->error();
  EXPECT_EQ(request->status(), 0);
}

TEST_F(HttpTest, WhatIsNotAWebAddressFailsAtOnce) {
  for (const char* url : {"", "ftp://example.org/", "example.org", "http://", "http://exa mple.org/", "file:///etc/passwd"}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(Http::isWebAddress(url));
    auto request = Http::get(url);
    // No polling loop here: the refusal must already be known when get() returns.
    EXPECT_TRUE(request->done());
    EXPECT_NE(request->error().find("not a web address"), std::string::npos) << request->error();
  }
  EXPECT_TRUE(Http::isWebAddress("https://www.google.com/"));
  EXPECT_TRUE(Http::isWebAddress("http://127.0.0.1:8080/ping"));
}

TEST_F(HttpTest, RequestsRunSideBySideAndOneDroppedHalfWayIsLetGo) {
  // Long enough that the hanging request is normally still pending after both waits below; a short
  // timeout would finish it and break the check that it is not done.
  Http::setTimeout(5);
  LoopbackServer ok;
  SilentServer silent;
  // Started first, so a client that handled requests one after another would hold up the two that
  // follow.
  auto hanging = Http::get(silent.url());
  auto first = Http::get(ok.url("/a"));
  auto second = Http::get(ok.url("/b"));
  ASSERT_TRUE(finishes(*second, 3));
  ASSERT_TRUE(finishes(*first, 3));
  EXPECT_TRUE(first->error().empty());
  EXPECT_TRUE(second->error().empty());
  EXPECT_FALSE(hanging->done());
  hanging.reset();  // stops it; the others are not disturbed
  auto third = Http::get(ok.url("/c"));
  ASSERT_TRUE(finishes(*third, 3));
  EXPECT_TRUE(third->error().empty());
  // Only /a, /b and /c count, as the hanging request went to the other server.
  EXPECT_EQ(ok.requests(), 3);
}

TEST_F(HttpTest, TheReachabilityAddressIsConfiguration) {
  EXPECT_EQ(Http::reachabilityUrl(), Http::kDefaultReachabilityUrl);
  Http::setReachabilityUrl("http://127.0.0.1:1/");
  EXPECT_EQ(Http::reachabilityUrl(), "http://127.0.0.1:1/");
  Http::setReachabilityUrl("");
  EXPECT_EQ(Http::reachabilityUrl(), Http::kDefaultReachabilityUrl);
}

}  // namespace
}  // namespace kage
