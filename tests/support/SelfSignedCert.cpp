/*
 * Creates a P-256 key, fills in a certificate around it and signs that with the same key.
 */
#include "tests/support/SelfSignedCert.h"

#include <openssl/x509v3.h>

#include <stdexcept>

namespace svtest {

SelfSignedCert::SelfSignedCert() {
    key_.reset(EVP_EC_gen("P-256"));
    if (!key_) throw std::runtime_error("cannot make a test key");
    cert_.reset(X509_new());
    if (!cert_) throw std::runtime_error("cannot make a test certificate");
    X509* x = cert_.get();
    // Versions count from zero, so 2 means X.509 v3, which extensions require.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    // Backdated an hour so a slightly slow clock still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
    X509_set_pubkey(x, key_.get());
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                               -1, 0);
    X509_set_issuer_name(x, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    if (X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1")) {
        // X509_add_ext stores a copy, so san is still freed here.
        X509_add_ext(x, san, -1);
        X509_EXTENSION_free(san);
    }
    // Signing comes last because the signature covers the fields set above.
    if (!X509_sign(x, key_.get(), EVP_sha256())) throw std::runtime_error("cannot sign the test certificate");
}

} // namespace svtest
