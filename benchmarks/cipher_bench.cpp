// Throughput of our DES-ECB and HMAC-SHA1 on 1 MiB beside OpenSSL's. OpenSSL is loaded at run
// time (libcrypto.so.3) so that the game itself never links it; its rows are skipped when the
// library or single DES (the legacy provider) is unavailable.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/provider.h>

#include <memory>
#include <random>
#include <string>

#include "framework/ZunCipher.h"

namespace {

// 1048576 bytes are exactly 131072 DES blocks of 8, so the message needs no padding on either
// side.
constexpr size_t kMessageSize = 1 << 20;

// The fixed seed yields the same bytes on each run, so results from different runs measure the
// same input. Only the low byte of each generated number is used.
std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng() & 0xff);
    return s;
}

// Built on the first call and shared by the benchmarks afterwards, which all work on the same
// bytes.
const std::string& message() {
    static const std::string m = randomBytes(kMessageSize, 1);
    return m;
}

// A key with standard packing (high bytes only at the start of each half), so both sides
// compute the same cipher.
const std::string kDesKey("\x9e\x21\x43\x65\xa7\x09\x2b\x4d", 8);
const std::string kHmacKey = randomBytes(16, 2);

// OpenSSL's entry points, found by name at run time. decltype takes each pointer's type from the
// headers without creating a link dependency. A pointer stays null when the library or the symbol
// is missing, so hasDes() or hasHmac() must be asked before calling through them.
struct Crypto {
    void* handle = nullptr;
    decltype(&OSSL_PROVIDER_load) providerLoad = nullptr;
    decltype(&EVP_CIPHER_fetch) cipherFetch = nullptr;
    decltype(&EVP_CIPHER_free) cipherFree = nullptr;
    decltype(&EVP_CIPHER_CTX_new) ctxNew = nullptr;
    decltype(&EVP_CIPHER_CTX_free) ctxFree = nullptr;
    decltype(&EVP_CipherInit_ex2) cipherInit = nullptr;
    decltype(&EVP_CIPHER_CTX_set_padding) setPadding = nullptr;
    decltype(&EVP_CipherUpdate) cipherUpdate = nullptr;
    decltype(&EVP_sha1) sha1 = nullptr;
    decltype(&HMAC) hmacFn = nullptr;
    EVP_CIPHER* desEcb = nullptr;

    Crypto() {
        // RTLD_LOCAL keeps the library's symbols from being used to resolve references in
        // libraries loaded later.
        handle = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        load(providerLoad, "OSSL_PROVIDER_load");
        load(cipherFetch, "EVP_CIPHER_fetch");
        load(cipherFree, "EVP_CIPHER_free");
        load(ctxNew, "EVP_CIPHER_CTX_new");
        load(ctxFree, "EVP_CIPHER_CTX_free");
        load(cipherInit, "EVP_CipherInit_ex2");
        load(setPadding, "EVP_CIPHER_CTX_set_padding");
        load(cipherUpdate, "EVP_CipherUpdate");
        load(sha1, "EVP_sha1");
        load(hmacFn, "HMAC");
        if (providerLoad && cipherFetch) {
            // Loading a provider explicitly switches off OpenSSL's automatic fallback to the
            // default one. The default provider therefore has to be loaded by name as well, or
            // SHA-1 for the HMAC row could not be found. A failed legacy load shows up as a null
            // desEcb.
            providerLoad(nullptr, "legacy");
            providerLoad(nullptr, "default");
            desEcb = cipherFetch(nullptr, "DES-ECB", nullptr);
        }
    }

    template <typename F>
    void load(F& f, const char* name) {
        f = reinterpret_cast<F>(dlsym(handle, name));
    }

    // Covers exactly what the DES row calls; cipherFree is not among them and so is not required.
    bool hasDes() const {
        return desEcb && ctxNew && ctxFree && cipherInit && setPadding && cipherUpdate;
    }
    bool hasHmac() const { return sha1 && hmacFn; }
};

Crypto& crypto() {
    static Crypto c;
    return c;
}

