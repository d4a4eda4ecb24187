/*
 * Provides a named SQLite file layer whose files wrap those of the default layer and merge the two
 * writes of a log frame. sqliteFrameWritesVfs fills and registers the layer once; SQLite then
 * calls frameOpen, which opens the real file in the same memory block and installs kMethods. From
 * then on frameWrite parks a log header in the FrameFile and joins it to the write that directly
 * follows, while other calls that depend on the file's content go through writeHeld first. The
 * parked header has no lock, so a connection must be used by one thread at a time.
 */
#include "server/core/SqliteFrameWrites.h"

#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace server {

namespace {

// Length of a frame's header in the log. The log's own header is 32 bytes long, so a write of this
// length cannot be that one.
constexpr int kFrameHeaderBytes = 24;
constexpr const char* kName = "pawpairs-frames";

// Lives in memory that SQLite allocates and no constructor runs on, so frameOpen has to set the
// fields. `base` must stay first: SQLite passes a pointer to it, which frameFile casts back.
struct FrameFile {
    sqlite3_file base;
    sqlite3_file* real;  // the file of SQLite's own layer, placed right after this one
    bool isLog;
    bool holding;  // a frame header waits in `header` to be written at `heldOffset`
    sqlite3_int64 heldOffset;
    unsigned char header[kFrameHeaderBytes];
    // A pointer, because a vector held by value would need a constructor call; frameOpen creates
    // it and frameClose deletes it.
    std::vector<unsigned char>* joined;  // header and page written as one
};

// First called before the layer registers, and the result is kept, so the lookup cannot return the
// layer itself.
sqlite3_vfs* realVfs() {
    static sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    return vfs;
}

// Room for the layer's own state before the real file, kept aligned for it.
constexpr size_t kOwnBytes = (sizeof(FrameFile) + 15) & ~size_t{15};

FrameFile* frameFile(sqlite3_file* file) {
    return reinterpret_cast<FrameFile*>(file);
}

// Writes a header held back, on its own.
int writeHeld(FrameFile* f) {
    if (!f->holding)
        return SQLITE_OK;
    // Cleared before the write, so a failed header is reported once and not tried again by the
    // next call.
    f->holding = false;
    return f->real->pMethods->xWrite(f->real, f->header, kFrameHeaderBytes, f->heldOffset);
}

int frameClose(sqlite3_file* file) {
    FrameFile* f = frameFile(file);
    // The real file is closed even when this write fails; the earlier error is the one returned.
    int held = writeHeld(f);
    int rc = f->real->pMethods->xClose(f->real);
    delete f->joined;
    f->joined = nullptr;
    return held != SQLITE_OK ? held : rc;
}

int frameRead(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) {
    FrameFile* f = frameFile(file);
    int rc = writeHeld(f);
    return rc != SQLITE_OK ? rc : f->real->pMethods->xRead(f->real, out, amount, offset);
}

int frameWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    FrameFile* f = frameFile(file);
    // The page must start where the header ends: a header held at 32 and a page of 4096 bytes at
    // 56 become one write of 4120 bytes at 32.
    if (f->holding && offset == f->heldOffset + kFrameHeaderBytes) {
        f->holding = false;
        std::vector<unsigned char>& joined = *f->joined;
        joined.resize(kFrameHeaderBytes + static_cast<size_t>(amount));
        std::memcpy(joined.data(), f->header, kFrameHeaderBytes);
        std::memcpy(joined.data() + kFrameHeaderBytes, data, static_cast<size_t>(amount));
        return f->real->pMethods->xWrite(f->real, joined.data(), static_cast<int>(joined.size()),
                                         f->heldOffset);
    }
    int rc = writeHeld(f);
    if (rc != SQLITE_OK)
        return rc;
    // Success is reported before anything reaches the file; an error shows up in the later call
    // that writes the header out.
    if (f->isLog && amount == kFrameHeaderBytes) {
        std::memcpy(f->header, data, kFrameHeaderBytes);
        f->heldOffset = offset;
        f->holding = true;
        return SQLITE_OK;
    }
    return f->real->pMethods->xWrite(f->real, data, amount, offset);
}

