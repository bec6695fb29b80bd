#pragma once
// A small HTTP server for the update tests, on 127.0.0.1 at a port the system
// picks (port 0). Each connection gets one answer, chosen by the request's path
// through the handler, and is then closed ("Connection: close"); a hanging
// answer keeps the connection open without a byte until the server stops.
// Header-only, so that every suite that needs a feed (the editor's too) can use it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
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

namespace httpdetail {

inline const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

// Reads the request head (up to its blank line, waiting at most a second for
// each piece) and returns the path of its first line, or an empty text.
inline std::string readPath(int fd) {
    std::string head;
    char buffer[1024];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0)
            break;
        const auto n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0)
            break;
        head.append(buffer, static_cast<size_t>(n));
    }
    const auto first = head.find(' ');
    if (first == std::string::npos)
        return {};
    const auto second = head.find(' ', first + 1);
    if (second == std::string::npos)
        return {};
    return head.substr(first + 1, second - first - 1);
}

inline void sendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const auto n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

}  // namespace httpdetail

inline LocalHttpServer::LocalHttpServer(Handler h) : handler(std::move(h)) {
    listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd < 0)
        throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listenFd, 16) != 0)
        throw std::runtime_error("bind or listen failed");
    socklen_t size = sizeof(address);
    ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &size);
    boundPort = ntohs(address.sin_port);
    thread = std::thread([this] { serve(); });
}

inline LocalHttpServer::~LocalHttpServer() {
    stopping = true;
    thread.join();
    for (const int fd : heldOpen)
        ::close(fd);
    ::close(listenFd);
}

inline std::string LocalHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(boundPort) + path;
}

inline std::vector<std::string> LocalHttpServer::requests() const {
    const std::lock_guard<std::mutex> held(mutex);
    return paths;
}

inline LocalHttpServer::Answer LocalHttpServer::response(int status, const std::string& body,
                                                  long long length,
                                                  const std::string& extraHeaders) {
    std::string bytes = "HTTP/1.1 " + std::to_string(status) + " " + httpdetail::reason(status) + "\r\n";
    bytes += "Connection: close\r\nContent-Type: application/json\r\n";
    if (length == -2)
        length = static_cast<long long>(body.size());
    if (length >= 0)
        bytes += "Content-Length: " + std::to_string(length) + "\r\n";
    bytes += extraHeaders + "\r\n" + body;
    return {bytes, false};
}

inline LocalHttpServer::Answer LocalHttpServer::redirect(const std::string& location) {
    return response(302, {}, 0, "Location: " + location + "\r\n");
}

inline void LocalHttpServer::serve() {
    while (!stopping) {
        pollfd p{listenFd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int fd = ::accept(listenFd, nullptr, nullptr);
        if (fd < 0)
            continue;
        const auto path = httpdetail::readPath(fd);
        {
            const std::lock_guard<std::mutex> held(mutex);
            paths.push_back(path);
        }
        const auto answer = handler(path);
        if (answer.hang) {
            const std::lock_guard<std::mutex> held(mutex);
            heldOpen.push_back(fd);
            continue;
        }
        httpdetail::sendAll(fd, answer.bytes);
        ::shutdown(fd, SHUT_WR);
        // Let the client read everything before the socket goes.
        char drain[256];
        pollfd q{fd, POLLIN, 0};
        while (::poll(&q, 1, 200) > 0 && ::recv(fd, drain, sizeof(drain), 0) > 0) {
        }
        ::close(fd);
    }
}

}  // namespace tavo::test
