/*
 * Drives WebRequest against a LocalHttpServer inside the test process, so requests travel over
 * real sockets on this machine. Get only starts a request; the engine's frames carry it on, so the
 * tests tick the engine until IsDone and only then read the outcome. Refused addresses are the
 * exception: they are done when Get returns, and no WebSystem appears in the engine. The later
 * tests cover the ends a request can meet without an answer: a timeout, its last holder letting
 * go, and its engine being destroyed.
 */
#include "platform/web/WebRequest.h"

#include <gtest/gtest.h>

#include <chrono>

#include "LocalHttpServer.h"
#include "TestSupport.h"
#include "platform/web/WebSystem.h"

namespace {

class WebRequests : public EngineTest {
 protected:
  // Runs frames until the request is done; fails the test if it never is.
  void Finish(const std::shared_ptr<WebRequest>& request, double wallSeconds = 10) {
    // ASSERT_TRUE returns from this helper only, so a calling test still goes on to its own checks
    // after a timeout here.
    ASSERT_TRUE(RunFramesUntil(engine(), [&] { return request->IsDone(); }, wallSeconds)) << request->Url();
  }
  // The default cap is 1u << 20 = 1048576 bytes, the number the size failures below expect to find
  // in the error text.
  static WebLimits Limits(std::size_t maxBytes = 1u << 20) {
    WebLimits l;
    l.maxBytes = maxBytes;
    return l;
  }
  LocalHttpServer server_;
};

}  // namespace

TEST_F(WebRequests, AGetReturnsTheBodyAndEndsInALaterFrame) {
  // The length is passed because the body holds a zero byte: 1 + 3 + 1 + 6 + 1 = 12 bytes. Built
  // from the literal alone, the string would stop after the first 4.
  const std::string body("\x89PNG\0binary\xff", 12);
  server_.Serve("/icon.png", body);
  auto request = WebRequest::Get(server_.Url("/icon.png"));
  EXPECT_FALSE(request->IsDone()) << "the frame loop runs the transfer, not the call";
  Finish(request);
  EXPECT_TRUE(request->Succeeded()) << request->Error();
  EXPECT_EQ(request->ResponseCode(), 200);
  EXPECT_EQ(request->Text(), body);
  EXPECT_EQ(request->Bytes().size(), body.size());
  EXPECT_EQ(engine().FindSystem<WebSystem>()->ActiveCount(), 0);
}

TEST_F(WebRequests, FailuresEndWithOneLineSayingWhatWentWrong) {
  struct Case {
    const char* name;
    // Takes the server so a case can register its path first and then return an address with the
    // server's own port.
    std::function<std::string(LocalHttpServer&)> setUp;  // gives the address to fetch
    const char* fragment;
  };
  // The two size cases reach the cap by different routes. The first has a body of 1048577 bytes,
  // one too many; the second streams 3145728 bytes with no length announced, so only counting what
  // arrives can stop it. The fragment "onnect" leaves out the first letter so that either case of
  // it matches.
  const Case cases[] = {
      {"missing page", [](LocalHttpServer& s) { return s.Url("/nothing"); }, "HTTP 404"},
      {"server error", [](LocalHttpServer& s) { s.Serve("/e", "oops", 500); return s.Url("/e"); }, "HTTP 500"},
      {"closed port", [](LocalHttpServer&) { return std::string("http://127.0.0.1:1/x"); }, "onnect"},
      {"length over the cap",
       [](LocalHttpServer& s) { s.Serve("/big", std::string((1u << 20) + 1, 'a')); return s.Url("/big"); },
       "larger than the 1048576 bytes allowed"},
      {"stream over the cap, no length given",
       [](LocalHttpServer& s) { s.ServeChunked("/stream", 3u << 20); return s.Url("/stream"); },
       "larger than the 1048576 bytes allowed"},
      {"redirect to another scheme",
       [](LocalHttpServer& s) { s.Redirect("/r", "ftp://127.0.0.1/file"); return s.Url("/r"); },
       "redirect refused 'ftp://127.0.0.1/file': only http and https"},
      {"redirect to a file", [](LocalHttpServer& s) { s.Redirect("/f", "file:///etc/passwd"); return s.Url("/f"); },
       "only http and https"},
      {"redirect without a target", [](LocalHttpServer& s) { s.Serve("/nl", "", 302); return s.Url("/nl"); },
       "HTTP 302 without a Location"},
  };
  for (const Case& c : cases) {
    auto request = WebRequest::Get(c.setUp(server_), Limits());
    Finish(request);
    EXPECT_FALSE(request->Succeeded()) << c.name;
    EXPECT_NE(request->Error().find(c.fragment), std::string::npos) << c.name << ": " << request->Error();
    EXPECT_EQ(request->Error().find('\n'), std::string::npos) << c.name;
    // A failed request hands out no bytes, neither the "oops" sent with the 500 nor the part of
    // the stream that came before the cap.
    EXPECT_TRUE(request->Bytes().empty()) << c.name;
  }
}

