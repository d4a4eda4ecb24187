#pragma once

// The TLS side of a server that speaks HTTPS itself: its certificate chain and private key,
// read from PEM files, with TLS 1.2 as the oldest version spoken.

#include <memory>
#include <string>

namespace boost::asio::ssl {
class context;
}

namespace server {

// Loads the certificate chain (the server's certificate first, then its issuers) and the
// private key it belongs to. Null with a message when a file is missing or unreadable, holds
// no certificate or key, or the key does not belong to the certificate. The message names the
// certificate file but never the key's contents; an encrypted key is refused rather than
// prompted for.
std::shared_ptr<boost::asio::ssl::context> loadTlsServerContext(
    const std::string& certificateChainFile, const std::string& privateKeyFile, std::string& error);

}  // namespace server
