#pragma once

// A file layer over SQLite's own that writes each frame of the write-ahead log with one system
// call instead of two. SQLite writes a frame as its 24-byte header and then, right after it, the
// page; the header is held back and written together with the page. Anything else done to the
// file (another write, a read, a sync, a truncation, a size query, closing) first writes a header
// held back, so the file always reads as SQLite wrote it. Other files pass through unchanged.

namespace server {

// The layer's name for sqlite3_open_v2; registered on first use. Null when it could not be.
const char* sqliteFrameWritesVfs();

}  // namespace server