void BM_DesEcbEncrypt_Ours(benchmark::State& state) {
    int count = 0;
    // The key schedule is made once outside the loop, so the loop times the encryption alone.
    std::unique_ptr<uint32_t[]> keys(des_createKeys(kDesKey, count));
    for (auto _ : state) {
        std::string out = des(keys.get(), count, message(), 1, DesModeEcb, "", DesPadZero);
        benchmark::DoNotOptimize(out.data());
    }
    // Throughput comes from the total bytes: 100 iterations count as 104857600.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMessageSize));
}

void BM_DesEcbDecrypt_Ours(benchmark::State& state) {
    int count = 0;
    std::unique_ptr<uint32_t[]> keys(des_createKeys(kDesKey, count));
    // The ciphertext is prepared before timing starts. The same key schedule serves both
    // directions; the fourth argument, 1 here and 0 in the loop, selects encryption or decryption.
    std::string cipher = des(keys.get(), count, message(), 1, DesModeEcb, "", DesPadZero);
    for (auto _ : state) {
        std::string out = des(keys.get(), count, cipher, 0, DesModeEcb, "", DesPadZero);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMessageSize));
}

void BM_DesEcbEncrypt_OpenSsl(benchmark::State& state) {
    Crypto& c = crypto();
    if (!c.hasDes()) {
        // SkipWithError does not leave the function, so the return is what keeps the null pointers
        // below from being called.
        state.SkipWithError("OpenSSL single DES unavailable");
        return;
    }
    // The extra 8 bytes are one DES block, the spare room EVP_CipherUpdate may ask for beyond the
    // input length.
    std::string out(kMessageSize + 8, '\0');
    // Same check as ours: the first block must agree.
    std::string ours = des(kDesKey, message().substr(0, 8), 1, DesModeEcb, "", DesPadZero);
    for (auto _ : state) {
        // Each pass creates a context and sets the key, so this row includes the key setup that
        // our rows do before their loop.
        EVP_CIPHER_CTX* ctx = c.ctxNew();
        c.cipherInit(ctx, c.desEcb, reinterpret_cast<const unsigned char*>(kDesKey.data()), nullptr,
                     1, nullptr);
        // With padding off and a length that is a multiple of 8, the update call writes the whole
        // result and no final call is needed.
        c.setPadding(ctx, 0);
        int len = 0;
        c.cipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                       reinterpret_cast<const unsigned char*>(message().data()),
                       static_cast<int>(kMessageSize));
        c.ctxFree(ctx);
        benchmark::DoNotOptimize(out.data());
    }
    // ECB enciphers each block on its own, so our result for the first 8 bytes alone must equal
    // the start of OpenSSL's full output. The check sits after the loop, where it costs no
    // measured time.
    if (out.compare(0, 8, ours) != 0)
        state.SkipWithError("OpenSSL and our DES disagree");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMessageSize));
}

void BM_HmacSha1_Ours(benchmark::State& state) {
    for (auto _ : state) {
        // The key goes in as raw bytes on each pass, so its preparation is part of the measured
        // time, as it is in the one-shot OpenSSL call.
        std::string digest = hmac(kHmacKey, message());
        benchmark::DoNotOptimize(digest.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMessageSize));
}

void BM_HmacSha1_OpenSsl(benchmark::State& state) {
    Crypto& c = crypto();
    if (!c.hasHmac()) {
        state.SkipWithError("OpenSSL HMAC unavailable");
        return;
    }
    // EVP_MAX_MD_SIZE has room for any OpenSSL digest; SHA-1 fills 20 bytes of it.
    unsigned char digest[EVP_MAX_MD_SIZE];
    for (auto _ : state) {
        unsigned int len = 0;
        c.hmacFn(c.sha1(), kHmacKey.data(), static_cast<int>(kHmacKey.size()),
                 reinterpret_cast<const unsigned char*>(message().data()), kMessageSize, digest,
                 &len);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMessageSize));
}

}  // namespace

BENCHMARK(BM_DesEcbEncrypt_Ours)->Unit(benchmark::kMillisecond);
// Decryption is measured for our code only, so it has no OpenSSL row beside it.
BENCHMARK(BM_DesEcbDecrypt_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesEcbEncrypt_OpenSsl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HmacSha1_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HmacSha1_OpenSsl)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
