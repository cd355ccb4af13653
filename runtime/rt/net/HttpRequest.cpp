/*
 * Prepares what a request sends (body, content type, full address) and stops a running transfer
 * through the callback the client left in abort_, which is moved out before the call so that it
 * cannot run twice.
 */
#include "rt/net/HttpRequest.h"

namespace rt {

HttpRequest::~HttpRequest() {
    if (abort_) {
        auto abort = std::move(abort_);
        abort_ = nullptr;
        abort();
    }
}

void HttpRequest::setForm(const FormFields& fields) {
    method_ = HttpMethod::Post;
    requestBody_ = fields.encode();
    contentType_ = "application/x-www-form-urlencoded";
}

void HttpRequest::setBody(std::string body, std::string contentType) {
    method_ = HttpMethod::Post;
    requestBody_ = std::move(body);
    contentType_ = std::move(contentType);
}

std::string HttpRequest::fullUrl() const {
    if (query_.empty()) return url_;
    std::string base = url_;
    std::string fragment;
    if (auto hash = base.find('#'); hash != std::string::npos) {
        fragment = base.substr(hash);
        base.resize(hash);
    }
    // '\0' means no joint is needed. With query b=2, "p?a=1#top" becomes "p?a=1&b=2#top", and "p?"
    // becomes "p?b=2".
    char joint = base.find('?') == std::string::npos ? '?' : (base.back() == '?' || base.back() == '&' ? '\0' : '&');
    if (joint) base.push_back(joint);
    return base + query_.encode() + fragment;
}

void HttpRequest::cancel() {
    if (state_ != State::Running) return;
    // Set before the callback, so code run by the abort already sees the request as cancelled.
    state_ = State::Cancelled;
    if (abort_) {
        auto abort = std::move(abort_);
        abort_ = nullptr;
        abort();
    }
}

} // namespace rt
