/*
 * Runs a TLS server inside the test process that answers with prepared responses. The constructor
 * makes the key, certificate and listening socket and starts accept_loop, which hands each
 * accepted socket to a thread running serve. That thread reads one request, records it, looks up
 * its route, replies and closes. Routes, recorded requests and the list of connection threads
 * share m_mutex, and m_stopping tells the threads to finish. loopback_launch supplies the client
 * side, pointing started programs at the written certificate.
 */
#include "updates/support/loopback_https.h"

#include "darv/platform/captured_run.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>

namespace darv::app::updates::testing {

namespace fs = std::filesystem;

namespace {

template <auto Free>
struct Deleter {
    template <typename T>
    void operator()(T* p) const {
        Free(p);
    }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509_free>>;
using Context = std::unique_ptr<SSL_CTX, Deleter<SSL_CTX_free>>;
using Connection = std::unique_ptr<SSL, Deleter<SSL_free>>;

// The certificate serves as its own issuer and subject here. X509_add_ext stores a copy, so the
// original is freed afterwards; an extension that cannot be built is left out silently.
void add_extension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (extension) {
        X509_add_ext(cert, extension, -1);
        X509_EXTENSION_free(extension);
    }
}

// A self-signed certificate for 127.0.0.1, valid for a day.
Certificate make_certificate(EVP_PKEY* key) {
    Certificate cert(X509_new());
    // Versions count from zero, so 2 means X.509 version 3, which extensions require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    add_extension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    add_extension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
    // Clients match a numeric host against IP entries, so the address is given as one and not as a
    // DNS name.
    add_extension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1");
    // The hash is computed from the public key, so the key must already be set. Signing comes last
    // because the signature covers the fields filled in above.
    add_extension(cert.get(), NID_subject_key_identifier, "hash");
    X509_sign(cert.get(), key, EVP_sha256());
    return cert;
}

std::string reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

// Names are matched without regard to case and the first match wins. An absent header and an empty
// value both give an empty string.
std::string SeenRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (lower(key) == lower(std::string(name)))
            return value;
    return {};
}

LoopbackHttps::LoopbackHttps(const fs::path& folder) : m_ca_bundle(folder / "ca.pem") {
    // A client that stops reading halfway (one stopped at its size limit) must end only that
    // answer, not the test program through the signal a write to its closed socket raises.
    std::signal(SIGPIPE, SIG_IGN);
    Key key(EVP_EC_gen("P-256"));
    // Each early return leaves m_listen_fd at -1, so is_running() reports false and no thread is
    // started.
    if (!key)
        return;
    Certificate cert = make_certificate(key.get());
    if (FILE* out = std::fopen(m_ca_bundle.c_str(), "w")) {
        PEM_write_X509(out, cert.get());
        std::fclose(out);
    }
    Context context(SSL_CTX_new(TLS_server_method()));
    if (!context || SSL_CTX_use_certificate(context.get(), cert.get()) != 1 ||
        SSL_CTX_use_PrivateKey(context.get(), key.get()) != 1)
        return;

    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    // The members are filled only once the socket is listening, and the thread starts last because
    // it reads m_listen_fd and m_context. From release() on, the destructor is responsible for
    // freeing the context.
    m_port = ntohs(address.sin_port);
    m_listen_fd = fd;
    m_context = context.release();
    m_acceptor = std::thread([this] { accept_loop(); });
}

LoopbackHttps::~LoopbackHttps() {
    m_stopping = true;
    m_stopped.notify_all();
    // The acceptor is joined first so that no connection can be added afterwards. The threads are
    // moved out under the lock but joined without it, since serve takes the same mutex; the socket
    // and context go last because the threads use them.
    if (m_acceptor.joinable())
        m_acceptor.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(m_mutex);
        connections.swap(m_connections);
    }
    for (auto& connection : connections)
        connection.join();
    if (m_listen_fd >= 0)
        ::close(m_listen_fd);
    SSL_CTX_free(static_cast<SSL_CTX*>(m_context));
}

void LoopbackHttps::route(const std::string& path, CannedResponse response) {
    std::lock_guard lock(m_mutex);
    m_routes[path] = std::move(response);
}

std::string LoopbackHttps::authority() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

std::string LoopbackHttps::url(std::string_view path) const {
    return "https://" + authority() + std::string(path);
}

