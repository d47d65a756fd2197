#include "updates/release_check.h"

#include "darv/core/text.h"
#include "updates/json_reader.h"
#include "updates/release_version.h"
#include "updates/site.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace darv::app::updates {

namespace {

// The download program's own limit decides; this only catches a program that ignores it.
constexpr std::chrono::seconds launch_grace{15};

Error failure(std::string text) {
    return Error{std::move(text)};
}

// Invalid sequences become U+FFFD, one per byte, as the text helpers read them.
std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        auto decoded = core::decode_utf8(bytes, i);
        core::append_utf8(out, decoded.code_point);
        i += decoded.length;
    }
    return out;
}

bool is_lower_hex_digest(std::string_view text) {
    if (text.size() != 64)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// Length of the sequence a lead byte starts and the range its second byte must lie in.
struct Lead {
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

Lead lead_of(unsigned char byte) {
    if (byte >= 0xC2 && byte <= 0xDF)
        return {2};
    if (byte == 0xE0)
        return {3, 0xA0, 0xBF};
    if (byte == 0xED)
        return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF)
        return {3};
    if (byte == 0xF0)
        return {4, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3)
        return {4};
    if (byte == 0xF4)
        return {4, 0x80, 0x8F};
    return {};
}

// The label of the line, on the standard error after the transfer, that names the address the
// program ended at after following redirects.
constexpr std::string_view final_address_label = "darv-final-address: ";

// The error text with the final-address line taken out, and that address when there was one.
std::pair<std::string, std::optional<std::string>> split_final_address(std::string_view text) {
    const std::size_t at = text.rfind(final_address_label);
    if (at == std::string_view::npos || (at > 0 && text[at - 1] != '\n'))
        return {std::string(text), std::nullopt};
    const std::size_t begin = at + final_address_label.size();
    const std::size_t end = std::min(text.find('\n', begin), text.size());
    std::string rest = std::string(text.substr(0, at));
    if (end < text.size())
        rest += text.substr(end + 1);
    return {std::move(rest), std::string(text.substr(begin, end - begin))};
}

} // namespace

std::optional<std::string> utf8_fault(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            ++i;
            continue;
        }
        Lead lead = lead_of(byte);
        int good = 1;
        if (lead.length > 0) {
            for (; good < lead.length; ++good) {
                if (i + good >= bytes.size())
                    return "incomplete utf-8 byte sequence from index " + std::to_string(i);
                auto next = static_cast<unsigned char>(bytes[i + good]);
                unsigned char low = good == 1 ? lead.low : 0x80;
                unsigned char high = good == 1 ? lead.high : 0xBF;
                if (next < low || next > high)
                    break;
            }
        }
        if (good < lead.length || lead.length == 0)
            return "invalid utf-8 sequence of " + std::to_string(good) + " bytes from index " +
                   std::to_string(i);
        i += static_cast<std::size_t>(lead.length);
    }
    return std::nullopt;
}

Result<std::string> run_curl(const UpdaterEnvironment& env, std::string_view address,
                             std::uint32_t limit_seconds, std::uint64_t size_limit,
                             const std::optional<std::filesystem::path>& output) {
    platform::CapturedRun run;
    // "-q" must come first: it keeps the user's own configuration file (~/.curlrc), which
    // could turn off certificate checks or send the request elsewhere, out of this run.
    run.args = {env.download_program,
                "-q",
                "--fail",
                "--silent",
                "--show-error",
                "--location",
                "--proto",
                "=https",
                "--proto-redir",
                "=https",
                "--max-time",
                std::to_string(limit_seconds),
                "--max-filesize",
                std::to_string(size_limit),
                "--header",
                "Cache-Control: no-cache",
                "--user-agent",
                "Darv/" + std::string(CURRENT_VERSION),
                "--write-out",
                "%{stderr}" + std::string(final_address_label) + "%{url_effective}\n"};
    run.args.emplace_back(address);
    run.timeout = std::chrono::seconds(limit_seconds) + launch_grace;
    // The program's own size check needs the length in advance; this one holds for any answer.
    run.output_limit = size_limit;
    run.output_file = output;
    auto finished = env.launch.run(run);
    if (!finished)
        return unexpected(finished.error());
    auto [error_text, final_address] = split_final_address(finished->standard_error);
    if (finished->exit_code != 0)
        return unexpected(failure(std::string(core::trim_white_space(lossy_utf8(error_text)))));
    // Redirects may move within the site asked for, never off it: the answer of another server
    // would carry that server's word for the checksum.
    if (!final_address || !same_site(*final_address, address))
        return unexpected(failure(lossy_utf8(final_address.value_or("an unnamed address")) +
                                  " is not on the site"));
    return std::move(finished->standard_output);
}

CheckAnswer check_manifest(std::string_view body, std::string_view manifest_url,
                           std::string_view current) {
    if (body.size() > manifest_size_limit)
        return unexpected(failure("the manifest is larger than " +
                                  std::to_string(manifest_size_limit) + " bytes"));
    if (auto fault = utf8_fault(body))
        return unexpected(failure(*fault));
    auto current_version = parse_version(current);
    if (!current_version)
        return unexpected(failure("this build's version"));

    JsonReader reader{body};
    auto manifest = parse_json(reader);
    if (!manifest)
        return unexpected(failure("not JSON"));
    for (std::size_t i = reader.position; i < body.size(); ++i)
        if (std::string_view(" \t\n\r").find(body[i]) == std::string_view::npos)
            return unexpected(failure("not JSON"));
    if (!std::holds_alternative<JsonValue::Object>(manifest->value))
        return unexpected(failure("not a release"));

    const JsonValue* version_value = json_lookup(*manifest, "version");
    const auto* version_text =
        version_value ? std::get_if<std::string>(&version_value->value) : nullptr;
    if (!version_text)
        return unexpected(failure("no version"));
    auto offered = parse_version(*version_text);
    if (!offered)
        return unexpected(failure("not a version"));
    if (compare_versions(*offered, *current_version) != std::strong_ordering::greater)
        return std::optional<UpdateOffer>{};
    if (!offered->pre.empty() && current_version->pre.empty())
        return std::optional<UpdateOffer>{};

    // No fallback from a "windows" member of the wrong type to "url": the manifest is wrong.
    const JsonValue* windows = json_lookup(*manifest, "windows");
    const JsonValue* address_value = windows ? windows : json_lookup(*manifest, "url");
    const auto* address = address_value ? std::get_if<std::string>(&address_value->value) : nullptr;
    if (!address)
        return std::optional<UpdateOffer>{};
    if (!same_site(*address, manifest_url))
        return unexpected(failure(*address + " is not on the site"));

    std::optional<std::string> digest;
    if (windows) {
        if (const JsonValue* sums = json_lookup(*manifest, "sha256")) {
            const JsonValue* sum = json_lookup(*sums, "windows");
            const auto* text = sum ? std::get_if<std::string>(&sum->value) : nullptr;
            if (text) {
                std::string lowered = core::ascii_lower(*text);
                if (is_lower_hex_digest(lowered))
                    digest = std::move(lowered);
            }
        }
    }
    return std::optional<UpdateOffer>{
        UpdateOffer{std::string(without_v_prefix(*version_text)), *address, std::move(digest)}};
}

CheckAnswer check_for_update(const UpdaterEnvironment& env) {
    if (env.manifest_url.empty())
        return unexpected(failure("no release server"));
    auto body = run_curl(env, env.manifest_url, manifest_time_limit_seconds, manifest_size_limit);
    if (!body)
        return unexpected(body.error());
    return check_manifest(*body, env.manifest_url);
}

} // namespace darv::app::updates