int frameTruncate(sqlite3_file* file, sqlite3_int64 size) {
    FrameFile* f = frameFile(file);
    // A header written after the cut could lengthen the file again.
    int rc = writeHeld(f);
    return rc != SQLITE_OK ? rc : f->real->pMethods->xTruncate(f->real, size);
}

int frameSync(sqlite3_file* file, int flags) {
    FrameFile* f = frameFile(file);
    // Without this the header would miss the sync, and SQLite would count on it being on disk.
    int rc = writeHeld(f);
    return rc != SQLITE_OK ? rc : f->real->pMethods->xSync(f->real, flags);
}

int frameFileSize(sqlite3_file* file, sqlite3_int64* size) {
    FrameFile* f = frameFile(file);
    int rc = writeHeld(f);
    return rc != SQLITE_OK ? rc : f->real->pMethods->xFileSize(f->real, size);
}

int frameLock(sqlite3_file* file, int level) {
    // Locks and shared memory leave the file's own bytes alone, so these calls let a held header
    // wait.
    return frameFile(file)->real->pMethods->xLock(frameFile(file)->real, level);
}
int frameUnlock(sqlite3_file* file, int level) {
    return frameFile(file)->real->pMethods->xUnlock(frameFile(file)->real, level);
}
int frameCheckReservedLock(sqlite3_file* file, int* out) {
    return frameFile(file)->real->pMethods->xCheckReservedLock(frameFile(file)->real, out);
}
int frameFileControl(sqlite3_file* file, int op, void* arg) {
    FrameFile* f = frameFile(file);
    int rc = writeHeld(f);
    return rc != SQLITE_OK ? rc : f->real->pMethods->xFileControl(f->real, op, arg);
}
int frameSectorSize(sqlite3_file* file) {
    return frameFile(file)->real->pMethods->xSectorSize(frameFile(file)->real);
}
int frameDeviceCharacteristics(sqlite3_file* file) {
    return frameFile(file)->real->pMethods->xDeviceCharacteristics(frameFile(file)->real);
}
int frameShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    return frameFile(file)->real->pMethods->xShmMap(frameFile(file)->real, region, size, extend,
                                                    out);
}
int frameShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return frameFile(file)->real->pMethods->xShmLock(frameFile(file)->real, offset, n, flags);
}
void frameShmBarrier(sqlite3_file* file) {
    frameFile(file)->real->pMethods->xShmBarrier(frameFile(file)->real);
}
int frameShmUnmap(sqlite3_file* file, int deleteFlag) {
    return frameFile(file)->real->pMethods->xShmUnmap(frameFile(file)->real, deleteFlag);
}
int frameFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    FrameFile* f = frameFile(file);
    // A mapped page is read without another call to the layer, so the header has to be in the file
    // beforehand.
    int rc = writeHeld(f);
    return rc != SQLITE_OK ? rc : f->real->pMethods->xFetch(f->real, offset, amount, out);
}
int frameUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    return frameFile(file)->real->pMethods->xUnfetch(frameFile(file)->real, offset, page);
}

// The order is that of sqlite3_io_methods; version 3 tells SQLite that the shared memory and fetch
// calls are there.
const sqlite3_io_methods kMethods = {
    3,
    frameClose,
    frameRead,
    frameWrite,
    frameTruncate,
    frameSync,
    frameFileSize,
    frameLock,
    frameUnlock,
    frameCheckReservedLock,
    frameFileControl,
    frameSectorSize,
    frameDeviceCharacteristics,
    frameShmMap,
    frameShmLock,
    frameShmBarrier,
    frameShmUnmap,
    frameFetch,
    frameUnfetch,
};

int frameOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    FrameFile* f = frameFile(file);
    // SQLite calls xClose after a failed open if this is set. It stays null until all has
    // succeeded, so the failure paths further down close the real file themselves.
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kOwnBytes);
    // SQLite sets this flag for the write-ahead log alone, so the database and temporary files
    // never hold a header.
    f->isLog = (flags & SQLITE_OPEN_WAL) != 0;
    f->holding = false;
    f->heldOffset = 0;
    f->joined = nullptr;
    int rc = realVfs()->xOpen(realVfs(), name, f->real, flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    // SQLite's own files are of version 3 (memory-mapped reads, shared memory): the layer offers
    // exactly what they do.
    if (f->real->pMethods == nullptr || f->real->pMethods->iVersion < 3) {
        if (f->real->pMethods != nullptr)
            f->real->pMethods->xClose(f->real);
        return SQLITE_CANTOPEN;
    }
    f->joined = new (std::nothrow) std::vector<unsigned char>();
    if (f->joined == nullptr) {
        f->real->pMethods->xClose(f->real);
        return SQLITE_NOMEM;
    }
    f->base.pMethods = &kMethods;
    return SQLITE_OK;
}

// Everything but opening goes straight to SQLite's own layer.
int frameDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return realVfs()->xDelete(realVfs(), name, syncDir);
}
int frameAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return realVfs()->xAccess(realVfs(), name, flags, out);
}
int frameFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return realVfs()->xFullPathname(realVfs(), name, size, out);
}
void* frameDlOpen(sqlite3_vfs*, const char* name) {
    return realVfs()->xDlOpen(realVfs(), name);
}
void frameDlError(sqlite3_vfs*, int size, char* out) {
    realVfs()->xDlError(realVfs(), size, out);
}
void (*frameDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return realVfs()->xDlSym(realVfs(), handle, symbol);
}
void frameDlClose(sqlite3_vfs*, void* handle) {
    realVfs()->xDlClose(realVfs(), handle);
}
int frameRandomness(sqlite3_vfs*, int size, char* out) {
    return realVfs()->xRandomness(realVfs(), size, out);
}
int frameSleep(sqlite3_vfs*, int micros) {
    return realVfs()->xSleep(realVfs(), micros);
}
int frameCurrentTime(sqlite3_vfs*, double* out) {
    return realVfs()->xCurrentTime(realVfs(), out);
}
int frameGetLastError(sqlite3_vfs*, int size, char* out) {
    return realVfs()->xGetLastError(realVfs(), size, out);
}
int frameCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return realVfs()->xCurrentTimeInt64(realVfs(), out);
}

}  // namespace

const char* sqliteFrameWritesVfs() {
    // Static, since SQLite keeps the pointer after registering; fields not set below stay zero.
    static sqlite3_vfs vfs;
    static bool registered = false;
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_vfs* real = realVfs();
        if (real == nullptr || real->iVersion < 2)
            return;
        vfs.iVersion = 2;
        // SQLite allocates this many bytes per open file: the layer's own part and, behind it, the
        // real file.
        vfs.szOsFile = static_cast<int>(kOwnBytes) + real->szOsFile;
        vfs.mxPathname = real->mxPathname;
        vfs.zName = kName;
        vfs.xOpen = frameOpen;
        vfs.xDelete = frameDelete;
        vfs.xAccess = frameAccess;
        vfs.xFullPathname = frameFullPathname;
        vfs.xDlOpen = frameDlOpen;
        vfs.xDlError = frameDlError;
        vfs.xDlSym = frameDlSym;
        vfs.xDlClose = frameDlClose;
        vfs.xRandomness = frameRandomness;
        vfs.xSleep = frameSleep;
        vfs.xCurrentTime = frameCurrentTime;
        vfs.xGetLastError = frameGetLastError;
        vfs.xCurrentTimeInt64 = frameCurrentTimeInt64;
        // The 0 leaves SQLite's default layer in place; a connection gets this one by asking for
        // its name.
        registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    });
    // Given a null name, sqlite3_open_v2 takes the default layer, so opening still works, with two
    // writes per frame.
    return registered ? kName : nullptr;
}

}  // namespace server