std::vector<SeenRequest> LoopbackHttps::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void LoopbackHttps::accept_loop() {
    while (!m_stopping) {
        pollfd entry{m_listen_fd, POLLIN, 0};
        // The 50 ms limit makes the loop return to m_stopping regularly; a plain accept could
        // block for ever when no client comes.
        if (::poll(&entry, 1, 50) <= 0)
            continue;
        int fd = ::accept4(m_listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard lock(m_mutex);
        m_connections.emplace_back([this, fd] { serve(fd); });
    }
}

void LoopbackHttps::serve(int fd) {
    Connection ssl(SSL_new(static_cast<SSL_CTX*>(m_context)));
    // A read from a silent client gives up after five seconds, so that this thread can end and be
    // joined.
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    SSL_set_fd(ssl.get(), fd);
    std::string head;
    if (SSL_accept(ssl.get()) == 1) {
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            int n = SSL_read(ssl.get(), buffer, sizeof buffer);
            if (n <= 0)
                break;
            head.append(buffer, static_cast<size_t>(n));
        }
    }
    if (head.find("\r\n\r\n") != std::string::npos) {
        SeenRequest request;
        std::size_t line_end = head.find("\r\n");
        std::string line = head.substr(0, line_end);
        // In "GET /s.exe HTTP/1.1" the spaces are at 3 and 10, so the path starts at 4 and has 10
        // - 3 - 1 = 6 characters.
        std::size_t space = line.find(' ');
        request.method = line.substr(0, space);
        request.path = line.substr(space + 1, line.rfind(' ') - space - 1);
        for (std::size_t at = line_end + 2; at < head.size();) {
            std::size_t end = head.find("\r\n", at);
            if (end == at || end == std::string::npos)
                break;
            std::string header = head.substr(at, end - at);
            std::size_t colon = header.find(':');
            if (colon != std::string::npos)
                request.headers.emplace_back(
                    header.substr(0, colon),
                    header.substr(header.find_first_not_of(' ', colon + 1)));
            at = end + 2;
        }
        CannedResponse response{404, "missing"};
        {
            std::unique_lock lock(m_mutex);
            // Recorded before any delay, so a test can see the request while its answer is held
            // back. The route lookup ignores the query, but the recorded path keeps it.
            m_requests.push_back(request);
            std::string path = request.path.substr(0, request.path.find('?'));
            if (auto it = m_routes.find(path); it != m_routes.end())
                response = it->second;
            // Waiting releases the mutex, so other connections can be served meanwhile.
            if (response.delay.count() > 0)
                m_stopped.wait_for(lock, response.delay, [this] { return m_stopping.load(); });
        }
        if (!m_stopping) {
            std::string reply = "HTTP/1.1 " + std::to_string(response.status) + " " +
                                reason(response.status) + "\r\n";
            if (!response.without_length)
                reply += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
            reply += "Connection: close\r\n";
            for (const auto& [name, value] : response.headers)
                reply += name + ": " + value + "\r\n";
            reply += "\r\n" + response.body;
            SSL_write(ssl.get(), reply.data(), static_cast<int>(reply.size()));
            // Sends the TLS closing notice, which lets a client tell a finished answer from a
            // cut-off one when no length was given.
            SSL_shutdown(ssl.get());
        }
    }
    // The TLS object only borrows the descriptor, so it is released first and the socket is then
    // closed by hand.
    ssl.reset();
    ::close(fd);
}

ProcessLaunch loopback_launch(const LoopbackHttps& server, const fs::path& home) {
    platform::ChildEnvironment environment = {
        {"CURL_CA_BUNDLE", server.ca_bundle().string()},
        {"CURL_HOME", home.string()},
        {"HOME", home.string()},
        {"XDG_CONFIG_HOME", home.string()},
        {"no_proxy", "*"},
        {"NO_PROXY", "*"},
    };
    ProcessLaunch launch;
    // The run is taken by value because the extra variables are appended to it; the caller's own
    // run stays as it was.
    launch.run = [environment](platform::CapturedRun run) {
        run.environment.insert(run.environment.end(), environment.begin(), environment.end());
        return platform::run_captured(run);
    };
    launch.spawn = [](const std::vector<std::string>& args) {
        return platform::spawn_silent(args);
    };
    return launch;
}

} // namespace darv::app::updates::testing
