#include "rt/store/StoreName.h"

#include "rt/store/Sha256.h"

namespace rt {

std::string StoreName::safeFileName(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (unsigned char c : name) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                     c == '-' || c == '.';
        // A dot may not start the name (hidden files, "." and "..") nor follow another dot.
        if (c == '.' && (out.empty() || out.back() == '.')) plain = false;
        out.push_back(plain ? static_cast<char>(c) : '_');
    }
    if (out.size() > MAX_BASE) out.resize(MAX_BASE);
    if (out.empty()) out = "_";
    if (out == name) return out;
    return out + "~" + Sha256::hex(name, HASH_HEX / 2);
}

} // namespace rt
