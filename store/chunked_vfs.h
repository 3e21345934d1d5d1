#pragma once

#include <memory>
#include <string>

#include "store/chunked_image.h"

struct sqlite3;

namespace qasirola::store {

// Opens an SQLite connection whose main database file is `image`, through a small file system of
// our own that keeps every file in chunks in memory (see ChunkedImage). The connection holds the
// image until it closes. The rollback journal stays in memory too: nothing is written to disk.
// Returns the SQLite result code; `*db` is set even on failure (close it with sqlite3_close_v2).
// A read-only copy, which only one thread uses at a time, does without SQLite's own lock, which
// every call would otherwise take.
int openChunkedDatabase(std::shared_ptr<ChunkedImage> image, sqlite3** db, bool readOnlyCopy = false);

}  // namespace qasirola::store
