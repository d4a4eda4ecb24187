#pragma once

// Reads packaged files, plain or in their encrypted ".enc" form.

#include <string>

class ResourceReader {
public:
    virtual ~ResourceReader() = default;
    virtual void clear() {}

    // The whole content of the packaged file. With encrypted set, the file read is the ".enc"
    // twin of name; its bytes are decrypted with single DES (ECB) under the local key and the
    // text is cut at its first zero byte. A missing file, a missing local key or an encrypted
    // file whose length is not a multiple of 8 gives empty text.
    std::string readBinResource(const std::string& name, bool encrypted);

    // The name of the encrypted twin: the extension of the last path component (from its last
    // ".") is replaced by ".enc"; a component without "." gets ".enc" appended.
    static std::string encryptedName(const std::string& name);
};
