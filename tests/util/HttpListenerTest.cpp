// The scrape endpoint's HTTP server against what a network may send: each
// kind of request and its answer, then hostile clients (an endless head,
// one that never finishes its request, a crowd, a stop with clients on).
#include "util/HttpListener.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/HttpClient.h"

namespace zelvan {
namespace {

using metrics_test::Body;
using metrics_test::ConnectLoopback;
using metrics_test::Exchange;
using metrics_test::Get;
using metrics_test::ReadUntilClosed;

// Twelve bytes with the line end, which is the Content-Length expected for GET and HEAD alike.
const std::string kPage = "zelvan_up 1\n";

// A running listener on the loopback address that serves kPage at /metrics and counts how often
// the page was made. Port 0 lets the system pick a free port, so tests do not collide; Port()
// tells which one it was.
class Served {
 public:
  explicit Served(HttpLimits limits = {})
      : http_("/metrics", [this] { ++pages_; return HttpPage{"text/plain; version=0.0.4", kPage}; },
              limits) {
    std::string error;
    // Kept as a flag because gtest's ASSERT macros cannot be used in a constructor. Each test
    // asserts Started() before it talks to the port.
    started_ = http_.Start(ListenAddress{"127.0.0.1", 0}, error);
  }
  bool Started() const { return started_; }
  int Port() const { return http_.Port(); }
  int Pages() const { return pages_.load(); }
  HttpListener& Http() { return http_; }

