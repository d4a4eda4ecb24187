#include "server/core/TlsServerContext.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/error.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace server {

namespace {

// The reason OpenSSL gives for a failure ("no start line", "key values mismatch"): text about
// the file's form, never its contents.
std::string reasonOf(const boost::system::error_code& ec) {
    if (ec.category() != boost::asio::error::get_ssl_category())
        return ec.message();
    const char* reason = ERR_reason_error_string(static_cast<unsigned long>(ec.value()));
    return reason != nullptr ? reason : "not in PEM form";
}

bool isKeyMismatch(const boost::system::error_code& ec) {
    if (ec.category() != boost::asio::error::get_ssl_category())
        return false;
    unsigned long code = static_cast<unsigned long>(ec.value());
    return ERR_GET_LIB(code) == ERR_LIB_X509 && ERR_GET_REASON(code) == X509_R_KEY_VALUES_MISMATCH;
}

bool readable(const std::string& path, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (in)
        return true;
    why = std::strerror(errno);
    return false;
}

}  // namespace

std::shared_ptr<boost::asio::ssl::context> loadTlsServerContext(
    const std::string& certificateChainFile, const std::string& privateKeyFile,
    std::string& error) {
    namespace ssl = boost::asio::ssl;
    error.clear();
    std::string why;
    if (!readable(certificateChainFile, why)) {
        error = "console TLS: cannot read the certificate chain file " + certificateChainFile +
                ": " + why;
        return nullptr;
    }
    if (!readable(privateKeyFile, why)) {
        error = "console TLS: cannot read the private key file (consolePrivateKeyFile): " + why;
        return nullptr;
    }
    auto context = std::make_shared<ssl::context>(ssl::context::tls_server);
    SSL_CTX* native = context->native_handle();
    // No compression, no renegotiation (a peer could otherwise make the server redo the costly
    // part of a handshake at will), fresh key shares per handshake.
    SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
    context->set_options(ssl::context::default_workarounds | ssl::context::no_compression |
                         ssl::context::single_dh_use | SSL_OP_NO_RENEGOTIATION |
                         SSL_OP_CIPHER_SERVER_PREFERENCE);
    // A key protected by a passphrase would make OpenSSL ask on the terminal, which a service
    // does not have: answer with no passphrase, so that loading fails instead.
    context->set_password_callback(
        [](std::size_t, ssl::context::password_purpose) { return std::string(); });
    boost::system::error_code ec;
    context->use_certificate_chain_file(certificateChainFile, ec);
    if (ec) {
        error = "console TLS: " + certificateChainFile +
                " holds no usable certificate: " + reasonOf(ec);
        return nullptr;
    }
    context->use_private_key_file(privateKeyFile, ssl::context::pem, ec);
    if (ec) {
        error = isKeyMismatch(ec)
                    ? "console TLS: the private key (consolePrivateKeyFile) does not belong to "
                      "the certificate in " +
                          certificateChainFile
                    : "console TLS: the private key file (consolePrivateKeyFile) holds no usable "
                      "unencrypted key: " +
                          reasonOf(ec);
        return nullptr;
    }
    if (SSL_CTX_check_private_key(native) != 1) {
        ERR_clear_error();
        error =
            "console TLS: the private key (consolePrivateKeyFile) does not belong to the "
            "certificate in " +
            certificateChainFile;
        return nullptr;
    }
    return context;
}

}  // namespace server
