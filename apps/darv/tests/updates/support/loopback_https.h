#pragma once

// A small HTTPS server on 127.0.0.1 for the updater's tests: a fresh key and self-signed
// certificate each run (written as a CA bundle for the client to trust), a table of fixed
// responses by path, and a record of the requests it saw. One thread accepts; each connection
// gets a thread of its own, so a slow response does not hold up the next request.

#include "updates/updater_environment.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace darv::app::updates::testing {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct CannedResponse {
    CannedResponse(int status = 200, std::string body = {}, Headers headers = {},
                   std::chrono::milliseconds delay = {})
        : status(status), body(std::move(body)), headers(std::move(headers)), delay(delay) {}

    int status;
    std::string body;
    Headers headers;
    // Waited before answering, cut short when the server stops.
    std::chrono::milliseconds delay;
    // Sent without a length, ended by closing the connection, so the client learns the size
    // only as the body arrives.
    bool without_length = false;
};

struct SeenRequest {
    std::string method;
    std::string path;
    Headers headers;
    std::string header(std::string_view name) const;
};

class LoopbackHttps {
public:
    // Writes the certificate to `folder`/"ca.pem".
    explicit LoopbackHttps(const std::filesystem::path& folder);
    ~LoopbackHttps();
    LoopbackHttps(const LoopbackHttps&) = delete;
    LoopbackHttps& operator=(const LoopbackHttps&) = delete;

    bool is_running() const { return m_listen_fd >= 0; }
    void route(const std::string& path, CannedResponse response);
    // "https://127.0.0.1:<port>" followed by the path.
    std::string url(std::string_view path) const;
    std::string authority() const;
    const std::filesystem::path& ca_bundle() const { return m_ca_bundle; }
    std::vector<SeenRequest> requests() const;

private:
    void accept_loop();
    void serve(int fd);

    std::filesystem::path m_ca_bundle;
    void* m_context = nullptr; // SSL_CTX*
    int m_listen_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_stopped;
    std::map<std::string, CannedResponse> m_routes;
    std::vector<SeenRequest> m_requests;
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
};

// The real process launch, with the spawned programs trusting only the server's certificate
// (through curl's CA-bundle variable) and reading no user configuration; nothing else differs
// from the program's own launch.
ProcessLaunch loopback_launch(const LoopbackHttps& server, const std::filesystem::path& home);

} // namespace darv::app::updates::testing