 private:
  // Atomic because the page callback runs while the test's own thread is busy as the client.
  // Declared before http_, so it is built before the listener whose callback counts in it and is
  // destroyed after it.
  std::atomic<int> pages_{0};
  HttpListener http_;
  bool started_ = false;
};

// An answer without a line end comes back whole, since find then gives npos, so an empty answer
// gives an empty status line and fails the comparison.
std::string StatusLine(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

TEST(HttpListener, EachRequestGetsItsAnswerAndTheConnectionCloses) {
  Served served;
  ASSERT_TRUE(served.Started());
  // `body` is false only for HEAD, whose answer has the headers of a GET and nothing after them.
  // The last request is built with its length, 20, because it starts with a NUL that would end a C
  // string before its first byte.
  const struct { std::string request, status; bool body; } cases[] = {
      {"GET /metrics HTTP/1.1\r\nHost: x\r\nAccept: */*\r\n\r\n", "HTTP/1.1 200 OK", true},
      {"GET /metrics?name[]=up HTTP/1.0\n\n", "HTTP/1.1 200 OK", true},
      {"HEAD /metrics HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK", false},
      {"GET / HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", true},
      {"GET /metrics/x HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", true},
      {"POST /metrics HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 405 Method Not Allowed", true},
      {"DELETE /metrics HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed", true},
      {"GET /metrics HTTP/2.0\r\n\r\n", "HTTP/1.1 400 Bad Request", true},
      {"GET metrics HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", true},
      {"GET /metrics\r\n\r\n", "HTTP/1.1 400 Bad Request", true},
      {"garbage\r\n\r\n", "HTTP/1.1 400 Bad Request", true},
      {std::string("\0\x7E\xFF GET /metrics\r\n\r\n", 20), "HTTP/1.1 400 Bad Request", true},
  };
  for (const auto& c : cases) {
    const std::string answer = Exchange(served.Port(), c.request);
    EXPECT_EQ(StatusLine(answer), c.status) << c.request;
    EXPECT_NE(answer.find("\r\nConnection: close\r\n"), std::string::npos) << c.request;
    if (c.status.find("200") != std::string::npos) {
      // Checked for HEAD too: it must announce the page's 12 bytes although it sends none of them.
      EXPECT_NE(answer.find("\r\nContent-Length: " + std::to_string(kPage.size()) + "\r\n"),
                std::string::npos);
      EXPECT_EQ(Body(answer), c.body ? kPage : "") << c.request;
    }
    if (c.status.find("405") != std::string::npos) {
      EXPECT_NE(answer.find("\r\nAllow: GET, HEAD\r\n"), std::string::npos);
    }
  }
  // Three of the twelve rows end in 200, and HEAD is one of them, so its page is made as well.
  EXPECT_EQ(served.Pages(), 3);  // the page is made only for those who get it
}

TEST(HttpListener, AnEndlessHeadIsRefusedAndTheServerGoesOn) {
  Served served;
  ASSERT_TRUE(served.Started());
  // There is no blank line at the end, so the refusal has to come while the head is still
  // arriving. A server that waited for the end of the head would never answer this one.
  const std::string huge = "GET /metrics HTTP/1.1\r\nX-Long: " + std::string(200000, 'a');
  EXPECT_EQ(StatusLine(Exchange(served.Port(), huge)), "HTTP/1.1 431 Request Header Fields Too Large");
  // This head is complete, so it is refused for its size alone: 23 bytes of request line, 3 of
  // header name, 8192 of value and 4 of line ends make 8222.
  const std::string justOver = "GET /metrics HTTP/1.1\r\nX: " + std::string(8192, 'b') + "\r\n\r\n";
  EXPECT_EQ(StatusLine(Exchange(served.Port(), justOver)), "HTTP/1.1 431 Request Header Fields Too Large");
  EXPECT_EQ(StatusLine(Get(served.Port(), "/metrics")), "HTTP/1.1 200 OK");
  // Only the last request made a page; the two refused heads never reached the callback.
  EXPECT_EQ(served.Pages(), 1);
}

// Seeded random requests: each part of the request line either right or
// random bytes, random headers, and the blank line or not. Each is
// answered with one status line or let go, and the page is still served
// after them all.
TEST(HttpListener, RandomRequestsAreAnsweredOnceOrLetGoAndTheServerGoesOn) {
  Served served;
  ASSERT_TRUE(served.Started());
  // A fixed seed, so that a failing round number comes up again on the next run of the same build.
  std::mt19937 random(29);
  // Gives 0 to `most` bytes of any value. NUL, CR and LF are among them, so a random part can also
  // break the request line in two.
  const auto bytes = [&random](int most) {
    std::string b(static_cast<size_t>(std::uniform_int_distribution<int>(0, most)(random)), '\0');
    for (char& c : b) c = static_cast<char>(random() & 0xFF);
    return b;
  };
  // Gives the right text two times out of three and random bytes otherwise, so a fair share of
  // requests is right in every part.
  const auto either = [&](const char* right, int most) {
    return random() % 3 != 0 ? std::string(right) : bytes(most);
  };
  int answered = 0, pages = 0;
  for (int round = 0; round < 300; ++round) {
    std::string request = either("GET", 8) + " " + either("/metrics", 20) + either("", 12) + " " +
                          either("HTTP/1.1", 10) + "\r\n";
    // Up to three headers. Every fiftieth round may draw up to 9000 bytes for each, enough to go
    // past the size allowed for a head; the other rounds stay at 40 or fewer.
    for (int h = std::uniform_int_distribution<int>(0, 3)(random); h > 0; --h)
      request += "X-" + bytes(round % 50 == 0 ? 9000 : 40) + "\r\n";
    if (random() % 4 != 0) request += "\r\n";
    const std::string answer = Exchange(served.Port(), request, 5000, true);
    if (answer.empty()) continue;  // half a request: let go without a word
    ++answered;
    if (answer.rfind("HTTP/1.1 200", 0) == 0) ++pages;
    // rfind from position 0 matches only at the very start, and the search from position 1 then
    // finds a second status line anywhere later. The page's own text holds no "HTTP/1.1 ", so it
    // cannot be mistaken for one.
    EXPECT_EQ(answer.rfind("HTTP/1.1 ", 0), 0u) << round;
    EXPECT_EQ(answer.find("HTTP/1.1 ", 1), std::string::npos) << round;
  }
  // The draw reaches each kind of end: pages, refusals and silence.
  EXPECT_GT(pages, 10);
  // Answers that are not pages are refusals, so this asks for at least eleven of them; the next
  // line asks for at least one round of silence.
  EXPECT_GT(answered, pages + 10);
  EXPECT_LT(answered, 300);
  // Every page made was also received as a 200, and no refused or unfinished request made one.
  EXPECT_EQ(served.Pages(), pages);
  EXPECT_EQ(StatusLine(Get(served.Port(), "/metrics")), "HTTP/1.1 200 OK");
}

// The wait here is the point: a client that never finishes its request is
// let go at its connection's bound, while others are served meanwhile.
TEST(HttpListener, AClientThatNeverFinishesIsLetGoAtItsBoundWhileOthersAreServed) {
  // The last limit, 300, is the bound on a connection's time. It is set low here to keep the wait
  // short.
  Served served(HttpLimits{8192, 16, 300});
  ASSERT_TRUE(served.Started());
  const int slow = ConnectLoopback(served.Port());
  ASSERT_GE(slow, 0);
  // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it SIGPIPE
  // would end the whole test program.
  ASSERT_EQ(send(slow, "GET /met", 8, MSG_NOSIGNAL), 8);
  EXPECT_EQ(StatusLine(Get(served.Port(), "/metrics")), "HTTP/1.1 200 OK");
  bool closed = false;
  // The wait is far longer than the connection's bound, and `closed` is checked as well because an
  // empty read alone would not show that the server let go.
  const std::string got = ReadUntilClosed(slow, 10000, closed);
  EXPECT_TRUE(closed);
  EXPECT_EQ(got, "");  // no answer to half a request
  close(slow);
}

TEST(HttpListener, ACrowdBeyondTheBoundIsToldBusyAndTheSlotsComeBack) {
  // Four connections at most, so the four idle ones below fill every slot.
  Served served(HttpLimits{8192, 4, 300});
  ASSERT_TRUE(served.Started());
  std::vector<int> idle;
  for (int i = 0; i < 4; ++i) idle.push_back(ConnectLoopback(served.Port()));
  // Until the server has taken all four, a fifth may still get a slot.
  for (int i = 0; i < 100 && served.Http().Accepted() < 4; ++i) usleep(10000);
  // The loop above also ends after 100 waits of 10 ms, so this tells a full server from one that
  // was too slow.
  ASSERT_EQ(served.Http().Accepted(), 4u);
  // All twenty must be answered before the idle clients reach their bound of 300, as each slot
  // that comes back would turn a 503 into a 200.
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(StatusLine(Get(served.Port(), "/metrics")), "HTTP/1.1 503 Service Unavailable");
  for (int fd : idle) {
    bool closed = false;
    ReadUntilClosed(fd, 10000, closed);  // each let go at its bound
    EXPECT_TRUE(closed);
    close(fd);
  }
  EXPECT_EQ(StatusLine(Get(served.Port(), "/metrics")), "HTTP/1.1 200 OK");
}

TEST(HttpListener, StopEndsTheClientsOnAndFreesThePort) {
  // Held by pointer so that the test can destroy the listener, and with it stop the server, while
  // the client is still connected.
  auto served = std::make_unique<Served>();
  ASSERT_TRUE(served->Started());
  const int port = served->Port();
  const int client = ConnectLoopback(port);
  ASSERT_GE(client, 0);
  served.reset();
  bool closed = false;
  ReadUntilClosed(client, 5000, closed);
  EXPECT_TRUE(closed);
  close(client);
  // Closing from the server's side can leave the old connection in TIME_WAIT on this port, and a
  // new listener has to be able to bind it all the same.
  HttpListener again("/metrics", [] { return HttpPage{}; });
  std::string error;
  EXPECT_TRUE(again.Start(ListenAddress{"127.0.0.1", static_cast<uint16_t>(port)}, error)) << error;
}

TEST(HttpListener, APortInUseIsRefusedWithTheSystemsReason) {
  Served served;
  ASSERT_TRUE(served.Started());
  HttpListener second("/metrics", [] { return HttpPage{}; });
  std::string error;
  // `served` is still listening on the port, so the bind fails with EADDRINUSE, and the text is
  // the system's own for that error.
  EXPECT_FALSE(second.Start(ListenAddress{"127.0.0.1", static_cast<uint16_t>(served.Port())}, error));
  EXPECT_EQ(error, "Address already in use");
}

TEST(ListenAddress, AddressAndPortAsTheCommandLineGivesThem) {
  // A bare port means loopback, and port 0 is accepted. IPv6 needs brackets, since "::1:9464" does
  // not show where the address ends, and brackets around IPv4 are refused. A host name other than
  // localhost is refused too, and 65536 is one past the largest port.
  const struct { const char* text; bool ok; const char* host; int port; } cases[] = {
      {"9464", true, "127.0.0.1", 9464},
      {"0", true, "127.0.0.1", 0},
      {"0.0.0.0:9464", true, "0.0.0.0", 9464},
      {"localhost:80", true, "127.0.0.1", 80},
      {"[::1]:9464", true, "::1", 9464},
      {"[::]:1", true, "::", 1},
      {"65536", false, "", 0},
      {"-1", false, "", 0},
      {"", false, "", 0},
      {"host.example:9464", false, "", 0},
      {"::1:9464", false, "", 0},
      {"[127.0.0.1]:9464", false, "", 0},
      {"127.0.0.1:", false, "", 0},
      {"127.0.0.1:94a", false, "", 0},
  };
  for (const auto& c : cases) {
    ListenAddress at;
    std::string error;
    EXPECT_EQ(ListenAddress::Parse(c.text, at, error), c.ok) << c.text;
    // A refusal must give a reason; what it leaves in `at` is not checked.
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(at.host, c.host) << c.text;
    EXPECT_EQ(at.port, c.port) << c.text;
  }
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  // Text() puts the brackets back around an IPv6 address, so its result can be parsed again.
  EXPECT_EQ((ListenAddress{"::1", 9464}.Text()), "[::1]:9464");
  EXPECT_EQ((ListenAddress{"127.0.0.1", 80}.Text()), "127.0.0.1:80");
}

}  // namespace
}  // namespace zelvan
