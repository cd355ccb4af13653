#pragma once
// A throw-away key and self-signed certificate for 127.0.0.1, made in memory
// for TLS tests (no files, no openssl command).
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace svtest {

class SelfSignedCert {
public:
    SelfSignedCert(); // throws std::runtime_error when OpenSSL fails
    X509* certificate() const { return cert_.get(); }
    EVP_PKEY* key() const { return key_.get(); }

private:
    struct CertFree {
        void operator()(X509* x) const { X509_free(x); }
    };
    struct KeyFree {
        void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
    };
    std::unique_ptr<X509, CertFree> cert_;
    std::unique_ptr<EVP_PKEY, KeyFree> key_;
};

} // namespace svtest
