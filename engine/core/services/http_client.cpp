/*
 * Turns requests and replies into the forms both ends need, on top of the virtual send. A form
 * post is encoded field by field into one body and then goes through send just as a plain get
 * does. Nothing here waits: callers get the pending record that send returned.
 */
#include "engine/core/services/http_client.h"

#include <cstdio>

namespace engine {

std::string formEncode(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 3);
    // Unsigned, so a byte above 127 stays two hex digits: é in UTF-8 becomes %C3%A9, where a
    // negative char would widen to eight digits.
    for (unsigned char c : text) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '*';
        if (plain) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body += '&';
        body += formEncode(name) + "=" + formEncode(value);
    }
    return body;
}

std::shared_ptr<HttpPending> HttpClient::postForm(const std::string& url,
                                                  const std::vector<std::pair<std::string, std::string>>& fields) {
    HttpRequest r;
    r.method = "POST";
    r.url = url;
    r.headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
    r.body = formBody(fields);
    return send(std::move(r));
}

std::shared_ptr<HttpPending> HttpClient::get(const std::string& url) {
    HttpRequest r;
    r.url = url;
    return send(std::move(r));
}

std::string describeFailure(const HttpReply& reply) {
    // The error text wins over the status; a reply with neither reads as "no reply".
    if (!reply.error.empty()) return reply.error;
    if (reply.status != 0 && !reply.ok) return "HTTP " + std::to_string(reply.status);
    return "no reply";
}

}  // namespace engine
