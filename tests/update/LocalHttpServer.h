#pragma once
// A small HTTP server for the update tests, on 127.0.0.1 at a port the system
// picks (port 0). Each connection gets one answer, chosen by the request's path
// through the handler, and is then closed ("Connection: close"); a hanging
// answer keeps the connection open without a byte until the server stops.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavo::test {

class LocalHttpServer {
public:
    struct Answer {
        std::string bytes;  // sent as they are (status line, headers, body)
        bool hang = false;  // read the request, then never answer
    };
    using Handler = std::function<Answer(const std::string& path)>;

    explicit LocalHttpServer(Handler handler);
    ~LocalHttpServer();

    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path) const;
    // The paths requested so far, in order.
    std::vector<std::string> requests() const;

    // A response with a status and a body, its Content-Length announced as the
    // body's size, or as `length` when that is 0 or more (-1: none announced).
    static Answer response(int status, const std::string& body, long long length = -2,
                           const std::string& extraHeaders = {});
    static Answer json(const std::string& body) { return response(200, body); }
    static Answer redirect(const std::string& location);
    static Answer hanging() { return {{}, true}; }

private:
    void serve();

    Handler handler;
    int listenFd = -1;
    int boundPort = 0;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    std::vector<std::string> paths;
    std::vector<int> heldOpen;
    std::thread thread;
};

}  // namespace tavo::test