TEST_F(WebRequests, AddressesThatAreNotFetchedFailAtOnceAndSendNothing) {
  struct Case {
    std::string url;
    const char* fragment;
  };
  const Case cases[] = {
      {"ftp://127.0.0.1/file", "only http and https"},
      {"file:///etc/passwd", "only http and https"},
      {"javascript:alert(1)", "not a web address"},
      {"", "not a web address"},
      {"127.0.0.1/no-scheme", "not a web address"},
      {"https://example.com/cross-promo.json", "reaches only this machine"},
      {"http://10.0.0.1/x", "reaches only this machine"},
  };
  ASSERT_TRUE(WebRequest::LoopbackOnly()) << "tests never leave 127.0.0.1";
  for (const Case& c : cases) {
    auto request = WebRequest::Get(c.url);
    // No frame has run since Get, so the refusal has to happen inside the call itself.
    ASSERT_TRUE(request->IsDone()) << c.url;
    EXPECT_NE(request->Error().find(c.fragment), std::string::npos) << c.url << ": " << request->Error();
    // Kept on this machine by choice, which callers tell from a bad address.
    EXPECT_EQ(request->KeptOnThisMachine(), std::string(c.fragment) == "reaches only this machine") << c.url;
  }
  // Has to be checked while every request so far was refused; a request that does start brings a
  // WebSystem into the engine, as the first test relies on.
  EXPECT_EQ(engine().FindSystem<WebSystem>(), nullptr) << "nothing was handed to curl";
  // Loopback is recognised in other spellings too: upper case scheme and host, bracketed IPv6, and
  // 127.x.x.x addresses besides 127.0.0.1.
  EXPECT_EQ(WebRequest::CheckAddress("HTTP://LOCALHOST:8080/a"), "");
  EXPECT_EQ(WebRequest::CheckAddress("http://[::1]:8080/a"), "");
  EXPECT_EQ(WebRequest::CheckAddress("http://127.4.5.6/a"), "");
}

TEST_F(WebRequests, RedirectsAreFollowedUpToTheLimit) {
  server_.Serve("/end", "arrived");
  server_.Redirect("/r1", server_.Url("/end"), 301);
  server_.Redirect("/r2", "/r1", 307);  // relative targets too
  server_.Redirect("/r3", server_.Url("/r2"));
  server_.Redirect("/r4", server_.Url("/r3"));
  // Three hops: /r3 to /r2, /r2 to /r1, /r1 to /end. That is exactly the limit and still succeeds.
  auto three = WebRequest::Get(server_.Url("/r3"));
  Finish(three);
  EXPECT_TRUE(three->Succeeded()) << three->Error();
  EXPECT_EQ(three->Text(), "arrived");
  EXPECT_EQ(three->RedirectsFollowed(), 3);
  EXPECT_EQ(three->FinalUrl(), server_.Url("/end"));

  auto four = WebRequest::Get(server_.Url("/r4"));
  Finish(four);
  EXPECT_EQ(four->Error(), "more than 3 redirects");
  // The one hit is from the first request. The second used its three hops on /r3, /r2 and /r1 and
  // was stopped before asking for /end.
  EXPECT_EQ(server_.Hits("/end"), 1);
}

TEST_F(WebRequests, ASlowServerRunsIntoTheWholeRequestTimeout) {
  server_.ServeSlowly("/slow", std::chrono::milliseconds(5000), "late");
  WebLimits limits = Limits();
  limits.totalTimeoutMs = 300;
  const auto start = std::chrono::steady_clock::now();
  auto request = WebRequest::Get(server_.Url("/slow"), limits);
  // The times are ordered so the cause is clear: the timeout is 0.3 s, the check below allows 3 s,
  // this wait gives up at 4 s and the server answers only after 5 s.
  Finish(request, 4);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_FALSE(request->Succeeded());
  EXPECT_NE(request->Error().find("timed out"), std::string::npos) << request->Error();
  EXPECT_LT(seconds, 3.0) << "ended by the timeout, not by the server";
}

TEST_F(WebRequests, ARequestNobodyHoldsAnyMoreIsDropped) {
  server_.ServeSlowly("/slow", std::chrono::milliseconds(3000), "late");
  std::shared_ptr<WebRequest> kept = WebRequest::Get(server_.Url("/slow"));
  // The returned pointer dies at the end of this statement. The count below can drop to 1 only if
  // the WebSystem does not itself count as a holder.
  WebRequest::Get(server_.Url("/slow"));  // its routine's scene went, say
  Frames(2);
  EXPECT_EQ(engine().FindSystem<WebSystem>()->ActiveCount(), 1);
  EXPECT_FALSE(kept->IsDone());
}

// A plain TEST with its own Engine, because the engine must be destroyed halfway through while the
// server and the request live on.
TEST(WebRequestShutdown, ARunningRequestEndsWhenItsEngineGoes) {
  LocalHttpServer server;
  server.ServeSlowly("/slow", std::chrono::milliseconds(3000), "late");
  std::shared_ptr<WebRequest> kept;
  {
    Engine engine;
    kept = WebRequest::Get(server.Url("/slow"));
    // One frame gets the request under way; the server's 3 s delay keeps it unfinished when the
    // block ends.
    engine.Tick(1.0f / 60.0f);
    ASSERT_FALSE(kept->IsDone());
  }
  EXPECT_TRUE(kept->IsDone());
  EXPECT_EQ(kept->Error(), "cancelled: the game is closing");
}

TEST(WebEscaping, QueryValuesKeepOnlyUnreservedCharacters) {
  EXPECT_EQ(WebRequest::EscapeQueryValue("com.maker.app_2-x~"), "com.maker.app_2-x~");
  // A space becomes %20, not a plus sign, and characters that separate parts of an address are
  // escaped so they stay inside the value.
  EXPECT_EQ(WebRequest::EscapeQueryValue("a b&c=d/e?f#g"), "a%20b%26c%3Dd%2Fe%3Ff%23g");
  // Escaping works byte by byte with upper case hex: the two UTF-8 bytes of one accented letter
  // give two escapes, and the newline gives %0A with its leading zero.
  EXPECT_EQ(WebRequest::EscapeQueryValue("\xc3\xa9\n"), "%C3%A9%0A");
}
