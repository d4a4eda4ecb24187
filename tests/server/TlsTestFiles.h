#pragma once

// TLS for the console's HTTPS tests: keys and self-signed certificates made in the test into its
// temporary folder, and a TLS client over a raw connection that trusts only that certificate.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <string>

#include "RawConnection.h"

namespace servertest {

// A new P-256 key; null on failure.
inline EVP_PKEY* makeTestKey() {
    return EVP_EC_gen("P-256");
}

inline bool writeKeyFile(EVP_PKEY* key, const std::string& path) {
    FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr)
        return false;
    bool ok = PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    return std::fclose(out) == 0 && ok;
}

// Writes a certificate for "localhost" and 127.0.0.1, valid for a day and signed by its own key,
// to certificatePath and that key to keyPath.
inline bool writeSelfSignedCertificate(const std::string& certificatePath,
                                       const std::string& keyPath) {
    EVP_PKEY* key = makeTestKey();
    X509* cert = X509_new();
    bool ok = key != nullptr && cert != nullptr;
    if (ok) {
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        X509_EXTENSION* san =
            X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
        ok = san != nullptr && X509_add_ext(cert, san, -1) == 1 &&
             X509_sign(cert, key, EVP_sha256()) > 0;
        X509_EXTENSION_free(san);
    }
    if (ok) {
        FILE* out = std::fopen(certificatePath.c_str(), "w");
        ok = out != nullptr && PEM_write_X509(out, cert) == 1;
        if (out != nullptr)
            ok = std::fclose(out) == 0 && ok;
    }
    ok = ok && writeKeyFile(key, keyPath);
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

// A TLS client connection to 127.0.0.1 that trusts only the certificate in trustedCertificate
// and expects it to name "localhost". maxVersion (e.g. TLS1_1_VERSION) caps what it offers.
class TlsConnection {
public:
    TlsConnection(int port, const std::string& trustedCertificate, int maxVersion = 0,
                  int receiveTimeoutMs = 5000)
        : _tcp(port, receiveTimeoutMs) {
        _ctx = SSL_CTX_new(TLS_client_method());
        SSL_CTX_load_verify_locations(_ctx, trustedCertificate.c_str(), nullptr);
        SSL_CTX_set_verify(_ctx, SSL_VERIFY_PEER, nullptr);
        if (maxVersion != 0) {
            // Offer only old versions, as an old client would (and allow them on this side).
            SSL_CTX_set_security_level(_ctx, 0);
            SSL_CTX_set_min_proto_version(_ctx, 0);
            SSL_CTX_set_max_proto_version(_ctx, maxVersion);
        }
        _ssl = SSL_new(_ctx);
        SSL_set_fd(_ssl, _tcp.fd());
        SSL_set_tlsext_host_name(_ssl, "localhost");
        SSL_set1_host(_ssl, "localhost");
        _secure = _tcp.connected() && SSL_connect(_ssl) == 1;
    }
    ~TlsConnection() {
        SSL_free(_ssl);
        SSL_CTX_free(_ctx);
    }
    TlsConnection(const TlsConnection&) = delete;
    TlsConnection& operator=(const TlsConnection&) = delete;

    // True when the handshake completed and the server's certificate was the trusted one.
    bool secure() const { return _secure; }

    bool sendAll(const std::string& bytes) {
        return _secure && SSL_write(_ssl, bytes.data(), static_cast<int>(bytes.size())) ==
                              static_cast<int>(bytes.size());
    }

    // As RawConnection::readResponse, through TLS.
    std::string readResponse() {
        std::string in;
        char chunk[4096];
        while (_secure && !RawConnection::responseComplete(in)) {
            int n = SSL_read(_ssl, chunk, sizeof chunk);
            if (n <= 0)
                break;
            in.append(chunk, static_cast<size_t>(n));
        }
        return in;
    }

private:
    RawConnection _tcp;
    SSL_CTX* _ctx = nullptr;
    SSL* _ssl = nullptr;
    bool _secure = false;
};

}  // namespace servertest
