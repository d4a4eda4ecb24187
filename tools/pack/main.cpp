// pawpairs-pack: encrypts a packaged file to its ".enc" form with the local key of a settings
// file, or decrypts such a file back. The stored form is the plain text zero-padded to a multiple
// of 8 bytes and encrypted block by block with single DES (ECB).

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/BuildSettings.h"
#include "framework/ZunCipher.h"
#include "framework/ZunConfig.h"

namespace {

constexpr const char* kUsage =
    "usage: pawpairs-pack --config SETTINGS.json [--decrypt] IN OUT\n"
    "\n"
    "Encrypts IN (plain text) into OUT, the form the game reads from \".enc\" files:\n"
    "zero-padded to a multiple of 8 bytes, single DES in ECB mode under the local key of\n"
    "SETTINGS.json. With --decrypt, decrypts IN back into plain text (cut at the first zero\n"
    "byte).\n"
    "\n"
    "  --config FILE   build settings file (for example config/dev.json)\n"
    "  --decrypt       decrypt instead of encrypt\n"
    "  -h, --help      show this text\n";

// Returns 2 for a wrong command line, against 1 from fail for work that went wrong, so scripts can
// tell them apart. main returns either value as the exit code.
int usageError(const std::string& message) {
    std::fprintf(stderr, "pawpairs-pack: %s\n\n%s", message.c_str(), kUsage);
    return 2;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "pawpairs-pack: %s\n", message.c_str());
    return 1;
}

// Fills out only on success. Binary mode keeps each byte as stored, which the length and zero-byte
// checks in main rely on.
bool readWholeFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return false;
    out = text.str();
    return true;
}

bool writeWholeFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Closing flushes the buffered data, so a write error that shows up only then still turns the
    // result to false.
    out.close();
    return !out.fail();
}

}  // namespace

// Reads options, settings and the whole input before it opens OUT. A failure up to that point
// leaves an existing OUT untouched, and IN and OUT may name the same file.
int main(int argc, char** argv) {
    std::string configPath;
    bool decrypt = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--config") {
            if (i + 1 >= argc)
                return usageError("--config needs a file");
            // Stepping i takes the next argument as the value even if it starts with a dash; a
            // repeated --config replaces the earlier one.
            configPath = argv[++i];
        } else if (arg == "--decrypt") {
            decrypt = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short to land here and counts as a file name.
            return usageError("unknown option " + arg);
        } else {
            files.push_back(arg);
        }
    }
    if (configPath.empty())
        return usageError("--config is required");
    if (files.size() != 2)
        return usageError("expected IN and OUT");

    BuildSettings settings;
    std::string error;
    if (!readBuildSettingsFile(configPath, settings, error))
        return fail(error);
    // Both directions derive the key the same way, so a file decrypts with the settings it was
    // packed with.
    const std::string key = ZunConfig::workingKey(settings.localKey, settings.xorKey);

    std::string input;
    if (!readWholeFile(files[0], input))
        return fail("cannot read " + files[0]);

    std::string output;
    if (decrypt) {
        // Encryption yields whole 8-byte blocks, so 20 bytes are refused while 24 go on.
        if (input.size() % 8 != 0) {
            return fail(files[0] + " is not an encrypted file (length not a multiple of 8)");
        }
        output = des(key, input, 0, DesModeEcb, "", DesPadZero);
        // The original length is not stored, so the first zero marks the end of the text: "abc"
        // comes back as eight bytes and is cut to three. Text that filled its last block has no
        // zero and stays whole.
        size_t zero = output.find('\0');
        if (zero != std::string::npos)
            output.resize(zero);
    } else {
        // The reader cuts the text at its first zero byte, so such a file could not round-trip.
        if (input.find('\0') != std::string::npos) {
            return fail(files[0] + " holds a zero byte; only text files can be packed");
        }
        output = des(key, input, 1, DesModeEcb, "", DesPadZero);
        // The expected size is the input rounded up to whole blocks: 13 bytes give 16, 16 stay 16
        // and an empty file stays empty. Any other length is taken as a failed encryption, before
        // OUT is written.
        if (output.size() != (input.size() + 7) / 8 * 8)
            return fail("encryption failed");
    }
    if (!writeWholeFile(files[1], output))
        return fail("cannot write " + files[1]);
    return 0;
}
